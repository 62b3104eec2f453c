#include "engine/full/lexer.h"

#include "engine/full/preprocess.h"
#include "engine/full/workspace.h"
#include "engine/text.h"

#include <array>
#include <cstring>

namespace c2e::full {
namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

// No "$": GCC takes it in names, E does not, so a name with one is no name
// here and its code stays C.
constexpr bool IsIdentifierStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

constexpr bool IsIdentifierChar(unsigned char c) {
  return IsIdentifierStart(c) || IsDigit(c);
}

// The bytes of the character at pos when it is one that E takes in names
// (Chinese characters, Latin and Greek letters), else 0: a name of the full
// translation is one that E takes as written.
std::size_t ELetterLength(std::string_view s, std::size_t pos) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = at(pos);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
  } else {
    return 0;
  }
  if (pos + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((at(pos + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (at(pos + k) & 0x3F);
  }
  const bool letter = (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3400 && code <= 0x4DBF) ||
                      (code >= 0xF900 && code <= 0xFAFF) || (code >= 0x20000 && code <= 0x2FFFF) ||
                      (code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7) ||
                      (code >= 0x370 && code <= 0x3FF);
  const bool shortest = (length == 2 && code >= 0x80) || (length == 3 && code >= 0x800) ||
                        (length == 4 && code >= 0x10000);
  return letter && shortest ? length : 0;
}

// IsIdentifierChar per byte, for the loop that most bytes of a source pass.
constexpr std::array<bool, 256> kIdentifierChar = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = IsIdentifierChar(static_cast<unsigned char>(c));
  return table;
}();

// The bytes that start one of C's punctuators of two or three bytes:
// "<<=", ">>=", "...", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=",
// "&&", "||", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "::", "##".
constexpr std::string_view kLongStarts = "<>.-+=!&|*/%^:#";

// The length of the longest punctuator that starts with c, d, e (c one of
// kLongStarts). Example: PunctuatorLength('<', '<', '=') is 3.
std::size_t PunctuatorLength(unsigned char c, unsigned char d, unsigned char e) {
  switch (c) {
    case '<': case '>':
      if (d == c) return e == '=' ? 3 : 2;
      return d == '=' ? 2 : 1;
    case '.': return d == '.' && e == '.' ? 3 : 1;
    case '-': return d == '>' || d == '-' || d == '=' ? 2 : 1;
    case '+': case '&': case '|': return d == c || d == '=' ? 2 : 1;
    case ':': case '#': return d == c ? 2 : 1;
    default: return d == '=' ? 2 : 1;  // = ! * / % ^
  }
}
constexpr std::string_view kShortPunctuators = "{}[]()<>;:,.?+-*/%&|^!~=#";

// Per byte: 0 no punctuator, 1 a punctuator, 2 one that may start a longer one.
constexpr std::array<std::uint8_t, 256> kPunctuatorClass = [] {
  std::array<std::uint8_t, 256> table{};
  for (char c : kShortPunctuators) table[static_cast<unsigned char>(c)] = 1;
  for (char c : kLongStarts) table[static_cast<unsigned char>(c)] = 2;
  return table;
}();

// The operator of each one-byte punctuator, and of each two-byte one that
// ends in "=", by its first byte: one lookup for nearly every punctuator.
constexpr std::array<Op, 256> kOperatorOfByte = [] {
  std::array<Op, 256> table{};
  for (int c = 1; c < 256; ++c) {
    const char text[1] = {static_cast<char>(c)};
    table[c] = OperatorOf(std::string_view(text, 1));
  }
  return table;
}();
constexpr std::array<Op, 256> kOperatorOfByteAndEquals = [] {
  std::array<Op, 256> table{};
  for (int c = 1; c < 256; ++c) {
    const char text[2] = {static_cast<char>(c), '='};
    table[c] = OperatorOf(std::string_view(text, 2));
  }
  return table;
}();

// What a byte is between tokens.
enum SpaceClass : std::uint8_t {
  kNoSpace, kBlank, kLineFeed, kCarriageReturn, kMaybeWideSpace, kBackslash
};
constexpr std::array<std::uint8_t, 256> kSpaceClass = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned char c : {' ', '\t', '\f', '\v'}) table[c] = kBlank;
  table['\n'] = kLineFeed;
  table['\r'] = kCarriageReturn;
  table[0xE3] = kMaybeWideSpace;
  table['\\'] = kBackslash;
  return table;
}();

