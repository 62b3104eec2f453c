// The page's engine: what its Web Worker calls in the WebAssembly module.
//
// The page's boxes are a textarea (d1) and a list of lines (d2) whose line
// break is "\n"; the conversions go through the same click steps, line-break
// mapping and marks as every window (app/box_conversion.h), only with boxes
// that are strings here. One conversion at a time: the worker is the only
// caller, and the result stays until the next one.
//
// Example, from the worker: c2e_convert(p, n, C2E_MODE_DEFAULT) with the
// sample at p; then c2e_result_box() is d2's text ("\n" between lines),
// c2e_result_text() the same with CR LF, ready for the clipboard,
// c2e_mark_count() is 4 and c2e_mark_line(0) is 18, c2e_mark_note(0)
// "C control word 'for'".
#include "web/c2e_web.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/box_conversion.h"
#include "engine/each_function.h"
#include "engine/sample.h"

namespace c2e::web {
namespace {

// The page's two boxes as the conversion sees them, each in its own form.
class PageBoxes : public app::ConversionBoxes {
 public:
  PageBoxes(std::string_view source, std::string& result)
      : source_(source), result_(result) {}

  std::string ReadSource() const override {
    return app::ToEngineLineBreaks(source_);
  }
  std::string ReadResult() const override {
    return app::ToEngineLineBreaks(result_);
  }
  void WriteResult(std::string_view text) override {
    result_ = app::FromEngineLineBreaks(text, "\n");
  }

 private:
  std::string_view source_;
  std::string& result_;
};

// What the last conversion left, read by the accessors below.
struct Result {
  std::string box;   // d2, "\n" between lines
  std::string text;  // d2 with CR LF, as copied and downloaded
  std::vector<app::LineMark> marks;
  // Whole files: the notes on lines of the C file itself, 1-based.
  std::vector<app::LineMark> file_notes;
  double engine_ms = 0;
};

ScratchBuffers& Scratch() {
  static ScratchBuffers scratch;
  return scratch;
}

FullScratch& Full() {
  static FullScratch scratch;
  return scratch;
}

Result& Last() {
  static Result result;
  return result;
}

// A whole C file, function by function: the untranslated lines of the result
// are marked; the notes on the file's own lines (what is not a function, an
// unbalanced brace) are listed apart.
void ConvertWholeFile(std::string_view source, Result& result) {
  const FileConversion file =
      ConvertEachFunction(app::ToEngineLineBreaks(source), Scratch());
  result.box = app::FromEngineLineBreaks(file.e_text, "\n");
  for (const FileNote& note : file.notes) {
    if (note.kind == FileNote::kUntranslated)
      result.marks.push_back({note.line - 1, note.text});
    else
      result.file_notes.push_back({note.line, note.text});
  }
}

}  // namespace
}  // namespace c2e::web

using c2e::web::Last;
using c2e::web::Result;

extern "C" {

void c2e_convert(const char* source, std::size_t size, int mode) {
  Result& result = Last();
  result = {};
  const std::string_view text(source, size);
  const auto start = std::chrono::steady_clock::now();
  c2e::web::PageBoxes boxes(text, result.box);
  switch (mode) {
    case C2E_MODE_FULL:
      result.marks = c2e::app::ConvertFullInBoxes(boxes, c2e::web::Full());
      break;
    case C2E_MODE_WHOLE_FILE:
      c2e::web::ConvertWholeFile(text, result);
      break;
    default:
      result.marks = c2e::app::ConvertInBoxes(boxes, c2e::web::Scratch());
      break;
  }
  result.engine_ms = std::chrono::duration<double, std::milli>(
                         std::chrono::steady_clock::now() - start)
                         .count();
  result.text = c2e::app::ToEngineLineBreaks(result.box);
}

const char* c2e_result_box() { return Last().box.c_str(); }
std::size_t c2e_result_box_size() { return Last().box.size(); }
const char* c2e_result_text() { return Last().text.c_str(); }
std::size_t c2e_result_text_size() { return Last().text.size(); }
double c2e_result_engine_ms() { return Last().engine_ms; }

std::size_t c2e_mark_count() { return Last().marks.size(); }
std::size_t c2e_mark_line(std::size_t i) { return Last().marks.at(i).line; }
const char* c2e_mark_note(std::size_t i) {
  return Last().marks.at(i).note.c_str();
}

std::size_t c2e_file_note_count() { return Last().file_notes.size(); }
std::size_t c2e_file_note_line(std::size_t i) {
  return Last().file_notes.at(i).line;
}
const char* c2e_file_note(std::size_t i) {
  return Last().file_notes.at(i).note.c_str();
}

const char* c2e_sample() {
  static const std::string sample(c2e::kSampleSource);
  return sample.c_str();
}

}  // extern "C"
