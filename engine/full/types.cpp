#include "engine/full/types.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/full/constants.h"
#include "engine/full/parser.h"

namespace c2e::full {
namespace {

constexpr std::string_view kTypeDefinition = "type definition";
constexpr std::string_view kPreprocessorLine = "preprocessor line";
constexpr std::string_view kOutsideAFunction = "outside a function";
constexpr std::string_view kFunctionNotUnderstood = "function not understood";

bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// E's own constants: a C constant of such a name gets "_" appended.
bool ClashesWithE(std::string_view name) { return name == "pi" || name == "e"; }

// C's own words for values and the C library's constants.
bool IsKnownName(std::string_view name) {
  return name == "true" || name == "false" || name == "NULL" || FindLibraryConstant(name) != nullptr;
}

// A name no definition of E can take: C's keywords (only broken C declares
// them), E's own words, and the names above.
bool IsUnfitName(std::string_view name) {
  static constexpr std::string_view kKeywords[] = {
      "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum",
      "extern", "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict",
      "return", "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union",
      "unsigned", "void", "volatile", "while", "_Bool"};
  for (const std::string_view k : kKeywords) {
    if (name == k) return true;
  }
  return IsEWord(name) || IsKnownName(name);
}

// "#define NAME" with no value.
bool IsFlag(std::string_view directive);

// The name of a "#define NAME ..." line.
std::string_view DefinedName(std::string_view directive) {
  std::size_t i = directive.find_first_not_of(" \t", 1);
  if (i == std::string_view::npos || directive.substr(i, 6) != "define") return {};
  i = directive.find_first_not_of(" \t", i + 6);
  if (i == std::string_view::npos) return {};
  std::size_t end = i;
  while (end < directive.size() && IsNameChar(directive[end])) ++end;
  return directive.substr(i, end - i);
}

bool IsFlag(std::string_view directive) {
  const std::string_view name = DefinedName(directive);
  if (name.empty()) return false;
  std::string_view rest = directive.substr(static_cast<std::size_t>(name.data() - directive.data()) + name.size());
  // A comment after the name is no value.
  const std::size_t comment = std::min(rest.find("//"), rest.find("/*"));
  if (comment != std::string_view::npos && rest.find('\\') == std::string_view::npos) rest = rest.substr(0, comment);
  return rest.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::string FloatText(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return {};
  std::string text(buffer, end);
  // E takes "1e5" and "1e-5", not "1e+5".
  if (const std::size_t plus = text.find("e+"); plus != std::string::npos) text.erase(plus + 1, 1);
  if (text.find_first_of(".e") == std::string::npos) text.append(".0");
  return text;
}

// A small evaluator of C constant expressions over code tokens: integers
// in 64 bits with C's truncating division, floating values in double.
class Evaluator {
 public:
  struct Number {
    bool is_float = false;
    long long integer = 0;
    double number = 0;
    double AsDouble() const { return is_float ? number : static_cast<double>(integer); }
  };
  using Lookup = std::optional<Number> (*)(const void* context, std::string_view name);

  Evaluator(std::string_view source, const Token* first, const Token* last, Lookup lookup,
            const void* context)
      : source_(source), at_(first), last_(last), lookup_(lookup), context_(context) {}

  // The typedefs of scalar types, which casts may name: C name -> E type.
  void SetAliases(const std::unordered_map<std::string, std::string>* aliases) { aliases_ = aliases; }

  std::optional<Number> Whole() {
    std::optional<Number> value = Conditional();
    if (!value || at_ != last_) return std::nullopt;
    return value;
  }

 private:
  std::string_view Text() const { return at_ < last_ ? TokenText(source_, *at_) : std::string_view(); }
  bool Accept(std::string_view t) {
    if (at_ < last_ && at_->kind == TokenKind::kPunctuator && Text() == t) {
      ++at_;
      return true;
    }
    return false;
  }

  static Number Int(long long v) { return {false, v, 0}; }
  static Number Float(double v) { return {true, 0, v}; }

  std::optional<Number> Conditional() {
    std::optional<Number> c = Binary(0);
    if (!c || !Accept("?")) return c;
    std::optional<Number> a = Conditional();
    if (!a || !Accept(":")) return std::nullopt;
    std::optional<Number> b = Conditional();
    if (!b) return std::nullopt;
    return c->AsDouble() != 0 ? a : b;
  }

  // Binary operators by C's precedence, lowest first.
  static int Level(std::string_view op) {
    if (op == "||") return 1;
    if (op == "&&") return 2;
    if (op == "|") return 3;
    if (op == "^") return 4;
    if (op == "&") return 5;
    if (op == "==" || op == "!=") return 6;
    if (op == "<" || op == ">" || op == "<=" || op == ">=") return 7;
    if (op == "<<" || op == ">>") return 8;
    if (op == "+" || op == "-") return 9;
    if (op == "*" || op == "/" || op == "%") return 10;
    return 0;
  }

  std::optional<Number> Binary(int min_level) {
    std::optional<Number> lhs = Unary();
    while (lhs && at_ < last_ && at_->kind == TokenKind::kPunctuator) {
      const std::string_view op = Text();
      const int level = Level(op);
      if (level == 0 || level <= min_level) break;
      ++at_;
      std::optional<Number> rhs = Binary(level);
      if (!rhs) return std::nullopt;
      lhs = Apply(op, *lhs, *rhs);
    }
    return lhs;
  }

  static std::optional<Number> Apply(std::string_view op, const Number& a, const Number& b) {
    const bool floating = a.is_float || b.is_float;
    if (op == "||") return Int(a.AsDouble() != 0 || b.AsDouble() != 0);
    if (op == "&&") return Int(a.AsDouble() != 0 && b.AsDouble() != 0);
    if (op == "==") return Int(a.AsDouble() == b.AsDouble());
    if (op == "!=") return Int(a.AsDouble() != b.AsDouble());
    if (op == "<") return Int(a.AsDouble() < b.AsDouble());
    if (op == ">") return Int(a.AsDouble() > b.AsDouble());
    if (op == "<=") return Int(a.AsDouble() <= b.AsDouble());
    if (op == ">=") return Int(a.AsDouble() >= b.AsDouble());
    if (floating) {
      const double x = a.AsDouble(), y = b.AsDouble();
      if (op == "+") return Float(x + y);
      if (op == "-") return Float(x - y);
      if (op == "*") return Float(x * y);
      if (op == "/") return y == 0 ? std::nullopt : std::optional<Number>(Float(x / y));
      return std::nullopt;  // bit operators of floating values are no C
    }
    const long long x = a.integer, y = b.integer;
    long long r = 0;
    if (op == "+") {
      if (__builtin_add_overflow(x, y, &r)) return std::nullopt;
    } else if (op == "-") {
      if (__builtin_sub_overflow(x, y, &r)) return std::nullopt;
    } else if (op == "*") {
      if (__builtin_mul_overflow(x, y, &r)) return std::nullopt;
    } else if (op == "/" || op == "%") {
      if (y == 0 || (x == std::numeric_limits<long long>::min() && y == -1)) return std::nullopt;
      r = op == "/" ? x / y : x % y;
    } else if (op == "<<" || op == ">>") {
      if (y < 0 || y > 62 || x < 0) return std::nullopt;
      if (op == "<<") {
        if (x > (std::numeric_limits<long long>::max() >> y)) return std::nullopt;
        r = x << y;
      } else {
        r = x >> y;
      }
    } else if (op == "&") {
      r = x & y;
    } else if (op == "|") {
      r = x | y;
    } else if (op == "^") {
      r = x ^ y;
    } else {
      return std::nullopt;
    }
    return Int(r);
  }

  // "(float)", "(int)", "(unsigned long)": the kind of value a cast gives;
  // nothing at any other "(".
  std::optional<bool> CastAhead() {
    const Token* p = at_ + 1;
    TypeKeywords keywords;
    BaseType named = BaseType::kNone;
    bool any = false;
    for (; p < last_ && p->kind == TokenKind::kIdentifier; ++p) {
      const std::string_view w = TokenText(source_, *p);
      if (w == "const") continue;
      if (!keywords.Take(w)) {
        if (named != BaseType::kNone) return std::nullopt;
        named = NamedBaseType(w);
        if (named == BaseType::kNone && aliases_ != nullptr) {
          // "(JLONG)2446": a typedef of a type that holds every value the
          // constant expression can have.
          const auto alias = aliases_->find(std::string(w));
          if (alias != aliases_->end()) {
            if (alias->second == "整数型") named = BaseType::kInt;
            if (alias->second == "长整数型") named = BaseType::kLongLong;
            if (alias->second == "小数型") named = BaseType::kFloat;
            if (alias->second == "双精度小数型") named = BaseType::kDouble;
          }
        }
        if (named == BaseType::kNone) return std::nullopt;
      }
      any = true;
    }
    if (!any || p >= last_ || TokenText(source_, *p) != ")") return std::nullopt;
    const BaseType base = named != BaseType::kNone ? named : keywords.Base();
    if (base == BaseType::kNone || base == BaseType::kVoid || base == BaseType::kString) {
      return std::nullopt;
    }
    at_ = p + 1;
    return base == BaseType::kFloat || base == BaseType::kDouble;
  }

  std::optional<Number> Unary() {
    if (at_ >= last_) return std::nullopt;
    if (Accept("-")) {
      std::optional<Number> v = Unary();
      if (!v) return std::nullopt;
      if (v->is_float) return Float(-v->number);
      if (v->integer == std::numeric_limits<long long>::min()) return std::nullopt;
      return Int(-v->integer);
    }
    if (Accept("+")) return Unary();
    if (Accept("~")) {
      std::optional<Number> v = Unary();
      if (!v || v->is_float) return std::nullopt;
      return Int(~v->integer);
    }
    if (Accept("!")) {
      std::optional<Number> v = Unary();
      if (!v) return std::nullopt;
      return Int(v->AsDouble() == 0);
    }
    if (at_->kind == TokenKind::kPunctuator && Text() == "(") {
      if (const std::optional<bool> to_float = CastAhead()) {
        std::optional<Number> v = Unary();
        if (!v) return std::nullopt;
        if (*to_float) return Float(v->AsDouble());
        if (!v->is_float) return v;
        if (!(std::fabs(v->number) < 9.2e18)) return std::nullopt;
        return Int(static_cast<long long>(v->number));
      }
      ++at_;
      std::optional<Number> v = Conditional();
      if (!v || !Accept(")")) return std::nullopt;
      return v;
    }
    return Primary();
  }

  std::optional<Number> Primary() {
    const Token& t = *at_;
    const std::string_view text = Text();
    ++at_;
    if (t.kind == TokenKind::kNumber) {
      const std::optional<full::Number> n = DecimalLiteral(text);
      if (!n) return std::nullopt;
      if (n->kind == ValueKind::kFloat) return Float(std::strtod(n->text.c_str(), nullptr));
      long long v = 0;
      const auto [end, error] = std::from_chars(n->text.data(), n->text.data() + n->text.size(), v);
      if (error != std::errc() || end != n->text.data() + n->text.size()) return std::nullopt;
      return Int(v);
    }
    if (t.kind == TokenKind::kChar) {
      const std::optional<long long> c = CharacterValue(text);
      if (!c) return std::nullopt;
      return Int(*c);
    }
    if (t.kind == TokenKind::kIdentifier) return lookup_(context_, text);
    return std::nullopt;
  }

  std::string_view source_;
  const std::unordered_map<std::string, std::string>* aliases_ = nullptr;
  const Token* at_;
  const Token* last_;
  Lookup lookup_;
  const void* context_;
};

// "#include <math.h>": a header of the C library, whose functions the
// translation knows by name and whose constants by value.
bool IsLibraryInclude(std::string_view directive) {
  std::size_t i = 1;
  while (i < directive.size() && (directive[i] == ' ' || directive[i] == '\t')) ++i;
  if (directive.substr(i, 7) != "include") return false;
  i += 7;
  while (i < directive.size() && (directive[i] == ' ' || directive[i] == '\t')) ++i;
  if (i >= directive.size() || directive[i] != '<') return false;
  const std::size_t close = directive.find('>', i);
  if (close == std::string_view::npos) return false;
  for (std::size_t k = close + 1; k < directive.size(); ++k) {
    if (directive[k] != ' ' && directive[k] != '\t' && directive[k] != '\r') return false;
  }
  return true;
}

// The comments of a directive's value, which go with the constant as its
// comment: "#define N 4 // rows" gives "rows".
std::string CommentText(std::string_view text, const Tokens& tokens) {
  std::string out;
  for (const Token& t : tokens.comments) {
    std::string_view c = TokenText(text, t);
    if (c.starts_with("//")) {
      c.remove_prefix(2);
    } else if (c.starts_with("/*")) {
      c.remove_prefix(2);
      if (c.ends_with("*/")) c.remove_suffix(2);
    }
    while (!c.empty() && (c.front() == ' ' || c.front() == '*' || c.front() == '\t')) c.remove_prefix(1);
    while (!c.empty() && (c.back() == ' ' || c.back() == '\t' || c.back() == '\r')) c.remove_suffix(1);
    if (c.empty()) continue;
    if (!out.empty()) out += ' ';
    out += c;
  }
  // One line: the comment is the last field of the declaration line. A
  // line break (CR LF or LF alike) and the blanks and "*" that start the
  // next line are one space.
  std::string line;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\r' && out[i] != '\n') {
      line += out[i];
      continue;
    }
    while (i + 1 < out.size() && (out[i + 1] == '\r' || out[i + 1] == '\n' || out[i + 1] == ' ' ||
                                  out[i + 1] == '\t' || out[i + 1] == '*')) {
      ++i;
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!line.empty()) line += ' ';
  }
  return line;
}

}  // namespace

