// The function finder: cuts a whole C file into its function definitions and
// the text between them, without parsing C.
//
// Example: the file
//   #include <math.h>\r\n          (line 1)
//   \r\n                           (line 2)
//   // Doubles v.\r\n              (line 3)
//   void Twice(float &v)\r\n       (line 4)
//   {\r\n
//   v *= 2;\r\n
//   }\r\n
// gives four pieces:
//   glue      "#include <math.h>"                              line 1
//   glue      "\r\n\r\n// Doubles v.\r\n"                      line 1, no code
//   function  "void Twice(float &v)\r\n{\r\nv *= 2;\r\n}"      line 4, "Twice"
//   glue      "\r\n"                                           line 7, no code
// Concatenated, the pieces give the file back byte for byte.
//
// Only the top level is searched: outside every brace pair, where braces in
// comments, string and character literals and preprocessor lines do not
// count, and lines from "#if 0" to its "#else", "#elif" or "#endif" (and
// from the "#else" or "#elif" of an "#if 1" to its "#endif") are comments.
// A definition is a head ending in a parameter list "(...)", or in a K&R
// parameter list and its declarations, followed by "{ ... }". Struct, union
// and enum bodies, initialisers ("= { ... }") and prototypes are glue;
// "extern "C" {" and "namespace N {" wrappers are glue, and their inside is
// searched like the top level.
#ifndef C2E_ENGINE_FUNCTION_FINDER_H_
#define C2E_ENGINE_FUNCTION_FINDER_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace c2e {

enum class PieceKind {
  // A function definition, from the first character of its head to its
  // closing "}".
  kFunction,
  // One top-level item that is not a function (a preprocessor line, a
  // declaration up to its ";", a wrapper's opening or closing brace), with
  // the comments and blank lines before it; or only comments and blank lines.
  kGlue,
  // The rest of the file from where brace matching failed: a "{" that is
  // never closed, or a "}" that closes nothing. Always the last piece.
  kUnbalanced,
};

struct SourcePiece {
  PieceKind kind;
  std::string_view text;  // a view into the file
  std::size_t line;       // 1-based line of the file where text starts
  // kFunction: the line of its head (the same as line). kGlue: the line of
  // its first character that is not comment or space; 0 when it has none.
  // kUnbalanced: the line of the brace where matching failed.
  std::size_t code_line;
  // The text of line code_line from that character (kUnbalanced: the whole
  // line) to the end of the line, without its line break; empty when
  // code_line is 0. Where another item follows on the same line, only up to
  // the end of this piece: "int a;" of "int a; int b;".
  std::string_view code;
  // kFunction: the function's name. kUnbalanced: what went wrong, a short
  // fixed English text. Empty for glue.
  std::string_view name;
};

inline constexpr std::string_view kUnclosedBrace =
    "this '{' is not closed by the end of the file";
inline constexpr std::string_view kUnopenedBrace = "this '}' closes no '{'";

// The pieces of a whole file, in order. The file is UTF-8 text; its line
// breaks may be CR LF or LF. Linear in the size of source.
//
// Example: FindFunctions("int x;\r\nvoid f() { x = 1; }\r\n") gives the
// glue "int x;" (code at line 1), the glue "\r\n" (no code), the function
// "void f() { x = 1; }" named "f" at line 2, and the glue "\r\n".
[[nodiscard]] std::vector<SourcePiece> FindFunctions(std::string_view source);

}  // namespace c2e

#endif  // C2E_ENGINE_FUNCTION_FINDER_H_