// IsIdentifierStart per byte, and the bytes that start a punctuator and
// nothing else ("/", "#" and "." start comments, directives and numbers
// too): the first byte of a token decides its kind in one lookup.
constexpr std::array<bool, 256> kIdentifierStartByte = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = IsIdentifierStart(static_cast<unsigned char>(c));
  return table;
}();
constexpr std::array<bool, 256> kPlainPunctuatorStart = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = kPunctuatorClass[c] != 0 && c != '/' && c != '#' && c != '.';
  }
  return table;
}();

// The bytes that can follow the first byte of a longer punctuator.
constexpr std::array<bool, 256> kSecondOfLong = [] {
  std::array<bool, 256> table{};
  for (char c : std::string_view("=<>&|+-.:#")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

class Lexer {
 public:
  explicit Lexer(std::string_view source) : source_(source) {}

  void Run(Tokens& tokens) {
    // Reserved generously: pages that are never written cost nothing.
    ClearPool(tokens.code, source_.size() / 2 + 16);
    tokens.comments.clear();
    tokens.expanded_from.clear();
    tokens.expansions.clear();
    tokens.unexpanded.clear();
    while (true) {
      SkipWhitespace();
      if (pos_ >= source_.size()) break;
      const std::size_t start = pos_;
      const std::uint32_t line = line_;
      op_ = Op::kNone;
      const TokenKind kind = Scan();
      const Token token{static_cast<std::uint32_t>(start),
                        static_cast<std::uint32_t>(pos_ - start), line, kind,
                        line_start_, op_};
      line_start_ = false;
      // The room of a token some tokens ahead, as the parser does for its
      // nodes: a store into memory the caches do not hold waits for it.
      PrefetchRoom(tokens.code, 64);
      // Inside braces a directive is not code to the parser; outside them it
      // is a top-level item of its own ("#define N 4" is a constant).
      const bool in_braces = braces_ > 0;
      if (kind == TokenKind::kComment || (kind == TokenKind::kPreprocessor && in_braces)) {
        tokens.comments.push_back(token);
      } else {
        tokens.code.push_back(token);
        if (kind == TokenKind::kPunctuator) {
          if (source_[start] == '{') ++braces_;
          if (source_[start] == '}' && braces_ > 0) --braces_;
        }
      }
      if (branch_ != Branch::kCompiled) {
        SkipBranch(in_braces ? tokens.comments : tokens.code);
        branch_ = Branch::kCompiled;
      }
    }
    tokens.code.push_back({static_cast<std::uint32_t>(source_.size()), 0,
                           line_, TokenKind::kEnd, true});
  }

  // After Run: outside braces and "#if"s.
  [[nodiscard]] bool Closed() const { return braces_ == 0 && conditionals_.Closed(); }

 private:
  unsigned char At(std::size_t i) const {
    return i < source_.size() ? static_cast<unsigned char>(source_[i]) : 0;
  }

  void NewLine() {
    ++line_;
    line_start_ = true;
  }

  // One table lookup per byte decides: most bytes start a token at once.
  void SkipWhitespace() {
    const std::size_t size = source_.size();
    while (pos_ < size) {
      const unsigned char c = static_cast<unsigned char>(source_[pos_]);
      switch (kSpaceClass[c]) {
        case kNoSpace:
          return;
        case kBlank:
          ++pos_;
          break;
        case kLineFeed:
          NewLine();
          ++pos_;
          break;
        case kCarriageReturn:
          if (At(pos_ + 1) != '\n') NewLine();
          ++pos_;
          break;
        case kMaybeWideSpace:
          if (source_.substr(pos_, 3) != kIdeographicSpace) return;
          pos_ += 3;
          break;
        default:  // kBackslash
          // A line continuation is whitespace with its line break.
          if (At(pos_ + 1) != '\n' && At(pos_ + 1) != '\r') return;
          ++pos_;
          break;
      }
    }
  }

  // The word after "#" on the directive line at pos.
  std::string_view DirectiveWord(std::size_t pos) const {
    ++pos;
    while (At(pos) == ' ' || At(pos) == '\t') ++pos;
    const std::size_t begin = pos;
    while (pos < source_.size() && IsIdentifierChar(At(pos)) && At(pos) < 0x80) ++pos;
    return source_.substr(begin, pos - begin);
  }

  // Past the directive line and its continuation lines.
  void DirectiveToLineEnd() {
    while (true) {
      ToLineEnd();
      if (pos_ > 0 && At(pos_ - 1) == '\\' && pos_ < source_.size()) {
        pos_ += At(pos_) == '\r' && At(pos_ + 1) == '\n' ? 2 : 1;
        ++line_;
        continue;
      }
      return;
    }
  }

  // Past the lines of a branch that is left out, up to the line break
  // before the directive that ends it (the matching "#elif", "#else" or
  // "#endif"), which is lexed on its own: Conditionals tells whether the
  // branch after it is left out as well.
  // The lines passed, from the first byte of the first that has any, become
  // one kLeftOut token.
  void SkipBranch(std::vector<Token>& into) {
    int depth = 0;
    std::size_t begin = 0, end = 0;
    std::uint32_t begin_line = 0;
    bool any = false;
    while (pos_ < source_.size()) {
      const std::size_t next = pos_ + (At(pos_) == '\r' && At(pos_ + 1) == '\n' ? 2 : 1);
      std::size_t p = next;
      while (At(p) == ' ' || At(p) == '\t') ++p;
      const bool directive = At(p) == '#';
      if (directive) {
        const std::string_view word = DirectiveWord(p);
        if (depth == 0 && (word == "endif" || word == "else" || word == "elif")) {
          break;
        }
        if (word == "if" || word == "ifdef" || word == "ifndef") ++depth;
        if (word == "endif") --depth;
      }
      pos_ = p;
      ++line_;
      const bool blank = pos_ >= source_.size() || At(pos_) == '\n' || At(pos_) == '\r';
      if (!blank && !any) {
        any = true;
        begin = pos_;
        begin_line = line_;
      }
      if (directive) {
        DirectiveToLineEnd();
      } else {
        ToLineEnd();
      }
      if (!blank) end = pos_;
    }
    if (any) {
      into.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin),
                                 begin_line, TokenKind::kLeftOut, true});
    }
  }

  // Moves past the rest of the line, not past its line break.
  void ToLineEnd() {
    while (pos_ < source_.size() && At(pos_) != '\n' && At(pos_) != '\r') ++pos_;
  }

  TokenKind Scan() {
    const unsigned char c = At(pos_);
    // Names and operators first, the most frequent tokens; no other kind
    // of token starts with their bytes ("/", "#" and "." start comments,
    // directives and numbers too, and go the long way).
    if (kIdentifierStartByte[c]) {
      const std::size_t size = source_.size();
      const std::size_t start = pos_;
      while (pos_ < size) {
        const auto d = static_cast<unsigned char>(source_[pos_]);
        if (!kIdentifierChar[d]) break;
        if (d >= 0x80) {
          const std::size_t length = ELetterLength(source_, pos_);
          if (length == 0) break;
          pos_ += length;
          continue;
        }
        ++pos_;
      }
      if (pos_ > start) return TokenKind::kIdentifier;
      // A character that E takes in no name: one unknown token, whole.
      ++pos_;
      while (pos_ < size && (static_cast<unsigned char>(source_[pos_]) & 0xC0) == 0x80 &&
             pos_ - start < 4) {
        ++pos_;
      }
      return TokenKind::kUnknown;
    }
    if (kPlainPunctuatorStart[c]) {
      // Most punctuators are one byte, which the next byte tells.
      if (kPunctuatorClass[c] == 1 || !kSecondOfLong[At(pos_ + 1)]) {
        op_ = kOperatorOfByte[c];
        ++pos_;
        return TokenKind::kPunctuator;
      }
      return Punctuator(c);
    }
    if (c == '/' && At(pos_ + 1) == '/') {
      ToLineEnd();
      return TokenKind::kComment;
    }
    if (c == '/' && At(pos_ + 1) == '*') {
      pos_ += 2;
      while (pos_ < source_.size() && !(At(pos_) == '*' && At(pos_ + 1) == '/')) {
        if (At(pos_) == '\n' || (At(pos_) == '\r' && At(pos_ + 1) != '\n')) ++line_;
        ++pos_;
      }
      pos_ = pos_ < source_.size() ? pos_ + 2 : pos_;
      return TokenKind::kComment;
    }
    if (c == '#' && line_start_) {
      const std::string_view word = DirectiveWord(pos_);
      const std::size_t after_word = static_cast<std::size_t>(word.data() - source_.data()) + word.size();
      DirectiveToLineEnd();
      const std::string_view condition = source_.substr(after_word, pos_ - after_word);
      if (ClassifyDirective(word) == DirectiveKind::kConditional) {
        branch_ = conditionals_.Directive(word, condition);
      } else if (word == "define") {
        conditionals_.Define(condition);
      } else if (word == "undef") {
        conditionals_.Undefine(condition);
      }
      return TokenKind::kPreprocessor;
    }
    if (IsDigit(c) || (c == '.' && IsDigit(At(pos_ + 1)))) {
      ++pos_;
      while (true) {
        const unsigned char d = At(pos_);
        if ((d == '+' || d == '-') &&
            (At(pos_ - 1) == 'e' || At(pos_ - 1) == 'E' || At(pos_ - 1) == 'p' ||
             At(pos_ - 1) == 'P')) {
          ++pos_;
        } else if (IsDigit(d) || (d < 0x80 && IsIdentifierChar(d)) || d == '.' ||
                   d == '\'') {
          ++pos_;
        } else {
          break;
        }
      }
      return TokenKind::kNumber;
    }
    if (c == '"' || c == '\'') {
      ++pos_;
      while (pos_ < source_.size() && At(pos_) != c && At(pos_) != '\n' &&
             At(pos_) != '\r') {
        pos_ += At(pos_) == '\\' && pos_ + 1 < source_.size() &&
                        At(pos_ + 1) != '\n' && At(pos_ + 1) != '\r'
                    ? 2
                    : 1;
      }
      if (At(pos_) == c) ++pos_;
      return c == '"' ? TokenKind::kString : TokenKind::kChar;
    }
    if (kPunctuatorClass[c] != 0) return Punctuator(c);
    ++pos_;
    return TokenKind::kUnknown;
  }

  // The punctuator that starts with c at pos_, and the operator it is.
  TokenKind Punctuator(unsigned char c) {
    const std::size_t length =
        kPunctuatorClass[c] == 2 ? PunctuatorLength(c, At(pos_ + 1), At(pos_ + 2)) : 1;
    if (length == 1) {
      op_ = kOperatorOfByte[c];
    } else if (length == 2 && At(pos_ + 1) == '=') {
      op_ = kOperatorOfByteAndEquals[c];
    } else {
      op_ = OperatorOf(source_.substr(pos_, length));
    }
    pos_ += length;
    return TokenKind::kPunctuator;
  }

  std::string_view source_;
  Conditionals conditionals_;
  Branch branch_ = Branch::kCompiled;  // of the lines after the directive Scan read
  int braces_ = 0;  // "{" not yet closed
  Op op_ = Op::kNone;  // of the token Scan read
  std::size_t pos_ = 0;
  std::uint32_t line_ = 1;
  bool line_start_ = true;
};

}  // namespace

void Lex(std::string_view source, Tokens& tokens) { Lexer(source).Run(tokens); }

bool EndsClosed(std::string_view source) {
  Tokens tokens;
  Lexer lexer(source);
  lexer.Run(tokens);
  const bool comment_closed = tokens.comments.empty() ||
                              tokens.comments.back().kind != TokenKind::kComment ||
                              TokenText(source, tokens.comments.back()).starts_with("//") ||
                              TokenText(source, tokens.comments.back()).ends_with("*/");
  return lexer.Closed() && comment_closed;
}

}  // namespace c2e::full
