// Symbols: the arithmetic operators and three math functions get their E
// forms.
//
// Example: "len = sqrtf(nx * nx) / cosf(t) + sinf(t)" becomes
//          "len = 求平方根(nx × nx) ÷ 求余弦(t) + 求正弦 (t)".
//
// The last stage of the body, so the "*" and "/" that the statement stage
// writes are mapped too. The signs are mapped wherever they stand; the
// function names only where they are whole identifiers, so "mysinf" stays.
#ifndef C2E_ENGINE_SYMBOLS_H_
#define C2E_ENGINE_SYMBOLS_H_

#include <string>
#include <string_view>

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

}  // namespace c2e

#endif  // C2E_ENGINE_SYMBOLS_H_
