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

#include "engine/text.h"

namespace c2e {

[[nodiscard]] std::string TranslateStatements(std::string_view body);
// The same, written into out (content replaced, capacity reused). spare is
// working memory of the caller's; its content is discarded. Neither may hold
// the memory that body views.
void TranslateStatements(std::string_view body, std::string& out,
                         std::string& spare);

// The declarations of a translated body: the size of their text and their
// number, which is their number of lines.
struct Declarations {
  std::size_t size = 0;
  std::size_t count = 0;
};

// TranslateStatements followed by MapSymbols (symbols.h), in one pass: the
// statements are mapped a few kilobytes at a time as they are written, and
// the result follows prefix, which is not mapped. The pipeline runs this
// instead of the two stages one after the other, for the time that
// statements.cpp gives with TranslateLines.
// Example: TranslateStatementsMappingSymbols("x *= 2", out, spare, "H\r\n")
// leaves out == "H\r\nx= x×2\r\n". Returns the declarations that stand
// between prefix and the statements.
Declarations TranslateStatementsMappingSymbols(std::string_view body, std::string& out,
                                               std::string& spare,
                                               std::string_view prefix);

// TranslateStatementsMappingSymbols without the declarations: out holds
// prefix and the statements, and names the declared names, in a form that
// NextDeclarations writes out, for a caller that writes the text out a piece
// at a time: so the declarations, which may be most of the text, are never
// written into a buffer of their full size.
// Example: TranslateStatementsKeepingNames("float a\r\nfloat b = 1", out,
//          names, "") leaves out == "a\r\nb = 1\r\n" and returns {55, 2};
//          NextDeclarations(view, piece) on a view of names then gives
//          ".局部变量 b ,小数型\r\n.局部变量 a,小数型\r\n".
Declarations TranslateStatementsKeepingNames(std::string_view body, std::string& out,
                                             std::string& names,
                                             std::string_view prefix);

// The room to make at once for the statements of body and for the names
// of its declarations, for the appenders of AppendStatementsKeepingNames:
// the statements are about as long as body, and the names never outgrow
// their room.
[[nodiscard]] std::size_t StatementsRoom(std::string_view body);
[[nodiscard]] std::size_t NamesRoom(std::string_view body);

// TranslateStatementsKeepingNames without a prefix, appended to out and
// names: for a body converted a piece at a time, each piece cut just after
// a ";", through one appender each for the whole body. The declarations
// returned are the piece's. ahead is the text the caller converts next,
// brought into the cache as the lines go (ReadAhead); it changes nothing in
// the result.
// Example: { TextAppender to(out, 64); TextAppender names_to(names, 16);
//            AppendStatementsKeepingNames("float a\r\n", to, names_to);
//            AppendStatementsKeepingNames("x *= 2\r\n", to, names_to); }
//          leaves out == "a\r\nx= x×2\r\n"; the second call returns {0, 0}.
Declarations AppendStatementsKeepingNames(std::string_view body, TextAppender& out,
                                          TextAppender& names, std::string_view ahead = {});

// Puts the declarations of names (as TranslateStatementsKeepingNames writes
// them, with their sum) in front of the statements of out, after its first
// prefix_size bytes: so out becomes the text that
// TranslateStatementsMappingSymbols writes.
void PutDeclarations(std::string_view names, const Declarations& declarations,
                     std::size_t prefix_size, std::string& out);

// PutDeclarations into a text still being written, when `out` has room for
// the declarations already (it is written over a reused buffer); out then
// holds the whole text. Returns false, having done nothing, when it has not.
bool PutDeclarationsInRoom(std::string_view names, const Declarations& declarations,
                           std::size_t prefix_size, TextAppender& out);

// The next declarations of names (a view of TranslateStatementsKeepingNames's
// names, which this shortens), written at the front of piece, which is made
// as large as needed and never smaller: whole declarations, at least one
// unless names is empty, up to about `about` bytes. Returns a view of them.
std::string_view NextDeclarations(std::string_view& names, std::string& piece,
                                  std::size_t about = std::size_t{1} << 20);

}  // namespace c2e

#endif  // C2E_ENGINE_STATEMENTS_H_
