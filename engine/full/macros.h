// The macros of the full translation: the calls of macros that a text
// defines with "#define" are expanded in its code tokens, as the C
// preprocessor expands them, before the parser sees the tokens.
//
// Example: after
//   #define SQR(x) ((x) * (x))
//   #define C_ADD(m, a, b) do { (m).r = (a).r + (b).r; (m).i = (a).i + (b).i; } while (0)
// the tokens of "y = SQR(a + 1);" are "y = ((a + 1) * (a + 1));" and those of
// "C_ADD(s, p, q);" are "do { (s).r = (p).r + (q).r; ... } while (0);".
//
// What is expanded: function-like macros (arguments with brackets and
// commas inside them, "..." and __VA_ARGS__, "#" and "##"), macros used in
// the bodies of others, never a macro inside its own expansion; a name
// without "(" after it stays as written. An object-like macro is expanded
// only where it is no constant: a constant ("#define N 4", an expression of
// numbers, enum members, library constants and other such macros) stays a
// name, which becomes an E constant (see types.h). A type ("#define
// FAST_FLOAT float", "#define BYTE unsigned char") is expanded, so that
// declarations, casts and sizeof see the type itself; so is a macro of
// nothing ("#define FAR"). A call that expands to
// nothing becomes a comment token where it stood. A call whose expansion
// cannot be built (a paste that gives no token, nesting too deep)
// or goes beyond the budget (see Expand) stays as written, its name listed
// in Tokens::unexpanded: the translation keeps its statement as C.
//
// Every token of an expansion remembers the call it came from: its line is
// the line of the macro's name, and Tokens::expansions holds the bytes of the
// call in the user's text, so that a statement kept as C shows the call
// that the user wrote, never its expansion (see writer.h).
//
// It relies on the lexer: directives are single tokens, in the code tokens
// outside braces and beside the comments inside them.
#ifndef C2E_ENGINE_FULL_MACROS_H_
#define C2E_ENGINE_FULL_MACROS_H_

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/full/lexer.h"

namespace c2e::full {

class MacroExpander {
 public:
  // Forgets every macro and everything learnt.
  void Clear();

  // Learns the "#define" and "#undef" lines of text, in their order, and the
  // members of its enums: what a header that the source includes defines.
  // tokens are text's; text must stay alive until Expand is done.
  // Example: Learn(header, header_tokens), then Expand(source, ...).
  void Learn(std::string_view text, const Tokens& tokens);

  // Expands the macro calls in the code tokens of source, learning the
  // source's own "#define" and "#undef" lines where they stand. Returns the
  // text that the tokens index from now on: source itself, or, when some
  // token of an expansion has text of its own (a "#" or "##" result, a
  // macro body of another text), buffer, filled with source and then that
  // text. Work and tokens added are linear in the size of source: past a
  // budget of expanded tokens, calls stay as written.
  // Example: for "#define TWICE(x) (2 * (x))\nint f(int a) { return TWICE(a); }"
  // the body's tokens become "{ return ( 2 * ( a ) ) ; }" and source is returned.
  std::string_view Expand(std::string_view source, Tokens& tokens, std::string& buffer);

  // True when directive (the text of a "#define" line of the source) defined
  // a macro whose calls are expanded: E misses nothing by the line.
  // Example: true for "#define SQR(x) ((x)*(x))", false for "#define N 4".
  [[nodiscard]] bool IsExpanded(std::string_view directive) const;

  // One token of a macro body, an argument or an expansion.
  struct Piece {
    std::string_view text;
    TokenKind kind = TokenKind::kIdentifier;
    Op op = Op::kNone;
    bool space_before = false;  // blank before it: "#" keeps one there
    bool painted = false;       // names a macro that may not expand here
  };

 private:
  struct Macro {
    bool function_like = false;
    bool variadic = false;
    bool constant = false;  // object-like and a constant: never expanded
    std::vector<std::string_view> parameters;
    std::vector<Piece> body;
  };
  using Pieces = std::vector<Piece>;

  void LearnDirective(std::string_view directive);
  void LearnEnums(std::string_view text, const std::vector<Token>& code);
  static bool IsTypeBody(const Pieces& body);
  bool IsConstantBody(const Pieces& body) const;
  const Macro* Find(std::string_view name) const;
  bool IsActive(const Macro* macro) const;
  // The index of the parameter that p names, or -1.
  static int ParameterIndex(const Macro& macro, const Piece& p);

  // The expansion of in into out, every macro call in it expanded.
  bool ExpandPieces(const Pieces& in, Pieces& out, int depth);
  // The call of macro whose name is in[at]: arguments from in after it.
  // at moves past the call; false when it cannot be expanded.
  bool ExpandCall(const Macro& macro, const Pieces& in, std::size_t& at, Pieces& out, int depth);
  // Splits the arguments after the "(" at in[at] at the commas outside
  // brackets, the first max_split of them; at moves past the ")".
  static bool CollectArguments(const Pieces& in, std::size_t& at, std::size_t max_split,
                               std::vector<Pieces>& arguments);
  bool Substitute(const Macro& macro, std::vector<Pieces>& arguments, Pieces& out, int depth);
  bool Paste(Piece& left, const Piece& right);
  Piece Stringise(const Pieces& argument);
  std::string_view Keep(std::string text);
  bool Spend(std::size_t pieces);

  std::unordered_map<std::string_view, Macro> macros_;
  // The first bytes of the names in macros_: most names are no macro, and
  // this answers for them without a lookup.
  std::array<bool, 256> first_bytes_{};
  std::unordered_set<std::string_view> enum_members_;
  std::unordered_set<std::string_view> expanded_directives_;  // their #define lines
  std::vector<const Macro*> active_;
  std::deque<std::string> made_;  // texts that no source holds: "#" and "##" results
  std::size_t budget_ = 0;        // pieces that expansions may still add
};

}  // namespace c2e::full

#endif  // C2E_ENGINE_FULL_MACROS_H_
