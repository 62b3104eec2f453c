// The finder reads the file once as a stream of coarse tokens (words,
// literals, single punctuation bytes, whole preprocessor lines), skipping
// comments, and keeps only as much state per top-level item as deciding
// "function or not" needs: the last tokens, whether an "=" was seen, and the
// name before the last parenthesised group. A brace group is skipped by
// counting; nothing is ever read twice.
#include "engine/function_finder.h"

#include <algorithm>

#include "engine/text.h"

namespace c2e {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

enum class TokenKind { kEnd, kWord, kLiteral, kPunct, kDirective };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t line = 1;      // of begin
  std::size_t end_line = 1;  // of end
  // kDirective: "#if", "#else" and the like, which do not end an item: a
  // head may be written differently in two branches.
  bool conditional = false;
};

bool IsWordByte(char byte) {
  return IsIdentifierByte(byte) || static_cast<unsigned char>(byte) >= 0x80;
}

// Words before a parenthesised group that is not a parameter list.
bool IsAttributeWord(std::string_view word) {
  return word == "__attribute__" || word == "__attribute" ||
         word == "__declspec" || word == "__asm__" || word == "__asm" ||
         word == "asm";
}

bool IsQualifierWord(std::string_view word) {
  return word == "const" || word == "noexcept" || word == "override" ||
         word == "final" || word == "volatile";
}

// Splits the source into tokens. Comments, spaces, dead conditional groups
// and line breaks are skipped; line numbers are kept.
class Lexer {
 public:
  explicit Lexer(std::string_view source) : source_(source) {}

  std::size_t line() const { return line_; }

  Token Next() {
    for (;;) {
      if (pos_ >= source_.size()) return Make(TokenKind::kEnd, pos_);
      const char byte = source_[pos_];
      if (byte == '\n') {
        ++line_;
        ++pos_;
        line_has_code_ = false;
      } else if (byte == ' ' || byte == '\t' || byte == '\r' || byte == '\f' ||
                 byte == '\v') {
        ++pos_;
      } else if (source_.substr(pos_, kFullWidthSpace.size()) ==
                 kFullWidthSpace) {
        pos_ += kFullWidthSpace.size();
      } else if (byte == '/' && Peek(1) == '/') {
        SkipLineComment();
      } else if (byte == '/' && Peek(1) == '*') {
        SkipBlockComment();
      } else if (byte == '#' && !line_has_code_) {
        Token directive;
        if (ReadDirective(directive)) return directive;
      } else {
        line_has_code_ = true;
        const std::size_t begin = pos_;
        const std::size_t begin_line = line_;
        TokenKind kind = TokenKind::kPunct;
        if (IsWordByte(byte)) {
          while (pos_ < source_.size() && IsWordByte(source_[pos_])) ++pos_;
          kind = TokenKind::kWord;
        } else if (byte == '"' || byte == '\'') {
          SkipLiteral();
          kind = TokenKind::kLiteral;
        } else {
          ++pos_;
        }
        Token token = Make(kind, begin);
        token.line = begin_line;
        return token;
      }
    }
  }

 private:
  char Peek(std::size_t ahead) const {
    return pos_ + ahead < source_.size() ? source_[pos_ + ahead] : '\0';
  }

  Token Make(TokenKind kind, std::size_t begin) const {
    Token token;
    token.kind = kind;
    token.begin = begin;
    token.end = pos_;
    token.line = line_;
    token.end_line = line_;
    return token;
  }

  // Up to, not including, the line break.
  void SkipLineComment() {
    const std::size_t end = source_.find('\n', pos_);
    pos_ = end == std::string_view::npos ? source_.size() : end;
  }

  void SkipBlockComment() {
    const std::size_t end = source_.find("*/", pos_ + 2);
    const std::size_t stop =
        end == std::string_view::npos ? source_.size() : end + 2;
    for (std::size_t at = source_.find('\n', pos_); at < stop;
         at = source_.find('\n', at + 1)) {
      ++line_;
    }
    pos_ = stop;
  }

  // A string or character literal. One that is not closed ends with its
  // line, as compilers read it, so an apostrophe in "#error don't" or in a
  // digit separator cannot swallow the rest of the file.
  void SkipLiteral() {
    const char quote = source_[pos_++];
    while (pos_ < source_.size()) {
      const char byte = source_[pos_];
      if (byte == quote) {
        ++pos_;
        return;
      }
      if (byte == '\n') return;
      if (byte == '\\' && Peek(1) != '\n' &&
          !(Peek(1) == '\r' && Peek(2) == '\n')) {
        ++pos_;
      }
      ++pos_;
    }
  }

