#include "engine/symbols.h"

#include <algorithm>
#include <cstring>

#include "engine/text.h"

namespace c2e {
namespace {

// The scan below knows the table's shape: two signs of one byte, then whole
// identifiers that all end with "f". So it stops only at "/", "*" and "f",
// and at an "f" looks back for a name; "f" is rarer in C text than the first
// letters of the names ("s", "c"), and a sign needs no look at all.
constexpr bool TableHasItsKnownShape() {
  for (std::size_t i = 0; i < std::size(kSymbolTable); ++i) {
    const SymbolMapping& row = kSymbolTable[i];
    const bool sign = i < 2;
    if (sign != !row.whole_identifier) return false;
    if (i == 0 && row.c_text != "/") return false;
    if (i == 1 && row.c_text != "*") return false;
    if (sign && row.e_text.size() != 2) return false;
    if (!sign && !row.c_text.ends_with('f')) return false;
    // No E text may begin or touch a match, so one scan equals applying the
    // rows one after another.
    for (const char byte : row.e_text) {
      if (byte == '/' || byte == '*' || byte == 'f' || IsIdentifierByte(byte)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(TableHasItsKnownShape(),
              "kSymbolTable changed: MapSymbols' scan must change with it");

// The identifier row whose name ends at the "f" at index f of text, standing
// as a whole identifier; nullptr for any other "f".
const SymbolMapping* NameEndingAt(std::string_view text, std::size_t f) {
  const std::size_t end = f + 1;
  if (end < text.size() && IsIdentifierByte(text[end])) return nullptr;
  for (const auto& row : kSymbolTable) {
    if (!row.whole_identifier || row.c_text.size() > end) continue;
    const std::size_t begin = end - row.c_text.size();
    // Byte by byte: the names are a few bytes long, shorter than a call to
    // memcmp, and most tries fail at the byte before the "f".
    bool same = true;
    for (std::size_t k = row.c_text.size() - 1; k-- > 0 && same;) {
      same = text[begin + k] == row.c_text[k];
    }
    if (!same) continue;
    if (begin > 0 && IsIdentifierByte(text[begin - 1])) continue;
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

void MapSymbols(std::string_view body, std::string& work,
                std::string_view prefix) {
  TextAppender to(work, prefix.size() + body.size() + body.size() / 8);
  to.Append(prefix);
  AppendMappedSymbols(body, to);
}

void AppendMappedSymbols(std::string_view text, TextAppender& to) {
  const char* const data = text.data();
  std::size_t copied = 0;
  ForEachOf<'/', '*', 'f'>(text, [&](std::size_t at) {
    if (data[at] != 'f') {
      to.AppendSlice(text, copied, at);
      // Both signs' E forms are two bytes long: a fixed copy, no call.
      std::memcpy(to.Reserve(2), kSymbolTable[data[at] == '/' ? 0 : 1].e_text.data(), 2);
      to.Advance(2);
      copied = at + 1;
    } else if (const SymbolMapping* row = NameEndingAt(text, at)) {
      to.AppendSlice(text, copied, at + 1 - row->c_text.size());
      to.Append(row->e_text);
      copied = at + 1;
    }
    return at + 1;
  });
  to.AppendSlice(text, copied, text.size());
}

}  // namespace c2e
