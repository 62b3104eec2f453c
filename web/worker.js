// The page's Web Worker: the engine's WebAssembly module and the messages
// that reach it. Emscripten puts this file in front of its own loader
// (--pre-js), so the module's functions (_c2e_convert, ...) and its memory
// (HEAPU8) are in scope once the module is running. The page starts the
// worker from this script's text, which it carries (web/bundle.mjs), so
// that a page opened from the disk starts it as well as a served one.
//
// From the page: first {engine}, the module that the page compiled while
// this worker started; then {id, source, mode}, mode 0 the button's
// conversion, 1 the full one, 2 a whole file function by function. Back:
// first {ready, sample, converted}, converted being the sample's conversion
// of mode 0, made at once so that the engine's code is compiled before the
// first click and the page can show it without asking again; then for each
// conversion {id, box, text, marks: [[line, note]...], fileNotes: [[line,
// note]...], engineMs}, or {id, error} if it failed.
'use strict';

var receiveEngine;
var engine = new Promise(function (resolve) {
  receiveEngine = resolve;
});

var Module = {
  instantiateWasm: function (imports, receiveInstance) {
    engine
      .then(function (compiled) {
        return WebAssembly.instantiate(compiled, imports);
      })
      .then(receiveInstance, function (error) {
        setTimeout(function () {
          throw error;  // for the page's onerror
        });
      });
    return {};
  },
  onRuntimeInitialized: function () {
    Module.ready = true;
    var sample = UTF8ToString(_c2e_sample());
    postMessage({ ready: true, sample: sample, converted: convert({ source: sample, mode: 0 }) });
    Module.waiting.forEach(function (request) {
      postMessage(convert(request));
    });
    Module.waiting = [];
  },
  waiting: [],
};

var utf8 = new TextDecoder();

function text(pointer, size) {
  return utf8.decode(HEAPU8.subarray(pointer, pointer + size));
}

// The reply to request, as it goes back to the page.
function convert(request) {
  var source = new TextEncoder().encode(request.source);
  var pointer = _malloc(source.length + 1);
  try {
    HEAPU8.set(source, pointer);
    _c2e_convert(pointer, source.length, request.mode);
    var marks = [];
    for (var i = 0, n = _c2e_mark_count(); i < n; ++i)
      marks.push([_c2e_mark_line(i), UTF8ToString(_c2e_mark_note(i))]);
    var fileNotes = [];
    for (var j = 0, m = _c2e_file_note_count(); j < m; ++j)
      fileNotes.push([_c2e_file_note_line(j), UTF8ToString(_c2e_file_note(j))]);
    return {
      id: request.id,
      box: text(_c2e_result_box(), _c2e_result_box_size()),
      text: text(_c2e_result_text(), _c2e_result_text_size()),
      marks: marks,
      fileNotes: fileNotes,
      engineMs: _c2e_result_engine_ms(),
    };
  } catch (e) {
    return { id: request.id, error: String(e) };
  } finally {
    _free(pointer);
  }
}

onmessage = function (event) {
  if ('engine' in event.data) receiveEngine(event.data.engine);
  else if (Module.ready) postMessage(convert(event.data));
  else Module.waiting.push(event.data);
};
