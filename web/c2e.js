// The page: moves text in and out of the boxes and talks to the engine's
// Web Worker; every conversion happens there, in WebAssembly, and nothing
// leaves the browser. web/bundle.mjs puts this script behind the worker's
// own script text (c2eEngineWorker) and the engine's WebAssembly
// (c2eEngineWasm), so that the page needs nothing but this file, whether a
// web server sends it or the page is opened from the disk.
//
// d1 is a textarea with the C source; d2 shows the worker's result, the
// lines the conversion left as C marked with their reasons (on hover and in
// the list under the boxes). Copy and download use the result with CR LF
// line breaks, as the E IDE takes it.
'use strict';

// The engine in a Web Worker, started the moment this script runs, before
// the page is laid out: from the script text this file carries (a worker
// from a blob: runs in a page opened from the disk too, where one from a
// file does not), while the page compiles the engine and then hands it
// over. ready settles with the worker's first message, {ready, sample,
// converted}, or fails if the engine could not compile or start; the
// worker answers as web/worker.js says.
function c2eStartEngine() {
  performance.mark('c2e-engine-start');
  const script = URL.createObjectURL(new Blob([c2eEngineWorker], { type: 'text/javascript' }));
  const worker = new Worker(script);
  const ready = new Promise(function (resolve, reject) {
    worker.onmessage = function (event) {
      URL.revokeObjectURL(script);
      resolve(event.data);
    };
    worker.onerror = reject;
    const wasm = Uint8Array.fromBase64 ? Uint8Array.fromBase64(c2eEngineWasm)
      : Uint8Array.from(atob(c2eEngineWasm), (c) => c.charCodeAt(0));
    WebAssembly.compile(wasm).then(function (engine) {
      performance.mark('c2e-engine-compiled');
      worker.postMessage({ engine: engine });
    }, reject);
  });
  return { worker: worker, ready: ready };
}

let c2eEngine = null;
try {
  c2eEngine = c2eStartEngine();
} catch (e) {
  // The page says so once it is there.
}

