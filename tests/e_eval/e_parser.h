// Reads E source text as the E IDE takes it on paste (.版本 2, declarations,
// 4-space indented blocks, IDE operator characters) into a Module, and lists
// every line E would refuse. It checks the text, not its meaning: a call of an
// unknown command parses (it may be a subroutine elsewhere), while C that
// leaked into the text (==, &&, ++, 0x10, 1.0f, return, sqrt) does not. The
// IDE would take == && || on paste as well, but c2e writes the IDE's own
// characters, so here they can only be C left over.
//
// Example: ParseE(".版本 2\r\n\r\n.子程序 f\r\ni++\r\n") gives one error on
// line 4: "C operator ++".
#ifndef C2E_TESTS_E_EVAL_E_PARSER_H_
#define C2E_TESTS_E_EVAL_E_PARSER_H_

#include <string>
#include <string_view>
#include <vector>

#include "tests/e_eval/e_tree.h"

namespace c2e::e_eval {

struct ParseError {
  int line = 0;  // 1-based line of the text
  std::string message;
  bool undeclared = false;  // the line is E, but names a variable declared nowhere
};

struct ParseResult {
  Module module;
  std::vector<ParseError> errors;  // in line order; empty when all of it is E
  int lines = 0;                   // lines of the text
};

// Parses UTF-8 text with CR LF (or LF) line breaks. Never throws; a line that
// fails is reported and skipped, a block left open is reported at its opening.
[[nodiscard]] ParseResult ParseE(std::string_view text);

// Parses one expression, e.g. "1 ＋ 2 × 3"; for tests of precedence.
[[nodiscard]] bool ParseExpression(std::string_view text, Expr& out, std::string& error);

}  // namespace c2e::e_eval

#endif  // C2E_TESTS_E_EVAL_E_PARSER_H_
