/*
 * Turns E source text into a Module of data types, constants, globals and subroutines, and
 * collects errors by line instead of stopping at the first one. SplitLines cuts the text into
 * Lines classed as blank, comment, dot keyword or statement. Parser then walks them with pos_:
 * ParseModule dispatches declarations, and ParseSubroutine reads parameters, locals and a body
 * through ParseBody and ParseBlock, which recurse one 4-space indent level per block. Each
 * statement or block head is tokenized by Lex and parsed by ExprParser; either may throw
 * LineError, which the line loop catches, records with Error and moves past. C tokens, C words and
 * C library calls are refused, so text still in C is reported. ParseE sorts the errors by line,
 * and ParseExpression parses one standalone expression.
 */
#include "tests/e_eval/e_parser.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace c2e::e_eval {
namespace {

// A line that fails throws this; the line loop records it and goes on.
struct LineError {
  std::string message;
};

// [[noreturn]] lets callers such as Primary's switch end a case with Fail and no break or return.
[[noreturn]] void Fail(std::string message) { throw LineError{std::move(message)}; }

// Decodes one UTF-8 code point at s[i] and moves i past it; a broken sequence
// gives U+FFFD and one byte.
char32_t Decode(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte gives the count of continuation bytes: 0xxxxxxx none, 110xxxxx one, 1110xxxx
  // two, 11110xxx three. Any other lead, such as a stray continuation byte, gives -1.
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  // A bad lead, or a sequence cut off by the end of s, consumes one byte. An ASCII byte still
  // returns itself.
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return b < 0x80 ? b : 0xFFFD;
  }
  // 0x3F >> extra keeps the payload bits of the lead: 5 bits for one extra byte, 4 for two, 3 for
  // three.
  char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    // A byte that is not 10xxxxxx makes the sequence broken. Only the lead is consumed, so the
    // next call starts at the byte after it.
    if ((c & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // Example: bytes E4 B8 80 give lead bits 4, then (4 << 6) | 0x38 = 0x138, then 0x138 << 6 | 0
    // = 0x4E00.
    cp = (cp << 6) | (c & 0x3F);
  }
  i += extra + 1;
  return cp;
}

bool IsWideLetter(char32_t c) {
  // Letters beyond ASCII are the listed code point ranges. 0xD7 and 0xF7 are cut from the Latin
  // range because Lex maps them to kMultiply and kDivide.
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FFFF) ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x3FF);
}
// The underscore counts as a letter, so _x is a name.
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char32_t c) { return IsAsciiLetter(c) || IsWideLetter(c); }
// Digits are allowed only after the first character of a name.
bool IsNameChar(char32_t c) { return IsNameStart(c) || IsDigit(c); }

// Words that only C gives: as a name they mean the text is still C.
const std::set<std::string, std::less<>>& CKeywords() {
  // The set is built once. std::less<> lets count take a string_view without building a
  // std::string key. Besides keywords it holds C macro names, so a line using M_PI fails too.
  static const std::set<std::string, std::less<>> words = {
      "if", "else", "while", "for", "do", "switch", "case", "default", "return", "break",
      "continue", "goto", "sizeof", "int", "float", "double", "char", "void", "struct",
      "union", "enum", "unsigned", "signed", "long", "short", "const", "static", "typedef",
      "extern", "register", "volatile", "inline", "NULL", "true", "false", "bool",
      "M_PI", "INT_MAX", "INT_MIN", "FLT_MAX", "DBL_MAX", "FLT_EPSILON", "DBL_EPSILON"};
  return words;
}

// C library functions E has no command of that name for: called, they are C
// left untranslated. As variable names they are fine (a parameter `exp`).
const std::set<std::string, std::less<>>& CLibrary() {
  // Only Postfix consults this set, and only for a name followed by (, so a variable named exp
  // stays usable.
  static const std::set<std::string, std::less<>> words = {
      "sqrt", "sqrtf", "sin", "sinf", "cos", "cosf", "tan", "tanf", "atan", "atanf", "atan2",
      "atan2f", "asin", "asinf", "acos", "acosf", "exp", "expf", "log", "logf", "log10",
      "log10f", "pow", "powf", "fabs", "fabsf", "abs", "labs", "floor", "floorf", "ceil",
      "ceilf", "fmod", "fmodf", "round", "roundf", "fmin", "fmax", "fminf", "fmaxf",
      "hypot", "hypotf", "isnan", "isinf", "printf", "sprintf", "fprintf", "puts", "malloc",
      "calloc", "free", "memcpy", "memset", "memmove", "strlen", "strcpy", "strcmp", "strcat",
      "rand", "srand", "exit"};
  return words;
}

struct Token {
  // A kMember token holds the dotted path after a ], without its leading dot: "pos.x".
  enum class Kind { kEnd, kNumber, kText, kName, kConstant, kBool, kOp, kLParen, kRParen, kLBracket, kRBracket, kComma, kMember };
  Kind kind = Kind::kEnd;
  std::string text;
  Op op = Op::kAdd;
  // is_integer is set only for plain digits that fit std::int64_t, and integer then holds the
  // value. number always holds the strtod value.
  bool is_integer = false, boolean = false;
  std::int64_t integer = 0;
  double number = 0;
};