std::string_view ScalarTypeName(BaseType base) {
  switch (base) {
    case BaseType::kChar: case BaseType::kUnsignedChar: return "字节型";
    case BaseType::kSignedChar: case BaseType::kShort: return "短整数型";
    case BaseType::kLongLong: case BaseType::kUnsignedLongLong: return "长整数型";
    case BaseType::kFloat: return "小数型";
    case BaseType::kDouble: return "双精度小数型";
    case BaseType::kBool: return "逻辑型";
    case BaseType::kString: return "文本型";
    case BaseType::kNone: case BaseType::kVoid: case BaseType::kNamed: return {};
    default: return "整数型";
  }
}

void Definitions::Read(std::string_view source, const Tokens& tokens, const Tree& tree,
                       std::uint32_t first_own) {
  source_ = source;
  code_ = &tokens.code;
  uses_.assign(tree.items.size(), Use::kKept);
  comments_taken_.assign(tree.items.size(), {0xFFFFFFFFu, 0});
  for (std::size_t i = 0; i < tree.items.size(); ++i) {
    const TopItem& item = tree.items[i];
    reading_header_ = item.first < first_own;
    if (item.kind != TopKind::kOther || item.reason == nullptr) continue;
    const std::size_t types = types_.size(), constants = constants_.size(), globals = globals_.size();
    struct Take {  // the item's comments go with what it defined
      Definitions& d;
      std::size_t i;
      const TopItem& item;
      const std::vector<Token>& comments;
      std::size_t types, constants, globals;
      ~Take() {
        if (d.uses_[i] == Use::kBlocks) d.TakeComments(i, item, comments, types, constants, globals);
      }
    } take{*this, i, item, tokens.comments, types, constants, globals};
    const std::string_view reason = item.reason;
    if (IsTypeAlias(item)) {
      ReadTypeAlias(item.first, item.end);
    } else if (reason == kTypeDefinition) {
      if (ReadTypeDefinition(item.first, item.end)) {
        uses_[i] = Use::kBlocks;
      } else if (ReadStructAlias(item.first, item.end)) {
        uses_[i] = Use::kComment;
      } else {
        LearnFunctionPointer(item.first, item.end);
      }
    } else if (reason == kOutsideAFunction || reason == kFunctionNotUnderstood) {
      uses_[i] = ReadDeclaration(item.first, item.end);
    } else if (reason == kPreprocessorLine && item.end == item.first + 1) {
      if (IsLibraryInclude(Text(item.first))) {
        uses_[i] = Use::kComment;
      } else if (const std::string_view name = DefinedName(Text(item.first));
                 !name.empty() && IsKnownName(name)) {
        uses_[i] = Use::kComment;
      } else if (ReadDefine(Text(item.first))) {
        uses_[i] = Use::kBlocks;
      } else if (IsFlag(Text(item.first))) {
        // "#define JPEG_INTERNALS": a switch for the "#if" lines, which are
        // resolved; E misses nothing.
        uses_[i] = Use::kComment;
      }
    }
  }
  reading_header_ = false;
}

