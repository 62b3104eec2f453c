#include "engine/full/parser.h"

#include "engine/full/constants.h"
#include "engine/full/workspace.h"
#include "engine/text.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <unordered_map>
#include <utility>

namespace c2e::full {
namespace {

struct ParseError {
  const char* reason;
};

struct TypeName {
  std::string_view word;
  BaseType type;
};

// Words that C code uses for values, never for types: "true x;" is no
// declaration of a data type named true. E's own words name no data type
// either.
bool IsValueWord(std::string_view w) {
  static constexpr std::string_view kValues[] = {"true", "false", "TRUE", "FALSE", "NULL", "nullptr"};
  for (const std::string_view v : kValues) {
    if (w == v) return true;
  }
  return IsEWord(w);
}

// Names of sized and platform types, each a whole base type on its own.
// The "fast" and "least" types have the widths of 32-bit Windows, where E
// runs (at least as wide as their names say everywhere).
constexpr std::array<TypeName, 48> kTypeNames = {{
    {"int8_t", BaseType::kSignedChar},      {"uint8_t", BaseType::kUnsignedChar},
    {"int16_t", BaseType::kShort},          {"uint16_t", BaseType::kUnsignedShort},
    {"int32_t", BaseType::kInt},            {"uint32_t", BaseType::kUnsigned},
    {"int64_t", BaseType::kLongLong},       {"uint64_t", BaseType::kUnsignedLongLong},
    {"size_t", BaseType::kUnsigned},        {"ssize_t", BaseType::kInt},
    {"ptrdiff_t", BaseType::kInt},          {"intptr_t", BaseType::kInt},
    {"uintptr_t", BaseType::kUnsigned},     {"BOOL", BaseType::kInt},
    {"BYTE", BaseType::kUnsignedChar},      {"WORD", BaseType::kUnsignedShort},
    {"DWORD", BaseType::kUnsigned},         {"UINT", BaseType::kUnsigned},
    {"INT", BaseType::kInt},                {"LONG", BaseType::kInt},
    {"FLOAT", BaseType::kFloat},            {"DOUBLE", BaseType::kDouble},
    {"bool", BaseType::kBool},              {"_Bool", BaseType::kBool},
    {"string", BaseType::kString},          {"uint", BaseType::kUnsigned},
    {"u8", BaseType::kUnsignedChar},        {"u16", BaseType::kUnsignedShort},
    {"u32", BaseType::kUnsigned},           {"void", BaseType::kVoid},
    {"float32_t", BaseType::kFloat},        {"float64_t", BaseType::kDouble},
    {"int_fast8_t", BaseType::kSignedChar}, {"uint_fast8_t", BaseType::kUnsignedChar},
    {"int_fast16_t", BaseType::kInt},       {"uint_fast16_t", BaseType::kUnsigned},
    {"int_fast32_t", BaseType::kInt},       {"uint_fast32_t", BaseType::kUnsigned},
    {"int_fast64_t", BaseType::kLongLong},  {"uint_fast64_t", BaseType::kUnsignedLongLong},
    {"int_least8_t", BaseType::kSignedChar}, {"uint_least8_t", BaseType::kUnsignedChar},
    {"int_least16_t", BaseType::kShort},    {"uint_least16_t", BaseType::kUnsignedShort},
    {"int_least32_t", BaseType::kInt},      {"uint_least32_t", BaseType::kUnsigned},
    {"int_least64_t", BaseType::kLongLong}, {"uint_least64_t", BaseType::kUnsignedLongLong},
}};

// Words that only modify or qualify a type.
constexpr std::array<std::string_view, 14> kQualifiers = {
    "const",    "volatile",  "extern",    "inline",      "register",
    "__inline", "constexpr", "restrict",  "__restrict",  "__forceinline",
    "typename", "mutable",   "virtual",   "static"};

// Calling conventions that stand between the type and the name.
constexpr std::array<std::string_view, 7> kConventions = {
    "WINAPI", "CALLBACK", "__stdcall", "__cdecl", "__fastcall", "APIENTRY",
    "__declspec"};

constexpr std::array<std::string_view, 9> kKeywordTypeWords = {
    "char", "short", "int", "long", "signed", "unsigned", "float", "double",
    "auto"};

constexpr std::array<std::string_view, 23> kStatementWords = {
    "if",     "else",    "while",  "do",      "for",    "switch",
    "case",   "default", "break",  "continue", "return", "goto",
    "sizeof", "struct",  "union",  "enum",    "typedef", "new",
    "delete", "throw",   "try",    "catch",   "operator"};

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& words, std::string_view w) {
  for (std::string_view x : words) {
    if (x == w) return true;
  }
  return false;
}

const TypeName* FindTypeName(std::string_view word) {
  for (const TypeName& t : kTypeNames) {
    if (t.word == word) return &t;
  }
  return nullptr;
}

// More "*"s than a typedef of a pointer has in real code: a chain of such
// typedefs stops being one here, and a declarator's count stays small.
constexpr std::uint8_t kMaxAliasPointers = 8;

constexpr std::uint8_t kStatementClass = 1;
constexpr std::uint8_t kTypeClass = 2;
constexpr std::uint8_t kQualifierClass = 4;
constexpr std::uint8_t kTagClass = 8;  // struct, union, enum
constexpr std::uint8_t kUnknownClass = 0xFF;  // not worked out yet

// A slot of a 4096-bit filter for a word from its length and its first and
// last letters; every word of the grammar sets its slot.
// Example: "theta" and "throw" fall into different slots.
std::size_t WordSlot(std::string_view word) {
  const auto first = static_cast<unsigned char>(word.front());
  const auto last = static_cast<unsigned char>(word.back());
  return (word.size() * 131 + first * 31 + last) & 4095;
}

// What a word is to the grammar; 0 for a name. Most names miss the filter
// and cost no hashing; the rest take one table lookup.
std::uint8_t WordClass(std::string_view word) {
  struct Classes {
    std::unordered_map<std::string_view, std::uint8_t> map;
    std::bitset<4096> filter;
  };
  static const Classes classes = [] {
    Classes c;
    for (std::string_view w : kStatementWords) c.map[w] |= kStatementClass;
    for (std::string_view w : kKeywordTypeWords) c.map[w] |= kTypeClass;
    for (const TypeName& t : kTypeNames) c.map[t.word] |= kTypeClass;
    for (std::string_view w : kQualifiers) c.map[w] |= kQualifierClass;
    for (std::string_view w : {"struct", "union", "enum"}) c.map[w] |= kTagClass;
    for (const auto& [w, word_class] : c.map) c.filter.set(WordSlot(w));
    return c;
  }();
  if (word.empty() || !classes.filter.test(WordSlot(word))) return 0;
  const auto it = classes.map.find(word);
  return it == classes.map.end() ? 0 : it->second;
}

class Parser {
 public:
  Parser(std::string_view source, const Tokens& tokens, Tree& tree,
         std::vector<std::uint8_t>& classes, std::vector<std::uint16_t>& depths)
      : source_(source), tokens_(tokens.code), classes_(classes), depths_(depths), tree_(tree) {
    // Each token's class is worked out when the parser first asks, while the
    // token is in the caches: a pass of its own over all tokens first read
    // them from memory once more (4 MB of the grown sample: 73 ms -> 71 ms
    // a conversion).
    FillPool(classes_, tokens_.size(), kUnknownClass);
  }

