// The C interface of the page's WebAssembly module (c2e_web.cpp), called by
// its Web Worker (worker.js). Texts are UTF-8; a pointer returned stays valid
// until the next c2e_convert.
//
// Example: c2e_convert(source, size, C2E_MODE_FULL), then
// c2e_result_text() holds ".版本 2\r\n..." and c2e_mark_note(0) the reason
// of the first line kept as C.
#ifndef C2E_WEB_C2E_WEB_H_
#define C2E_WEB_C2E_WEB_H_

#include <cstddef>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define C2E_WEB_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define C2E_WEB_EXPORT
#endif

extern "C" {

// The conversions the page offers: the button's (one function, as the
// windows convert it), the full translation, and a whole C file converted
// function by function (c2e -m).
enum { C2E_MODE_DEFAULT = 0, C2E_MODE_FULL = 1, C2E_MODE_WHOLE_FILE = 2 };

// Converts d1's text (any line breaks) into the result below.
C2E_WEB_EXPORT void c2e_convert(const char* source, std::size_t size, int mode);

// d2's text, "\n" between lines, and its size in bytes.
C2E_WEB_EXPORT const char* c2e_result_box();
C2E_WEB_EXPORT std::size_t c2e_result_box_size();
// The same text with CR LF line breaks, for the clipboard and the download.
C2E_WEB_EXPORT const char* c2e_result_text();
C2E_WEB_EXPORT std::size_t c2e_result_text_size();
// How long the conversion took inside the module, in milliseconds.
C2E_WEB_EXPORT double c2e_result_engine_ms();

// The lines of d2 to mark: 0-based line numbers and notes
// ("REASON 'PIECE'"), in order.
C2E_WEB_EXPORT std::size_t c2e_mark_count();
C2E_WEB_EXPORT std::size_t c2e_mark_line(std::size_t i);
C2E_WEB_EXPORT const char* c2e_mark_note(std::size_t i);

// For a whole file: the notes on its own lines (1-based), such as
// "not a function: int counter;".
C2E_WEB_EXPORT std::size_t c2e_file_note_count();
C2E_WEB_EXPORT std::size_t c2e_file_note_line(std::size_t i);
C2E_WEB_EXPORT const char* c2e_file_note(std::size_t i);

// The sample function that d1 holds at start-up, with CR LF.
C2E_WEB_EXPORT const char* c2e_sample();

}  // extern "C"

#endif  // C2E_WEB_C2E_WEB_H_