function c2ePage(engine) {
  const $ = (id) => document.getElementById(id);
  const d1 = $('d1');
  const d2 = $('d2');
  const button = $('转换钮');
  const full = $('完整转换');
  const wholeFile = $('整个文件');
  const copyButton = $('复制钮');
  const downloadButton = $('下载钮');
  const encoding = $('编码');
  const picker = $('打开');
  const message = $('message');
  const progress = $('progress');
  const notes = $('notes');

  // How many notes of each kind the list under the boxes shows at most.
  const kListed = 1000;
  // The last result shown: {text}, with CR LF.
  let shown = null;
  // The download's name: the opened file's, without its extension.
  let fileName = 'c2e';
  let nextId = 1;
  let latestId = 0;
  let progressTimer = 0;
  const sentAt = new Map();

  function say(text, isError) {
    message.textContent = text;
    message.parentElement.classList.toggle('error', Boolean(isError));
  }

  // The sample's conversion as the engine made it at start-up: what the
  // first click with the sample shows without asking again.
  let prepared = null;
  const failed = function () {
    say('转换引擎无法启动。 The engine failed to start.', true);
  };
  if (!engine) {
    failed();
    return;
  }
  const worker = engine.worker;
  engine.ready.then(function (reply) {
    worker.onmessage = (event) => receive(event.data);
    worker.onerror = failed;
    // As the textarea holds it: "\n" between lines.
    const sample = reply.sample.replace(/\r\n/g, '\n');
    if (!d1.value) d1.value = sample;
    prepared = { source: sample, reply: reply.converted };
    button.disabled = false;
    say('就绪 Ready');
    document.body.dataset.ready = String(performance.now());
  }, failed);

  function receive(reply) {
    if (reply.id !== latestId) {  // a newer conversion is on its way
      sentAt.delete(reply.id);
      return;
    }
    clearTimeout(progressTimer);
    progress.hidden = true;
    if (reply.error) {
      say('转换失败 Conversion failed: ' + reply.error, true);
      return;
    }
    show(reply, function () {
      const ms = performance.now() - sentAt.get(reply.id);
      sentAt.delete(reply.id);
      say('已转换 Converted: ' + reply.marks.length + ' 行未转换 lines left as C · ' +
          Math.round(ms) + ' ms');
      document.body.dataset.converted = String(performance.now());
      document.body.dataset.engineMs = String(reply.engineMs);
    });
  }

  // d1 converted by the conversion the switches choose.
  function convert() {
    if (button.disabled) return;
    const id = nextId++;
    latestId = id;
    sentAt.set(id, performance.now());
    const mode = full.checked ? 1 : wholeFile.checked ? 2 : 0;
    if (mode === 0 && prepared && d1.value === prepared.source) {
      receive(Object.assign({}, prepared.reply, { id: id }));
      return;
    }
    worker.postMessage({ id: id, source: d1.value, mode: mode });
    clearTimeout(progressTimer);
    progressTimer = setTimeout(function () {
      progress.hidden = false;
      say('正在转换… Converting…');
    }, 100);
  }

  // d2 as blocks: each marked line one element with its note, each run of
  // lines between marks another, so that a long result costs a few elements
  // rather than one per line. A run ends with "\n", which shows no line of
  // its own, so that a run whose last line is empty still shows it. The
  // blocks go in about kBatch bytes at a time, each batch a task of its own,
  // so that showing a long result never holds the page up; done() runs once
  // all are in, unless a newer result has taken d2 over by then.
  const kBatch = 64 * 1024;
  let showing = 0;
  function show(reply, done) {
    const lines = reply.box.split('\n');
    const blocks = [];
    const block = function (text, line, note) {
      const element = document.createElement('div');
      element.textContent = text;
      if (note !== undefined) {
        element.className = 'mark';
        element.title = note;
        element.dataset.line = String(line);
      }
      blocks.push(element);
    };
    // Lines from up to end, as runs of about kBatch bytes at most.
    const runs = function (from, end) {
      while (from < end) {
        let to = from;
        for (let size = 0; to < end && size < kBatch; ++to) size += lines[to].length + 1;
        block(lines.slice(from, to).join('\n') + '\n');
        from = to;
      }
    };
    let from = 0;
    for (const [line, note] of reply.marks) {
      runs(from, line);
      block(lines[line], line, note);
      from = line + 1;
    }
    runs(from, lines.length);
    d2.replaceChildren();
    d2.scrollTop = 0;
    const turn = ++showing;
    let next = 0;
    (function batch() {
      if (turn !== showing) return;
      const fragment = document.createDocumentFragment();
      for (let size = 0; next < blocks.length && size < kBatch; ++next) {
        size += blocks[next].textContent.length;
        fragment.appendChild(blocks[next]);
      }
      d2.appendChild(fragment);
      if (next < blocks.length) setTimeout(batch, 0);
      else done();
    })();

    // The list under the boxes: the first kListed notes, then how many more.
    const items = document.createDocumentFragment();
    const item = function (text, line) {
      const element = document.createElement('li');
      element.textContent = text;
      if (line !== undefined) element.dataset.line = String(line);
      items.appendChild(element);
    };
    for (const [line, note] of reply.marks.slice(0, kListed)) {
      item('第 ' + (line + 1) + ' 行 line ' + (line + 1) + ': ' + note, line);
    }
    for (const [line, note] of reply.fileNotes.slice(0, kListed)) {
      item('C 文件第 ' + line + ' 行 C file line ' + line + ': ' + note);
    }
    const unlisted = Math.max(0, reply.marks.length - kListed) +
                     Math.max(0, reply.fileNotes.length - kListed);
    if (unlisted) item('…… 另有 ' + unlisted + ' 条 and ' + unlisted + ' more');
    notes.replaceChildren(items);
    $('notes-section').hidden = !notes.firstChild;
    shown = { text: reply.text };
    copyButton.disabled = false;
    downloadButton.disabled = false;
  }

  notes.addEventListener('click', function (event) {
    const line = event.target.dataset && event.target.dataset.line;
    if (line === undefined) return;
    const element = d2.querySelector('[data-line="' + line + '"]');
    for (const focused of d2.querySelectorAll('.focus')) focused.classList.remove('focus');
    element.classList.add('focus');
    element.scrollIntoView({ block: 'center' });
  });

  // Copy: the result with CR LF, ready to paste into the E IDE.
  function copy() {
    if (!shown) return;
    const text = shown.text;
    const done = () => say('已复制到剪贴板 Copied (CR LF)');
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(text).then(done, () => copyByCommand(text) && done());
    } else if (copyByCommand(text)) {
      done();
    }
  }

  function copyByCommand(text) {
    const onCopy = function (event) {
      event.clipboardData.setData('text/plain', text);
      event.preventDefault();
    };
    document.addEventListener('copy', onCopy);
    try {
      return document.execCommand('copy');
    } finally {
      document.removeEventListener('copy', onCopy);
    }
  }

  // GBK as the browser decodes it, turned round: built on the first GBK
  // download from every two-byte sequence (lead 81-FE, trail 40-FE but 7F).
  let gbkTable = null;
  function gbkEncoder() {
    if (gbkTable) return gbkTable;
    const bytes = [];
    for (let lead = 0x81; lead <= 0xfe; ++lead) {
      for (let trail = 0x40; trail <= 0xfe; ++trail) {
        if (trail !== 0x7f) bytes.push(lead, trail, 0x0a);
      }
    }
    const decoded = new TextDecoder('gbk').decode(new Uint8Array(bytes)).split('\n');
    gbkTable = new Map();
    gbkTable.set('\u20ac', 0x80);
    let at = 0;
    for (let lead = 0x81; lead <= 0xfe; ++lead) {
      for (let trail = 0x40; trail <= 0xfe; ++trail) {
        if (trail === 0x7f) continue;
        const character = decoded[at++];
        if (character.length === 1 && character !== '\ufffd' && !gbkTable.has(character)) {
          gbkTable.set(character, (lead << 8) | trail);
        }
      }
    }
    return gbkTable;
  }

  // text in GBK, or the first character GBK cannot hold and its line.
  function encodeGbk(text) {
    const table = gbkEncoder();
    const out = new Uint8Array(text.length * 2);
    let size = 0;
    let line = 1;
    for (const character of text) {
      const code = character.codePointAt(0);
      if (code < 0x80) {
        out[size++] = code;
        if (code === 0x0a) ++line;
        continue;
      }
      const pair = table.get(character);
      if (pair === undefined) return { character: character, line: line };
      if (pair < 0x100) {
        out[size++] = pair;
      } else {
        out[size++] = pair >> 8;
        out[size++] = pair & 0xff;
      }
    }
    return { bytes: out.subarray(0, size) };
  }

  function download() {
    if (!shown) return;
    let bytes;
    if (encoding.value === 'gbk') {
      const encoded = encodeGbk(shown.text);
      if (!encoded.bytes) {
        const code = encoded.character.codePointAt(0).toString(16).toUpperCase().padStart(4, '0');
        say('第 ' + encoded.line + ' 行的字符 “' + encoded.character + '”（U+' + code +
            '）无法用 GBK 表示，请选 UTF-8。 Line ' + encoded.line + ' holds U+' + code +
            ', which GBK cannot hold: choose UTF-8.', true);
        return;
      }
      bytes = encoded.bytes;
    } else {
      bytes = new TextEncoder().encode(shown.text);
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    link.download = fileName + '.e.txt';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    say('已下载 Downloaded ' + link.download + ' (' + encoding.value.toUpperCase() + ')');
  }

  // A file's bytes as text: UTF-8, else GBK; nothing for what is neither,
  // or is not text at all.
  function decodeFile(bytes) {
    if (bytes.includes(0)) return null;
    for (const label of ['utf-8', 'gbk']) {
      try {
        return new TextDecoder(label, { fatal: true }).decode(bytes);
      } catch (e) {
        // not this encoding
      }
    }
    return null;
  }

  async function open(file) {
    if (!file) return;
    const text = decodeFile(new Uint8Array(await file.arrayBuffer()));
    if (text === null) {
      say('无法打开 ' + file.name + '：它不是 UTF-8 或 GBK 编码的文本文件，未做任何改动。 Cannot open ' +
          file.name + ': it is not a text file in UTF-8 or GBK; nothing was changed.', true);
      return;
    }
    d1.value = text;
    fileName = file.name.replace(/\.[^.]*$/, '') || 'c2e';
    wholeFile.checked = true;
    convert();
  }

  button.addEventListener('click', convert);
  copyButton.addEventListener('click', copy);
  downloadButton.addEventListener('click', download);
  $('打开钮').addEventListener('click', () => picker.click());
  picker.addEventListener('change', function () {
    open(picker.files[0]);
    picker.value = '';
  });
  document.addEventListener('keydown', function (event) {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      convert();
    }
  });
  document.addEventListener('dragover', function (event) {
    event.preventDefault();
    document.body.classList.add('drop');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('drop'));
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    document.body.classList.remove('drop');
    open(event.dataTransfer.files[0]);
  });
}

if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', () => c2ePage(c2eEngine));
} else {
  c2ePage(c2eEngine);
}
