// The page's figures, printed and asserted nowhere: its transfer size
// (gzip), the time from load to the sample converted (beside a blank
// page's load, the browser's own share on a machine as loaded as it is),
// and the engine's speed in WebAssembly beside the same conversions built
// natively, on the benchmark input.
//
//   node figures.mjs BENCH_INPUT NATIVE_SPEED
//
// BENCH_INPUT is the sample grown to 4 MB (c2e_bench_input write normal);
// NATIVE_SPEED is c2e_web_speed, which times the page's conversion entry
// natively. Environment as for the tests (harness.mjs).
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, openPage, serve, webDir } from './harness.mjs';

const [benchInput, nativeSpeed] = process.argv.slice(2);
const runs = 5;
const loadRuns = 7;
const warmups = 2;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Size: every file of the page, as a server sends it gzipped.
let raw = 0;
let gzipped = 0;
for (const name of readdirSync(webDir())) {
  const bytes = readFileSync(join(webDir(), name));
  raw += bytes.length;
  gzipped += gzipSync(bytes, { level: 9 }).length;
  console.log(`  ${name.padEnd(18)} ${String(bytes.length).padStart(8)} B, gzip ${gzipSync(bytes, { level: 9 }).length} B`);
}
console.log(`page transfer (gzip): ${(gzipped / 1024).toFixed(1)} KB (${(raw / 1024).toFixed(1)} KB raw); goal <= 400 KB`);

// A page with nothing on it, loaded beside the page: what the browser itself
// takes to load a page under the machine's present load.
const blank = '<!doctype html><meta charset="utf-8"><title>blank</title><script>' +
  'addEventListener("load", () => console.log("c2e-times " + JSON.stringify({ loaded: performance.now() })))' +
  '</script>';
const { server, origin } = await serve(webDir(), { '/blank.html': blank });
const browser = await launch();
try {
  // Load to sample converted: the button is pressed by the page itself the
  // moment the engine is ready, and the times come back on the console, so
  // that nothing of this script runs in the page while it loads.
  await browser.context.addInitScript(() => {
    let clicked = false;
    new MutationObserver((changes, observer) => {
      const data = document.body && document.body.dataset;
      if (!data || !data.ready) return;
      if (!clicked) {
        clicked = true;
        document.getElementById('转换钮').click();
      }
      if (!data.converted) return;
      observer.disconnect();
      const compiled = performance.getEntriesByName('c2e-engine-compiled')[0];
      console.log('c2e-times ' + JSON.stringify({
        converted: Number(data.converted), ready: Number(data.ready), compiled: compiled.startTime,
      }));
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-ready', 'data-converted'] });
  });
  const load = async (url) => {
    const page = await browser.context.newPage();
    const times = new Promise((done) => page.on('console', (message) => {
      if (message.text().startsWith('c2e-times ')) done(JSON.parse(message.text().slice(10)));
    }));
    await page.goto(url);
    const result = await times;
    await page.close();
    return result;
  };
  const loads = [];
  const blanks = [];
  for (let i = 0; i < loadRuns; ++i) {
    blanks.push((await load(origin + '/blank.html')).loaded);
    loads.push(await load(origin + '/'));
  }
  const list = (values) => values.map((ms) => ms.toFixed(0)).join(', ');
  const converted = loads.map((times) => times.converted);
  console.log(`load to sample converted: median ${median(converted).toFixed(0)} ms of ${loadRuns} ` +
    `(${list(converted)}); goal < 300 ms`);
  console.log(`  beside it, a blank page loaded: median ${median(blanks).toFixed(0)} ms (${list(blanks)})`);
  console.log(`  of the page's: the engine compiled at ${median(loads.map((times) => times.compiled)).toFixed(0)} ms, ` +
    `its worker ready with the sample converted at ${median(loads.map((times) => times.ready)).toFixed(0)} ms (medians)`);

  // The engine on the benchmark input: in a worker of the page's own, which
  // times its conversions inside the module as c2e_web_speed does natively.
  // The first runs of each conversion also grow the module's memory and
  // wait for the browser's optimising compiler: shown, but not counted.
  const input = readFileSync(benchInput, 'utf8');
  const page = await openPage(browser.context, origin + '/');
  const times = await page.evaluate(([text, count]) => new Promise((done, fail) => {
    const { worker, ready } = c2eStartEngine();
    const requests = [...Array(count).fill(0), ...Array(count).fill(1)];
    const times = [];
    const next = () => worker.postMessage({ id: 1, source: text, mode: requests.shift() });
    worker.onerror = (event) => fail(new Error(event.message));
    ready.then(() => {
      worker.onmessage = (event) => {
        if (event.data.error) fail(new Error(event.data.error));
        times.push(event.data.engineMs);
        if (requests.length) next();
        else done(times);
      };
      next();
    }, fail);
  }), [input, warmups + runs]);
  await page.close();
  const wasm = {};
  const cold = {};
  ['default', 'full'].forEach((mode, i) => {
    const ofMode = times.slice(i * (warmups + runs), (i + 1) * (warmups + runs));
    cold[mode] = ofMode[0];
    wasm[mode] = median(ofMode.slice(warmups));
  });
  const native = {};
  for (const line of execFileSync(nativeSpeed, [benchInput, String(runs), String(warmups)], { encoding: 'utf8' }).split('\n')) {
    const [mode, ms] = line.split(' ');
    if (ms) native[mode] = Number(ms);
  }
  console.log(`engine on the ${(input.length / 1048576).toFixed(1)} MB benchmark input, median of ${runs} ` +
    `after ${warmups} (goal: WebAssembly within 3x of native):`);
  console.log('  conversion   native ms   WebAssembly ms   ratio   (WebAssembly\'s first run)');
  for (const mode of ['default', 'full']) {
    console.log(`  ${mode.padEnd(10)} ${native[mode].toFixed(1).padStart(11)} ${wasm[mode].toFixed(1).padStart(16)}` +
      `   ${(wasm[mode] / native[mode]).toFixed(2)}x   (${cold[mode].toFixed(0)} ms)`);
  }
} finally {
  await browser.close();
  server.close();
}
