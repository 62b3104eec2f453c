#include "engine/symbols.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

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

// The distinct bytes that begin a row.
constexpr auto RowFirstBytes() {
  std::array<unsigned char, std::size(kSymbolTable)> bytes{};
  std::size_t count = 0;
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (kFirstBytes[byte]) bytes[count++] = static_cast<unsigned char>(byte);
  }
  return std::pair{bytes, count};
}
constexpr auto kRowFirstBytes = RowFirstBytes();

// Whether any of the eight bytes at text begins a row: the classic test for
// a zero byte in a word, applied to the word xor each first byte.
bool MayBeginARow(const char* text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::uint64_t word;
  std::memcpy(&word, text, sizeof word);
  std::uint64_t found = 0;
  for (std::size_t i = 0; i < kRowFirstBytes.second; ++i) {
    const std::uint64_t x = word ^ (kOnes * kRowFirstBytes.first[i]);
    found |= (x - kOnes) & ~x & kHighs;
  }
  return found != 0;
}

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
  std::size_t at = 0;
  while (at < size) {
    // Eight bytes at a time past text that begins no row, such as the
    // declarations and Chinese text that make up much of some bodies.
    if (at + 8 <= size && !MayBeginARow(data + at)) {
      at += 8;
      continue;
    }
    const std::size_t stop = std::min(at + 8, size);
    for (; at < stop; ++at) {
      if (!kFirstBytes[static_cast<unsigned char>(data[at])]) continue;
      const SymbolMapping* row = MatchAt(body, at);
      if (row == nullptr) continue;
      work.append(data + copied, at - copied).append(row->e_text);
      at += row->c_text.size() - 1;
      copied = at + 1;
    }
  }
  work.append(data + copied, size - copied);
}

}  // namespace c2e