// "typedef unsigned short word;": a member of that type is 整数型;
// "typedef vec_t vec3_t[3];": one of that type is an array "3" of vec_t's
// type (its own dimensions before those).
// "typedef void (*Func)(int);": E has no such type (the line stays C), but
// a member of it holds an address, as one of a typedef of a pointer does.
void Definitions::LearnFunctionPointer(std::uint32_t first, std::uint32_t end) {
  if (end < first + 6 || Text(first) != "typedef") return;
  for (std::uint32_t at = first + 1; at + 4 < end; ++at) {
    if (Text(at) == "{" || Text(at) == ";") return;
    if (Text(at) == "(" && Text(at + 1) == "*" && (*code_)[at + 2].kind == TokenKind::kIdentifier &&
        Text(at + 3) == ")" && Text(at + 4) == "(") {
      pointer_aliases_.insert(std::string(Text(at + 2)));
      return;
    }
  }
}

void Definitions::ReadTypeAlias(std::uint32_t first, std::uint32_t end) {
  std::uint32_t name = end - 2;
  for (std::uint32_t at = first + 1; at + 1 < end; ++at) {
    if (Text(at) == "[") {
      name = at - 1;
      break;
    }
  }
  // "typedef JCOEF *JCOEFPTR;", "typedef JSAMPROW *JSAMPARRAY;" and
  // "typedef JSAMPROW row_t;" name pointers: members of them hold addresses.
  for (std::uint32_t at = first + 1; at < name; ++at) {
    if (Text(at) == "*" || (!pointer_aliases_.empty() && pointer_aliases_.count(std::string(Text(at))) > 0)) {
      pointer_aliases_.insert(std::string(Text(name)));
      // The struct it points at is used where it is: "typedef struct foo
      // *foo_ptr;", "typedef Vec *VecPtr;", through another such typedef too.
      for (std::uint32_t word = first + 1; word < name && Text(word) != "*"; ++word) {
        const std::string w(Text(word));
        if (w == "const" || w == "volatile" || w == "struct" || w == "union" || w == "enum") continue;
        const auto inner = pointer_targets_.find(w);
        pointer_targets_[std::string(Text(name))] = inner != pointer_targets_.end() ? inner->second : w;
        break;
      }
      return;
    }
  }
  TypeKeywords keywords;
  BaseType named = BaseType::kNone;
  std::string e_type, dims;
  for (std::uint32_t at = first + 1; at < name; ++at) {
    const std::string_view w = Text(at);
    if (w == "const" || w == "volatile" || keywords.Take(w)) continue;
    named = NamedBaseType(w);
    if (named != BaseType::kNone) continue;
    const auto alias = scalar_aliases_.find(std::string(w));
    if (alias == scalar_aliases_.end()) return;  // not a scalar
    e_type = alias->second;
    if (const auto array = array_dims_.find(std::string(w)); array != array_dims_.end()) dims = array->second;
    break;
  }
  if (e_type.empty()) e_type = std::string(ScalarTypeName(named != BaseType::kNone ? named : keywords.Base()));
  if (e_type.empty()) return;
  std::string own;
  for (std::uint32_t at = name + 1; at + 1 < end && Text(at) == "[";) {
    const std::uint32_t start = ++at;
    while (at < end && Text(at) != "]") ++at;
    Value v;
    if (at >= end || !EvaluateSpan(start, at, v) || v.is_float || v.integer <= 0 || v.integer > 0x7FFFFFFF) {
      return;
    }
    own += (own.empty() ? "" : ",") + std::to_string(v.integer);
    ++at;
  }
  if (!own.empty()) dims = dims.empty() ? own : own + "," + dims;
  scalar_aliases_[std::string(Text(name))] = e_type;
  if (!dims.empty()) array_dims_[std::string(Text(name))] = dims;
}

std::string Definitions::AliasDims(std::string_view type_word, std::string dims) const {
  if (array_dims_.empty()) return dims;
  const auto array = array_dims_.find(std::string(type_word));
  if (array == array_dims_.end()) return dims;
  return dims.empty() ? array->second : dims + "," + array->second;
}