// Splits the E text of one line into tokens up to a ' comment. constants:
// the names of the text's own .常量 lines, which #NAME may use too.
std::vector<Token> Lex(std::string_view s,
                       const std::set<std::string, std::less<>>* constants = nullptr) {
  std::vector<Token> out;
  std::size_t i = 0;
  // op pushes an operator and skips `length` bytes: 1 or 2 for ASCII forms, or the UTF-8 length of
  // the code point for the wide forms.
  auto op = [&](Op o, std::size_t length) {
    Token t;
    t.kind = Token::Kind::kOp;
    t.op = o;
    out.push_back(t);
    i += length;
  };
  auto simple = [&](Token::Kind k) {
    Token t;
    t.kind = k;
    out.push_back(t);
    ++i;
  };
  while (i < s.size()) {
    const char c = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '\'') {
      break;
    } else if (c == '(') {
      simple(Token::Kind::kLParen);
    } else if (c == ')') {
      simple(Token::Kind::kRParen);
    } else if (c == '[') {
      simple(Token::Kind::kLBracket);
    } else if (c == ']') {
      simple(Token::Kind::kRBracket);
      // A member of an element: a [1].pos.x
      std::size_t m = i + 1;
      if (i < s.size() && s[i] == '.' && m < s.size() && IsNameStart(Decode(s, m))) {
        std::size_t end = m;
        // The member runs over name characters and further .name links, so a [1].pos.x gives one
        // kMember "pos.x". A dot not followed by a name start stays out.
        for (;;) {
          std::size_t k = end;
          if (k < s.size() && IsNameChar(Decode(s, k))) {
            end = k;
            continue;
          }
          k = end;
          if (k + 1 < s.size() && s[k] == '.') {
            std::size_t after = k + 1;
            if (IsNameStart(Decode(s, after))) {
              end = after;
              continue;
            }
          }
          break;
        }
        Token t;
        t.kind = Token::Kind::kMember;
        t.text = std::string(s.substr(i + 1, end - i - 1));
        out.push_back(t);
        i = end;
      }
    } else if (c == ',') {
      simple(Token::Kind::kComma);
    } else if (c == '=') {
      // Only a single = belongs to E. == and the compound forms below are C left in the text, and
      // they fail the whole line.
      if (next == '=') Fail("C operator ==");
      op(Op::kEqual, 1);
    } else if (c == '+') {
      if (next == '+' || next == '=') Fail(std::string("C operator +") + next);
      op(Op::kAdd, 1);
    } else if (c == '-') {
      // Besides -- and -=, the C arrow -> is refused as well.
      if (next == '-' || next == '=' || next == '>') Fail(std::string("C operator -") + next);
      op(Op::kSubtract, 1);
    } else if (c == '*') {
      if (next == '=') Fail("C operator *=");
      op(Op::kMultiply, 1);
    } else if (c == '/') {
      if (next == '=' || next == '/' || next == '*') Fail(std::string("C token /") + next);
      op(Op::kDivide, 1);
    } else if (c == '\\') {
      // A backslash is E's integer division, kept as its own precedence level.
      op(Op::kIntegerDivide, 1);
    } else if (c == '%') {
      if (next == '=') Fail("C operator %=");
      op(Op::kRemainder, 1);
    } else if (c == '<') {
      if (next == '<') Fail("C operator <<");
      // <= and <> take two bytes and <> means not equal; << is C and fails.
      if (next == '=') op(Op::kLessEqual, 2);
      else if (next == '>') op(Op::kNotEqual, 2);
      else op(Op::kLess, 1);
    } else if (c == '>') {
      if (next == '>') Fail("C operator >>");
      if (next == '=') op(Op::kGreaterEqual, 2);
      else op(Op::kGreater, 1);
    } else if (c == '!') {
      // ! is accepted only as the first half of !=, which also gives kNotEqual.
      if (next != '=') Fail("C operator !");
      op(Op::kNotEqual, 2);
    } else if (c == '&' || c == '|') {
      Fail(next == c ? std::string("C operator ") + c + c : std::string("C operator ") + c);
    } else if (std::string_view("^~?:;{}").find(c) != std::string_view::npos) {
      // C punctuation that E never uses fails the line.
      Fail(std::string("C token ") + c);
    } else if (c == '"') {
      // An ASCII "…" text runs to the next " with no escapes, and the token holds the bytes
      // between the quotes.
      const std::size_t end = s.find('"', i + 1);
      if (end == std::string_view::npos) Fail("unclosed \"");
      Token t;
      t.kind = Token::Kind::kText;
      t.text = std::string(s.substr(i + 1, end - i - 1));
      out.push_back(t);
      i = end + 1;
    } else if (c == '#') {
      // The name after # runs over name characters. A bare # gives an empty name, which no list
      // holds, so it fails as unknown.
      std::size_t j = i + 1;
      while (j < s.size()) {
        std::size_t k = j;
        if (!IsNameChar(Decode(s, k))) break;
        j = k;
      }
      const std::string name(s.substr(i + 1, j - i - 1));
      static const std::set<std::string, std::less<>> known = {"pi", "引号", "换行符", "左引号", "右引号", "e"};
      // With constants null, as from ParseExpression, only the fixed names pass.
      if (!known.count(name) && (constants == nullptr || !constants->count(name))) {
        Fail("unknown constant #" + name);
      }
      Token t;
      t.kind = Token::Kind::kConstant;
      t.text = name;
      out.push_back(t);
      i = j;
    } else if (IsDigit(static_cast<unsigned char>(c))) {
      std::size_t j = i;
      while (j < s.size() && IsDigit(static_cast<unsigned char>(s[j]))) ++j;
      bool decimal = false;
      // A fraction needs a digit on both sides of the dot. 1.5 is decimal, while 1. fails below
      // because a dot follows the digits.
      if (j + 1 < s.size() && s[j] == '.' && IsDigit(static_cast<unsigned char>(s[j + 1]))) {
        decimal = true;
        for (++j; j < s.size() && IsDigit(static_cast<unsigned char>(s[j]));) ++j;
      }
      // An exponent counts only with a digit after the optional sign. With 2e alone, j stays at
      // the e, which then fails as a name character.
      if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && IsDigit(static_cast<unsigned char>(s[k]))) {
          decimal = true;
          for (j = k; j < s.size() && IsDigit(static_cast<unsigned char>(s[j]));) ++j;
        }
      }
      // A number glued to a name character or a dot, as in 12a or 1.2.3, is refused.
      if (j < s.size()) {
        std::size_t k = j;
        const char32_t after = Decode(s, k);
        if (IsNameChar(after) || after == '.') Fail("not an E number: " + std::string(s.substr(i, k - i)));
      }
      Token t;
      t.kind = Token::Kind::kNumber;
      const std::string digits(s.substr(i, j - i));
      // strtod gives every number its double. from_chars fills integer only for plain digits; a
      // value too large for int64 leaves is_integer false, so the value lives only in number.
      t.number = std::strtod(digits.c_str(), nullptr);
      if (!decimal) {
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), t.integer);
        t.is_integer = ec == std::errc();
      }
      out.push_back(t);
      i = j;
    } else {
      std::size_t j = i;
      // Anything else is decoded as one code point. A name start begins a name; otherwise it must
      // be a wide operator or an opening “.
      const char32_t cp = Decode(s, j);
      if (IsNameStart(cp)) {
        std::size_t end = j;
        // A name takes in its .member links as one token, so b.pos.x lexes as a single kName that
        // Postfix later splits into a chain.
        for (;;) {
          std::size_t k = end;
          if (k < s.size() && IsNameChar(Decode(s, k))) {
            end = k;
            continue;
          }
          // A member: 变量.成员
          k = end;
          if (k + 1 < s.size() && s[k] == '.') {
            std::size_t m = k + 1;
            if (IsNameStart(Decode(s, m))) {
              end = m;
              continue;
            }
          }
          break;
        }
        const std::string name(s.substr(i, end - i));
        Token t;
        // 真 and 假 become truth values, and 且 and 或 become operators, before the C-word check.
        if (name == "真" || name == "假") {
          t.kind = Token::Kind::kBool;
          t.boolean = name == "真";
        } else if (name == "且" || name == "或") {
          t.kind = Token::Kind::kOp;
          t.op = name == "且" ? Op::kAnd : Op::kOr;
        } else {
          // This check runs for any name in any line, so a C word anywhere fails the line.
          if (CKeywords().count(name)) Fail("C word " + name);
          t.kind = Token::Kind::kName;
          t.text = name;
        }
        out.push_back(t);
        i = end;
        continue;
      }
      // The wide operators map to the same Ops as their ASCII forms, and j - i is their UTF-8
      // length.
      switch (cp) {
        case 0xFF1D: op(Op::kEqual, j - i); break;
        case 0xFF0B: op(Op::kAdd, j - i); break;
        case 0xFF0D: op(Op::kSubtract, j - i); break;
        case 0xD7: op(Op::kMultiply, j - i); break;
        case 0xF7: op(Op::kDivide, j - i); break;
        case 0x2260: op(Op::kNotEqual, j - i); break;
        case 0xFF1C: op(Op::kLess, j - i); break;
        case 0xFF1E: op(Op::kGreater, j - i); break;
        case 0x2264: op(Op::kLessEqual, j - i); break;
        case 0x2265: op(Op::kGreaterEqual, j - i); break;
        // j is already past the opening mark. The closing mark is three bytes in UTF-8, hence end
        // + 3.
        case 0x201C: {
          const std::size_t end = s.find("\xE2\x80\x9D", j);  // ”
          if (end == std::string_view::npos) Fail("unclosed “");
          Token t;
          t.kind = Token::Kind::kText;
          t.text = std::string(s.substr(j, end - j));
          out.push_back(t);
          i = end + 3;
          break;
        }
        default: {
          std::string what(s.substr(i, j - i));
          Fail("unexpected character " + what);
        }
      }
    }
  }
  // Every non-throwing path ends with a kEnd token, so Peek never indexes past the list.
  out.emplace_back();
  return out;
}

