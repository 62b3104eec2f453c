// The parser of the full translation: code tokens into a Tree, one function
// per grammar rule, C's precedence by precedence climbing. It needs no
// headers and no preprocessor: a name it does not know is taken as a type
// where only a type can stand, and as a value everywhere else.
//
// Errors recover at the next ";" or at the "}" that closes the block: the
// statement that failed becomes a kError statement over exactly the tokens
// it skipped, so every code token belongs to some node or top-level item.
// Top-level text that is no function definition becomes a TopKind::kOther
// item. Nesting deeper than kMaxDepth is an error too, so the parser's stack
// stays bounded whatever the input; so is an expression tree deeper than
// kMaxTreeDepth, which the translation walks by recursion: a chain
// "a + a + ... + a" nests to the left without nesting in the text.
//
// A typedef of a scalar type, of an array or of a pointer ("typedef float
// real;", "typedef real vec3[3];", "typedef real *realp;", "typedef struct
// node *node_ptr;") makes its name a type word from there on, and a
// declarator, cast or sizeof of it gets the typedef's dimensions and "*"s,
// as if they were written out: "realp p" is "float *p".
//
// Example: ParseUnit over the tokens of "int f(int a) { return a+; }" gives
// one function whose block holds one kError statement "return a+;".
#ifndef C2E_ENGINE_FULL_PARSER_H_
#define C2E_ENGINE_FULL_PARSER_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/full/lexer.h"
#include "engine/full/tree.h"

namespace c2e::full {

inline constexpr int kMaxDepth = 200;
inline constexpr std::uint16_t kMaxTreeDepth = 1000;

// source is the text the tokens were lexed from. tree is emptied first;
// word_classes (per token) and expr_depths (per expression) are the
// parser's tables. The capacity of all three is reused.
void ParseUnit(std::string_view source, const Tokens& tokens, Tree& tree,
               std::vector<std::uint8_t>& word_classes,
               std::vector<std::uint16_t>& expr_depths);

// C's word for the base type, or false: "int", "unsigned", "uint8_t", ...
// Example: IsTypeWord("double") is true, IsTypeWord("x") is false.
[[nodiscard]] bool IsTypeWord(std::string_view word);

// The base type that a sized or platform type name stands for on its own,
// or kNone. Example: NamedBaseType("uint16_t") is kUnsignedShort.
[[nodiscard]] BaseType NamedBaseType(std::string_view word);

// The keywords of a scalar type ("unsigned", "long", "char" ...) as they are
// met, in any order, and the base type they add up to.
// Example: Take("unsigned"), Take("long"), Take("long"), then Base() is
// kUnsignedLongLong; Base() is kNone while no keyword was taken.
struct TypeKeywords {
  int longs = 0;
  bool is_signed = false, is_unsigned = false, is_short = false, is_char = false,
       is_int = false, is_float = false, is_double = false;

  // Counts word if it is one of the keywords; false for any other word.
  bool Take(std::string_view word);
  [[nodiscard]] BaseType Base() const;
};

}  // namespace c2e::full

#endif  // C2E_ENGINE_FULL_PARSER_H_