  void Run() {
    // Reserved generously: pages that are never written cost nothing, and
    // no pool is copied as it grows.
    ClearPool(tree_.exprs, tokens_.size() + 16);
    ClearPool(depths_, tokens_.size() + 16);
    ClearPool(tree_.stmts, tokens_.size() / 3 + 16);
    ClearPool(tree_.lists, tokens_.size() / 2 + 16);
    tree_.types.clear();
    tree_.declarators.clear();
    tree_.functions.clear();
    tree_.items.clear();
    while (Kind() != TokenKind::kEnd) ParseTopItem();
  }

 private:
  // --- tokens -------------------------------------------------------------
  std::string_view Text(std::uint32_t at) const {
    return TokenText(source_, tokens_[at]);
  }
  std::string_view Text() const { return Text(pos_); }
  TokenKind Kind(std::uint32_t at) const {
    return at < tokens_.size() ? tokens_[at].kind : TokenKind::kEnd;
  }
  TokenKind Kind() const { return Kind(pos_); }
  Op CurrentOp() const { return pos_ < tokens_.size() ? tokens_[pos_].op : Op::kNone; }
  bool Is(std::string_view text) const { return IsAt(pos_, text); }
  // Asked many times per token: the length and the first byte rule out
  // almost every token before any comparison of text.
  bool IsAt(std::uint32_t at, std::string_view text) const {
    if (at >= tokens_.size()) return false;
    const Token& t = tokens_[at];
    if (t.length != text.size() || t.length == 0 || source_[t.offset] != text[0]) return false;
    const char* bytes = source_.data() + t.offset;
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (bytes[i] != text[i]) return false;
    }
    return t.kind == TokenKind::kPunctuator || t.kind == TokenKind::kIdentifier;
  }
  bool Accept(std::string_view text) {
    if (!Is(text)) return false;
    ++pos_;
    return true;
  }
  void Expect(std::string_view text, const char* reason) {
    if (!Accept(text)) throw ParseError{reason};
  }
  bool IsNameAt(std::uint32_t at) const {
    return Kind(at) == TokenKind::kIdentifier && ClassAt(at) == 0;
  }
  bool IsTypeWordAt(std::uint32_t at) const {
    return Kind(at) == TokenKind::kIdentifier && (ClassAt(at) & kTypeClass) != 0;
  }
  // C++'s "new" and "delete" are names in C ("double new = 0;", "x / new"):
  // where no type, "(", "[" or "::" follows, which C++ would need.
  bool IsCName(std::uint32_t at) const {
    const std::string_view word = Text(at);
    if (word != "new" && word != "delete") return false;
    if (at + 1 >= tokens_.size() || tokens_[at + 1].kind == TokenKind::kEnd) return true;
    if (tokens_[at + 1].kind == TokenKind::kIdentifier) return false;
    const std::string_view after = Text(at + 1);
    return after != "(" && after != "[" && after != "::";
  }

  // The WordClass of the token at, 0 for any token but a name.
  std::uint8_t ClassAt(std::uint32_t at) const {
    std::uint8_t word_class = classes_[at];
    if (word_class == kUnknownClass) {
      word_class = tokens_[at].kind == TokenKind::kIdentifier ? WordClass(Text(at)) : 0;
      if (word_class == 0 && !aliases_.empty() && tokens_[at].kind == TokenKind::kIdentifier &&
          aliases_.count(Text(at)) > 0) {
        word_class = kTypeClass;
      }
      if (word_class == kStatementClass && IsCName(at)) word_class = 0;
      classes_[at] = word_class;
    }
    return word_class;
  }

  struct DepthGuard {
    explicit DepthGuard(int& depth) : depth_(depth) {
      if (++depth_ > kMaxDepth) {
        --depth_;
        throw ParseError{"nested too deeply"};
      }
    }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    int& depth_;
  };

  // Children come before their parent, so a node's depth is known when it
  // is added.
  NodeId AddExpr(const Expr& e) {
    std::uint16_t depth = 0;
    for (const NodeId child : {e.a, e.b, e.c}) {
      if (child != kNone) depth = std::max(depth, depths_[child]);
    }
    for (std::uint32_t i = 0; i < e.list_count; ++i) {
      depth = std::max(depth, depths_[tree_.lists[e.list_begin + i]]);
    }
    if (depth >= kMaxTreeDepth) throw ParseError{"nested too deeply"};
    // Each node goes to memory that no conversion touched since the caches
    // last held it: its room is asked for some nodes ahead, so that the
    // store does not wait for it (with the lexer's likewise, 4 MB of the
    // grown sample: 77 ms -> 72 ms a conversion).
    PrefetchRoom(tree_.exprs, 64);
    tree_.exprs.push_back(e);
    depths_.push_back(static_cast<std::uint16_t>(depth + 1));
    return static_cast<NodeId>(tree_.exprs.size() - 1);
  }
  NodeId AddStmt(Stmt s) {
    tree_.stmts.push_back(s);
    return static_cast<NodeId>(tree_.stmts.size() - 1);
  }
  std::uint32_t AddType(const CType& type) {
    tree_.types.push_back(type);
    return static_cast<std::uint32_t>(tree_.types.size() - 1);
  }
  std::uint32_t AddList(const std::vector<NodeId>& ids) {
    const auto begin = static_cast<std::uint32_t>(tree_.lists.size());
    tree_.lists.insert(tree_.lists.end(), ids.begin(), ids.end());
    return begin;
  }

  // --- top level ----------------------------------------------------------
  void ParseTopItem() {
    const std::uint32_t start = pos_;
    if (Kind() == TokenKind::kPreprocessor || Kind() == TokenKind::kLeftOut) {
      ++pos_;
      tree_.items.push_back({TopKind::kOther, 0, start, pos_,
                             Kind(start) == TokenKind::kLeftOut ? "left out by the preprocessor"
                                                                : "preprocessor line"});
      return;
    }
    if (IsTypeDefinitionStart()) {
      SkipTypeDefinition();
      const bool alias = LearnAlias(start, pos_);
      tree_.items.push_back({TopKind::kOther, 0, start, pos_, alias ? kTypeAliasReason : "type definition"});
      return;
    }
    try {
      ParseFunction();
      return;
    } catch (const ParseError& error) {
      pos_ = start;
      const bool had_body = SkipTopLevel();
      tree_.items.push_back({TopKind::kOther, 0, start, pos_,
                             had_body ? "function not understood"
                                      : "outside a function"});
    }
  }