  bool EndsWithContinuation(std::size_t line_feed) const {
    std::size_t at = line_feed;
    if (at > 0 && source_[at - 1] == '\r') --at;
    return at > 0 && source_[at - 1] == '\\';
  }

  // Moves to the end of a preprocessor line, following "\" continuations
  // and comments that run on over line breaks; stops before the CR LF.
  void SkipToDirectiveEnd() {
    while (pos_ < source_.size()) {
      const char byte = source_[pos_];
      if (byte == '\n') {
        if (!EndsWithContinuation(pos_)) break;
        ++line_;
        ++pos_;
      } else if (byte == '/' && Peek(1) == '/') {
        SkipLineComment();
      } else if (byte == '/' && Peek(1) == '*') {
        SkipBlockComment();
      } else if (byte == '"' || byte == '\'') {
        SkipLiteral();
      } else {
        ++pos_;
      }
    }
    if (pos_ > 0 && pos_ <= source_.size() && source_[pos_ - 1] == '\r') --pos_;
  }

  // The directive's name, "if" of "#  if 0"; pos_ moves past it.
  std::string_view ReadDirectiveName() {
    ++pos_;  // '#'
    while (pos_ < source_.size() && (source_[pos_] == ' ' || source_[pos_] == '\t')) {
      ++pos_;
    }
    const std::size_t begin = pos_;
    while (pos_ < source_.size() && IsIdentifierByte(source_[pos_])) ++pos_;
    return source_.substr(begin, pos_ - begin);
  }

  static bool IsIf(std::string_view name) {
    return name == "if" || name == "ifdef" || name == "ifndef";
  }
  static bool IsElse(std::string_view name) {
    return name == "else" || name == "elif" || name == "elifdef" ||
           name == "elifndef";
  }

  // "0" or "1" for "#if 0" and "#if 1" (a comment may follow), else 0.
  char ConstantCondition(std::size_t begin, std::size_t end) const {
    std::string_view condition = source_.substr(begin, end - begin);
    const std::size_t comment = std::min(condition.find("/*"), condition.find("//"));
    condition = TrimSpaces(condition.substr(0, comment));
    if (condition == "0" || condition == "1") return condition.front();
    return '\0';
  }

  enum class DeadEnd { kElse, kEndif, kEndOfFile };

  // Skips the lines of a conditional group that is never compiled, up to and
  // including the directive that ends it: the matching "#endif", or with
  // stop_at_else also a matching "#else" or "#elif".
  DeadEnd SkipDeadGroup(bool stop_at_else) {
    int depth = 0;
    for (;;) {
      const std::size_t line_feed = source_.find('\n', pos_);
      if (line_feed == std::string_view::npos) {
        pos_ = source_.size();
        return DeadEnd::kEndOfFile;
      }
      pos_ = line_feed + 1;
      ++line_;
      while (pos_ < source_.size() && (source_[pos_] == ' ' || source_[pos_] == '\t')) {
        ++pos_;
      }
      if (pos_ >= source_.size() || source_[pos_] != '#') continue;
      const std::string_view name = ReadDirectiveName();
      if (IsIf(name)) {
        ++depth;
      } else if (name == "endif" && depth > 0) {
        --depth;
      } else if (depth == 0 && (name == "endif" || (stop_at_else && IsElse(name)))) {
        SkipToDirectiveEnd();
        return name == "endif" ? DeadEnd::kEndif : DeadEnd::kElse;
      }
    }
  }

  // At a '#' that starts a line: fills token and returns true for a
  // directive that counts, or skips a dead group and returns false.
  bool ReadDirective(Token& token) {
    const std::size_t begin = pos_;
    const std::size_t begin_line = line_;
    const std::string_view name = ReadDirectiveName();
    const std::size_t rest = pos_;
    SkipToDirectiveEnd();
    const char constant = name == "if" ? ConstantCondition(rest, pos_) : '\0';
    if (constant == '0') {
      if (SkipDeadGroup(/*stop_at_else=*/true) == DeadEnd::kElse) {
        if_one_.push_back(false);
      }
      return false;
    }
    if (IsElse(name) && !if_one_.empty() && if_one_.back()) {
      SkipDeadGroup(/*stop_at_else=*/false);
      if_one_.pop_back();
      return false;
    }
    if (IsIf(name)) {
      if_one_.push_back(constant == '1');
    } else if (name == "endif" && !if_one_.empty()) {
      if_one_.pop_back();
    }
    token = Make(TokenKind::kDirective, begin);
    token.line = begin_line;
    token.conditional = IsIf(name) || IsElse(name) || name == "endif";
    return true;
  }

