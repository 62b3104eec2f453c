#include "engine/full/full.h"

namespace c2e {

FullConversion ConvertFull(std::string_view source) {
  FullConversion result;
  result.text.reserve(source.size() * 2 + 32);
  result.text.append(".版本 2\r\n\r\n");
  std::size_t line = 2;
  std::size_t start = 0;
  while (start < source.size()) {
    std::size_t end = source.find("\r\n", start);
    const std::size_t next = end == std::string_view::npos ? source.size() : end + 2;
    if (end == std::string_view::npos) end = source.size();
    ++line;
    result.text.append("' C: ").append(source.substr(start, end - start)).append("\r\n");
    if (result.notes.empty()) {
      result.notes.push_back({line, "not translated yet", std::string(source.substr(start, end - start))});
    }
    start = next;
  }
  return result;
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