// Precedence climbing over one line's tokens, loosest first: 或, 且, the six
// comparisons, ＋ －, %, \, × ÷, unary －.
class ExprParser {
 public:
  explicit ExprParser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  const Token& Peek() const { return tokens_[pos_]; }
  bool AtEnd() const { return Peek().kind == Token::Kind::kEnd; }
  // Used after a full expression to refuse leftovers, as in a b.
  void ExpectEnd() const {
    if (!AtEnd()) Fail("unexpected text after the end");
  }
  bool PeekOp(Op op) const { return Peek().kind == Token::Kind::kOp && Peek().op == op; }
  void Take() { ++pos_; }
  void Expect(Token::Kind kind, const char* what) {
    if (Peek().kind != kind) Fail(std::string("expected ") + what);
    Take();
  }

  // Parsing starts at the loosest level, 或.
  Expr Parse() { return Or(); }

  // "(a, , b)" with omitted arguments allowed; "()" is no argument at all.
  std::vector<Expr> Arguments() {
    Expect(Token::Kind::kLParen, "(");
    std::vector<Expr> args;
    // () yields an empty list, unlike (,), which yields two omitted items.
    if (Peek().kind == Token::Kind::kRParen) {
      Take();
      return args;
    }
    for (;;) {
      // A comma or ) where a value belongs is an omitted argument. It is kept as a default Expr so
      // that the later positions stay aligned: (a, , b) gives three items.
      if (Peek().kind == Token::Kind::kComma || Peek().kind == Token::Kind::kRParen) {
        args.emplace_back();
      } else {
        args.push_back(Or());
      }
      if (Peek().kind == Token::Kind::kComma) {
        Take();
        continue;
      }
      Expect(Token::Kind::kRParen, ")");
      return args;
    }
  }

  // Public because ParseStatement starts a statement here. A name is followed by a call's
  // arguments or by a chain of subscripts and members; any other token goes to Primary.
  Expr Postfix() {
    const Token& t = Peek();
    if (t.kind != Token::Kind::kName) return Primary();
    Expr e;
    e.text = t.text;
    Take();
    if (Peek().kind == Token::Kind::kLParen) {
      // Only a name directly followed by ( is a call, so CLibrary names are refused only when they
      // are called.
      if (CLibrary().count(e.text)) Fail("C library call " + e.text);
      e.kind = Expr::Kind::kCall;
      e.items = Arguments();
      return e;
    }
    e.kind = Expr::Kind::kName;
    // links appends one chain link per dotted part: "b.pos.x" adds b, pos and x, each with no
    // subscripts yet.
    auto links = [&e](std::string_view dotted) {
      for (std::size_t from = 0;;) {
        const std::size_t dot = dotted.find('.', from);
        e.chain.push_back({std::string(dotted.substr(from, dot - from)), 0});
        if (dot == std::string_view::npos) break;
        from = dot + 1;
      }
    };
    links(e.text);
    // Subscripts and members in any chain: a [i].m [j].x
    for (;;) {
      if (Peek().kind == Token::Kind::kLBracket) {
        Take();
        // Any subscript turns the name into kIndex. Its expression goes to items and is counted on
        // the last link. Each subscript needs its own brackets, so a [i] [j] gives a two
        // subscripts, and a [i, j] fails at the comma.
        e.kind = Expr::Kind::kIndex;
        e.items.push_back(Or());
        ++e.chain.back().subscripts;
        Expect(Token::Kind::kRBracket, "]");
      } else if (e.kind == Expr::Kind::kIndex && Peek().kind == Token::Kind::kMember) {
        e.member += (e.member.empty() ? "" : ".") + Peek().text;
        links(Peek().text);
        Take();
      } else {
        break;
      }
    }
    return e;
  }

