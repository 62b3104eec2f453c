// The lexer of the full translation: C source into tokens that keep every
// byte. Whitespace (including the full-width space U+3000) is the only text
// between two tokens; comments are tokens of their own, kept apart from the
// code tokens so that the parser never sees them and the writer still can.
//
// Directive lines inside braces, and the lines of a branch that the
// preprocessor leaves out there (see preprocess.h), are kept beside the
// comments: the parser sees the statements that a compiler would compile.
// Outside braces they are code tokens, each a top-level item of its own.
//
// Example: "a = b; // c" gives the code tokens "a", "=", "b", ";" and the
// comment token "// c", which is marked as not first on its line.
#ifndef C2E_ENGINE_FULL_LEXER_H_
#define C2E_ENGINE_FULL_LEXER_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/full/operators.h"

namespace c2e::full {

enum class TokenKind : std::uint8_t {
  kIdentifier,    // letters, digits, "_" and any non-ASCII character
  kNumber,        // a C preprocessing number: "0x1F", "1.5e-3f", "10u"
  kString,        // "..." (an unterminated one ends at its line's end)
  kChar,          // '...'
  kPunctuator,    // the longest C operator or separator at that place
  kPreprocessor,  // "#" at the start of a line, up to the line's end
  kLeftOut,       // the lines of a branch that the preprocessor leaves out
  kComment,       // "// ..." or "/* ... */"
  kUnknown,       // any other character, e.g. "@" or a stray "\"
  kEnd,           // after the last token; empty
};

struct Token {
  std::uint32_t offset;  // byte offset in the source
  std::uint32_t length;  // bytes
  std::uint32_t line;    // 1-based source line of the first byte
  TokenKind kind;
  bool first_on_line;    // no token (code or comment) before it on its line
  Op op = Op::kNone;     // kPunctuator: the operator it is, if any
};

// The bytes of the user's text that one macro call spans, from the first
// byte of the macro's name to the last of its ")" (see macros.h).
struct Expansion {
  std::uint32_t begin, end;
};

struct Tokens {
  std::vector<Token> code;      // ends with one kEnd token
  std::vector<Token> comments;  // comments, and directives and left-out lines inside braces, in source order
  // Per code token, the index in expansions of the macro call whose
  // expansion it belongs to, or kNotExpanded; empty while no call is
  // expanded. Lex empties these three.
  static constexpr std::uint32_t kNotExpanded = 0xFFFFFFFFu;
  std::vector<std::uint32_t> expanded_from;
  std::vector<Expansion> expansions;
  // The code tokens, in order, that name a macro whose call was left as
  // written: its expansion is empty, or could not be built within bounds.
  std::vector<std::uint32_t> unexpanded;
};

// The first byte in the user's text of the code token at index, and the
// byte after its last: for a token of a macro's expansion, those of the call.
// Example: for the "(" that "SQR(a)" expands to, the offsets of "S" and past ")".
[[nodiscard]] inline std::uint32_t UserBegin(const Tokens& tokens, std::uint32_t index) {
  if (!tokens.expanded_from.empty() && tokens.expanded_from[index] != Tokens::kNotExpanded) {
    return tokens.expansions[tokens.expanded_from[index]].begin;
  }
  return tokens.code[index].offset;
}
[[nodiscard]] inline std::uint32_t UserEnd(const Tokens& tokens, std::uint32_t index) {
  if (!tokens.expanded_from.empty() && tokens.expanded_from[index] != Tokens::kNotExpanded) {
    return tokens.expansions[tokens.expanded_from[index]].end;
  }
  return tokens.code[index].offset + tokens.code[index].length;
}

// Every byte of source lies in exactly one token or is whitespace. tokens
// is emptied first; its capacity is reused.
// Sources of 4 GB and more are beyond the 32-bit offsets and not supported.
// Example: Lex("x+=1", tokens) leaves in tokens.code "x", "+=", "1", then
// the end token.
void Lex(std::string_view source, Tokens& tokens);

// Whether source ends outside any braces, block comment and "#if": text
// put after it is lexed as it would be alone.
// Example: EndsClosed("int a; /* b") is false.
[[nodiscard]] bool EndsClosed(std::string_view source);

// The text of a token. Example: TokenText("a = b", {4, 1, ...}) is "b".
// A token always lies within its source: no bounds check, which every
// comparison of a token's text would pay.
[[nodiscard]] inline std::string_view TokenText(std::string_view source,
                                                const Token& token) {
  return {source.data() + token.offset, token.length};
}

}  // namespace c2e::full

#endif  // C2E_ENGINE_FULL_LEXER_H_
