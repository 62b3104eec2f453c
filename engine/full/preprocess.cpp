/*
 * Evaluates preprocessor conditions and tracks which branch of each "#if" chain is compiled.
 * ConditionParser reads one condition by recursive descent over C's precedence levels into a
 * 64-bit value, looking up object-like macros in a Macros map and parsing their values in turn.
 * DirectiveWord and ClassifyDirective sort a directive line by its word. Conditionals keeps the
 * macro map through Define and Undefine and a stack with one taken flag per open "#if", which
 * Directive pushes, updates and pops. Define and Undefine must be called in line order with
 * Directive so that each condition sees the macros defined above it.
 */
#include "engine/full/preprocess.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace c2e::full {
namespace {

// Bytes from 0x80 up count as name characters, so a UTF-8 name is read whole.
bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value kept for a macro with parameters, which no condition can use
// as a number: no "#define" value holds a NUL.
constexpr std::string_view kFunctionLike{"\0", 1};
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// Precedence climbing over the text of one condition, C's levels from "?:"
// down to the unary operators. Every failure sets ok_ and gives 0: the
// caller asks Value() once at the end.
class ConditionParser {
 public:
  ConditionParser(std::string_view text, const Macros* macros, int nesting)
      : text_(text), macros_(macros), nesting_(nesting) {}

  // The whole text must be used up: "1 2" parses 1, finds "2" left over and gives nullopt.
  std::optional<std::int64_t> Value() {
    const std::int64_t v = Conditional();
    SkipBlanks();
    if (!ok_ || pos_ < text_.size()) return std::nullopt;
    return v;
  }

