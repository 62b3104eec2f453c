// Symbols: the arithmetic operators and three math functions get their E
// forms.
//
// Example: "len = sqrtf(nx * nx) / cosf(t) + sinf(t)" becomes
//          "len = 求平方根(nx × nx) ÷ 求余弦(t) + 求正弦 (t)".
//
// The last stage of the body, so the "*" and "/" that the statement stage
// writes are mapped too; the pipeline runs it inside the statement stage's
// pass (TranslateStatementsMappingSymbols). The signs are mapped wherever
// they stand; the function names only where they are whole identifiers, so
// "mysinf" stays.
#ifndef C2E_ENGINE_SYMBOLS_H_
#define C2E_ENGINE_SYMBOLS_H_

#include <string>
#include <string_view>

#include "engine/text.h"

namespace c2e {

struct SymbolMapping {
  std::string_view c_text;
  std::string_view e_text;
  bool whole_identifier;  // mapped only with no identifier byte on either side
};

// Applied as if row by row, in this order.
inline constexpr SymbolMapping kSymbolTable[] = {
    {"/", "÷", false},
    {"*", "×", false},
    {"sqrtf", "求平方根", true},
    {"cosf", "求余弦", true},
    {"sinf", "求正弦 ", true},  // the E text ends with one space
};

[[nodiscard]] std::string MapSymbols(std::string_view body);
// The same, written into out (content replaced, capacity reused) after
// prefix; out must not hold the memory that body or prefix views.
void MapSymbols(std::string_view body, std::string& out,
                std::string_view prefix = {});

// The same mapping of one piece of text, appended to `to`, for a stage that
// writes its result with the symbols already mapped. The piece must begin
// and end where the whole text has a byte other than an identifier byte, or
// its end, on the far side: a name is only ever looked for inside the piece.
// Example: AppendMappedSymbols("a*sinf(t)", to) appends "a×求正弦 (t)".
void AppendMappedSymbols(std::string_view text, TextAppender& to);

// False when the mapping leaves text as it is for certain: text holds none
// of "/", "*" and the "f" that ends every mapped name (symbols.cpp checks
// the table for that shape). Inline, for a stage that looks at many short
// pieces, most of which need no mapping.
// Example: MayMapSymbols("len") is false, MayMapSymbols("x/2") is true.
[[nodiscard]] inline bool MayMapSymbols(std::string_view text) {
  for (const char byte : text) {
    if (byte == '/' || byte == '*' || byte == 'f') return true;
  }
  return false;
}

}  // namespace c2e

#endif  // C2E_ENGINE_SYMBOLS_H_