// The C comments of an item that became blocks go with what it defined:
// a comment on the line of a member, constant or global (after it) or on
// the lines before one goes to that one; a comment on the line right above
// a struct goes to its data type, above an enum or a global to the first
// constant or global. Nothing of the text is lost: a comment that finds no
// such place stays where the item stood.
void Definitions::TakeComments(std::size_t item, const TopItem& span, const std::vector<Token>& comments,
                               std::size_t types, std::size_t constants, std::size_t globals) {
  struct Place {
    std::uint32_t at;
    std::string* comment;
  };
  std::vector<Place> places;
  std::string* head = nullptr;
  for (std::size_t t = types; t < types_.size(); ++t) {
    if (head == nullptr) head = &types_[t].comment;
    for (DataMember& m : types_[t].members) places.push_back({m.at, &m.comment});
  }
  for (std::size_t c = constants; c < constants_.size(); ++c) {
    if (constants_[c].at != 0) places.push_back({constants_[c].at, &constants_[c].comment});
  }
  for (std::size_t g = globals; g < globals_.size(); ++g) places.push_back({globals_[g].at, &globals_[g].comment});
  if (places.empty()) return;
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.at < b.at; });
  if (head == nullptr) head = places.front().comment;
  const std::uint32_t begin = (*code_)[span.first].offset;
  const Token& last = (*code_)[span.end - 1];
  // To the end of the item's last line: "} Point;  // a point" too.
  const std::size_t line_end = source_.find('\n', last.offset + last.length);
  const auto end = static_cast<std::uint32_t>(line_end == std::string_view::npos ? source_.size() : line_end);
  for (const Token& c : comments) {
    // A directive or a left-out branch inside stays where it is, and the
    // comments with it.
    if (c.offset >= begin && c.offset < end && c.kind != TokenKind::kComment) return;
  }
  const auto add = [](std::string* to, std::string text) {
    if (text.empty()) return;
    if (!to->empty()) *to += ' ';
    *to += text;
  };
  const auto text_of = [this](const Token& comment) {
    Tokens one;
    one.comments.push_back(comment);
    std::string text = CommentText(source_, one);
    // A comma would end the field early: the full-width one reads the same.
    std::string out;
    for (char ch : text) {
      if (ch == ',') {
        out += "，";
      } else {
        out += ch;
      }
    }
    return out;
  };
  // The comment right above the item, on the line before it.
  std::size_t k = 0;
  while (k < comments.size() && comments[k].offset < begin) ++k;
  std::uint32_t taken = begin;
  if (k > 0) {
    const Token& above = comments[k - 1];
    const std::string_view between = source_.substr(above.offset + above.length,
                                                    begin - above.offset - above.length);
    const bool after_code = span.first == 0 || (*code_)[span.first - 1].offset < above.offset;
    if (above.kind == TokenKind::kComment && above.first_on_line && after_code &&
        between.find_first_not_of(" \t\r\n") == std::string_view::npos &&
        std::count(between.begin(), between.end(), '\n') <= 1) {
      // Before what the item's own text had (a #define's trailing comment).
      std::string text = text_of(above);
      if (!text.empty() && !head->empty()) text += ' ';
      *head = text + *head;
      taken = above.offset;
    }
  }
  for (; k < comments.size() && comments[k].offset < end; ++k) {
    const Token& c = comments[k];
    // The last place before it on its line, else the first one after it.
    const auto after = std::upper_bound(places.begin(), places.end(), c.offset,
                                        [](std::uint32_t at, const Place& p) { return at < p.at; });
    std::string* to = nullptr;
    if (after != places.begin()) {
      const Place& before = *(after - 1);
      if (source_.substr(before.at, c.offset - before.at).find('\n') == std::string_view::npos) to = before.comment;
    }
    if (to == nullptr && after != places.end()) to = after->comment;
    add(to != nullptr ? to : places.back().comment, text_of(c));
  }
  comments_taken_[item] = {taken, end};
}

void Definitions::PushConstant(Constant c) {
  if (c.c_name.empty()) c.c_name = c.name;
  // A name the translation knows already ("M_PI", "false"): each use is
  // written as it always is, and E needs no constant of it; nor can E have
  // one of a keyword's or E word's name.
  if (IsUnfitName(c.c_name)) return;
  c.from_header = reading_header_;
  constant_index_[c.c_name] = constants_.size();
  constants_.push_back(std::move(c));
}