  // "typedef float real;", "typedef unsigned long ulong;": from here on the
  // name is a type word for the base type it stands for. False for any other
  // typedef (of a struct, a pointer, an array, a function).
  bool LearnAlias(std::uint32_t first, std::uint32_t end) {
    if (end < first + 4 || !IsAt(first, "typedef") || !IsAt(end - 1, ";")) return false;
    // "typedef float vec3_t[3];": the name before the first "[".
    std::uint32_t name = end - 2;
    for (std::uint32_t at = first + 1; at + 1 < end; ++at) {
      if (IsAt(at, "[")) {
        name = at - 1;
        break;
      }
    }
    if (!IsNameAt(name) || name <= first + 1) return false;
    // "typedef float *floatp;": the "*"s, with their qualifiers, end the
    // specifiers.
    std::uint32_t stars = name;
    std::uint8_t pointers = 0;
    for (std::uint32_t at = first + 1; at < name; ++at) {
      if (IsAt(at, "*")) {
        if (stars == name) stars = at;
        ++pointers;
      } else if (stars != name && !IsAt(at, "const") && !IsAt(at, "volatile") && !IsAt(at, "restrict") &&
                 !IsAt(at, "__restrict")) {
        return false;
      }
    }
    bool of_pointer = pointers > 0;
    for (std::uint32_t at = first + 1; !of_pointer && at < stars; ++at) {
      of_pointer = !pointer_aliases_.empty() && Kind(at) == TokenKind::kIdentifier &&
                   pointer_aliases_.count(Text(at)) > 0;
    }
    if (of_pointer) return LearnPointerAlias(first + 1, stars, name, end, pointers);
    TypeKeywords keywords;
    BaseType named = BaseType::kNone;
    std::vector<NodeId> inner;  // of a typedef of an array typedef
    for (std::uint32_t at = first + 1; at < name; ++at) {
      if (Kind(at) != TokenKind::kIdentifier) return false;
      const std::string_view w = Text(at);
      if (w == "const" || w == "volatile" || keywords.Take(w)) continue;
      const BaseType base = (ClassAt(at) & kTypeClass) != 0 ? TypeNameBase(w) : BaseType::kNone;
      if (base == BaseType::kNone || named != BaseType::kNone) return false;
      named = base;
      if (const auto array = array_aliases_.find(w); array != array_aliases_.end()) inner = array->second;
    }
    const BaseType base = named != BaseType::kNone ? named : keywords.Base();
    if (base == BaseType::kNone || base == BaseType::kVoid ||
        (named != BaseType::kNone && keywords.Base() != BaseType::kNone)) {
      return false;
    }
    // The dimensions, outer first, then those of the type it is made of.
    std::vector<NodeId> dims;
    if (name + 2 < end) {
      const std::uint32_t saved = pos_;
      pos_ = name + 1;
      try {
        while (Accept("[")) {
          if (Is("]")) throw ParseError{"empty dimension"};
          dims.push_back(ParseConditional());
          Expect("]", "dimension not closed");
        }
      } catch (const ParseError&) {
        pos_ = saved;
        return false;
      }
      const bool whole = pos_ + 1 == end;
      pos_ = saved;
      if (!whole) return false;
    }
    dims.insert(dims.end(), inner.begin(), inner.end());
    aliases_[Text(name)] = base;
    if (!dims.empty()) array_aliases_[Text(name)] = std::move(dims);
    return true;
  }

  // "typedef JCOEF *JCOEFPTR;", "typedef struct foo *foo_ptr;", "typedef
  // JSAMPROW *JSAMPARRAY;": from here on the name is a type word for the
  // type pointed at, and a declarator of it has its "*"s too. The
  // specifiers are the tokens [first, stars), the name is at name.
  bool LearnPointerAlias(std::uint32_t first, std::uint32_t stars, std::uint32_t name, std::uint32_t end,
                         std::uint8_t pointers) {
    if (name + 2 != end) return false;  // "typedef float *rows[4];"
    PointerAlias alias;
    alias.pointers = pointers;
    TypeKeywords keywords;
    for (std::uint32_t at = first; at < stars; ++at) {
      if (Kind(at) != TokenKind::kIdentifier) return false;
      const std::string_view w = Text(at);
      if (w == "const" || w == "volatile" || keywords.Take(w)) continue;
      if (alias.type.base != BaseType::kNone) return false;
      if ((w == "struct" || w == "union" || w == "enum") && at + 1 < stars && IsNameAt(at + 1)) {
        alias.type.base = BaseType::kNamed;
        alias.type.name_token = ++at;
      } else if (const auto inner = pointer_aliases_.find(w); inner != pointer_aliases_.end()) {
        alias.type = inner->second.type;
        alias.pointers = static_cast<std::uint8_t>(alias.pointers + inner->second.pointers);
      } else if (array_aliases_.count(w) > 0) {
        return false;  // a pointer to an array
      } else if (const BaseType base = (ClassAt(at) & kTypeClass) != 0 ? TypeNameBase(w) : BaseType::kNone;
                 base != BaseType::kNone) {
        alias.type.base = base;
      } else if (IsNameAt(at)) {
        alias.type.base = BaseType::kNamed;  // a struct's typedef name
        alias.type.name_token = at;
      } else {
        return false;
      }
    }
    if (alias.type.base == BaseType::kNone) {
      alias.type.base = keywords.Base();
    } else if (keywords.Base() != BaseType::kNone) {
      return false;
    }
    if (alias.type.base == BaseType::kNone || alias.pointers > kMaxAliasPointers) return false;
    aliases_[Text(name)] = alias.type.base;
    pointer_aliases_[Text(name)] = alias;
    return true;
  }

  // A declarator of a type whose typedef is a pointer: "JCOEFPTR p" is
  // "JCOEF *p". A parameter "T (*f)(int)" keeps its own reading.
  static void AddTypePointers(Declarator& d, std::uint8_t type_pointers) {
    if (type_pointers == 0 || d.function) return;
    d.pointers = static_cast<std::uint8_t>(std::min(255, d.pointers + type_pointers));
  }

  // A declarator of a type whose typedef has dimensions: "vec3_t m[2]" is
  // "float m[2][3]".
  void AddTypeDims(Declarator& d, const std::vector<NodeId>& type_dims) {
    if (type_dims.empty()) return;
    if (d.pointers > 0 || d.reference) throw ParseError{"pointer to an array type"};
    std::vector<NodeId> dims(tree_.lists.begin() + d.dims_begin,
                             tree_.lists.begin() + d.dims_begin + d.dims_count);
    dims.insert(dims.end(), type_dims.begin(), type_dims.end());
    d.dims_begin = AddList(dims);
    d.dims_count = static_cast<std::uint32_t>(dims.size());
  }

  // The base type of a sized or platform type name, or of a typedef of the
  // text; kNone for any other word.
  BaseType TypeNameBase(std::string_view word) const {
    if (const TypeName* t = FindTypeName(word)) return t->type;
    const auto it = aliases_.find(word);
    return it != aliases_.end() ? it->second : BaseType::kNone;
  }

  // "typedef …;", "struct S { … };", "enum { A, B } mode;": no function, and
  // kept whole, the names after its closing brace too.
  bool IsTypeDefinitionStart() const {
    std::uint32_t at = pos_;
    while (IsAt(at, "static") || IsAt(at, "const") || IsAt(at, "extern") || IsAt(at, "volatile")) {
      ++at;
    }
    if (IsAt(at, "typedef")) return true;
    if (!IsAt(at, "struct") && !IsAt(at, "union") && !IsAt(at, "enum")) return false;
    ++at;
    if (Kind(at) == TokenKind::kIdentifier) ++at;
    return IsAt(at, "{");
  }