 private:
  Expr Binary(Expr lhs, Op op, Expr rhs) {
    Expr e;
    e.kind = Expr::Kind::kBinary;
    e.op = op;
    e.items.push_back(std::move(lhs));
    e.items.push_back(std::move(rhs));
    return e;
  }
  template <typename Next>
  Expr Level(std::initializer_list<Op> ops, Next next) {
    Expr lhs = (this->*next)();
    for (;;) {
      bool matched = false;
      for (Op op : ops) {
        if (PeekOp(op)) {
          Take();
          lhs = Binary(std::move(lhs), op, (this->*next)());
          matched = true;
          break;
        }
      }
      if (!matched) return lhs;
    }
  }
  // Each level below binds tighter: a + b % c is a + (b % c), and a % b * c is a % (b * c).
  Expr Or() { return Level({Op::kOr}, &ExprParser::And); }
  Expr And() { return Level({Op::kAnd}, &ExprParser::Compare); }
  Expr Compare() {
    // Comparisons also fold to the left, so a < b < c parses as (a < b) < c.
    return Level({Op::kEqual, Op::kNotEqual, Op::kLess, Op::kGreater, Op::kLessEqual, Op::kGreaterEqual},
                 &ExprParser::Sum);
  }
  Expr Sum() { return Level({Op::kAdd, Op::kSubtract}, &ExprParser::Remainder); }
  Expr Remainder() { return Level({Op::kRemainder}, &ExprParser::IntegerDivide); }
  Expr IntegerDivide() { return Level({Op::kIntegerDivide}, &ExprParser::Product); }
  Expr Product() { return Level({Op::kMultiply, Op::kDivide}, &ExprParser::Unary); }
  Expr Unary() {
    // Unary minus binds tighter than every binary operator and nests: - - x is two kNegate nodes,
    // and -a * b is (-a) * b.
    if (PeekOp(Op::kSubtract)) {
      Take();
      Expr e;
      e.kind = Expr::Kind::kNegate;
      e.items.push_back(Unary());
      return e;
    }
    return Postfix();
  }
  Expr Primary() {
    const Token t = Peek();
    Expr e;
    switch (t.kind) {
      case Token::Kind::kNumber:
        e.kind = Expr::Kind::kNumber;
        e.is_integer = t.is_integer;
        e.integer = t.integer;
        e.number = t.number;
        break;
      case Token::Kind::kText:
        e.kind = Expr::Kind::kText;
        e.text = t.text;
        break;
      case Token::Kind::kBool:
        e.kind = Expr::Kind::kBool;
        e.boolean = t.boolean;
        break;
      case Token::Kind::kConstant:
        e.kind = Expr::Kind::kConstant;
        e.text = t.text;
        break;
      // A parenthesised expression returns the inner tree itself; no node records the parentheses.
      case Token::Kind::kLParen: {
        Take();
        Expr inner = Or();
        Expect(Token::Kind::kRParen, ")");
        return inner;
      }
      // Fail never returns, so these cases do not fall through to Take.
      case Token::Kind::kEnd:
        Fail("expression ends too early");
      default:
        Fail("expected a value");
    }
    Take();
    return e;
  }

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

// Any name outside the list gives kOther, which is how the name of one of the text's data types
// comes through.
Type TypeNamed(std::string_view name) {
  static const std::pair<std::string_view, Type> types[] = {
      {"字节型", Type::kByte}, {"短整数型", Type::kShort}, {"整数型", Type::kInt},
      {"长整数型", Type::kLong}, {"小数型", Type::kFloat}, {"双精度小数型", Type::kDouble},
      {"逻辑型", Type::kBool}, {"文本型", Type::kText}, {"字节集", Type::kBytes}};
  for (const auto& [n, t] : types) {
    if (n == name) return t;
  }
  return Type::kOther;
}

// A name must start with a name start, continue with name characters and not be a C word. An empty
// name is reported as a missing `what`.
void CheckName(std::string_view name, const char* what) {
  if (name.empty()) Fail(std::string("no ") + what);
  std::size_t i = 0;
  if (!IsNameStart(Decode(name, i))) Fail(std::string("not an E name: ") + std::string(name));
  while (i < name.size()) {
    if (!IsNameChar(Decode(name, i))) Fail(std::string("not an E name: ") + std::string(name));
  }
  if (CKeywords().count(name)) Fail("C word " + std::string(name));
}

// An empty type is allowed only where may_be_empty is set, as for a subroutine's result, and it
// gives kNone.
Type CheckType(std::string_view name, bool may_be_empty) {
  if (name.empty()) {
    if (!may_be_empty) Fail("no type");
    return Type::kNone;
  }
  CheckName(name, "type");
  return TypeNamed(name);
}

// Splits a declaration's fields at commas outside "…"; the last field (a
// comment) keeps its commas.
std::vector<std::string> SplitFields(std::string_view rest, std::size_t max_fields) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  bool quoted = false;
  // Example with max_fields 5: the line a, 整数型, , "2,3", x, y gives a, 整数型, an empty field, "2,3"
  // with its quotes, and x, y. The quoted comma and the commas after the fifth field do not split.
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && rest[i] == '"') quoted = !quoted;
    if (i == rest.size() || (rest[i] == ',' && !quoted && fields.size() + 1 < max_fields)) {
      std::string_view f = rest.substr(start, i - start);
      while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
      while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
      fields.emplace_back(f);
      start = i + 1;
    }
  }
  if (quoted) Fail("unclosed \" in a declaration");
  // A trailing comma, as in a, leaves an empty last field and fails. A single field may be empty,
  // and CheckName then reports it.
  if (fields.size() > 1 && fields.back().empty()) Fail("trailing empty field");
  return fields;
}

struct Line {
  int number = 0;
  // The count of leading spaces only; a tab there is an error.
  int indent = 0;
  enum class Kind { kBlank, kComment, kKeyword, kStatement } kind = Kind::kBlank;
  std::string keyword;  // without the dot
  // rest views the text given to Parser, so that text must outlive lines_. For a keyword, rest
  // starts right after the keyword, normally with a space or (.
  std::string_view rest;  // after the keyword, or the whole statement
};

// These lines end or continue a block. ParseBody stops at them so that the enclosing ParseBlock
// can Close them.
bool IsCloser(std::string_view k) {
  static const std::set<std::string, std::less<>> closers = {
      "如果真结束", "否则", "如果结束", "判断", "默认", "判断结束", "判断循环尾", "循环判断尾", "变量循环尾", "计次循环尾"};
  return closers.count(k) > 0;
}
bool IsOpener(std::string_view k) {
  // These lines open a block that ParseBlock reads to its closer.
  static const std::set<std::string, std::less<>> openers = {
      "如果真", "如果", "判断开始", "判断循环首", "循环判断首", "变量循环首", "计次循环首"};
  return openers.count(k) > 0;
}

