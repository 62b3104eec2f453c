// The preprocessor of the full translation, as far as it reaches today:
// which lines of "#if" / "#ifdef" / "#ifndef" / "#elif" / "#else" / "#endif"
// a compiler run with no options compiles, and what each directive line is
// to the E text. No macro is defined: "defined(X)" is 0, and so is any
// other name in a condition, as in the C preprocessor; "#if 1" is taken,
// "#if 0" is not. The lexer asks it at each directive and leaves the lines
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
#include <string_view>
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

// The open conditionals of one source, innermost last.
//
// Example: Directive("if", "0") is kLeftOutToNext; at the "#else" after
// those lines, Directive("else", "") is kCompiled; Directive("endif", "")
// closes it. A condition that cannot be evaluated leaves its branch out.
class Conditionals {
 public:
  Branch Directive(std::string_view word, std::string_view condition);

 private:
  // Per open "#if": whether one of its branches was compiled already.
  std::vector<bool> taken_;
};

}  // namespace c2e::full

#endif  // C2E_ENGINE_FULL_PREPROCESS_H_