  // To after the ";" outside braces, or to an unmatched "}" (of the block
  // around it) or the end.
  void SkipTypeDefinition() {
    int braces = 0;
    while (Kind() != TokenKind::kEnd) {
      if (Is("{")) {
        ++braces;
      } else if (Is("}")) {
        if (braces == 0) return;
        --braces;
      }
      ++pos_;
      if (braces == 0 && Kind(pos_ - 1) == TokenKind::kPunctuator && Text(pos_ - 1) == ";") return;
    }
  }

  // Skips to after the next ";" outside brackets, or after the "}" that
  // closes the first "{" (and a ";" right after it). True when a "{" was
  // passed.
  bool SkipTopLevel() {
    const std::uint32_t start = pos_;
    int depth = 0;
    while (Kind() != TokenKind::kEnd) {
      if (Is("{")) {
        SkipBraces();
        Accept(";");
        return true;
      }
      if (Is("}") && depth == 0) {
        if (pos_ == start) ++pos_;
        return false;
      }
      if (Is("(") || Is("[")) ++depth;
      if ((Is(")") || Is("]")) && depth > 0) --depth;
      if ((Kind() == TokenKind::kPreprocessor || Kind() == TokenKind::kLeftOut) && pos_ != start) return false;
      ++pos_;
      if (depth == 0 && Text(pos_ - 1) == ";" ) return false;
    }
    return false;
  }

  void SkipBraces() {
    int braces = 0;
    while (Kind() != TokenKind::kEnd) {
      if (Is("{")) ++braces;
      if (Is("}") && --braces == 0) {
        ++pos_;
        return;
      }
      ++pos_;
    }
  }

  // "(*name)(": a function pointer's declarator after its type.
  bool IsFunctionPointerAt(std::uint32_t at) const {
    return IsAt(at, "(") && IsAt(at + 1, "*") && IsNameAt(at + 2) && IsAt(at + 3, ")") &&
           IsAt(at + 4, "(");
  }

  // From a "(" past its ")", nested ones included.
  void SkipParenthesised() {
    int depth = 0;
    do {
      if (Kind() == TokenKind::kEnd) throw ParseError{"parameter list not closed"};
      if (Is("(")) ++depth;
      if (Is(")")) --depth;
      ++pos_;
    } while (depth > 0);
  }

  // "__declspec(naked)", "__attribute__((always_inline))": said to the
  // compiler only, so passed over wherever they stand in a function's head.
  void SkipAttributes() {
    while ((IsAt(pos_, "__declspec") || IsAt(pos_, "__attribute__")) && IsAt(pos_ + 1, "(")) {
      ++pos_;
      SkipParenthesised();
    }
  }

  // "GLOBAL(void) f(...)", "LOCAL(int) g(...)": a macro that wraps the
  // return type. True at a name whose parentheses hold only type words
  // and stars and are followed by the function's name and its "(".
  bool IsWrappedReturnType() const {
    if (!IsNameAt(pos_) || IsTypeStart(pos_) || !IsAt(pos_ + 1, "(")) return false;
    std::uint32_t at = pos_ + 2;
    bool any = false;
    while (Kind(at) == TokenKind::kIdentifier || IsAt(at, "*")) {
      any = any || Kind(at) == TokenKind::kIdentifier;
      ++at;
    }
    return any && IsAt(at, ")") && IsNameAt(at + 1) && IsAt(at + 2, "(");
  }

  void ParseFunction() {
    Function f;
    f.first = pos_;
    unsigned_literals_ = false;
    may_need_temps_ = false;
    SkipAttributes();
    const bool wrapped = IsWrappedReturnType();
    if (wrapped) pos_ += 2;
    f.return_type = ParseTypeSpecifiers(true);
    if (!type_dims_.empty()) throw ParseError{"array return type"};
    f.return_pointers = type_pointers_;
    while (Is("*")) {
      ++f.return_pointers;
      ++pos_;
      while (Accept("const")) {
      }
    }
    if (wrapped) Expect(")", "return type not closed");
    if (Is("&")) throw ParseError{"reference return type"};
    SkipAttributes();
    while (Kind() == TokenKind::kIdentifier && OneOf(kConventions, Text())) ++pos_;
    // "int32_t LV_ATTRIBUTE_FAST_MEM f(...)": a name between the type and
    // the function's name is a macro that says where the code goes.
    if (IsNameAt(pos_) && IsNameAt(pos_ + 1) && IsAt(pos_ + 2, "(")) ++pos_;
    if (!IsNameAt(pos_)) throw ParseError{"no function name"};
    f.name_token = pos_++;
    while (Is("::") && IsNameAt(pos_ + 1)) {  // Class::Method keeps the method name
      pos_ += 2;
      f.name_token = pos_ - 1;
    }
    Expect("(", "no parameter list");
    if (Is("void") && IsAt(pos_ + 1, ")")) ++pos_;
    if (!Is(")")) {
      while (true) {
        if (Accept("...")) {
          f.variadic = true;
          break;
        }
        CType type = ParseTypeSpecifiers(true);
        const std::vector<NodeId> type_dims = type_dims_;
        const std::uint8_t type_pointers = type_pointers_;
        Declarator d = ParseDeclarator(true);
        AddTypePointers(d, type_pointers);
        AddTypeDims(d, type_dims);
        if (Accept("=")) d.init = ParseAssignment();
        f.parameters.emplace_back(type, d);
        if (!Accept(",")) break;
      }
    }
    Expect(")", "parameter list not closed");
    while (Accept("const") || Accept("noexcept") || Accept("override")) {
    }
    if (!Is("{")) throw ParseError{"no function body"};
    f.body = ParseBlock();
    f.end = pos_;
    f.unsigned_literals = unsigned_literals_;
    f.may_need_temps = may_need_temps_;
    tree_.functions.push_back(std::move(f));
    tree_.items.push_back({TopKind::kFunction,
                           static_cast<std::uint32_t>(tree_.functions.size() - 1),
                           tree_.functions.back().first, pos_, nullptr});
  }

  // --- types and declarators ---------------------------------------------
  bool IsTypeStart(std::uint32_t at) const {
    if (Kind(at) != TokenKind::kIdentifier) return false;
    if ((ClassAt(at) & (kTypeClass | kQualifierClass | kTagClass)) != 0) return true;
    return Text(at) == "std" && IsAt(at + 1, "::");
  }