class Parser {
 public:
  Parser(std::string_view text, ParseResult& result) : result_(result) { SplitLines(text); }

  void ParseModule() {
    if (lines_.empty() || lines_[0].kind != Line::Kind::kKeyword || lines_[0].keyword != "版本" ||
        lines_[0].rest != " 2") {
      Error(1, "the text does not start with .版本 2");
    }
    // Parsing resumes after the first line whether or not it was the version line.
    pos_ = lines_.empty() ? 0 : 1;
    // .支持库 lines are taken only before any other declaration. Data types, constants and globals
    // are taken only before the first subroutine; otherwise they fall to the outside-a-subroutine
    // error.
    bool in_head = true;
    while (pos_ < lines_.size()) {
      const Line& line = lines_[pos_];
      // Comments at indent 0 between declarations are skipped. An indented one reaches the error
      // branch.
      if (line.kind == Line::Kind::kBlank || (line.kind == Line::Kind::kComment && line.indent == 0)) {
        ++pos_;
      } else if (line.kind == Line::Kind::kKeyword && line.keyword == "支持库" && in_head) {
        if (line.rest.size() < 2 || line.rest[0] != ' ') Error(line.number, "no library name");
        result_.module.libraries.emplace_back(line.rest.substr(line.rest.empty() ? 0 : 1));
        ++pos_;
      } else if (line.kind == Line::Kind::kKeyword && line.keyword == "数据类型" &&
                 result_.module.subroutines.empty()) {
        in_head = false;
        // ParseDataType advances pos_ over its own member lines. ParseConstant and ParseGlobal
        // read one line, so the loop advances for them.
        ParseDataType();
      } else if (line.kind == Line::Kind::kKeyword && line.keyword == "常量" &&
                 result_.module.subroutines.empty()) {
        in_head = false;
        ParseConstant(line);
        ++pos_;
      } else if (line.kind == Line::Kind::kKeyword && line.keyword == "全局变量" &&
                 result_.module.subroutines.empty()) {
        in_head = false;
        ParseGlobal(line);
        ++pos_;
      } else if (line.kind == Line::Kind::kKeyword && line.keyword == "子程序") {
        in_head = false;
        ParseSubroutine();
      } else {
        Error(line.number, "outside a subroutine");
        // The stray line is reported and skipped so that parsing goes on.
        ++pos_;
      }
    }
  }

