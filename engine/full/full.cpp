#include "engine/full/full.h"

#include "engine/full/translate.h"

namespace c2e {

FullConversion ConvertFull(std::string_view source) {
  return full::TranslateSource(source).conversion;
}

std::string FormatFullNote(std::string_view file, const FullNote& note,
                           std::string_view e_text_line) {
  std::string out;
  out.append(file).append(":").append(std::to_string(note.line)).append(": note: ");
  out.append(note.reason).append(" '").append(note.piece).append("': ");
  out.append(e_text_line);
  return out;
}

}  // namespace c2e