  // The specifiers of a declaration: qualifiers, keywords, and at most one
  // type name. allow_named: a leading unknown name may be the type.
  CType ParseTypeSpecifiers(bool allow_named) {
    CType type;
    type_dims_.clear();
    type_pointers_ = 0;
    TypeKeywords keywords;
    bool any = false;
    bool named_first = false;  // the type so far is one unknown name
    while (Kind() == TokenKind::kIdentifier) {
      const std::string_view w = Text();
      // An unknown name before a type word, or before a name that is
      // followed by the declared name, was a macro ("RMAPI float f()").
      if (named_first &&
          ((ClassAt(pos_) & kTypeClass) != 0 ||
           (IsNameAt(pos_) && (IsNameAt(pos_ + 1) || IsAt(pos_ + 1, "*"))))) {
        type.base = BaseType::kNone;
        type.name_token = kNone;
        named_first = false;
        any = false;
      }
      if (w == "static") {
        type.is_static = true;
      } else if (w == "const" || w == "constexpr") {
        type.is_const = true;
      } else if ((ClassAt(pos_) & kQualifierClass) != 0) {
      } else if (keywords.Take(w)) {
      } else if (w == "auto") {
        throw ParseError{"auto type"};
      } else if (w == "std" && IsAt(pos_ + 1, "::") && type.base == BaseType::kNone) {
        pos_ += 2;
        if (Text() != "string") throw ParseError{"library type"};
        type.base = BaseType::kString;
      } else if ((w == "struct" || w == "union" || w == "enum") &&
                 type.base == BaseType::kNone && Kind(pos_ + 1) == TokenKind::kIdentifier) {
        ++pos_;
        type.base = BaseType::kNamed;
        type.name_token = pos_;
      } else if (const BaseType t =  // the word's class first: TypeNameBase walks a table
                     (ClassAt(pos_) & kTypeClass) != 0 ? TypeNameBase(w) : BaseType::kNone;
                 t != BaseType::kNone && type.base == BaseType::kNone && !any) {
        type.base = t;
        if (!array_aliases_.empty()) {
          if (const auto array = array_aliases_.find(w); array != array_aliases_.end()) type_dims_ = array->second;
        }
        if (!pointer_aliases_.empty()) {
          if (const auto alias = pointer_aliases_.find(w); alias != pointer_aliases_.end()) {
            type.base = alias->second.type.base;
            type.name_token = alias->second.type.name_token;
            type_pointers_ = alias->second.pointers;
          }
        }
      } else if (allow_named && type.base == BaseType::kNone && !any &&
                 keywords.longs == 0 && !keywords.is_signed && !keywords.is_unsigned &&
                 !keywords.is_short &&
                 IsNameAt(pos_) && (!IsAt(pos_ + 1, "(") || IsFunctionPointerAt(pos_ + 1)) &&
                 !IsAt(pos_ + 1, "::") && !IsValueWord(w)) {
        type.base = BaseType::kNamed;
        type.name_token = pos_;
        named_first = true;
      } else {
        break;
      }
      if ((ClassAt(pos_) & kQualifierClass) == 0) any = true;
      ++pos_;
      if (Is("<")) throw ParseError{"template"};
    }
    if (type.base == BaseType::kNone) {
      type.base = keywords.Base();
      if (type.base == BaseType::kNone && !any) throw ParseError{"no type"};
    } else if (keywords.longs == 1 && type.base == BaseType::kDouble) {
      type.base = BaseType::kDouble;
    }
    return type;
  }

  // "*p", "&r", "a[3][4]", "(&a)[3]", "(*m)[3]"; abstract: the name may be
  // missing (parameters, casts).
  Declarator ParseDeclarator(bool abstract) {
    Declarator d;
    d.first = pos_;
    while (true) {
      if (Accept("*")) {
        ++d.pointers;
        while (Accept("const") || Accept("restrict") || Accept("__restrict")) {
        }
      } else if (Accept("&")) {
        d.reference = true;
      } else if (Is("&&")) {
        throw ParseError{"rvalue reference"};
      } else {
        break;
      }
    }
    while (Kind() == TokenKind::kIdentifier && OneOf(kConventions, Text())) ++pos_;
    if (Is("(") && (IsAt(pos_ + 1, "&") || IsAt(pos_ + 1, "*"))) {
      ++pos_;
      if (Accept("&")) {
        d.reference = true;
      } else {
        ++pos_;
        ++d.pointers;
      }
      if (!IsNameAt(pos_)) throw ParseError{"declarator"};
      d.name_token = pos_++;
      Expect(")", "declarator");
      if (abstract && !d.reference && d.pointers == 1 && Is("(")) {
        // A parameter "int (*f)(int)": its parameter list says nothing E
        // declares.
        SkipParenthesised();
        d.function = true;
        d.pointers = 0;
        d.end = pos_;
        return d;
      }
      if (!Is("[")) throw ParseError{"function pointer"};
    } else if (IsNameAt(pos_)) {
      d.name_token = pos_++;
    } else if (!abstract) {
      throw ParseError{"no name in declaration"};
    }
    if (Is("(")) throw ParseError{"function declaration"};
    std::vector<NodeId> dims;
    while (Accept("[")) {
      if (Is("]")) {
        if (!dims.empty()) throw ParseError{"empty inner dimension"};
        d.unsized = true;
        dims.push_back(kNone);
      } else {
        dims.push_back(ParseConditional());
      }
      Expect("]", "dimension not closed");
    }
    d.dims_begin = AddList(dims);
    d.dims_count = static_cast<std::uint32_t>(dims.size());
    d.end = pos_;
    return d;
  }

  NodeId ParseInitializer() {
    if (Is(".") || Is("[")) return ParseDesignated();
    if (!Is("{")) return ParseAssignment();
    DepthGuard guard(depth_);
    Expr e{ExprKind::kInitList};
    e.first = pos_++;
    std::vector<NodeId> items;
    while (!Is("}")) {
      items.push_back(ParseInitializer());
      if (!Accept(",")) break;
    }
    Expect("}", "initialiser not closed");
    e.list_begin = AddList(items);
    e.list_count = static_cast<std::uint32_t>(items.size());
    e.end = pos_;
    return AddExpr(e);
  }

  // ".x = 1", "[2] = 5" and chains of them (".p.x = 1", "[1][2] = 5") in
  // an initialiser list: one node per designator, the next one or the
  // value in b.
  NodeId ParseDesignated() {
    DepthGuard guard(depth_);
    Expr e{ExprKind::kDesignated};
    e.first = pos_;
    if (Accept(".")) {
      if (Kind() != TokenKind::kIdentifier) throw ParseError{"no member name in designator"};
      e.token = pos_++;
    } else {
      Expect("[", "designator");
      e.a = ParseConditional();
      Expect("]", "designator not closed");
    }
    if (Is(".") || Is("[")) {
      e.b = ParseDesignated();
    } else {
      Expect("=", "designator without \"=\"");
      e.b = ParseInitializer();
    }
    e.end = pos_;
    return AddExpr(e);
  }

  // "int a = 1, b[3];" up to and including the ";" (unless in_for_header is
  // false... it always takes the ";").
  NodeId ParseDeclaration() {
    Stmt s{StmtKind::kDeclaration};
    s.first = pos_;
    s.type = ParseTypeSpecifiers(true);
    const std::vector<NodeId> type_dims = type_dims_;
    const std::uint8_t type_pointers = type_pointers_;
    std::vector<NodeId> declarators;
    if (!Is(";")) {
      while (true) {
        Declarator d = ParseDeclarator(false);
        AddTypePointers(d, type_pointers);
        AddTypeDims(d, type_dims);
        if (Accept("=")) d.init = ParseInitializer();
        else if (Is("(")) throw ParseError{"constructor call"};
        d.end = pos_;
        tree_.declarators.push_back(d);
        declarators.push_back(static_cast<NodeId>(tree_.declarators.size() - 1));
        if (!Accept(",")) break;
      }
    }
    Expect(";", "declaration without \";\"");
    s.list_begin = AddList(declarators);
    s.list_count = static_cast<std::uint32_t>(declarators.size());
    s.end = pos_;
    return AddStmt(s);
  }