  std::string_view source_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  bool line_has_code_ = false;
  // One entry per open conditional group: whether it began with "#if 1".
  std::vector<bool> if_one_;
};

// The state of one top-level item while its tokens are read.
struct Item {
  std::size_t begin = kNone;  // its first token; kNone before that
  std::size_t line = 0;
  int paren_depth = 0;
  bool saw_assign = false;  // an "=" outside parentheses: an initialiser
  Token last;               // the last token, kEnd before the first
  Token before_last;
  // The word before the last "(" group at parenthesis depth 0, and the
  // first word before a "(" inside parentheses, for heads such as
  // "void (*Signal(int n))(int)".
  std::string_view group_name;
  std::string_view open_word;
  std::string_view inner_name;
  bool group_only_words = true;
  bool group_empty = true;

  // A K&R head: "NAME(a, b)" then declarations ending in ";" before "{".
  enum class KAndR { kNo, kAfterList, kInDeclarations } k_and_r = KAndR::kNo;
  std::string_view k_and_r_name;
  std::size_t last_semicolon = kNone;  // the end of the last ";" of them
  std::size_t last_semicolon_line = 0;
};

class Finder {
 public:
  explicit Finder(std::string_view source) : source_(source), lexer_(source) {}

  std::vector<SourcePiece> Run() {
    for (;;) {
      const Token token = lexer_.Next();
      if (token.kind == TokenKind::kEnd) {
        Finish(token);
        return std::move(pieces_);
      }
      if (!Take(token)) return std::move(pieces_);
    }
  }

 private:
  std::string_view Text(const Token& token) const {
    return source_.substr(token.begin, token.end - token.begin);
  }
  bool IsPunct(const Token& token, char byte) const {
    return token.kind == TokenKind::kPunct && source_[token.begin] == byte;
  }

  std::string_view LineFrom(std::size_t begin) const {
    std::size_t end = source_.find('\n', begin);
    if (end == std::string_view::npos) end = source_.size();
    if (end > begin && source_[end - 1] == '\r') --end;
    return source_.substr(begin, end - begin);
  }

  // The text from begin to end without a CR before end.
  std::string_view Span(std::size_t begin, std::size_t end) const {
    if (end > begin && source_[end - 1] == '\r') --end;
    return source_.substr(begin, end - begin);
  }

  // The code of a piece that ends at end: its line from code_begin to the
  // line break, with the spaces and comments after the piece; but where
  // another item follows on the line, "int a; int b;", only up to end. So
  // each item's note shows its own text, and a file of one long line gives
  // notes as long as the file in all, not each as long as the rest of it.
  // Reads the piece and what follows it up to the next code, so every byte
  // is read for at most two pieces.
  std::string_view CodeOf(std::size_t code_begin, std::size_t end) const {
    if (end <= code_begin) return LineFrom(code_begin);
    const std::size_t inside = source_.substr(0, end).find('\n', code_begin);
    if (inside != std::string_view::npos) return Span(code_begin, inside);
    std::size_t at = end;
    for (;;) {
      if (at >= source_.size() || source_[at] == '\n') return Span(code_begin, at);
      const char byte = source_[at];
      const char next = at + 1 < source_.size() ? source_[at + 1] : '\0';
      if (byte == ' ' || byte == '\t' || byte == '\r') {
        ++at;
      } else if (byte == '/' && next == '/') {
        return LineFrom(code_begin);
      } else if (byte == '/' && next == '*') {
        const std::size_t close = source_.find("*/", at + 2);
        if (close == std::string_view::npos ||
            source_.substr(0, close).find('\n', at) != std::string_view::npos) {
          return LineFrom(code_begin);
        }
        at = close + 2;
      } else {
        return Span(code_begin, end);
      }
    }
  }

  // Adds the piece from piece_begin_ to end; glue without code is given no
  // code line.
  void Emit(PieceKind kind, std::size_t end, std::size_t end_line,
            std::size_t code_begin, std::size_t code_line,
            std::string_view name = {}) {
    SourcePiece piece{kind,      source_.substr(piece_begin_, end - piece_begin_),
                      piece_line_, 0, {}, name};
    if (code_begin != kNone) {
      piece.code_line = code_line;
      piece.code = CodeOf(code_begin, end);
    }
    pieces_.push_back(piece);
    piece_begin_ = end;
    piece_line_ = end_line;
  }

  void EmitGlue(std::size_t end, std::size_t end_line) {
    Emit(PieceKind::kGlue, end, end_line, item_.begin, item_.line);
    item_ = Item();
  }