 private:
  // Example: the raw line "  .如果真 (a)\r" gives indent 2, keyword 如果真 and rest " (a)".
  void SplitLines(std::string_view text) {
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view raw = text.substr(start, end - start);
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      start = end + 1;
      Line line;
      line.number = ++number;
      std::size_t indent = 0;
      while (indent < raw.size() && raw[indent] == ' ') ++indent;
      line.indent = static_cast<int>(indent);
      std::string_view content = raw.substr(indent);
      // Only spaces indent. A tab right after them is reported, but the line is still classed.
      if (!content.empty() && content[0] == '\t') Error(line.number, "tab in the indentation");
      if (content.find_first_not_of(" \t") == std::string_view::npos) {
        line.kind = Line::Kind::kBlank;
      } else if (content[0] == '\'') {
        line.kind = Line::Kind::kComment;
      } else if (content[0] == '.') {
        line.kind = Line::Kind::kKeyword;
        std::size_t k = 1;
        while (k < content.size() && content[k] != ' ' && content[k] != '(') ++k;
        line.keyword = std::string(content.substr(1, k - 1));
        line.rest = content.substr(k);
      } else {
        line.kind = Line::Kind::kStatement;
        line.rest = content;
      }
      lines_.push_back(line);
    }
    // A final newline adds no empty line, because the loop stops once start reaches the end.
    result_.lines = number;
  }

  // Errors from here carry false in their third field; CheckNames pushes its own with true.
  void Error(int line, std::string message) { result_.errors.push_back({line, std::move(message), false}); }

  // .数据类型 NAME, then its .成员 lines, 4 spaces in.
  void ParseDataType() {
    // A bad head is reported, but its members are still consumed so they are not taken for
    // statements. The type is kept even when its name failed.
    const Line& head = lines_[pos_++];
    DataType type;
    type.line = head.number;
    try {
      if (head.indent != 0) Fail("a declaration is not indented");
      if (head.rest.empty() || head.rest[0] != ' ') Fail("no data type name");
      // The fields are the name, 公开 and a comment.
      const auto fields = SplitFields(head.rest.substr(1), 3);
      CheckName(fields[0], "data type name");
      type.name = fields[0];
      if (fields.size() > 1 && !fields[1].empty() && fields[1] != "公开") Fail("second field is not 公开");
      for (const DataType& other : result_.module.data_types) {
        if (other.name == type.name) Fail("second data type named " + type.name);
      }
    } catch (const LineError& e) {
      Error(head.number, e.message);
    }
    std::set<std::string, std::less<>> names;
    // Members are the consecutive .成员 lines right after the head.
    while (pos_ < lines_.size() && lines_[pos_].kind == Line::Kind::kKeyword &&
           lines_[pos_].keyword == "成员") {
      const Line& line = lines_[pos_++];
      try {
        if (line.indent != 4) Fail("a member is not 4 spaces in");
        if (line.rest.empty() || line.rest[0] != ' ') Fail("no name");
        // name, type, 传址, dimensions, comment: the fields of a local but
        // the third.
        auto fields = SplitFields(line.rest.substr(1), 5);
        if (fields.size() > 2) {
          if (!fields[2].empty() && fields[2] != "传址") Fail("third field is not 传址");
          // The 传址 field is blanked and the fields are rejoined with ", ". ParseLocal reads its
          // third field as 静态 and so sees it empty, while name, type, dimensions and comment keep
          // their places.
          fields[2].clear();
        }
        std::string joined;
        for (std::size_t i = 0; i < fields.size(); ++i) joined += (i ? ", " : "") + fields[i];
        type.members.push_back(ParseLocal(joined));
        // Only direct self-containment is caught here.
        if (type.members.back().type_name == type.name) Fail("a data type holds itself");
        if (!names.insert(type.members.back().name).second) Fail("second member " + type.members.back().name);
      } catch (const LineError& e) {
        Error(line.number, e.message);
      }
    }
    if (type.members.empty()) Error(head.number, "a data type without members");
    result_.module.data_types.push_back(std::move(type));
  }

  // .全局变量 NAME, type, 公开, dimensions, comment.
  void ParseGlobal(const Line& line) {
    try {
      if (line.indent != 0) Fail("a declaration is not indented");
      if (line.rest.empty() || line.rest[0] != ' ') Fail("no name");
      auto fields = SplitFields(line.rest.substr(1), 5);
      // The same rejoin as for members: 公开 is blanked so that ParseLocal does not take it for 静态.
      if (fields.size() > 2) {
        if (!fields[2].empty() && fields[2] != "公开") Fail("third field is not 公开");
        fields[2].clear();
      }
      std::string joined;
      for (std::size_t i = 0; i < fields.size(); ++i) joined += (i ? ", " : "") + fields[i];
      Local global = ParseLocal(joined);
      for (const Local& other : result_.module.globals) {
        if (other.name == global.name) Fail("second global named " + global.name);
      }
      // global_names_ lets CheckNames accept a global in any subroutine.
      global_names_.insert(global.name);
      result_.module.globals.push_back(std::move(global));
    } catch (const LineError& e) {
      Error(line.number, e.message);
    }
  }

  // .常量 NAME, value: a number, a text or a truth value.
  void ParseConstant(const Line& line) {
    try {
      if (line.indent != 0) Fail("a declaration is not indented");
      if (line.rest.empty() || line.rest[0] != ' ') Fail("no constant name");
      // The fields are the name, the value, 公开 and a comment.
      const auto fields = SplitFields(line.rest.substr(1), 4);
      CheckName(fields[0], "constant name");
      if (fields.size() < 2 || fields[1].empty()) Fail("no value");
      if (fields.size() > 2 && !fields[2].empty() && fields[2] != "公开") Fail("third field is not 公开");
      // Earlier constants are known to Lex, so #NAME of one lexes. Its kConstant value is then
      // refused below as not a literal.
      ExprParser p(Lex(fields[1], &constant_names_));
      Expr value = p.Parse();
      p.ExpectEnd();
      // A literal is a number, a text, a truth value or a negated number such as -1.
      const bool literal = value.kind == Expr::Kind::kNumber || value.kind == Expr::Kind::kText ||
                           value.kind == Expr::Kind::kBool ||
                           (value.kind == Expr::Kind::kNegate && value.items[0].kind == Expr::Kind::kNumber);
      if (!literal) Fail("a constant's value is a literal");
      // The name is registered only after the value passed, so a later #NAME of a rejected
      // constant fails as unknown.
      if (!constant_names_.insert(fields[0]).second) Fail("second constant named " + fields[0]);
      result_.module.constants.push_back({line.number, fields[0], std::move(value)});
    } catch (const LineError& e) {
      Error(line.number, e.message);
    }
  }

  void ParseSubroutine() {
    Subroutine sub;
    const Line& head = lines_[pos_++];
    sub.line = head.number;
    try {
      if (head.indent != 0) Fail("a declaration is not indented");
      if (head.rest.empty() || head.rest[0] != ' ') Fail("no subroutine name");
      // The fields are the name, the result type, 公开 and a comment.
      const auto fields = SplitFields(head.rest.substr(1), 4);
      CheckName(fields[0], "subroutine name");
      sub.name = fields[0];
      if (fields.size() > 1) {
        sub.result_name = fields[1];
        // result_name keeps the spelling and result the Type. An empty result type gives kNone.
        sub.result = CheckType(fields[1], true);
      }
      if (fields.size() > 2 && !fields[2].empty() && fields[2] != "公开") Fail("third field is not 公开");
      for (const Subroutine& other : result_.module.subroutines) {
        if (other.name == sub.name) Fail("second subroutine named " + sub.name);
      }
    } catch (const LineError& e) {
      Error(head.number, e.message);
    }
    std::set<std::string, std::less<>> names;
    // Declarations come before the first statement. .参数 lines must precede .局部变量 lines, and a name
    // may be declared once across both.
    while (pos_ < lines_.size() && lines_[pos_].kind == Line::Kind::kKeyword &&
           (lines_[pos_].keyword == "参数" || lines_[pos_].keyword == "局部变量")) {
      const Line& line = lines_[pos_++];
      try {
        if (line.indent != 0) Fail("a declaration is not indented");
        if (line.rest.empty() || line.rest[0] != ' ') Fail("no name");
        if (line.keyword == "参数") {
          if (!sub.locals.empty()) Fail(".参数 after .局部变量");
          sub.params.push_back(ParseParam(line.rest.substr(1)));
          if (!names.insert(sub.params.back().name).second) Fail("second declaration of " + sub.params.back().name);
        } else {
          sub.locals.push_back(ParseLocal(line.rest.substr(1)));
          if (!names.insert(sub.locals.back().name).second) Fail("second declaration of " + sub.locals.back().name);
        }
      } catch (const LineError& e) {
        Error(line.number, e.message);
      }
    }
    // ParseBody(0) stops at any closer. A closer here has no open block, so it is reported and
    // skipped, and the body goes on until the next .子程序, .支持库 or the end.
    for (;;) {
      auto more = ParseBody(0);
      for (auto& s : more) sub.body.push_back(std::move(s));
      if (pos_ >= lines_.size() || (lines_[pos_].kind == Line::Kind::kKeyword &&
                                    (lines_[pos_].keyword == "子程序" || lines_[pos_].keyword == "支持库"))) {
        break;
      }
      Error(lines_[pos_].number, "." + lines_[pos_].keyword + " without the block it belongs to");
      ++pos_;
    }
    CheckNames(sub, names);
    result_.module.subroutines.push_back(std::move(sub));
  }

  // The fields are the name, the type, the flags and a comment.
  Param ParseParam(std::string_view rest) {
    const auto fields = SplitFields(rest, 4);
    Param p;
    CheckName(fields[0], "parameter name");
    p.name = fields[0];
    if (fields.size() < 2) Fail("no type");
    p.type_name = fields[1];
    p.type = CheckType(fields[1], false);
    if (fields.size() > 2) {
      std::string_view flags = fields[2];
      int order = 0;
      while (!flags.empty()) {
        const std::size_t space = flags.find(' ');
        const std::string_view flag = flags.substr(0, space);
        flags = space == std::string_view::npos ? std::string_view() : flags.substr(space + 1);
        // Flags are separated by spaces and must rise in the order 参考, 可空, 数组, each at most once.
        // "参考 数组" passes; "数组 参考" and "参考 参考" fail.
        const int rank = flag == "参考" ? 1 : flag == "可空" ? 2 : flag == "数组" ? 3 : 0;
        if (rank == 0) Fail("unknown parameter flag " + std::string(flag));
        if (rank <= order) Fail("parameter flags out of order");
        order = rank;
        p.by_reference |= rank == 1;
        p.optional |= rank == 2;
        p.array |= rank == 3;
      }
    }
    return p;
  }

  // The fields are the name, the type, 静态, the dimensions and a comment.
  Local ParseLocal(std::string_view rest) {
    const auto fields = SplitFields(rest, 5);
    Local l;
    CheckName(fields[0], "variable name");
    l.name = fields[0];
    if (fields.size() < 2) Fail("no type");
    l.type_name = fields[1];
    l.type = CheckType(fields[1], false);
    if (fields.size() > 2) {
      if (!fields[2].empty() && fields[2] != "静态") Fail("third field is not 静态");
      l.is_static = fields[2] == "静态";
    }
    if (fields.size() > 3 && !fields[3].empty()) {
      const std::string& d = fields[3];
      // Dimensions are written with their quotes, as "3,4", and give dims {3, 4}. Each part must
      // be digits only, so a space after a comma fails.
      if (d.size() < 3 || d.front() != '"' || d.back() != '"') Fail("dimensions not in \"…\"");
      std::string_view list(d.data() + 1, d.size() - 2);
      while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view part = list.substr(0, comma);
        std::size_t n = 0;
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        if (ec != std::errc() || ptr != part.data() + part.size()) Fail("dimension is not a number: " + std::string(part));
        l.dims.push_back(n);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      }
    }
    return l;
  }

  // Reads statements at one depth until a line that closes or continues the
  // enclosing block, the next subroutine or the end.
  std::vector<Stmt> ParseBody(int depth) {
    std::vector<Stmt> body;
    while (pos_ < lines_.size()) {
      const Line& line = lines_[pos_];
      if (line.kind == Line::Kind::kBlank) {
        ++pos_;
        continue;
      }
      // Closers end the body whatever their indentation; the caller's Close checks that
      // indentation.
      if (line.kind == Line::Kind::kKeyword &&
          (line.keyword == "子程序" || line.keyword == "支持库" || IsCloser(line.keyword))) {
        return body;
      }
      // A wrong indentation is reported, but the line is still parsed at this depth. Comments
      // inside a body must be indented too.
      if (line.indent != depth * 4) {
        Error(line.number, "indented " + std::to_string(line.indent) + " spaces, not " + std::to_string(depth * 4));
      }
      if (line.kind == Line::Kind::kComment) {
        ++pos_;
        continue;
      }
      try {
        // ParseBlock consumes its opener through its closer, so pos_ is not advanced here.
        if (line.kind == Line::Kind::kKeyword && IsOpener(line.keyword)) {
          body.push_back(ParseBlock(depth));
          continue;
        }
        // pos_ moves past the line before anything can throw, so a failing line is skipped, not
        // retried.
        ++pos_;
        if (line.kind == Line::Kind::kKeyword) {
          if (line.keyword == "参数" || line.keyword == "局部变量") Fail("declaration after the first statement");
          Fail("unknown keyword ." + line.keyword);
        }
        body.push_back(ParseStatement(line));
      } catch (const LineError& e) {
        Error(line.number, e.message);
      }
    }
    return body;
  }

  Stmt ParseStatement(const Line& line) {
    ExprParser p(Lex(line.rest, &constant_names_));
    Stmt s;
    s.line = line.number;
    if (p.Peek().kind != Token::Kind::kName) Fail("not an E statement");
    Expr lhs = p.Postfix();
    // At statement level, = after the target means assignment. The value is a full expression in
    // which = compares, so a = b = c stores the truth of b = c into a.
    if (p.PeekOp(Op::kEqual)) {
      // Postfix returns kCall only when ( followed the name.
      if (lhs.kind == Expr::Kind::kCall) Fail("assignment to a call");
      p.Take();
      s.kind = Stmt::Kind::kAssign;
      s.target = std::move(lhs);
      s.exprs.push_back(p.Parse());
      p.ExpectEnd();
      return s;
    }
    if (lhs.kind != Expr::Kind::kCall) Fail("not an E statement");
    p.ExpectEnd();
    s.name = lhs.text;
    s.exprs = std::move(lhs.items);
    if (s.name == "返回") {
      s.kind = Stmt::Kind::kReturn;
      // Only 返回 () or 返回 (x) is accepted; an empty value as in 返回 (,) fails.
      if (s.exprs.size() > 1 || (s.exprs.size() == 1 && s.exprs[0].kind == Expr::Kind::kOmitted)) Fail("返回 takes one value");
    } else if (s.name == "跳出循环" || s.name == "到循环尾") {
      s.kind = s.name == "跳出循环" ? Stmt::Kind::kBreak : Stmt::Kind::kContinue;
      if (!s.exprs.empty()) Fail(s.name + " takes no value");
    } else {
      s.kind = Stmt::Kind::kCall;
    }
    return s;
  }

  // The parenthesised part of a block line: "(c)", "()" or nothing.
  std::vector<Expr> BlockArguments(const Line& line, int want) {
    ExprParser p(Lex(line.rest, &constant_names_));
    // With want < 0 nothing may follow the keyword, as for .否则. With want 0 exactly () is needed;
    // otherwise exactly `want` values are needed.
    if (want < 0) {
      p.ExpectEnd();
      return {};
    }
    if (p.Peek().kind != Token::Kind::kLParen) Fail("." + line.keyword + " needs (…)");
    std::vector<Expr> args = p.Arguments();
    p.ExpectEnd();
    if (static_cast<int>(args.size()) != want) {
      Fail("." + line.keyword + " takes " + std::to_string(want) + " values, not " + std::to_string(args.size()));
    }
    // Every value but the last must be present. In .计次循环首 (n, ) the counting variable is omitted
    // and passes, while .变量循环首 (1, , 1, i) fails.
    for (std::size_t i = 0; i + 1 < args.size() || (want == 1 && i < args.size()); ++i) {
      if (args[i].kind == Expr::Kind::kOmitted) Fail("." + line.keyword + " has an empty value");
    }
    return args;
  }

  // Consumes the closing or continuing line `keyword` of the block opened at
  // `opener`, or reports the block as left open.
  bool Close(const Line& opener, int depth, std::string_view keyword, int want, std::vector<Expr>* args) {
    // When the next line is not `keyword`, nothing is consumed and the error goes on the opener. A
    // closer with the wrong indentation or arguments is still consumed and counts as closing.
    if (pos_ < lines_.size() && lines_[pos_].kind == Line::Kind::kKeyword && lines_[pos_].keyword == keyword) {
      const Line& line = lines_[pos_++];
      try {
        if (line.indent != depth * 4) {
          Fail("indented " + std::to_string(line.indent) + " spaces, not " + std::to_string(depth * 4));
        }
        auto got = BlockArguments(line, want);
        if (args) *args = std::move(got);
      } catch (const LineError& e) {
        Error(line.number, e.message);
      }
      return true;
    }
    Error(opener.number, "." + opener.keyword + " is not followed by ." + std::string(keyword));
    return false;
  }

  Stmt ParseBlock(int depth) {
    const Line& opener = lines_[pos_++];
    const std::string& k = opener.keyword;
    Stmt s;
    s.line = opener.number;
    std::vector<Expr> tail;
    // Each body() call appends one block, so s.blocks line up with the parts: one for 如果真, two for
    // 如果 (then and else).
    auto body = [&] { s.blocks.push_back(ParseBody(depth + 1)); };
    // A bad head still opens its block, so that the lines inside keep their depth.
    auto head = [&](int want) {
      try {
        return BlockArguments(opener, want);
      } catch (const LineError& e) {
        Error(opener.number, e.message);
        // On failure head returns `want` default Exprs so that callers can still index them, as
        // the loop branch does with args.back().
        return std::vector<Expr>(want > 0 ? want : 0);
      }
    };
    if (k == "如果真") {
      s.kind = Stmt::Kind::kIf;
      s.exprs = head(1);
      body();
      Close(opener, depth, "如果真结束", -1, nullptr);
    } else if (k == "如果") {
      s.kind = Stmt::Kind::kIf;
      s.exprs = head(1);
      body();
      Close(opener, depth, "否则", -1, nullptr);
      body();
      Close(opener, depth, "如果结束", -1, nullptr);
    } else if (k == "判断开始") {
      s.kind = Stmt::Kind::kSwitch;
      s.exprs = head(1);
      body();
      // 判断开始 (a) … 判断 (b) … 默认 … 判断结束 gives exprs a and b and three blocks: one per condition,
      // with the default last.
      while (pos_ < lines_.size() && lines_[pos_].kind == Line::Kind::kKeyword && lines_[pos_].keyword == "判断") {
        Close(opener, depth, "判断", 1, &tail);
        s.exprs.push_back(tail.empty() ? Expr() : tail[0]);
        body();
      }
      Close(opener, depth, "默认", -1, nullptr);
      body();
      Close(opener, depth, "判断结束", -1, nullptr);
    } else if (k == "判断循环首") {
      s.kind = Stmt::Kind::kWhile;
      s.exprs = head(1);
      body();
      // 判断循环尾 needs exactly ().
      Close(opener, depth, "判断循环尾", 0, nullptr);
    } else if (k == "循环判断首") {
      s.kind = Stmt::Kind::kDoWhile;
      head(0);
      body();
      // The condition sits on the tail line. If that line is missing or failed, a single default
      // Expr keeps exprs at one item.
      if (Close(opener, depth, "循环判断尾", 1, &tail) && !tail.empty()) s.exprs = std::move(tail);
      if (s.exprs.empty()) s.exprs.emplace_back();
    } else if (k == "变量循环首" || k == "计次循环首") {
      const bool counting = k == "计次循环首";
      s.kind = counting ? Stmt::Kind::kCount : Stmt::Kind::kFor;
      // 变量循环首 (start, end, step, variable) and 计次循环首 (count, variable): the variable moves to
      // target and the rest stay in exprs. A counting loop keeps one expr and a variable loop
      // three.
      auto args = head(counting ? 2 : 4);
      s.target = std::move(args.back());
      args.pop_back();
      // The variable may be omitted or be a plain name, but not an element or a member.
      if (s.target.kind != Expr::Kind::kOmitted && s.target.kind != Expr::Kind::kName) {
        Error(opener.number, "." + k + " counts in a variable");
      }
      s.exprs = std::move(args);
      body();
      Close(opener, depth, counting ? "计次循环尾" : "变量循环尾", 0, nullptr);
    }
    return s;
  }

  // E refuses a name that is declared nowhere; calls may name subroutines of
  // other texts, so only variables are checked.
  void CheckNames(const Subroutine& sub, const std::set<std::string, std::less<>>& names) {
    // Only the root before the first dot is checked, so b.pos.x needs b declared. A call's own
    // name is not checked, but its arguments are.
    auto check_expr = [&](auto&& self, const Expr& e, int line) -> void {
      if (e.kind == Expr::Kind::kName || e.kind == Expr::Kind::kIndex) {
        const std::string root = e.text.substr(0, e.text.find('.'));
        if (!names.count(root) && !global_names_.count(root)) {
          // These errors are flagged true, unlike those from Error.
          result_.errors.push_back({line, "undeclared name " + root, true});
        }
      }
      for (const Expr& item : e.items) self(self, item, line);
    };
    // Walks each statement's target, expressions and nested blocks.
    auto check_block = [&](auto&& self, const std::vector<Stmt>& block) -> void {
      for (const Stmt& s : block) {
        check_expr(check_expr, s.target, s.line);
        for (const Expr& e : s.exprs) check_expr(check_expr, e, s.line);
        for (const auto& inner : s.blocks) self(self, inner);
      }
    };
    check_block(check_block, sub.body);
  }

  std::vector<Line> lines_;
  std::size_t pos_ = 0;
  ParseResult& result_;
  std::set<std::string, std::less<>> constant_names_;  // of the .常量 lines so far
  std::set<std::string, std::less<>> global_names_;    // of the .全局变量 lines
};

}  // namespace

ParseResult ParseE(std::string_view text) {
  ParseResult result;
  Parser parser(text, result);
  parser.ParseModule();
  // stable_sort keeps errors of one line in the order they were found. SplitLines' tab errors and
  // CheckNames' errors are pushed apart from the others.
  std::stable_sort(result.errors.begin(), result.errors.end(),
                   [](const ParseError& a, const ParseError& b) { return a.line < b.line; });
  return result;
}

bool ParseExpression(std::string_view text, Expr& out, std::string& error) {
  try {
    // One expression with no text constants known, so only the fixed # names lex. Any LineError
    // becomes `error`, and the function returns false.
    ExprParser p(Lex(text));
    out = p.Parse();
    p.ExpectEnd();
    return true;
  } catch (const LineError& e) {
    error = e.message;
    return false;
  }
}

}  // namespace c2e::e_eval
