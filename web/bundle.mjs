// Makes the page's one script: the engine's Web Worker script (Emscripten's
// loader behind web/worker.js) as a string, the engine's WebAssembly in
// base64, then the page's own script (web/c2e.js), which starts the
// worker from that string and compiles the engine from those bytes. A page
// so made needs no second request, so it runs opened from the disk
// (file://, where a browser lets a page neither start a worker from a file
// nor read one) as well as from any static web server.
//
//   node bundle.mjs ENGINE_JS ENGINE_WASM PAGE_JS OUTPUT_JS
import { readFileSync, writeFileSync } from 'node:fs';

const [engineJs, engineWasm, pageJs, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node bundle.mjs ENGINE_JS ENGINE_WASM PAGE_JS OUTPUT_JS');
  process.exit(2);
}
// Plain base64: a third more than the bytes, a third more again once a
// server gzips it, but decoded in a few milliseconds, where gzip inside it
// would save that transfer at the cost of some 30 ms of unpacking in the
// browser before the engine can compile.
const wasm = readFileSync(engineWasm).toString('base64');
// Only ASCII, every other character as its \u escape (in strings and
// comments alike): the browser then keeps the script as one-byte text,
// which halves what it decodes and parses before the script can start.
const ascii = (text) => text.replace(/[\u0080-\uffff]/g,
  (character) => '\\u' + character.charCodeAt(0).toString(16).padStart(4, '0'));
writeFileSync(output, ascii([
  '// c2e: the page\'s script, made by web/bundle.mjs from web/c2e.js, web/worker.js',
  '// and the engine compiled to WebAssembly.',
  '\'use strict\';',
  `var c2eEngineWorker = ${JSON.stringify(readFileSync(engineJs, 'utf8'))};`,
  `var c2eEngineWasm = '${wasm}';`,
  readFileSync(pageJs, 'utf8'),
].join('\n')));