  // A declaration starts with a type word, or with a name followed by a
  // name ("Point p") or a qualifier ("real const *p"), or by "*"s or "&" and
  // then a name and a token that can only follow a declarator
  // ("Node *n = ...").
  bool IsDeclarationStart() const {
    if (IsTypeStart(pos_)) return true;
    if (!IsNameAt(pos_)) return false;
    std::uint32_t at = pos_ + 1;
    if (IsNameAt(at)) return true;
    if (IsAt(at, "const") || IsAt(at, "volatile")) return true;  // "real const *p"
    if (!IsAt(at, "*") && !IsAt(at, "&")) return false;
    while (IsAt(at, "*") || IsAt(at, "&")) ++at;
    if (!IsNameAt(at)) return false;
    return IsAt(at + 1, ";") || IsAt(at + 1, "=") || IsAt(at + 1, ",") ||
           IsAt(at + 1, "[");
  }

  // --- statements ---------------------------------------------------------
  NodeId ParseBlock() {
    DepthGuard guard(depth_);
    Stmt s{StmtKind::kBlock};
    s.first = pos_;
    Expect("{", "block");
    std::vector<NodeId> items;
    while (!Is("}") && Kind() != TokenKind::kEnd) items.push_back(ParseBlockItem());
    Expect("}", "block not closed");
    s.list_begin = AddList(items);
    s.list_count = static_cast<std::uint32_t>(items.size());
    s.end = pos_;
    return AddStmt(s);
  }

  // A statement of a block; one that does not parse is kept as a kError
  // over the tokens up to the next ";" or the block's "}".
  NodeId ParseBlockItem() {
    const std::uint32_t start = pos_;
    try {
      return ParseStatement();
    } catch (const ParseError& error) {
      pos_ = start;
      int depth = 0, braces = 0;
      while (Kind() != TokenKind::kEnd) {
        if (Is("}")) {
          if (braces == 0) break;
          ++pos_;
          if (--braces == 0 && depth == 0) break;
          continue;
        }
        if (Is("{")) ++braces;
        if (Is("(") || Is("[")) ++depth;
        if ((Is(")") || Is("]")) && depth > 0) --depth;
        ++pos_;
        if (braces == 0 && depth == 0 && Text(pos_ - 1) == ";" &&
            Kind(pos_ - 1) == TokenKind::kPunctuator) {
          break;
        }
      }
      if (pos_ == start) ++pos_;
      Stmt s{StmtKind::kError};
      s.reason = error.reason;
      s.first = start;
      s.end = pos_;
      return AddStmt(s);
    }
  }

  NodeId Simple(StmtKind kind, std::uint32_t first) {
    Stmt s{kind};
    s.first = first;
    s.end = pos_;
    return AddStmt(s);
  }

  NodeId ParseStatement() {
    DepthGuard guard(depth_);
    const std::uint32_t first = pos_;
    if (Is("{")) return ParseBlock();
    if (Accept(";")) return Simple(StmtKind::kEmpty, first);
    if (Kind() == TokenKind::kIdentifier) {
      const std::string_view w = Text();
      if (w == "if") return ParseIf();
      if (w == "while") return ParseWhile();
      if (w == "do") return ParseDo();
      if (w == "for") return ParseFor();
      if (w == "switch") {
        Stmt s{StmtKind::kSwitch};
        s.first = pos_++;
        s.expr = ParseCondition();
        s.body = ParseStatement();
        s.end = pos_;
        return AddStmt(s);
      }
      if (w == "case") {
        Stmt s{StmtKind::kCase};
        s.first = pos_++;
        s.expr = ParseConditional();
        Expect(":", "case without \":\"");
        s.end = pos_;
        return AddStmt(s);
      }
      if (w == "default" && IsAt(pos_ + 1, ":")) {
        pos_ += 2;
        return Simple(StmtKind::kDefault, first);
      }
      if (w == "break" || w == "continue") {
        ++pos_;
        Expect(";", "missing \";\"");
        return Simple(w == "break" ? StmtKind::kBreak : StmtKind::kContinue, first);
      }
      if (w == "return") {
        Stmt s{StmtKind::kReturn};
        s.first = pos_++;
        if (!Is(";")) s.expr = ParseExpression();
        Expect(";", "missing \";\"");
        s.end = pos_;
        return AddStmt(s);
      }
      if (w == "goto") {
        pos_ += 2;
        Expect(";", "missing \";\"");
        return Simple(StmtKind::kGoto, first);
      }
      if (IsNameAt(pos_) && IsAt(pos_ + 1, ":")) {
        pos_ += 2;
        return Simple(StmtKind::kLabel, first);
      }
      if (w == "else") throw ParseError{"else without if"};
      if (IsTypeDefinitionStart()) {
        SkipTypeDefinition();
        Stmt s{StmtKind::kError};
        s.reason = "type definition";
        s.first = first;
        s.end = pos_;
        return AddStmt(s);
      }
      if (IsDeclarationStart()) return ParseDeclaration();
    }
    Stmt s{StmtKind::kExpression};
    s.first = pos_;
    s.expr = ParseExpression();
    Expect(";", "missing \";\"");
    s.end = pos_;
    return AddStmt(s);
  }

  NodeId ParseCondition() {
    Expect("(", "condition without \"(\"");
    const NodeId e = ParseExpression();
    Expect(")", "condition not closed");
    return e;
  }

  NodeId ParseIf() {
    Stmt s{StmtKind::kIf};
    s.first = pos_++;
    s.expr = ParseCondition();
    s.body = ParseStatement();
    if (Accept("else")) s.other = ParseStatement();
    s.end = pos_;
    return AddStmt(s);
  }

  NodeId ParseWhile() {
    Stmt s{StmtKind::kWhile};
    s.first = pos_++;
    s.expr = ParseCondition();
    s.body = ParseStatement();
    s.end = pos_;
    return AddStmt(s);
  }

  NodeId ParseDo() {
    Stmt s{StmtKind::kDo};
    s.first = pos_++;
    s.body = ParseStatement();
    Expect("while", "do without while");
    s.expr = ParseCondition();
    Expect(";", "missing \";\"");
    s.end = pos_;
    return AddStmt(s);
  }

  NodeId ParseFor() {
    Stmt s{StmtKind::kFor};
    s.first = pos_++;
    Expect("(", "for without \"(\"");
    if (Is(";")) {
      ++pos_;
    } else if (IsDeclarationStart()) {
      s.init = ParseDeclaration();
    } else {
      Stmt init{StmtKind::kExpression};
      init.first = pos_;
      init.expr = ParseExpression();
      init.end = pos_;
      Expect(";", "for without \";\"");
      s.init = AddStmt(init);
    }
    if (!Is(";")) s.expr = ParseExpression();
    Expect(";", "for without \";\"");
    if (!Is(")")) s.step = ParseExpression();
    Expect(")", "for not closed");
    s.body = ParseStatement();
    s.end = pos_;
    return AddStmt(s);
  }

