// The preprocessor of the full translation, as far as it reaches today:
// which lines of "#if" / "#ifdef" / "#ifndef" / "#elif" / "#else" / "#endif"
// a compiler run with no options compiles, and what each directive line is
// to the E text. No macro is defined but by the "#define" lines of the text
// itself (and of the headers read before it): "defined(X)" is 0 for any
// other name, and so is the name itself in a condition, as in the C
// preprocessor; "#if 1" is taken, "#if 0" is not. The lexer asks it at each directive and leaves the lines
// it leaves out as one token, which the writer keeps as "' C: " lines.
//
// Example: over "#if 0 / a(); / #elif VERSION >= 2 / b(); / #else / c(); /
// #endif" (lines separated by "/"), the "#if" and the "#elif" leave their
// lines out (VERSION is 0), the "#else" keeps "c();", and every directive
// line becomes a plain "' " comment line of E.
#ifndef C2E_ENGINE_FULL_PREPROCESS_H_
#define C2E_ENGINE_FULL_PREPROCESS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace c2e::full {

// What a directive line is to the E text.
enum class DirectiveKind : std::uint8_t {
  kConditional,  // #if #ifdef #ifndef #elif #else #endif: resolved here
  kHarmless,     // #pragma #undef #line, a lone "#": nothing E misses
  kKept,         // #define #include #error and any other: C that E does not get
};

// The word after the "#" of a directive line. Example: DirectiveWord("#  if X")
// is "if"; DirectiveWord("#") is "".
[[nodiscard]] std::string_view DirectiveWord(std::string_view line);

// Example: ClassifyDirective("ifdef") is kConditional, ("pragma") kHarmless,
// ("define") kKept.
[[nodiscard]] DirectiveKind ClassifyDirective(std::string_view word);

// The value of the condition of "#if" or "#elif", every name taken as 0
// ("defined X" and "defined(X)" too); nothing when it is no integer
// expression the preprocessor would take (a call, a division by zero).
// Text after "//" or "/*" is a comment and not part of it.
// Example: ConditionValue("(2 + 3) * 4 > 19 && !defined(FAST)") is 1;
// ConditionValue("X(1)") is nothing.
[[nodiscard]] std::optional<std::int64_t> ConditionValue(std::string_view condition);

// The lines after a directive, as the preprocessor sees them.
enum class Branch : std::uint8_t {
  kCompiled,        // compiled: lexed as code
  kLeftOutToNext,   // left out up to the next #elif, #else or #endif of this level
  kLeftOutToEndif,  // left out up to the #endif of this level
};

// The macros that the "#define" lines of the compiled text define, which
// the conditions after them see as a compiler does: "defined(X)" is 1 for
// them, and a name stands for its value. Example: after Define("N 4"),
// ConditionValue("N > 2 && defined N", &macros) is 1.
using Macros = std::unordered_map<std::string, std::string>;

// As above, a name that macros defines standing for its value ("#define A
// B + 1" makes A the value of B plus 1), one that it does not for 0.
[[nodiscard]] std::optional<std::int64_t> ConditionValue(std::string_view condition,
                                                         const Macros* macros);

// The open conditionals of one source, innermost last, and the macros
// defined so far.
//
// Example: Directive("if", "0") is kLeftOutToNext; at the "#else" after
// those lines, Directive("else", "") is kCompiled; Directive("endif", "")
// closes it. A condition that cannot be evaluated leaves its branch out.
class Conditionals {
 public:
  Branch Directive(std::string_view word, std::string_view condition);
  // The text after "#define" or "#undef" of a compiled line.
  // Example: Define("N 4 // rows"), Define("SQ(x) ((x)*(x))"), Undefine("N").
  void Define(std::string_view text);
  void Undefine(std::string_view text);
  // No "#if" is open.
  [[nodiscard]] bool Closed() const { return taken_.empty(); }

 private:
  // Per open "#if": whether one of its branches was compiled already.
  std::vector<bool> taken_;
  Macros macros_;
};

}  // namespace c2e::full

#endif  // C2E_ENGINE_FULL_PREPROCESS_H_
