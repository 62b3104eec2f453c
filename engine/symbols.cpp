#include "engine/symbols.h"

#include <array>

#include "engine/text.h"

namespace c2e {
namespace {

// No row's E text holds a byte that begins a row or may stand in an
// identifier, so no row can create a match of another row or change what
// stands beside one; one left-to-right scan therefore gives what applying
// the rows one after another would give. A byte that begins no row's C text is copied as
// part of a run.
constexpr std::array<bool, 256> FirstBytes() {
  std::array<bool, 256> first{};
  for (const auto& row : kSymbolTable) {
    first[static_cast<unsigned char>(row.c_text.front())] = true;
  }
  return first;
}
constexpr std::array<bool, 256> kFirstBytes = FirstBytes();

const SymbolMapping* MatchAt(std::string_view text, std::size_t at) {
  for (const auto& row : kSymbolTable) {
    if (row.c_text.front() != text[at]) continue;
    if (text.compare(at, row.c_text.size(), row.c_text) != 0) continue;
    if (row.whole_identifier) {
      const std::size_t end = at + row.c_text.size();
      if (at > 0 && IsIdentifierByte(text[at - 1])) continue;
      if (end < text.size() && IsIdentifierByte(text[end])) continue;
    }
    return &row;
  }
  return nullptr;
}

}  // namespace

std::string MapSymbols(std::string_view body) {
  std::string out;
  MapSymbols(body, out);
  return out;
}

void MapSymbols(std::string_view body, std::string& work) {
  work.clear();
  work.reserve(body.size() + body.size() / 8);
  const char* const data = body.data();
  const std::size_t size = body.size();
  std::size_t copied = 0;
  for (std::size_t at = 0; at < size; ++at) {
    if (!kFirstBytes[static_cast<unsigned char>(data[at])]) continue;
    const SymbolMapping* row = MatchAt(body, at);
    if (row == nullptr) continue;
    work.append(data + copied, at - copied).append(row->e_text);
    at += row->c_text.size() - 1;
    copied = at + 1;
  }
  work.append(data + copied, size - copied);
}

}  // namespace c2e
