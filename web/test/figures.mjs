// The page's figures, printed and asserted nowhere: its transfer size
// (gzip), the time from load to the sample converted, and the engine's
// speed in WebAssembly beside the same conversions built natively, on the
// benchmark input.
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

const { server, origin } = await serve(webDir());
const browser = await launch();
try {
  // Load to sample converted: the button is pressed by the page itself the
  // moment the engine is ready, so that no round trip to this script counts.
  await browser.context.addInitScript(() => {
    new MutationObserver((changes, observer) => {
      if (document.body && document.body.dataset.ready) {
        observer.disconnect();
        document.getElementById('转换钮').click();
      }
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-ready'] });
  });
  const loads = [];
  const readies = [];
  for (let i = 0; i < runs; ++i) {
    const page = await browser.context.newPage();
    await page.goto(origin + '/');
    await page.waitForSelector('body[data-converted]');
    const times = await page.evaluate(() => document.body.dataset);
    loads.push(Number(times.converted));
    readies.push(Number(times.ready));
    await page.close();
  }
  console.log(`load to sample converted: median ${median(loads).toFixed(0)} ms of ${runs} ` +
    `(${loads.map((ms) => ms.toFixed(0)).join(', ')}; the engine ready at ` +
    `${median(readies).toFixed(0)} ms); goal < 300 ms`);

  // The engine on the benchmark input: in a worker of the page's own, which
  // times its conversions inside the module as c2e_web_speed does natively.
  // The first runs of each conversion also grow the module's memory and
  // wait for the browser's optimising compiler: shown, but not counted.
  const input = readFileSync(benchInput, 'utf8');
  const page = await openPage(browser.context, origin);
  const times = await page.evaluate(([text, count]) => new Promise((done, fail) => {
    const worker = new Worker('c2e-engine.js');
    worker.postMessage({ engine: null });
    const requests = [...Array(count).fill(0), ...Array(count).fill(1)];
    const times = [];
    worker.onerror = (event) => fail(new Error(event.message));
    worker.onmessage = (event) => {
      if (event.data.error) fail(new Error(event.data.error));
      if (!event.data.ready) times.push(event.data.engineMs);
      if (requests.length) worker.postMessage({ id: 1, source: text, mode: requests.shift() });
      else done(times);
    };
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