  // The rest of the file as one piece; matching failed at the brace.
  void EmitUnbalanced(const Token& brace, std::string_view reason) {
    const std::size_t line_feed = source_.rfind('\n', brace.begin);
    const std::size_t line_begin =
        line_feed == std::string_view::npos ? 0 : line_feed + 1;
    pieces_.push_back(SourcePiece{PieceKind::kUnbalanced,
                                  source_.substr(piece_begin_), piece_line_,
                                  brace.line, LineFrom(line_begin), reason});
  }

  void Finish(const Token& end) {
    if (!wrappers_.empty()) {
      // Whatever follows the last item is part of the report.
      EmitUnbalanced(wrappers_.back(), kUnclosedBrace);
    } else if (piece_begin_ < source_.size()) {
      EmitGlue(end.end, end.end_line);
    }
  }

  // Skips a brace group whose "{" was just read; false when the file ends
  // first.
  bool SkipBraceGroup(Token& close) {
    int depth = 1;
    for (;;) {
      close = lexer_.Next();
      if (close.kind == TokenKind::kEnd) return false;
      if (IsPunct(close, '{')) ++depth;
      if (IsPunct(close, '}') && --depth == 0) return true;
    }
  }

  // Ends a K&R candidate that turned out not to be one: what came before
  // its last ";" is glue, and the item goes on from there, with the current
  // token when it belongs to the item.
  void DropKAndR(bool token_joins_item) {
    if (item_.k_and_r == Item::KAndR::kInDeclarations &&
        item_.last_semicolon != kNone) {
      Item rest = item_;
      Emit(PieceKind::kGlue, item_.last_semicolon, item_.last_semicolon_line,
           item_.begin, item_.line);
      if (IsPunct(item_.last, ';') && !token_joins_item) {
        rest = Item();
      } else {
        rest.begin = segment_begin_;
        rest.line = segment_line_;
      }
      item_ = rest;
    }
    item_.k_and_r = Item::KAndR::kNo;
    item_.last_semicolon = kNone;
  }

  void Remember(const Token& token) {
    item_.before_last = item_.last;
    item_.last = token;
  }

  // Reads one token at the top level; false once the rest of the file has
  // been given up as unbalanced.
  bool Take(const Token& token) {
    if (token.kind == TokenKind::kDirective) {
      if (token.conditional && item_.begin != kNone) return true;
      if (item_.begin != kNone) DropKAndR(/*token_joins_item=*/false);
      if (item_.begin != kNone) EmitGlue(token.begin, token.line);
      item_.begin = token.begin;
      item_.line = token.line;
      EmitGlue(token.end, token.end_line);
      return true;
    }
    if (item_.begin == kNone) {
      item_.begin = token.begin;
      item_.line = token.line;
    }
    if (item_.k_and_r == Item::KAndR::kInDeclarations &&
        IsPunct(item_.last, ';')) {
      segment_begin_ = token.begin;
      segment_line_ = token.line;
    }

    if (IsPunct(token, '{')) return TakeOpeningBrace(token);
    if (IsPunct(token, '}')) {
      if (item_.paren_depth == 0 && TakeClosingBrace(token)) return true;
      if (item_.paren_depth == 0) return false;
    }
    // C++ qualifiers after a parameter list: "void Box::Clear() const {".
    if (IsPunct(item_.last, ')') && token.kind == TokenKind::kWord &&
        IsQualifierWord(Text(token))) {
      return true;
    }
    TrackKAndR(token);
    if (item_.paren_depth == 0 && IsPunct(token, ';') &&
        item_.k_and_r != Item::KAndR::kInDeclarations) {
      EmitGlue(token.end, token.end_line);
      return true;
    }
    if (item_.paren_depth == 0 && IsPunct(token, '=')) item_.saw_assign = true;
    TrackParentheses(token);
    Remember(token);
    return true;
  }

  void TrackParentheses(const Token& token) {
    if (IsPunct(token, '(')) {
      const bool after_word = item_.last.kind == TokenKind::kWord;
      if (item_.paren_depth == 0) {
        item_.open_word = after_word ? Text(item_.last) : std::string_view();
        item_.group_only_words = true;
        item_.group_empty = true;
      } else {
        item_.group_only_words = false;
        if (after_word && item_.inner_name.empty() &&
            !IsAttributeWord(Text(item_.last))) {
          item_.inner_name = Text(item_.last);
        }
      }
      ++item_.paren_depth;
    } else if (IsPunct(token, ')')) {
      if (item_.paren_depth > 0 && --item_.paren_depth == 0 &&
          !IsAttributeWord(item_.open_word)) {
        item_.group_name = item_.open_word;
        if (item_.group_only_words && !item_.group_empty &&
            !item_.open_word.empty() && !item_.saw_assign) {
          // A later list starts a candidate of its own.
          DropKAndR(/*token_joins_item=*/true);
          item_.k_and_r = Item::KAndR::kAfterList;
          item_.k_and_r_name = item_.open_word;
        }
      }
    } else if (item_.paren_depth == 1) {
      item_.group_empty = false;
      if (token.kind != TokenKind::kWord && !IsPunct(token, ',')) {
        item_.group_only_words = false;
      }
    }
  }

