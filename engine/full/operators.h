// C's operators as codes: the lexer gives each punctuator token its code
// once, and the parser and the translation compare codes instead of text.
// A statement's operators were asked for again and again (kind, precedence,
// type, writing); as text comparisons they took about 8 % of the
// instructions of a full translation of the benchmark input.
//
// Example: OperatorOf("<<=") is Op::kShlAssign, BareOperator(Op::kShlAssign)
// is Op::kShl, IsComparison(Op::kLessEqual) is true.
#ifndef C2E_ENGINE_FULL_OPERATORS_H_
#define C2E_ENGINE_FULL_OPERATORS_H_

#include <cstdint>
#include <string_view>

namespace c2e::full {

enum class Op : std::uint8_t {
  kNone,  // no punctuator, or one that is no operator below
  kPlus, kMinus, kStar, kSlash, kPercent,
  kAmp, kPipe, kCaret, kShl, kShr,
  kLess, kGreater, kLessEqual, kGreaterEqual, kEqual, kNotEqual,
  kAndAnd, kOrOr, kNot, kTilde, kIncrement, kDecrement,
  kAssign,
  kPlusAssign, kMinusAssign, kStarAssign, kSlashAssign, kPercentAssign,
  kAmpAssign, kPipeAssign, kCaretAssign, kShlAssign, kShrAssign,
  kComma, kQuestion,
};

// The code of an operator's text; kNone for any other text.
// Example: OperatorOf("!=") is Op::kNotEqual, OperatorOf("(") is Op::kNone.
[[nodiscard]] constexpr Op OperatorOf(std::string_view t) {
  if (t.size() == 1) {
    switch (t[0]) {
      case '+': return Op::kPlus;
      case '-': return Op::kMinus;
      case '*': return Op::kStar;
      case '/': return Op::kSlash;
      case '%': return Op::kPercent;
      case '&': return Op::kAmp;
      case '|': return Op::kPipe;
      case '^': return Op::kCaret;
      case '<': return Op::kLess;
      case '>': return Op::kGreater;
      case '!': return Op::kNot;
      case '~': return Op::kTilde;
      case '=': return Op::kAssign;
      case ',': return Op::kComma;
      case '?': return Op::kQuestion;
      default: return Op::kNone;
    }
  }
  if (t.size() == 2) {
    if (t[1] == '=') {
      switch (t[0]) {
        case '<': return Op::kLessEqual;
        case '>': return Op::kGreaterEqual;
        case '=': return Op::kEqual;
        case '!': return Op::kNotEqual;
        case '+': return Op::kPlusAssign;
        case '-': return Op::kMinusAssign;
        case '*': return Op::kStarAssign;
        case '/': return Op::kSlashAssign;
        case '%': return Op::kPercentAssign;
        case '&': return Op::kAmpAssign;
        case '|': return Op::kPipeAssign;
        case '^': return Op::kCaretAssign;
        default: return Op::kNone;
      }
    }
    if (t == "<<") return Op::kShl;
    if (t == ">>") return Op::kShr;
    if (t == "&&") return Op::kAndAnd;
    if (t == "||") return Op::kOrOr;
    if (t == "++") return Op::kIncrement;
    if (t == "--") return Op::kDecrement;
    return Op::kNone;
  }
  if (t == "<<=") return Op::kShlAssign;
  if (t == ">>=") return Op::kShrAssign;
  return Op::kNone;
}

// True for "=" and the compound assignments.
// Example: IsAssignment(Op::kPlusAssign) is true, IsAssignment(Op::kEqual) is false.
[[nodiscard]] constexpr bool IsAssignment(Op op) {
  return op >= Op::kAssign && op <= Op::kShrAssign;
}

// The operator of a compound assignment: "+=" gives "+"; kNone for any other.
// Example: BareOperator(Op::kSlashAssign) is Op::kSlash.
[[nodiscard]] constexpr Op BareOperator(Op op) {
  switch (op) {
    case Op::kPlusAssign: return Op::kPlus;
    case Op::kMinusAssign: return Op::kMinus;
    case Op::kStarAssign: return Op::kStar;
    case Op::kSlashAssign: return Op::kSlash;
    case Op::kPercentAssign: return Op::kPercent;
    case Op::kAmpAssign: return Op::kAmp;
    case Op::kPipeAssign: return Op::kPipe;
    case Op::kCaretAssign: return Op::kCaret;
    case Op::kShlAssign: return Op::kShl;
    case Op::kShrAssign: return Op::kShr;
    default: return Op::kNone;
  }
}

// True for C's comparison operators. Example: IsComparison(Op::kLessEqual)
// is true, IsComparison(Op::kAndAnd) is false.
[[nodiscard]] constexpr bool IsComparison(Op op) {
  return op >= Op::kLess && op <= Op::kNotEqual;
}

// Comparisons, "&&" and "||": the operators whose value is a truth value.
[[nodiscard]] constexpr bool IsTruthOperator(Op op) {
  return op >= Op::kLess && op <= Op::kOrOr;
}

// The arithmetic and bit operators: + - * / % & | ^ << >>.
[[nodiscard]] constexpr bool IsArithmeticOperator(Op op) {
  return op >= Op::kPlus && op <= Op::kShr;
}

}  // namespace c2e::full

#endif  // C2E_ENGINE_FULL_OPERATORS_H_