void Definitions::DropUnused(const std::unordered_set<std::string>& types,
                             const std::unordered_set<std::string>& names) {
  // A kept data type keeps the data types of its members, which stand
  // before it.
  std::unordered_set<std::string> kept_types;
  for (auto type = types_.rbegin(); type != types_.rend(); ++type) {
    if (!type->from_header || types.count(type->name) > 0 || kept_types.count(type->name) > 0) {
      kept_types.insert(type->name);
      for (const DataMember& m : type->members) kept_types.insert(m.type);
    }
  }
  std::erase_if(types_, [&](const DataType& t) { return kept_types.count(t.name) == 0; });
  std::erase_if(constants_, [&](const Constant& c) { return c.from_header && names.count(c.c_name) == 0; });
  std::unordered_set<std::string> dropped_globals;
  for (const Global& g : globals_) {
    if (g.from_header && names.count(g.name) == 0) dropped_globals.insert(g.name);
  }
  std::erase_if(globals_, [&](const Global& g) { return dropped_globals.count(g.name) > 0; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < initialisers_.size(); ++i) {
    if (dropped_globals.count(initialiser_owners_[i]) > 0) continue;
    if (kept != i) {  // a string moved into itself may come out empty
      initialisers_[kept] = std::move(initialisers_[i]);
      initialiser_owners_[kept] = std::move(initialiser_owners_[i]);
    }
    ++kept;
  }
  initialisers_.resize(kept);
  initialiser_owners_.resize(kept);
  constant_index_.clear();
  for (std::size_t i = 0; i < constants_.size(); ++i) constant_index_[constants_[i].c_name] = i;
  global_index_.clear();
  for (std::size_t i = 0; i < globals_.size(); ++i) global_index_[globals_[i].name] = i;
}

const Constant* Definitions::FindConstant(std::string_view c_name) const {
  if (constants_.empty()) return nullptr;
  const auto it = constant_index_.find(std::string(c_name));
  return it == constant_index_.end() ? nullptr : &constants_[it->second];
}

const Global* Definitions::FindGlobal(std::string_view c_name) const {
  if (globals_.empty()) return nullptr;
  const auto it = global_index_.find(std::string(c_name));
  return it == global_index_.end() ? nullptr : &globals_[it->second];
}

bool Definitions::IsPointerMember(std::string_view type, std::string_view name) const {
  if (pointer_members_.empty()) return false;
  const std::string key(name);
  if (!type.empty()) {
    const auto owner = members_of_.find(std::string(type));
    if (owner != members_of_.end()) {
      const auto member = owner->second.find(key);
      if (member != owner->second.end()) return member->second.pointer;
    }
  }
  return pointer_members_.count(key) > 0 && value_members_.count(key) == 0;
}

std::string_view Definitions::MemberType(std::string_view type, std::string_view name) const {
  if (type.empty()) return {};
  const auto owner = members_of_.find(std::string(type));
  if (owner == members_of_.end()) return {};
  const auto member = owner->second.find(std::string(name));
  return member == owner->second.end() ? std::string_view() : std::string_view(member->second.type);
}

std::string_view Definitions::TypeName(std::string_view c_name) const {
  if (type_names_.empty()) return {};
  const auto it = type_names_.find(std::string(c_name));
  return it == type_names_.end() ? std::string_view() : std::string_view(it->second);
}

std::vector<std::string> Definitions::Lines() const {
  std::vector<std::string> lines;
  for (const DataType& type : types_) {
    lines.push_back(".数据类型 " + type.name + (type.comment.empty() ? "" : ", , " + type.comment));
    for (const DataMember& m : type.members) {
      // Fields: name, type, 传址, dimensions, comment.
      std::string line = "    .成员 " + m.name + ", " + m.type;
      const std::string comment =
          m.c_pointer.empty() ? m.comment : m.c_pointer + (m.comment.empty() ? "" : " " + m.comment);
      if (!m.dims.empty() || !comment.empty()) line += ", , ";
      if (!m.dims.empty()) line += "\"" + m.dims + "\"";
      if (!comment.empty()) line += ", " + comment;
      lines.push_back(std::move(line));
    }
    lines.emplace_back();
  }
  for (const Constant& c : constants_) {
    lines.push_back(".常量 " + c.name + ", " + c.value + (c.comment.empty() ? "" : ", , " + c.comment));
  }
  if (!constants_.empty()) lines.emplace_back();
  for (const Global& g : globals_) {
    // Fields: name, type, 公开, dimensions, comment.
    std::string line = ".全局变量 " + g.name + ", " + g.type;
    if (!g.dims.empty() || !g.comment.empty()) line += ", , ";
    if (!g.dims.empty()) line += "\"" + g.dims + "\"";
    if (!g.comment.empty()) line += ", " + g.comment;
    lines.push_back(std::move(line));
  }
  if (!globals_.empty()) lines.emplace_back();
  return lines;
}

void Definitions::AddConstant(std::string_view name, const Value& value) {
  Constant c;
  c.name = std::string(name);
  if (ClashesWithE(name)) c.name += "_";
  if (value.is_float) {
    c.value = FloatText(value.number);
    c.kind = ValueKind::kFloat;
  } else {
    c.value = std::to_string(value.integer);
    c.kind = ValueKind::kInt;
  }
  if (c.value.empty()) return;
  values_[std::string(name)] = value;
  c.c_name = std::string(name);
  if (name.data() >= source_.data() && name.data() < source_.data() + source_.size()) {
    c.at = static_cast<std::uint32_t>(name.data() - source_.data());
  }
  PushConstant(std::move(c));
}

bool Definitions::EvaluateTokens(const std::vector<Token>& tokens, std::string_view text,
                                 Value& out) const {
  if (tokens.size() < 2) return false;  // the last is kEnd
  const auto lookup = [](const void* context, std::string_view name) -> std::optional<Evaluator::Number> {
    const auto* self = static_cast<const Definitions*>(context);
    const auto it = self->values_.find(std::string(name));
    if (it != self->values_.end()) {
      return Evaluator::Number{it->second.is_float, it->second.integer, it->second.number};
    }
    if (name == "M_PI") return Evaluator::Number{true, 0, 3.14159265358979323846};
    if (name == "true" || name == "TRUE") return Evaluator::Number{false, 1, 0};
    if (name == "false" || name == "FALSE" || name == "NULL") return Evaluator::Number{false, 0, 0};
    if (const LibraryConstant* c = FindLibraryConstant(name)) {
      if (c->kind == ValueKind::kInt) return Evaluator::Number{false, std::atoll(std::string(c->text).c_str()), 0};
      return Evaluator::Number{true, 0, std::strtod(std::string(c->text).c_str(), nullptr)};
    }
    return std::nullopt;
  };
  Evaluator evaluator(text, tokens.data(), tokens.data() + tokens.size() - 1, lookup, this);
  evaluator.SetAliases(&scalar_aliases_);
  const std::optional<Evaluator::Number> n = evaluator.Whole();
  if (!n) return false;
  out = {n->is_float, n->integer, n->number};
  // 整数型 or 长整数型 hold it; floating values are finite.
  return n->is_float ? std::isfinite(n->number) : true;
}

// "#define NAME value": a constant when value is a number, a constant
// expression of numbers and earlier constants, or one plain string.
bool Definitions::ReadDefine(std::string_view directive) {
  std::size_t i = 1;
  const auto skip_blanks = [&] {
    while (i < directive.size() && (directive[i] == ' ' || directive[i] == '\t')) ++i;
  };
  skip_blanks();
  if (directive.substr(i, 6) != "define") return false;
  i += 6;
  if (i >= directive.size() || (directive[i] != ' ' && directive[i] != '\t')) return false;
  skip_blanks();
  const std::size_t name_start = i;
  if (i >= directive.size() || !IsNameStart(directive[i])) return false;
  while (i < directive.size() && IsNameChar(directive[i])) ++i;
  const std::string_view name = directive.substr(name_start, i - name_start);
  if (i < directive.size() && directive[i] == '(') return false;  // a macro with parameters
  std::string_view value = directive.substr(i);
  if (value.find('\\') != std::string_view::npos && value.find('"') == std::string_view::npos) {
    return false;  // continued on the next line
  }
  if (values_.count(std::string(name)) > 0 || FindConstant(name) != nullptr) return false;
  Tokens tokens;
  Lex(value, tokens);
  if (tokens.code.size() == 2 && tokens.code[0].kind == TokenKind::kString) {
    const std::string_view literal = TokenText(value, tokens.code[0]);
    if (literal.size() < 2 || literal.back() != '"') return false;
    const std::string_view body = literal.substr(1, literal.size() - 2);
    if (body.find_first_of("\\“”") != std::string_view::npos) return false;
    Constant c;
    c.name = std::string(name);
    if (ClashesWithE(name)) c.name += "_";
    c.value = "“" + std::string(body) + "”";
    c.kind = ValueKind::kText;
    c.comment = CommentText(value, tokens);
    c.c_name = std::string(name);
    PushConstant(std::move(c));
    return true;
  }
  Value v;
  if (!EvaluateTokens(tokens.code, value, v)) return false;
  AddConstant(name, v);
  if (FindConstant(name) == nullptr) return false;
  constants_.back().comment = CommentText(value, tokens);
  return true;
}

// "typedef Vec2 Pos;" and "typedef struct Vec2 Pos;" of a data type read
// before: Pos names the same data type, and the line needs nothing in E.
bool Definitions::ReadStructAlias(std::uint32_t first, std::uint32_t end) {
  if (end < first + 4 || Text(first) != "typedef" || Text(end - 1) != ";") return false;
  std::uint32_t at = first + 1;
  if (Text(at) == "struct" && end == first + 5) ++at;
  if (at + 3 != end || (*code_)[at].kind != TokenKind::kIdentifier ||
      (*code_)[at + 1].kind != TokenKind::kIdentifier) {
    return false;
  }
  const auto target = type_names_.find(std::string(Text(at)));
  if (target == type_names_.end() || target->second == "整数型") return false;  // an enum's is no data type
  const std::string e_name = target->second;
  type_names_.emplace(std::string(Text(at + 1)), e_name);
  return true;
}

bool Definitions::ReadTypeDefinition(std::uint32_t first, std::uint32_t end) {
  std::uint32_t at = first;
  const bool is_typedef = Text(at) == "typedef";
  if (is_typedef) ++at;
  if (at >= end) return false;
  const std::string_view keyword = Text(at);
  if (keyword != "struct" && keyword != "enum") return false;
  ++at;
  std::string tag;
  if (at < end && (*code_)[at].kind == TokenKind::kIdentifier) tag = std::string(Text(at++));
  if (at >= end || Text(at) != "{") return false;
  // What follows the closing brace: "NAME ;" of a typedef, or ";".
  std::uint32_t close = at;
  int depth = 0;
  for (; close < end; ++close) {
    if (Text(close) == "{") ++depth;
    if (Text(close) == "}" && --depth == 0) break;
  }
  if (close >= end) return false;
  std::string alias;
  if (is_typedef) {
    if (close + 3 != end || (*code_)[close + 1].kind != TokenKind::kIdentifier ||
        Text(close + 2) != ";") {
      return false;
    }
    alias = std::string(Text(close + 1));
  } else if (close + 2 != end || Text(close + 1) != ";") {
    return false;
  }
  if (keyword == "enum") {
    // Learn the members first, on a copy: a member that is no constant
    // leaves all of them as they were.
    const auto constants = constants_;
    const auto index = constant_index_;
    const auto values = values_;
    if (!ReadEnum(at, close)) {
      constants_ = constants;
      constant_index_ = index;
      values_ = values;
      return false;
    }
    if (!tag.empty()) type_names_[tag] = "整数型";
    if (!alias.empty()) type_names_[alias] = "整数型";
    return true;
  }
  std::string name = !alias.empty() ? alias : tag;
  if (name.empty() || IsUnfitName(name) || !ReadStruct(at, close, name)) return false;
  if (!tag.empty()) type_names_[tag] = name;
  if (!alias.empty()) type_names_[alias] = name;
  return true;
}

// "{ A, B = 4, C = B * 2 }": each member one more than the one before, or
// the value it is given.
bool Definitions::ReadEnum(std::uint32_t& at, std::uint32_t close) {
  ++at;  // "{"
  long long next = 0;
  while (at < close) {
    if ((*code_)[at].kind != TokenKind::kIdentifier) return false;
    const std::string_view name = Text(at++);
    if (values_.count(std::string(name)) > 0) return false;
    Value v{false, next, 0};
    if (at < close && Text(at) == "=") {
      const std::uint32_t start = ++at;
      int depth = 0;
      while (at < close && !(depth == 0 && Text(at) == ",")) {
        if (Text(at) == "(") ++depth;
        if (Text(at) == ")") --depth;
        ++at;
      }
      std::vector<Token> tokens((*code_).begin() + start, (*code_).begin() + at);
      tokens.push_back(Token{0, 0, 0, TokenKind::kEnd, false});
      if (!EvaluateTokens(tokens, source_, v) || v.is_float) return false;
    }
    AddConstant(name, v);
    next = v.integer + 1;
    if (at < close && Text(at) == ",") ++at;
  }
  return true;
}

// "{ float x, y; Vec3 pos; int tag[N][2]; }" into name's data type.
bool Definitions::ReadStruct(std::uint32_t& at, std::uint32_t close, std::string& name, int depth) {
  // The data types of its nested structs go with it when it fails.
  const std::size_t types_before = types_.size();
  if (ReadStructBody(at, close, name, depth)) return true;
  types_.resize(types_before);
  return false;
}

bool Definitions::ReadStructBody(std::uint32_t& at, std::uint32_t close, std::string& name, int depth) {
  DataType type;
  type.name = name;
  ++at;  // "{"
  while (at < close) {
    // The type words of one declaration. A type E has no name for (void, a
    // struct not defined yet, an unknown name) is fine for a pointer member.
    TypeKeywords keywords;
    std::string e_type;
    std::string_view type_word;  // a typedef's name
    bool any = false;
    bool unnamed = false;  // a type word E has no name for
    bool typedef_pointer = false;  // "JSAMPROW row;": a typedef of a pointer
    const std::uint32_t words_first = at;
    // "struct { ... } sleeping;": a data type of its own, named after the
    // struct and the member ("cpBody_sleeping"), defined before this one.
    if (Text(at) == "struct" && at + 1 < close && Text(at + 1) == "{") {
      if (depth >= 8) return false;
      std::uint32_t inner_close = at + 1;
      for (int braces = 0; inner_close < close; ++inner_close) {
        if (Text(inner_close) == "{") ++braces;
        if (Text(inner_close) == "}" && --braces == 0) break;
      }
      if (inner_close + 2 >= close || (*code_)[inner_close + 1].kind != TokenKind::kIdentifier ||
          Text(inner_close + 2) != ";") {
        return false;
      }
      std::string nested = type.name + "_" + std::string(Text(inner_close + 1));
      if (IsUnfitName(nested) || !TypeName(nested).empty()) return false;
      for (const DataType& t : types_) {
        if (t.name == nested) return false;
      }
      std::uint32_t inner = at + 1;
      if (!ReadStruct(inner, inner_close, nested, depth + 1)) return false;
      at = inner_close + 1;
      e_type = nested;
      any = true;
    }
    for (; at < close && (*code_)[at].kind == TokenKind::kIdentifier; ++at) {
      const std::string_view w = Text(at);
      if (w == "const" || w == "volatile") continue;
      if (at + 1 < close && (Text(at + 1) == ";" || Text(at + 1) == "," || Text(at + 1) == "[") && any) {
        break;  // the member's name
      }
      if (keywords.Take(w)) {
        any = true;
        continue;
      }
      if (!e_type.empty() || unnamed) return false;
      if (w == "struct" || w == "enum") {
        if (++at >= close) return false;
        e_type = std::string(TypeName(Text(at)));
      } else if (const BaseType base = NamedBaseType(w); base != BaseType::kNone) {
        e_type = std::string(ScalarTypeName(base));
      } else if (const auto alias = scalar_aliases_.find(std::string(w)); alias != scalar_aliases_.end()) {
        e_type = alias->second;
        type_word = w;
      } else if (!pointer_aliases_.empty() && pointer_aliases_.count(std::string(w)) > 0) {
        typedef_pointer = true;
      } else {
        e_type = std::string(TypeName(w));
      }
      unnamed = e_type.empty();
      any = true;
    }
    if (!any) return false;
    if (e_type.empty() && !unnamed) e_type = std::string(ScalarTypeName(keywords.Base()));
    if (e_type.empty()) unnamed = true;
    const std::string_view words = source_.substr(
        (*code_)[words_first].offset,
        (*code_)[at - 1].offset + (*code_)[at - 1].length - (*code_)[words_first].offset);
    // Its declarators.
    for (;;) {
      DataMember m;
      std::string stars;
      while (at < close && Text(at) == "*") {
        stars += '*';
        ++at;
        while (at < close && Text(at) == "const") ++at;
      }
      // "void (*fn)(int);": a pointer to a function.
      bool function = false;
      if (stars.empty() && at + 4 < close && Text(at) == "(" && Text(at + 1) == "*" &&
          (*code_)[at + 2].kind == TokenKind::kIdentifier && Text(at + 3) == ")" && Text(at + 4) == "(") {
        function = true;
        at += 2;
      }
      if (at >= close || (*code_)[at].kind != TokenKind::kIdentifier) return false;  // ":", "(" ...
      m.at = (*code_)[at].offset;
      m.name = std::string(Text(at++));
      if (IsUnfitName(m.name)) return false;
      if (function) {
        int depth = 0;
        for (++at; at < close; ++at) {  // past ")" to the parameters' end
          if (Text(at) == "(") ++depth;
          if (Text(at) == ")" && --depth == 0) break;
        }
        if (at >= close) return false;
        ++at;
        stars = "(*)(...)";
      }
      if (!stars.empty() || typedef_pointer) {
        // An address, as E's own declarations of such structures hold one.
        m.type = "整数型";
        m.c_pointer = stars.empty() ? std::string(words) : std::string(words) + " " + stars;
      } else if (unnamed || e_type == type.name) {
        return false;  // a type the text does not define, or void
      } else {
        m.type = e_type;
      }
      while (at < close && Text(at) == "[") {
        const std::uint32_t start = ++at;
        while (at < close && Text(at) != "]") ++at;
        if (at >= close || at == start) return false;  // a flexible array member
        std::vector<Token> tokens((*code_).begin() + start, (*code_).begin() + at);
        tokens.push_back(Token{0, 0, 0, TokenKind::kEnd, false});
        Value v;
        if (!EvaluateTokens(tokens, source_, v) || v.is_float || v.integer <= 0 ||
            v.integer > 0x7FFFFFFF) {
          return false;
        }
        m.dims += (m.dims.empty() ? "" : ",") + std::to_string(v.integer);
        ++at;
      }
      if (m.c_pointer.empty()) m.dims = AliasDims(type_word, std::move(m.dims));
      type.members.push_back(std::move(m));
      if (at < close && Text(at) == ",") {
        ++at;
        continue;
      }
      if (at < close && Text(at) == ";") {
        ++at;
        break;
      }
      return false;
    }
  }
  if (type.members.empty()) return false;
  for (const DataType& t : types_) {
    if (t.name == type.name) return false;
  }
  type.from_header = reading_header_;
  auto& members = members_of_[type.name];
  for (const DataMember& m : type.members) {
    members[m.name] = MemberInfo{m.type, !m.c_pointer.empty()};
    (m.c_pointer.empty() ? value_members_ : pointer_members_).insert(m.name);
  }
  types_.push_back(std::move(type));
  return true;
}

}  // namespace c2e::full

