// Statements: each line of the body (one C statement, after the pipeline has
// re-broken the body at every ";") is rewritten by the first rule that fits:
//
//   float len = x        ->  ".局部变量 len ,小数型" at the top, "len = x" here
//   nx /= len            ->  "nx = nx / len"     (likewise *=, += and -=)
//   nz ++                ->  "nz = nz +1"        (likewise --)
//   anything else        ->  the line itself
//
// Every line is trimmed and ended by CR LF. The declarations collect at the
// top of the body, the latest first. E comments (lines that begin with "'",
// made by the comment stage) pass through untouched.
#ifndef C2E_ENGINE_STATEMENTS_H_
#define C2E_ENGINE_STATEMENTS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace c2e {

[[nodiscard]] std::string TranslateStatements(std::string_view body);
// The same, written into out (content replaced, capacity reused). spare is
// working memory of the caller's; its content is discarded. Neither may hold
// the memory that body views.
void TranslateStatements(std::string_view body, std::string& out,
                         std::string& spare);

// TranslateStatements followed by MapSymbols (symbols.h), in one pass: the
// statements are mapped a few kilobytes at a time as they are written, and
// the result follows prefix, which is not mapped. The pipeline runs this
// instead of the two stages one after the other, for the time that
// statements.cpp gives with TranslateLines.
// Example: TranslateStatementsMappingSymbols("x *= 2", out, spare, "H\r\n")
// leaves out == "H\r\nx= x×2\r\n". Returns the size of the declarations
// that stand between prefix and the statements.
std::size_t TranslateStatementsMappingSymbols(std::string_view body, std::string& out,
                                       std::string& spare,
                                       std::string_view prefix);

}  // namespace c2e

#endif  // C2E_ENGINE_STATEMENTS_H_
