#include "engine/full/full.h"

#include "engine/diagnostics.h"

#include "engine/full/translate.h"

namespace c2e {

FullConversion ConvertFull(std::string_view source) {
  return full::TranslateSource(source).conversion;
}

// The same form as the default mode's notes, so that one reader serves both.
std::string FormatFullNote(std::string_view file, const FullNote& note,
                           std::string_view e_text_line) {
  return FormatFinding(file, Finding{note.line, note.piece, note.reason, e_text_line});
}

}  // namespace c2e