namespace c2e::full {

bool Definitions::EvaluateSpan(std::uint32_t first, std::uint32_t end, Value& out) const {
  if (first >= end) return false;
  std::vector<Token> tokens(code_->begin() + first, code_->begin() + end);
  tokens.push_back(Token{0, 0, 0, TokenKind::kEnd, false});
  return EvaluateTokens(tokens, source_, out);
}

// "static float table[4] = {1, 2};", "int count;", "const float k = 2.0f;",
// "const char *name = "x";": globals, or constants for const scalars. A
// prototype ("int f(int);") needs nothing in E and becomes a comment.
Definitions::Use Definitions::ReadDeclaration(std::uint32_t first, std::uint32_t end) {
  if (end < first + 3 || Text(end - 1) != ";") return Use::kKept;
  std::uint32_t at = first;
  bool is_const = false;
  TypeKeywords keywords;
  std::string e_type;
  BaseType base = BaseType::kNone;
  bool any = false;
  std::string_view type_word;  // a typedef's name
  for (; at < end && (*code_)[at].kind == TokenKind::kIdentifier; ++at) {
    const std::string_view w = Text(at);
    if (w == "static" || w == "extern" || w == "volatile" || w == "register") continue;
    if (w == "const") {
      is_const = true;
      continue;
    }
    // The declared name: the last word before "=", ",", ";", "[" or "(".
    if (any && at + 1 < end) {
      const std::string_view next = Text(at + 1);
      if (next == "=" || next == "," || next == ";" || next == "[" || next == "(") break;
    }
    if (keywords.Take(w)) {
      any = true;
      continue;
    }
    if (!e_type.empty() || base != BaseType::kNone) return Use::kKept;
    if (w == "struct" || w == "enum") {
      if (++at >= end) return Use::kKept;
      e_type = std::string(TypeName(Text(at)));
    } else if (const BaseType named = NamedBaseType(w); named != BaseType::kNone) {
      base = named;
    } else if (const auto alias = scalar_aliases_.find(std::string(w)); alias != scalar_aliases_.end()) {
      e_type = alias->second;
      type_word = w;
    } else {
      e_type = std::string(TypeName(w));
    }
    if (e_type.empty() && base == BaseType::kNone) return Use::kKept;
    any = true;
  }
  if (!any) return Use::kKept;
  if (base == BaseType::kNone && e_type.empty()) base = keywords.Base();
  else if (base != BaseType::kNone && keywords.Base() != BaseType::kNone) return Use::kKept;
  const bool is_char = base == BaseType::kChar || base == BaseType::kSignedChar ||
                       (base == BaseType::kNone && e_type.empty() && keywords.is_char);
  // A prototype: "T f(...);" with nothing after its parameters.
  {
    std::uint32_t p = at;
    while (p < end && Text(p) == "*") ++p;
    if (p + 1 < end && (*code_)[p].kind == TokenKind::kIdentifier && Text(p + 1) == "(") {
      int depth = 0;
      std::uint32_t q = p + 1;
      for (; q < end; ++q) {
        if (Text(q) == "(") ++depth;
        if (Text(q) == ")" && --depth == 0) break;
        if (Text(q) == "{") return Use::kKept;
      }
      return q + 2 == end ? Use::kComment : Use::kKept;
    }
  }
  std::vector<Global> globals;
  std::vector<std::string> lines;
  std::vector<std::string> owners;  // per line: its global
  std::vector<Constant> constants;
  for (;;) {
    int pointers = 0;
    while (at < end && Text(at) == "*") {
      ++pointers;
      ++at;
      while (at < end && Text(at) == "const") ++at;
    }
    if (at >= end || (*code_)[at].kind != TokenKind::kIdentifier) return Use::kKept;
    Global g;
    g.at = (*code_)[at].offset;
    g.name = std::string(Text(at++));
    if (IsUnfitName(g.name)) return Use::kKept;
    if (pointers == 1 && is_char) {
      g.type = "文本型";
      g.kind = ValueKind::kText;
    } else if (pointers > 0) {
      return Use::kKept;
    } else if (!e_type.empty()) {
      g.type = e_type;
      // A typedef of a scalar type holds the values of that type; a data
      // type's values are none of these.
      g.kind = e_type == "小数型" || e_type == "双精度小数型" ? ValueKind::kFloat
               : e_type == "逻辑型"                         ? ValueKind::kBool
               : e_type == "整数型" || e_type == "长整数型" || e_type == "短整数型" || e_type == "字节型"
                   ? ValueKind::kInt
                   : ValueKind::kUnknown;
    } else {
      g.type = std::string(ScalarTypeName(base));
      if (g.type.empty()) return Use::kKept;
      g.kind = base == BaseType::kFloat || base == BaseType::kDouble ? ValueKind::kFloat
               : base == BaseType::kBool                               ? ValueKind::kBool
                                                                       : ValueKind::kInt;
    }
    bool unsized = false;
    while (at < end && Text(at) == "[") {
      const std::uint32_t start = ++at;
      while (at < end && Text(at) != "]") ++at;
      if (at >= end) return Use::kKept;
      if (at == start) {
        if (!g.dims.empty()) return Use::kKept;
        unsized = true;
        g.dims = "?";
      } else {
        Value v;
        if (!EvaluateSpan(start, at, v) || v.is_float || v.integer <= 0 || v.integer > 0x7FFFFFFF) {
          return Use::kKept;
        }
        g.dims += (g.dims.empty() ? "" : ",") + std::to_string(v.integer);
      }
      ++at;
    }
    if (!type_word.empty() && array_dims_.count(std::string(type_word)) > 0) {
      if (unsized || pointers > 0) return Use::kKept;
      g.dims = AliasDims(type_word, std::move(g.dims));
    }
    if (g.kind == ValueKind::kText && !g.dims.empty()) return Use::kKept;
    std::uint32_t init_first = at, init_end = at;
    if (at < end && Text(at) == "=") {
      init_first = ++at;
      int depth = 0;
      while (at < end && !(depth == 0 && (Text(at) == "," || Text(at) == ";"))) {
        const std::string_view t = Text(at);
        if (t == "{" || t == "(") ++depth;
        if (t == "}" || t == ")") --depth;
        ++at;
      }
      init_end = at;
    }
    if (unsized) {
      // "int t[] = {1, 2, 3};": as many elements as its list holds.
      if (init_first == init_end || Text(init_first) != "{") return Use::kKept;
      long long count = 0;
      int depth = 0;
      for (std::uint32_t k = init_first; k < init_end; ++k) {
        const std::string_view t = Text(k);
        if (t == "{" || t == "(") ++depth;
        if (t == "}" || t == ")") --depth;
        if (depth == 1 && t == ",") ++count;
      }
      if (Text(init_end - 2) != ",") ++count;
      if (count <= 0) return Use::kKept;
      g.dims = std::to_string(count);
    }
    // "int count;" of the file after a header's "extern int count;": the
    // same global, now defined here.
    const Global* declared = FindGlobal(g.name);
    if (declared != nullptr && declared->from_header && !reading_header_ &&
        declared->type == g.type && declared->dims == g.dims) {
      g.from_header = false;
      globals_.erase(globals_.begin() + static_cast<std::ptrdiff_t>(global_index_[g.name]));
      global_index_.clear();
      for (std::size_t k = 0; k < globals_.size(); ++k) global_index_[globals_[k].name] = k;
      declared = nullptr;
    }
    if (declared != nullptr || FindConstant(g.name) != nullptr) return Use::kKept;
    if (init_first < init_end &&
        !ReadInitialiser(g, is_const, init_first, init_end, lines, constants)) {
      return Use::kKept;
    }
    owners.resize(lines.size(), g.name);
    if (constants.empty() || constants.back().name != g.name) globals.push_back(std::move(g));
    if (at < end && Text(at) == ",") {
      ++at;
      continue;
    }
    if (at + 1 == end) break;
    return Use::kKept;
  }
  for (Constant& c : constants) {
    if (c.kind != ValueKind::kText) {
      Value v;
      v.is_float = c.kind == ValueKind::kFloat;
      if (v.is_float) v.number = std::strtod(c.value.c_str(), nullptr);
      else v.integer = std::atoll(c.value.c_str());
      values_[c.name] = v;
    }
    PushConstant(std::move(c));
  }
  for (Global& g : globals) {
    g.from_header = reading_header_;
    global_index_[g.name] = globals_.size();
    globals_.push_back(std::move(g));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    initialisers_.push_back(std::move(lines[i]));
    initialiser_owners_.push_back(std::move(owners[i]));
  }
  return Use::kBlocks;
}

// The statements that give global its initial value, or a constant for a
// const scalar; zeros need nothing, E's globals start at zero.
bool Definitions::ReadInitialiser(const Global& global, bool is_const, std::uint32_t first,
                                  std::uint32_t end, std::vector<std::string>& lines,
                                  std::vector<Constant>& constants) const {
  const auto value_text = [&](const Value& v) {
    if (global.kind == ValueKind::kBool) return std::string(v.is_float ? (v.number != 0 ? "真" : "假")
                                                                       : (v.integer != 0 ? "真" : "假"));
    if (global.kind == ValueKind::kInt && v.is_float) {
      if (!(std::fabs(v.number) < 9.2e18)) return std::string();
      return std::to_string(static_cast<long long>(v.number));  // C truncates
    }
    // A value the type cannot hold is C's to wrap, which E need not do alike.
    if (global.kind == ValueKind::kInt && !v.is_float &&
        ((global.type == "字节型" && (v.integer < 0 || v.integer > 255)) ||
         (global.type == "短整数型" && (v.integer < -32768 || v.integer > 32767)) ||
         (global.type == "整数型" && (v.integer < INT32_MIN || v.integer > UINT32_MAX)))) {
      return std::string();
    }
    return v.is_float ? FloatText(v.number) : std::to_string(v.integer);
  };
  const auto is_zero = [](const Value& v) { return v.is_float ? v.number == 0 && !std::signbit(v.number) : v.integer == 0; };
  if (global.kind == ValueKind::kText) {
    if (end != first + 1 || (*code_)[first].kind != TokenKind::kString) return false;
    const std::string_view literal = Text(first);
    if (literal.size() < 2 || literal.back() != '"') return false;
    std::string text;
    int pieces = 0;
    AppendTextLiteral(literal.substr(1, literal.size() - 2), text, pieces);
    if (is_const && text.find("＋") == std::string::npos) {
      constants.push_back({global.name, text, ValueKind::kText, {}, {}, false});
    } else {
      lines.push_back(global.name + " ＝ " + text);
    }
    return true;
  }
  if (global.dims.empty()) {
    if (Text(first) == "{") return false;  // a struct's list
    if (global.kind == ValueKind::kUnknown) return false;
    Value v;
    if (!EvaluateSpan(first, end, v)) return false;
    const std::string text = value_text(v);
    if (text.empty()) return false;
    if (is_const) {
      constants.push_back({global.name, text,
                           global.kind == ValueKind::kFloat ? ValueKind::kFloat : ValueKind::kInt, {}, {}, false});
      if (global.kind == ValueKind::kBool) constants.back().kind = ValueKind::kBool;
    } else if (!is_zero(v)) {
      lines.push_back(global.name + " ＝ " + text);
    }
    return true;
  }
  // An array of scalars: a list, braces inside it for the rows, elements in
  // C's order.
  if (global.kind == ValueKind::kUnknown || Text(first) != "{" || Text(end - 1) != "}") return false;
  std::vector<long long> dims;
  for (std::string_view d = global.dims; !d.empty();) {
    const std::size_t comma = d.find(',');
    dims.push_back(std::atoll(std::string(d.substr(0, comma)).c_str()));
    d = comma == std::string_view::npos ? std::string_view() : d.substr(comma + 1);
  }
  long long total = 1;
  for (long long d : dims) total *= d;
  std::vector<long long> strides(dims.size(), 1);
  for (std::size_t k = dims.size(); k-- > 1;) strides[k - 1] = strides[k] * dims[k];
  long long flat = 0;  // the next element, in C's order
  std::vector<long long> row_start;  // flat index where each open brace began
  int depth = 0;
  std::uint32_t k = first;
  while (k < end) {
    const std::string_view t = Text(k);
    if (t == "{") {
      if (depth > 0) {
        // A brace of a sub-array starts at the next row of its depth.
        const long long stride = depth < static_cast<int>(strides.size()) ? strides[depth - 1] : 1;
        if (flat % stride != 0) flat += stride - flat % stride;
      }
      row_start.push_back(flat);
      ++depth;
      ++k;
      continue;
    }
    if (t == "}") {
      --depth;
      if (depth > 0) {
        const long long stride = depth < static_cast<int>(strides.size()) + 1 ? strides[depth - 1] : 1;
        flat = row_start.back() + stride;
      }
      row_start.pop_back();
      ++k;
      continue;
    }
    if (t == ",") {
      ++k;
      continue;
    }
    if (t == "." || t == "[") return false;  // designators
    const std::uint32_t start = k;
    int inner = 0;
    while (k < end && !(inner == 0 && (Text(k) == "," || Text(k) == "}"))) {
      if (Text(k) == "(") ++inner;
      if (Text(k) == ")") --inner;
      ++k;
    }
    Value v;
    if (!EvaluateSpan(start, k, v)) return false;
    if (flat >= total) return false;
    if (!is_zero(v)) {
      const std::string text = value_text(v);
      if (text.empty()) return false;
      std::string target = global.name;
      for (std::size_t d = 0; d < dims.size(); ++d) {
        target += " [" + std::to_string((flat / strides[d]) % dims[d] + 1) + "]";
      }
      lines.push_back(target + " ＝ " + text);
    }
    ++flat;
  }
  return depth == 0;
}

}  // namespace c2e::full