 private:
  // Blanks and line continuations; a comment ends the condition.
  void SkipBlanks() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // A backslash counts as a blank, so a line continuation's backslash and newline are both
      // skipped.
      if (c == ' ' || c == '\t' || c == '\\' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == '/' || text_[pos_ + 1] == '*')) {
        if (text_[pos_ + 1] == '/') {
          pos_ = text_.size();
          return;
        }
        // An unclosed block comment runs to the end of the text.
        const std::size_t close = text_.find("*/", pos_ + 2);
        pos_ = close == std::string_view::npos ? text_.size() : close + 2;
      } else {
        return;
      }
    }
  }

  // The operator at the next token, the longer one where two start alike.
  std::string_view PeekOperator() {
    SkipBlanks();
    // The two-character operators are tried first, so "<=" is not read as "<" and "||" is never
    // taken for "|" at the "|" level.
    static constexpr std::string_view kLong[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
    const std::string_view rest = text_.substr(pos_);
    for (std::string_view op : kLong) {
      if (rest.starts_with(op)) return op;
    }
    return rest.substr(0, 1);
  }

  bool Accept(std::string_view op) {
    if (PeekOperator() != op) return false;
    pos_ += op.size();
    return true;
  }

  std::int64_t Fail() {
    ok_ = false;
    return 0;
  }

  // Each nesting (a bracket, a "?:", a unary operator) counts towards a
  // bound, so that a condition of any length cannot exhaust the stack.
  std::int64_t Conditional() {
    // A failure returns without undoing depth_, which does not matter because ok_ is already false
    // and stops every loop.
    if (++depth_ > kMaxDepth) return Fail();
    std::int64_t v = Binary(0);
    if (ok_ && Accept("?")) {
      const std::int64_t a = Conditional();
      if (!Accept(":")) return Fail();
      const std::int64_t b = Conditional();
      // Both branches are parsed and evaluated, so "1 ? 2 : 3 / 0" fails even though the division
      // is never chosen.
      v = v != 0 ? a : b;
    }
    --depth_;
    return v;
  }

  // The binary operators by level, loosest first.
  std::int64_t Binary(int level) {
    // Rows are padded to four with empty strings, which the loop below skips.
    static constexpr std::string_view kLevels[][4] = {
        {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<=", ">=", "<", ">"},
        {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"},
    };
    constexpr int kCount = static_cast<int>(sizeof(kLevels) / sizeof(kLevels[0]));
    if (level == kCount) return Unary();
    // Operators of one level chain to the left: "8 - 2 - 1" gives (8 - 2) - 1 = 5.
    std::int64_t left = Binary(level + 1);
    while (ok_) {
      std::string_view op;
      for (std::string_view candidate : kLevels[level]) {
        if (!candidate.empty() && Accept(candidate)) {
          op = candidate;
          break;
        }
      }
      if (op.empty()) return left;
      const std::int64_t right = Binary(level + 1);
      left = Apply(op, left, right);
    }
    return left;
  }

  std::int64_t Apply(std::string_view op, std::int64_t a, std::int64_t b) {
    // Unsigned arithmetic where C's would overflow: the bits wrap.
    const auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
    if (op == "||") return a != 0 || b != 0;
    if (op == "&&") return a != 0 && b != 0;
    if (op == "|") return a | b;
    if (op == "^") return a ^ b;
    if (op == "&") return a & b;
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<=") return a <= b;
    if (op == ">=") return a >= b;
    if (op == "<") return a < b;
    if (op == ">") return a > b;
    // A shift count outside 0 to 63 fails rather than shifting.
    if (op == "<<") return b < 0 || b > 63 ? Fail() : static_cast<std::int64_t>(ua << b);
    if (op == ">>") return b < 0 || b > 63 ? Fail() : a >> b;
    if (op == "+") return static_cast<std::int64_t>(ua + ub);
    if (op == "-") return static_cast<std::int64_t>(ua - ub);
    if (op == "*") return static_cast<std::int64_t>(ua * ub);
    // Only "/" and "%" reach here; a zero divisor and INT64_MIN / -1 fail.
    if (b == 0 || (a == std::numeric_limits<std::int64_t>::min() && b == -1)) return Fail();
    return op == "/" ? a / b : a % b;
  }

  std::int64_t Unary() {
    if (++depth_ > kMaxDepth) return Fail();
    std::int64_t v;
    if (Accept("!")) {
      v = Unary() == 0;
    } else if (Accept("~")) {
      v = ~Unary();
    } else if (Accept("-")) {
      // Negating through unsigned wraps, so "-" applied to INT64_MIN gives INT64_MIN back.
      v = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(Unary()));
    } else if (Accept("+")) {
      v = Unary();
    } else {
      v = Primary();
    }
    --depth_;
    return v;
  }

  std::int64_t Primary() {
    SkipBlanks();
    if (pos_ >= text_.size()) return Fail();
    const char c = text_[pos_];
    if (c == '(') {
      ++pos_;
      const std::int64_t v = Conditional();
      return Accept(")") ? v : Fail();
    }
    if (IsDigit(c)) return Number();
    if (c == '\'') return Character();
    if (!IsNameStart(c)) return Fail();
    const std::string_view name = Name();
    // "defined X" and "defined(X)" both work; with no macro map every name counts as undefined.
    if (name == "defined") {
      const bool paren = Accept("(");
      SkipBlanks();
      if (pos_ >= text_.size() || !IsNameStart(text_[pos_])) return Fail();
      const std::string_view macro = Name();
      if (paren && !Accept(")")) return Fail();
      return macros_ != nullptr && macros_->count(std::string(macro)) > 0 ? 1 : 0;
    }
    // A name followed by "(" is a macro call the compiler would refuse.
    SkipBlanks();
    // A name followed by "(" fails, whether or not it is defined.
    if (pos_ < text_.size() && text_[pos_] == '(') return Fail();
    if (macros_ != nullptr) {
      const auto it = macros_->find(std::string(name));
      if (it != macros_->end()) {
        // Its value, as far as it is one: a macro within a macro nests
        // (bounded, which also ends a macro that names itself).
        if (it->second.empty() || it->second == kFunctionLike || nesting_ >= kMaxNesting) return Fail();
        const std::optional<std::int64_t> v = ConditionParser(it->second, macros_, nesting_ + 1).Value();
        return v ? *v : Fail();
      }
    }
    // An unknown name is 0, except "true", which is 1.
    return name == "true" ? 1 : 0;
  }

  std::string_view Name() {
    const std::size_t begin = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    return text_.substr(begin, pos_ - begin);
  }

  // Digit separators and u/l suffixes are dropped before conversion: "0x1Fu" becomes "0x1F", base
  // 16, value 31, and "08" fails because 8 is not an octal digit.
  std::int64_t Number() {
    const std::size_t begin = pos_;
    while (pos_ < text_.size() && (IsNameChar(text_[pos_]) || text_[pos_] == '\'')) ++pos_;
    std::string digits;
    for (char d : text_.substr(begin, pos_ - begin)) {
      if (d != '\'') digits.push_back(d);
    }
    while (!digits.empty() && (digits.back() == 'u' || digits.back() == 'U' ||
                               digits.back() == 'l' || digits.back() == 'L')) {
      digits.pop_back();
    }
    int base = 10;
    std::size_t skip = 0;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
      base = 16, skip = 2;
    } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'b' || digits[1] == 'B')) {
      base = 2, skip = 2;
    } else if (digits.size() > 1 && digits[0] == '0') {
      base = 8, skip = 1;
    }
    std::uint64_t v = 0;
    for (std::size_t i = skip; i < digits.size(); ++i) {
      const char d = digits[i];
      int digit;
      if (IsDigit(d)) digit = d - '0';
      else if (d >= 'a' && d <= 'f') digit = d - 'a' + 10;
      else if (d >= 'A' && d <= 'F') digit = d - 'A' + 10;
      else return Fail();
      if (digit >= base) return Fail();
      v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return static_cast<std::int64_t>(v);
  }

  // 'a' or a simple escape; anything longer is not evaluated.
  std::int64_t Character() {
    // A plain character gives its byte value as unsigned, so 'a' is 97.
    if (pos_ + 2 < text_.size() && text_[pos_ + 1] != '\\' && text_[pos_ + 2] == '\'') {
      const auto v = static_cast<unsigned char>(text_[pos_ + 1]);
      pos_ += 3;
      return v;
    }
    // Only a one-character escape from the list below is evaluated; "'\x41'" and multi-character
    // constants fail.
    if (pos_ + 3 < text_.size() && text_[pos_ + 1] == '\\' && text_[pos_ + 3] == '\'') {
      const char e = text_[pos_ + 2];
      pos_ += 4;
      switch (e) {
        case 'n': return '\n';
        case 't': return '\t';
        case 'r': return '\r';
        case '0': return 0;
        case '\\': return '\\';
        case '\'': return '\'';
        default: return Fail();
      }
    }
    return Fail();
  }

  static constexpr int kMaxDepth = 200;
  static constexpr int kMaxNesting = 32;
  std::string_view text_;
  const Macros* macros_;
  int nesting_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  bool ok_ = true;
};

}  // namespace