  // Follows "NAME(a, b) int a; char *b;" up to its "{".
  void TrackKAndR(const Token& token) {
    using KAndR = Item::KAndR;
    if (item_.k_and_r == KAndR::kAfterList) {
      item_.k_and_r =
          token.kind == TokenKind::kWord ? KAndR::kInDeclarations : KAndR::kNo;
    } else if (item_.k_and_r == KAndR::kInDeclarations) {
      if (IsPunct(token, '=') ||
          (IsPunct(item_.last, ';') && token.kind != TokenKind::kWord)) {
        DropKAndR(/*token_joins_item=*/true);
      } else if (IsPunct(token, ';') && item_.paren_depth == 0) {
        item_.last_semicolon = token.end;
        item_.last_semicolon_line = token.end_line;
        item_.saw_assign = false;
      }
    }
  }

  bool TakeOpeningBrace(const Token& token) {
    if (item_.paren_depth == 0) {
      if (item_.k_and_r == Item::KAndR::kInDeclarations &&
          IsPunct(item_.last, ';')) {
        return TakeFunction(token, item_.k_and_r_name);
      }
      DropKAndR(/*token_joins_item=*/true);
      if (IsPunct(item_.last, ')') && !item_.saw_assign) {
        return TakeFunction(token, item_.group_name.empty() ? item_.inner_name
                                                            : item_.group_name);
      }
      if (OpensWrapper()) {
        wrappers_.push_back(token);
        EmitGlue(token.end, token.end_line);
        return true;
      }
    }
    // A struct, union or enum body, an initialiser or a statement
    // expression: part of the item.
    Token close;
    if (!SkipBraceGroup(close)) {
      EmitUnbalanced(token, kUnclosedBrace);
      return false;
    }
    Remember(close);
    return true;
  }

  // 'extern "C" {' or 'namespace N {'.
  bool OpensWrapper() const {
    const Token& last = item_.last;
    const Token& before = item_.before_last;
    if (last.kind == TokenKind::kLiteral && before.kind == TokenKind::kWord &&
        Text(before) == "extern") {
      return true;
    }
    if (last.kind == TokenKind::kWord &&
        (Text(last) == "namespace" ||
         (before.kind == TokenKind::kWord && Text(before) == "namespace"))) {
      return true;
    }
    return false;
  }

  // A "}" at the top level closes a wrapper, or nothing.
  bool TakeClosingBrace(const Token& token) {
    if (wrappers_.empty()) {
      EmitUnbalanced(token, kUnopenedBrace);
      return false;
    }
    wrappers_.pop_back();
    const std::size_t begin = token.begin;
    if (item_.begin != begin) DropKAndR(/*token_joins_item=*/false);
    if (item_.begin != kNone && item_.begin != begin) EmitGlue(begin, token.line);
    item_.begin = begin;
    item_.line = token.line;
    EmitGlue(token.end, token.end_line);
    return true;
  }

  bool TakeFunction(const Token& open, std::string_view name) {
    const std::size_t head = item_.begin;
    const std::size_t head_line = item_.line;
    if (piece_begin_ < head) {
      // The comments and blank lines before the head.
      Emit(PieceKind::kGlue, head, head_line, kNone, 0);
    }
    Token close;
    if (!SkipBraceGroup(close)) {
      EmitUnbalanced(open, kUnclosedBrace);
      return false;
    }
    Emit(PieceKind::kFunction, close.end, close.end_line, head, head_line, name);
    item_ = Item();
    return true;
  }

  std::string_view source_;
  Lexer lexer_;
  std::vector<SourcePiece> pieces_;
  std::size_t piece_begin_ = 0;
  std::size_t piece_line_ = 1;
  Item item_;
  // Where the K&R declaration after the last ";" began.
  std::size_t segment_begin_ = 0;
  std::size_t segment_line_ = 0;
  // The "{" of each open wrapper.
  std::vector<Token> wrappers_;
};

}  // namespace

std::vector<SourcePiece> FindFunctions(std::string_view source) {
  return Finder(source).Run();
}

}  // namespace c2e