  // --- expressions --------------------------------------------------------
  NodeId Binary(ExprKind kind, std::uint32_t op, NodeId a, NodeId b) {
    Expr e{kind};
    e.token = op;
    e.op = tokens_[op].op;
    if (kind == ExprKind::kBinary && IsArithmeticOperator(e.op) && (IsTruth(a) || IsTruth(b))) {
      may_need_temps_ = true;
    }
    e.a = a;
    e.b = b;
    e.first = tree_.exprs[a].first;
    e.end = pos_;
    return AddExpr(e);
  }

  NodeId ParseExpression() {
    NodeId e = ParseAssignment();
    while (CurrentOp() == Op::kComma) {
      const std::uint32_t op = pos_++;
      e = Binary(ExprKind::kComma, op, e, ParseAssignment());
    }
    return e;
  }

  NodeId ParseAssignment() {
    DepthGuard guard(depth_);
    const NodeId lhs = ParseConditional();
    if (IsAssignment(CurrentOp())) {
      const std::uint32_t op = pos_++;
      return Binary(ExprKind::kAssign, op, lhs, ParseAssignment());
    }
    return lhs;
  }

  NodeId ParseConditional() {
    const NodeId c = ParseBinary(1);
    if (CurrentOp() != Op::kQuestion) return c;
    ++pos_;
    may_need_temps_ = true;
    Expr e{ExprKind::kConditional};
    e.a = c;
    e.b = ParseExpression();
    Expect(":", "conditional without \":\"");
    e.c = ParseAssignment();
    e.first = tree_.exprs[c].first;
    e.end = pos_;
    return AddExpr(e);
  }

  static int BinaryPrecedence(Op op) {
    switch (op) {
      case Op::kOrOr: return 1;
      case Op::kAndAnd: return 2;
      case Op::kPipe: return 3;
      case Op::kCaret: return 4;
      case Op::kAmp: return 5;
      case Op::kEqual: case Op::kNotEqual: return 6;
      case Op::kLess: case Op::kGreater: case Op::kLessEqual: case Op::kGreaterEqual: return 7;
      case Op::kShl: case Op::kShr: return 8;
      case Op::kPlus: case Op::kMinus: return 9;
      case Op::kStar: case Op::kSlash: case Op::kPercent: return 10;
      default: return 0;
    }
  }

  NodeId ParseBinary(int min_precedence) {
    DepthGuard guard(depth_);
    NodeId lhs = ParseUnary();
    while (true) {
      const int precedence = BinaryPrecedence(CurrentOp());
      if (precedence < min_precedence || precedence == 0) break;
      const std::uint32_t op = pos_++;
      const NodeId rhs = ParseBinary(precedence + 1);
      lhs = Binary(ExprKind::kBinary, op, lhs, rhs);
    }
    return lhs;
  }

  // "(" type ")" where the type is certain: a type word, or a name and "*"s.
  bool IsCastStart() const {
    if (!Is("(")) return false;
    if (IsTypeStart(pos_ + 1)) return true;
    if (!IsNameAt(pos_ + 1)) return false;
    std::uint32_t at = pos_ + 2;
    const bool stars = IsAt(at, "*");
    while (IsAt(at, "*")) ++at;
    if (!IsAt(at, ")")) return false;
    if (stars) return true;
    const TokenKind next = Kind(at + 1);
    return next == TokenKind::kIdentifier || next == TokenKind::kNumber;
  }

  NodeId ParseUnary() {
    DepthGuard guard(depth_);
    const std::uint32_t first = pos_;
    if (Kind() == TokenKind::kPunctuator) {
      const Op op = CurrentOp();
      if (op == Op::kMinus || op == Op::kPlus || op == Op::kNot || op == Op::kTilde ||
          op == Op::kStar || op == Op::kAmp || op == Op::kIncrement || op == Op::kDecrement) {
        ++pos_;
        Expr e{ExprKind::kUnary};
        e.token = first;
        e.op = op;
        e.a = ParseUnary();
        if ((op == Op::kMinus || op == Op::kPlus || op == Op::kTilde) && IsTruth(e.a)) {
          may_need_temps_ = true;
        }
        e.first = first;
        e.end = pos_;
        return AddExpr(e);
      }
      if (IsCastStart() || IsCompoundLiteralStart()) {
        ++pos_;
        Expr e{ExprKind::kCast};
        e.count = AddType(ParseTypeSpecifiers(true));
        if (!type_dims_.empty()) throw ParseError{"cast to an array type"};
        e.pointers = type_pointers_;
        while (Accept("*")) ++e.pointers;
        if (Is("&")) throw ParseError{"reference cast"};
        Expect(")", "cast not closed");
        if (Is("{")) {
          // "(T){...}" is a value of its own, which postfix operators may follow.
          e.kind = ExprKind::kCompound;
          e.a = ParseInitializer();
          e.first = first;
          e.end = pos_;
          // Its members are set in a local before the statement.
          may_need_temps_ = true;
          return ParsePostfixTail(AddExpr(e));
        }
        e.a = ParseUnary();
        e.first = first;
        e.end = pos_;
        return AddExpr(e);
      }
    }
    if ((ClassAt(pos_) & kStatementClass) != 0 && Is("sizeof")) {
      ++pos_;
      Expr e{ExprKind::kSizeof};
      if (Is("(") && (IsTypeStart(pos_ + 1) ||
                      (IsNameAt(pos_ + 1) && IsAt(pos_ + 2, "*")))) {
        ++pos_;
        e.count = AddType(ParseTypeSpecifiers(true));
        if (!type_dims_.empty()) throw ParseError{"sizeof of an array type"};
        e.pointers = type_pointers_;
        while (Accept("*")) ++e.pointers;
        Expect(")", "sizeof not closed");
      } else {
        e.a = ParseUnary();
      }
      e.first = first;
      e.end = pos_;
      return AddExpr(e);
    }
    return ParsePostfix();
  }

  // Whether the token at pos_ can continue a postfix expression: "[", "(",
  // ".", "->", "++", "--". Most operands are followed by none of them, which
  // one test of the first byte tells.
  bool AtPostfixStart() const {
    if (Kind() != TokenKind::kPunctuator) return false;
    const char c = source_[tokens_[pos_].offset];
    return c == '[' || c == '(' || c == '.' || c == '-' || c == '+';
  }

  // "(T) {": a compound literal of a type name that IsCastStart does not
  // take as a cast, since a name in parentheses may be a value.
  bool IsCompoundLiteralStart() const {
    return Is("(") && IsNameAt(pos_ + 1) && IsAt(pos_ + 2, ")") && IsAt(pos_ + 3, "{");
  }

  NodeId ParsePostfix() { return ParsePostfixTail(ParsePrimary()); }

