// A whole C file converted function by function: every function definition
// that the function finder finds goes through the one-function conversion
// on its own; the text between functions is kept as E comment lines.
//
// Example: the file
//   #include <math.h>\r\n
//   // Halves v.\r\n
//   void Half(float &v)\r\n{\r\nv /= 2;\r\n}\r\n
//   void Twice(float &v)\r\n{\r\nv *= 2;\r\n}\r\n
// converts to
//   ' #include <math.h> / ' // Halves v. / (empty) /
//   .子程序 Half / .参数 v, 小数型, 参考 / v = v ÷ 2 / (empty) /
//   .子程序 Twice / .参数 v, 小数型, 参考 / v = v × 2
// (lines shown separated by "/"; each line ends with CR LF), with the note
// "not a function: #include <math.h>" for line 1 of the file.
#ifndef C2E_ENGINE_EACH_FUNCTION_H_
#define C2E_ENGINE_EACH_FUNCTION_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scratch.h"

namespace c2e {

struct FileNote {
  // A line of the C file for kNotAFunction and kUnbalanced; a line of the E
  // text for kUntranslated, as the one-function notes count them.
  std::size_t line;
  enum Kind { kNotAFunction, kUntranslated, kUnbalanced } kind;
  std::string text;  // what follows "note: "
};

struct FileConversion {
  std::string e_text;           // UTF-8, CR LF
  std::vector<FileNote> notes;  // in the order of the file
  std::size_t functions = 0;    // how many were converted
  std::size_t untranslated = 0;  // notes of kind kUntranslated
  std::size_t not_functions = 0;  // notes of kind kNotAFunction
  bool unbalanced = false;
};

// Converts each function of source (UTF-8, CR LF) as ConvertSource converts
// exactly its text, and writes the results one after another with one empty
// line between them. Each stretch of text between functions that holds
// more than blank lines becomes a block of its own in that row, each line
// with "' " before it; blank lines inside it become "'", those at its edges
// are dropped.
//
// Notes: "not a function: TEXT" for each piece between functions that holds
// code, at its first line of code; "in function 'NAME': REASON 'PIECE': TEXT"
// for each line of a function's result that still holds C (FindUntranslated);
// and, for a brace that does not match, "unbalanced braces: ..." at its line.
// Linear in the size of source.
[[nodiscard]] FileConversion ConvertEachFunction(std::string_view source,
                                                 ScratchBuffers& scratch);

// A note as a compiler-style line without a line break.
// Example: "a.c:3: note: not a function: int counter = 0;".
[[nodiscard]] std::string FormatFileNote(std::string_view file,
                                         const FileNote& note);

}  // namespace c2e

#endif  // C2E_ENGINE_EACH_FUNCTION_H_