// Works with or without the leading "#" and stops at the first non-ASCII byte: "#  ifdef X" gives
// "ifdef".
std::string_view DirectiveWord(std::string_view line) {
  std::size_t pos = line.starts_with("#") ? 1 : 0;
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  const std::size_t begin = pos;
  while (pos < line.size() && IsNameChar(line[pos]) && static_cast<unsigned char>(line[pos]) < 0x80) ++pos;
  return line.substr(begin, pos - begin);
}

DirectiveKind ClassifyDirective(std::string_view word) {
  if (word == "if" || word == "ifdef" || word == "ifndef" || word == "elif" || word == "else" ||
      word == "endif") {
    return DirectiveKind::kConditional;
  }
  // An empty word, from a lone "#" or an unreadable word, is treated as harmless.
  if (word.empty() || word == "pragma" || word == "undef" || word == "line") {
    return DirectiveKind::kHarmless;
  }
  return DirectiveKind::kKept;
}

std::optional<std::int64_t> ConditionValue(std::string_view condition) {
  return ConditionParser(condition, nullptr, 0).Value();
}

std::optional<std::int64_t> ConditionValue(std::string_view condition, const Macros* macros) {
  return ConditionParser(condition, macros, 0).Value();
}

namespace {

// The name at the start of a "#define" or "#undef" line's text, and where
// it ends.
std::string_view MacroName(std::string_view text, std::size_t& end) {
  // Gives an empty name when the text has no name or starts with a digit; end is set either way.
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  const std::size_t begin = pos;
  while (pos < text.size() && IsNameChar(text[pos])) ++pos;
  end = pos;
  if (pos == begin || IsDigit(text[begin])) return {};
  return text.substr(begin, pos - begin);
}

}  // namespace

void Conditionals::Define(std::string_view text) {
  std::size_t end = 0;
  const std::string_view name = MacroName(text, end);
  if (name.empty()) return;
  // Only a "(" directly after the name makes the macro function-like: "#define F (x)" stores the
  // value "(x)".
  if (end < text.size() && text[end] == '(') {
    macros_[std::string(name)] = std::string(kFunctionLike);
    return;
  }
  // The value is stored with surrounding blanks and a trailing carriage return removed, so
  // "#define N  4 " stores "4".
  std::string_view value = text.substr(end);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
    value.remove_suffix(1);
  }
  macros_[std::string(name)] = std::string(value);
}

void Conditionals::Undefine(std::string_view text) {
  std::size_t end = 0;
  const std::string_view name = MacroName(text, end);
  if (!name.empty()) macros_.erase(std::string(name));
}

Branch Conditionals::Directive(std::string_view word, std::string_view condition) {
  // A condition that fails to parse counts as false.
  const auto holds = [&] {
    const std::optional<std::int64_t> v = ConditionValue(condition, &macros_);
    return v.has_value() && *v != 0;
  };
  if (word == "if" || word == "ifdef" || word == "ifndef") {
    std::size_t end = 0;
    // "#ifdef" and "#ifndef" test only the first name in the condition.
    const bool defined = word != "if" && macros_.count(std::string(MacroName(condition, end))) > 0;
    const bool taken = word == "if" ? holds() : (word == "ifndef") != defined;
    taken_.push_back(taken);
    return taken ? Branch::kCompiled : Branch::kLeftOutToNext;
  }
  if (word == "elif" || word == "else") {
    // Without its "#if" (the text starts inside a conditional), the lines
    // before it were compiled, so this branch is the one left out.
    if (taken_.empty() || taken_.back()) return Branch::kLeftOutToEndif;
    const bool taken = word == "else" || holds();
    taken_.back() = taken;
    return taken ? Branch::kCompiled : Branch::kLeftOutToNext;
  }
  // An "#endif" with no open "#if" is ignored and reported as compiled.
  if (word == "endif" && !taken_.empty()) taken_.pop_back();
  return Branch::kCompiled;
}

}  // namespace c2e::full