  // The "[...]", "(...)", ".m", "->m", "++" and "--" that follow e.
  NodeId ParsePostfixTail(NodeId e) {
    while (AtPostfixStart()) {
      const std::uint32_t op = pos_;
      if (Accept("[")) {
        const NodeId index = ParseExpression();
        Expect("]", "subscript not closed");
        e = Binary(ExprKind::kSubscript, op, e, index);
      } else if (Accept("(")) {
        // The arguments wait on one stack shared by the calls inside them,
        // instead of a list of their own per call.
        const std::size_t base = args_.size();
        struct Unwind {
          std::vector<NodeId>& stack;
          std::size_t size;
          ~Unwind() { stack.resize(size); }
        } unwind{args_, base};
        if (!Is(")")) {
          while (true) {
            const NodeId arg = ParseAssignment();
            args_.push_back(arg);
            if (!Accept(",")) break;
          }
        }
        Expect(")", "call not closed");
        Expr call{ExprKind::kCall};
        call.token = op;
        call.a = e;
        call.list_begin = static_cast<std::uint32_t>(tree_.lists.size());
        tree_.lists.insert(tree_.lists.end(), args_.begin() + static_cast<std::ptrdiff_t>(base),
                           args_.end());
        call.list_count = static_cast<std::uint32_t>(args_.size() - base);
        call.first = tree_.exprs[e].first;
        call.end = pos_;
        e = AddExpr(call);
      } else if (Is(".") || Is("->")) {
        ++pos_;
        if (Kind() != TokenKind::kIdentifier) throw ParseError{"member name"};
        Expr m{Text(op) == "." ? ExprKind::kMember : ExprKind::kArrow};
        m.token = pos_++;
        // "f(x).m": the call's value may need a local of its own.
        if (tree_.exprs[e].kind == ExprKind::kCall) may_need_temps_ = true;
        m.a = e;
        m.first = tree_.exprs[e].first;
        m.end = pos_;
        e = AddExpr(m);
      } else if (Is("++") || Is("--")) {
        ++pos_;
        Expr p{ExprKind::kPostfix};
        p.token = op;
        p.op = tokens_[op].op;
        p.a = e;
        p.first = tree_.exprs[e].first;
        p.end = pos_;
        e = AddExpr(p);
      } else {
        return e;
      }
    }
    return e;
  }

  NodeId ParsePrimary() {
    const std::uint32_t first = pos_;
    switch (Kind()) {
      case TokenKind::kIdentifier: {
        if ((ClassAt(pos_) & (kStatementClass | kTypeClass)) != 0) {
          throw ParseError{"unexpected word"};
        }
        // "std::sqrt" is "sqrt".
        while (IsAt(pos_ + 1, "::") && Kind(pos_ + 2) == TokenKind::kIdentifier) pos_ += 2;
        Expr e{ExprKind::kName};
        e.token = pos_++;
        e.first = first;
        e.end = pos_;
        return AddExpr(e);
      }
      case TokenKind::kNumber:
      case TokenKind::kChar: {
        if (Kind() == TokenKind::kNumber) NoteUnsignedLiteral(Text());
        Expr e{Kind() == TokenKind::kNumber ? ExprKind::kNumber : ExprKind::kChar};
        e.token = pos_++;
        e.first = first;
        e.end = pos_;
        return AddExpr(e);
      }
      case TokenKind::kString: {
        Expr e{ExprKind::kString};
        e.token = pos_;
        while (Kind() == TokenKind::kString) {
          ++pos_;
          ++e.count;
        }
        e.first = first;
        e.end = pos_;
        return AddExpr(e);
      }
      case TokenKind::kPunctuator:
        if (Accept("(")) {
          const NodeId e = ParseExpression();
          Expect(")", "parenthesis not closed");
          return e;
        }
        throw ParseError{"unexpected symbol"};
      default:
        throw ParseError{"unexpected text"};
    }
  }

  // Notes a literal that C may make unsigned for Function::unsigned_literals.
  // Example: "0x10", "017" and "10u" are noted, "10" and "1.5f" are not.
  void NoteUnsignedLiteral(std::string_view text) {
    if (text.size() > 1 && text[0] == '0') unsigned_literals_ = true;
    for (const char c : text) {
      if (c == 'u' || c == 'U') unsigned_literals_ = true;
    }
  }

  // A comparison, "&&", "||" or "!": a truth value, for
  // Function::may_need_temps. Example: "a < b" and "!a" are, "a + b" is not.
  bool IsTruth(NodeId x) const {
    const Expr& v = tree_.exprs[x];
    return (v.kind == ExprKind::kBinary && IsTruthOperator(v.op)) ||
           (v.kind == ExprKind::kUnary && v.op == Op::kNot);
  }

  std::string_view source_;
  const std::vector<Token>& tokens_;
  std::vector<std::uint8_t>& classes_;  // ClassAt of each token, once asked
  // Of the function being parsed: Function::unsigned_literals, may_need_temps.
  bool unsigned_literals_ = false;
  bool may_need_temps_ = false;
  std::vector<NodeId> args_;  // the arguments of the calls being parsed, outermost first
  std::vector<std::uint16_t>& depths_;  // height of each expression's tree
  std::uint32_t pos_ = 0;
  int depth_ = 0;
  Tree& tree_;
  // "typedef float real;" of the text so far: real is a type word for kFloat.
  std::unordered_map<std::string_view, BaseType> aliases_;
  // The typedefs of arrays, by name: their dimensions, outer first.
  std::unordered_map<std::string_view, std::vector<NodeId>> array_aliases_;
  // The dimensions of the array typedef that ParseTypeSpecifiers met last.
  std::vector<NodeId> type_dims_;
  // The typedefs of pointers, by name (each is in aliases_ too, with the
  // base type it points at).
  struct PointerAlias {
    CType type;  // what it points at: a base type, or a struct's name token
    std::uint8_t pointers = 0;
  };
  std::unordered_map<std::string_view, PointerAlias> pointer_aliases_;
  // The "*"s of the pointer typedef that ParseTypeSpecifiers met last.
  std::uint8_t type_pointers_ = 0;
};

}  // namespace

bool IsTypeWord(std::string_view word) {
  return OneOf(kKeywordTypeWords, word) || FindTypeName(word) != nullptr;
}

BaseType NamedBaseType(std::string_view word) {
  const TypeName* t = FindTypeName(word);
  return t != nullptr ? t->type : BaseType::kNone;
}

bool TypeKeywords::Take(std::string_view word) {
  if (word == "long") {
    ++longs;
  } else if (word == "short") {
    is_short = true;
  } else if (word == "signed") {
    is_signed = true;
  } else if (word == "unsigned") {
    is_unsigned = true;
  } else if (word == "char") {
    is_char = true;
  } else if (word == "int") {
    is_int = true;
  } else if (word == "float") {
    is_float = true;
  } else if (word == "double") {
    is_double = true;
  } else {
    return false;
  }
  return true;
}

BaseType TypeKeywords::Base() const {
  if (is_float) return BaseType::kFloat;
  if (is_double) return BaseType::kDouble;
  if (is_char) {
    return is_unsigned ? BaseType::kUnsignedChar
           : is_signed ? BaseType::kSignedChar
                       : BaseType::kChar;
  }
  if (is_short) return is_unsigned ? BaseType::kUnsignedShort : BaseType::kShort;
  if (longs >= 2) return is_unsigned ? BaseType::kUnsignedLongLong : BaseType::kLongLong;
  if (is_int || is_signed || is_unsigned || longs == 1) {
    return is_unsigned ? BaseType::kUnsigned : BaseType::kInt;
  }
  return BaseType::kNone;
}

void ParseUnit(std::string_view source, const Tokens& tokens, Tree& tree,
               std::vector<std::uint8_t>& word_classes,
               std::vector<std::uint16_t>& expr_depths) {
  Parser(source, tokens, tree, word_classes, expr_depths).Run();
}

}  // namespace c2e::full
