/*
 * Expands C macros in a file's code tokens before parsing. LearnDirective turns each #define into
 * a Macro (parameters, body pieces, whether it is a constant) and each #undef into a removal;
 * LearnEnums records enum members so that such constants can be recognised. Expand walks the
 * tokens, learning directives in source order, and expands each call of a non-constant macro
 * through ExpandCall, Substitute and ExpandPieces, which call each other recursively. active_ and
 * painted pieces stop a macro from expanding inside itself, and the piece and text budgets bound
 * the work. Definitions last across calls until Clear, and text made by pasting or stringising
 * lives in made_.
 */
#include "engine/full/macros.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>

#include "engine/full/constants.h"
#include "engine/full/parser.h"
#include "engine/full/preprocess.h"

namespace c2e::full {
namespace {

// Deeper than any macro of real code nests; it bounds the recursion.
constexpr int kMaxNesting = 64;
// Pieces that the expansions of one source may add, in all: enough for
// every token to be a call of a few dozen tokens, and linear in the source,
// however many copies of an argument a macro makes.
constexpr std::size_t kBudgetPerToken = 16;
// The piece budget of one Expand: 65536 plus 16 per code token, so 1000 tokens allow 81536 pieces
// in all.
constexpr std::size_t kBudgetBase = std::size_t{1} << 16;
// Of which one call may take this much.
constexpr std::size_t kCallBudgetPerToken = 64;
// The cap for one call: 16384 plus 64 per piece of the call, so a five-piece call may spend 16704,
// and never more than is left (see Expand).
constexpr std::size_t kCallBudgetBase = std::size_t{1} << 14;
// Bytes of new text ("#" and "##" results, bodies of other texts) likewise.
constexpr std::size_t kTextBudgetBase = std::size_t{1} << 20;
// For a 10000-byte source, new text may total 1048576 + 40000 bytes.
constexpr std::size_t kTextBudgetPerByte = 4;

bool IsPunctuator(const MacroExpander::Piece& p, std::string_view text) {
  return p.kind == TokenKind::kPunctuator && p.text == text;
}

bool IsPunctuator(std::string_view source, const Token& t, std::string_view text) {
  return t.kind == TokenKind::kPunctuator && TokenText(source, t) == text;
}

// The pieces of the code tokens [first, end) of text.
void AppendPieces(std::string_view text, const std::vector<Token>& code, std::size_t first,
                  std::size_t end, std::vector<MacroExpander::Piece>& out) {
  for (std::size_t k = first; k < end; ++k) {
    const Token& t = code[k];
    // A piece is spaced when bytes lie between it and the token before it in code, judged by
    // offsets; index 0 of code always counts as spaced.
    const bool space = k == 0 || code[k - 1].offset + code[k - 1].length < t.offset;
    out.push_back({TokenText(text, t), t.kind, t.op, space, false});
  }
}

// True when the constant expression of a #define may hold p.
bool IsConstantOperator(const MacroExpander::Piece& p) {
  // Commas, assignments, increments and "[" are absent, so a body that uses them is not a constant
  // and is expanded.
  static constexpr std::string_view kOperators[] = {
      "(", ")", "+", "-", "*", "/", "%", "<<", ">>", "&", "|", "^", "~", "!",
      "<", ">", "<=", ">=", "==", "!=", "&&", "||", "?", ":"};
  for (std::string_view op : kOperators) {
    if (p.text == op) return true;
  }
  return false;
}

// Compares addresses, not contents: true when inner's bytes lie inside outer's buffer. std::less
// gives a total order even across unrelated buffers. This tells pieces that point into the source
// from made text.
bool ContainsText(std::string_view outer, std::string_view inner) {
  const std::less<const char*> before;
  return !before(inner.data(), outer.data()) &&
         !before(outer.data() + outer.size(), inner.data() + inner.size());
}

// Moves at from the "(" after a macro's name past its ")"; false when no
// "(" is there or its ")" is missing before the end or a directive.
bool PastArguments(std::string_view source, const std::vector<Token>& code, std::size_t& at) {
  // The first "(" takes depth to 1, and the ")" that brings it back to 0 ends the call; "( a, (b)
  // )" ends at its last ")".
  if (!IsPunctuator(source, code[at], "(")) return false;
  int depth = 0;
  // A call never runs on across a directive or past the end token.
  for (std::size_t k = at; code[k].kind != TokenKind::kEnd && code[k].kind != TokenKind::kPreprocessor; ++k) {
    if (IsPunctuator(source, code[k], "(")) ++depth;
    if (IsPunctuator(source, code[k], ")") && --depth == 0) {
      at = k + 1;
      return true;
    }
  }
  return false;
}

}  // namespace

void MacroExpander::Clear() {
  macros_.clear();
  enum_members_.clear();
  expanded_directives_.clear();
  active_.clear();
  made_.clear();
  first_bytes_.fill(false);
}

// Comment tokens may hold directives; they are learnt interleaved with the code's directives by
// offset, so each definition applies from where it stands.
void MacroExpander::Learn(std::string_view text, const Tokens& tokens) {
  LearnEnums(text, tokens.code);
  std::size_t comment = 0;
  for (const Token& t : tokens.code) {
    while (comment < tokens.comments.size() && tokens.comments[comment].offset < t.offset) {
      const Token& c = tokens.comments[comment++];
      if (c.kind == TokenKind::kPreprocessor) LearnDirective(TokenText(text, c));
    }
    if (t.kind == TokenKind::kPreprocessor) LearnDirective(TokenText(text, t));
  }
}

// "enum [tag] { A, B = 2, C }": A, B and C are constants to a #define.
void MacroExpander::LearnEnums(std::string_view text, const std::vector<Token>& code) {
  // k + 2 < size keeps code[k + 1] and code[k + 2] readable when the tag is present.
  for (std::size_t k = 0; k + 2 < code.size(); ++k) {
    if (code[k].kind != TokenKind::kIdentifier || TokenText(text, code[k]) != "enum") continue;
    std::size_t at = k + 1;
    if (code[at].kind == TokenKind::kIdentifier) ++at;
    if (!IsPunctuator(text, code[at], "{")) continue;
    int depth = 0;
    bool expect_name = true;
    // A name is taken only first in its item: the value after "=" follows while expect_name is
    // false, and brackets hide their commas.
    for (++at; at < code.size() && code[at].kind != TokenKind::kEnd; ++at) {
      const Token& t = code[at];
      if (t.kind == TokenKind::kPunctuator) {
        const std::string_view p = TokenText(text, t);
        if (p == "(" || p == "[") ++depth;
        if (p == ")" || p == "]") --depth;
        if (p == "}" && depth == 0) break;
        if (p == "," && depth == 0) expect_name = true;
        // A "{" or ";" at this point is no enum body; scanning stops.
        if (p == "{" || p == ";") break;
        continue;
      }
      if (expect_name && t.kind == TokenKind::kIdentifier) enum_members_.insert(TokenText(text, t));
      expect_name = false;
    }
    // Continues after the body, so its names are not scanned again.
    k = at;
  }
}

void MacroExpander::LearnDirective(std::string_view directive) {
  const std::string_view word = DirectiveWord(directive);
  if (word != "define" && word != "undef") return;
  const std::string_view rest =
      directive.substr(static_cast<std::size_t>(word.data() - directive.data()) + word.size());
  Tokens tokens;
  Lex(rest, tokens);
  const std::vector<Token>& code = tokens.code;
  // At least the name and the end token are needed.
  if (code.size() < 2 || code[0].kind != TokenKind::kIdentifier) return;
  const std::string_view name = TokenText(rest, code[0]);
  // Erased before parsing, so a redefinition that later proves ill-formed leaves no macro of that
  // name at all.
  macros_.erase(name);
  if (word == "undef") return;

  Macro macro;
  std::size_t at = 1;
  const std::size_t end = code.size() - 1;  // before the end token
  // Function-like only when "(" touches the name, as in C: "#define F (x)" is object-like with the
  // body "(x)".
  if (IsPunctuator(rest, code[1], "(") && code[1].offset == code[0].offset + code[0].length) {
    macro.function_like = true;
    at = 2;
    if (at < end && IsPunctuator(rest, code[at], ")")) {
      ++at;
    } else {
      // "(a, b, ...)" gives a, b and __VA_ARGS__. "..." must be last, and any other piece or a
      // missing ")" drops the definition.
      while (true) {
        if (at >= end) return;
        const std::string_view p = TokenText(rest, code[at]);
        if (p == "...") {
          macro.variadic = true;
          macro.parameters.push_back("__VA_ARGS__");
        } else if (code[at].kind == TokenKind::kIdentifier) {
          macro.parameters.push_back(p);
        } else {
          return;
        }
        ++at;
        if (at >= end) return;
        if (IsPunctuator(rest, code[at], ")") ) {
          ++at;
          break;
        }
        if (macro.variadic || !IsPunctuator(rest, code[at], ",")) return;
        ++at;
      }
    }
  }
  AppendPieces(rest, code, at, end, macro.body);
  // Bodies with a directive or left-out piece, a "##" at either end, or a "#" not before a
  // parameter are dropped. This also makes Substitute's "#" lookups valid.
  for (std::size_t k = 0; k < macro.body.size(); ++k) {
    const Piece& p = macro.body[k];
    if (p.kind == TokenKind::kPreprocessor || p.kind == TokenKind::kLeftOut) return;
    if (IsPunctuator(p, "##") && (k == 0 || k + 1 == macro.body.size())) return;
    if (macro.function_like && IsPunctuator(p, "#") &&
        (k + 1 == macro.body.size() || ParameterIndex(macro, macro.body[k + 1]) < 0)) {
      return;
    }
  }
  if (!macro.body.empty()) macro.body.front().space_before = true;
  // An object-like macro that names a constant stays a name. One that names
  // a type ("#define FAST_FLOAT float") is expanded, so that the type stands
  // wherever the name does, as does one of nothing ("#define SHIFT_TEMPS"
  // in a block, "#define FAR" in a declaration).
  macro.constant = !macro.function_like && !macro.body.empty() && !IsTypeBody(macro.body) &&
                   IsConstantBody(macro.body);
  // Only the texts of expanded macros are recorded, for IsExpanded.
  if (!macro.constant) expanded_directives_.insert(directive);
  // The first-byte flags are only set, never cleared by #undef; Find's map lookup still decides.
  first_bytes_[static_cast<unsigned char>(name.front())] = true;
  macros_.insert_or_assign(name, std::move(macro));
}

// Type words with their qualifiers and "*": "unsigned char", "const float *",
// "struct node".
bool MacroExpander::IsTypeBody(const Pieces& body) {
  bool tagged = false;  // after "struct", "union" or "enum": the tag
  for (const Piece& p : body) {
    if (p.kind == TokenKind::kPunctuator && p.text == "*" && !tagged) continue;
    if (p.kind != TokenKind::kIdentifier) return false;
    if (tagged || IsTypeWord(p.text) || p.text == "const" || p.text == "volatile" || p.text == "register") {
      tagged = false;
    } else if (p.text == "struct" || p.text == "union" || p.text == "enum") {
      tagged = true;
    } else {
      return false;
    }
  }
  // A trailing "struct" without its tag is no type.
  return !tagged;
}

bool MacroExpander::IsConstantBody(const Pieces& body) const {
  for (const Piece& p : body) {
    switch (p.kind) {
      case TokenKind::kNumber: case TokenKind::kString: case TokenKind::kChar:
        continue;
      case TokenKind::kPunctuator:
        if (!IsConstantOperator(p)) return false;
        continue;
      case TokenKind::kIdentifier: {
        if (IsTypeWord(p.text) || p.text == "sizeof" || p.text == "true" || p.text == "false" ||
            p.text == "TRUE" || p.text == "FALSE" || p.text == "NULL" || p.text == "M_PI" ||
            FindLibraryConstant(p.text) != nullptr || enum_members_.count(p.text) > 0) {
          continue;
        }
        const Macro* other = Find(p.text);
        if (other != nullptr && other->constant) continue;
        return false;
      }
      default:
        return false;
    }
  }
  return true;
}

const MacroExpander::Macro* MacroExpander::Find(std::string_view name) const {
  // A cheap filter on the name's first byte before the map lookup.
  if (!first_bytes_[static_cast<unsigned char>(name.front())]) return nullptr;
  const auto it = macros_.find(name);
  return it == macros_.end() ? nullptr : &it->second;
}

bool MacroExpander::IsActive(const Macro* macro) const {
  for (const Macro* m : active_) {
    if (m == macro) return true;
  }
  return false;
}

int MacroExpander::ParameterIndex(const Macro& macro, const Piece& p) {
  if (!macro.function_like || p.kind != TokenKind::kIdentifier) return -1;
  for (std::size_t k = 0; k < macro.parameters.size(); ++k) {
    if (macro.parameters[k] == p.text) return static_cast<int>(k);
  }
  return -1;
}

bool MacroExpander::IsExpanded(std::string_view directive) const {
  return !expanded_directives_.empty() && expanded_directives_.count(directive) > 0;
}

// On overrun the budget drops to zero, so every later Spend fails too and the expansion unwinds.
bool MacroExpander::Spend(std::size_t pieces) {
  if (pieces > budget_) {
    budget_ = 0;
    return false;
  }
  budget_ -= pieces;
  return true;
}

// Pieces refer to the kept string by view, so it must outlive them; Clear alone releases it.
std::string_view MacroExpander::Keep(std::string text) {
  made_.push_back(std::move(text));
  return made_.back();
}

bool MacroExpander::ExpandPieces(const Pieces& in, Pieces& out, int depth) {
  if (depth > kMaxNesting) return false;
  for (std::size_t at = 0; at < in.size();) {
    const Piece& p = in[at];
    // Constants, painted names and function-like names without a following "(" pass through at a
    // cost of one piece each.
    const Macro* macro = p.kind == TokenKind::kIdentifier && !p.painted ? Find(p.text) : nullptr;
    if (macro == nullptr || macro->constant ||
        (macro->function_like && (at + 1 >= in.size() || !IsPunctuator(in[at + 1], "(")))) {
      if (!Spend(1)) return false;
      out.push_back(p);
      ++at;
      continue;
    }
    // The piece stays painted in out, so later rescans of the result also leave it alone.
    if (IsActive(macro)) {
      // Inside its own expansion a macro's name is no call, here and later.
      if (!Spend(1)) return false;
      out.push_back(p);
      out.back().painted = true;
      ++at;
      continue;
    }
    if (!ExpandCall(*macro, in, at, out, depth)) return false;
  }
  return true;
}

// A top-level comma splits only while arguments.size() <= max_split. For "(fmt, ...)" max_split is
// 1, so "F(a, b, c)" gives "a" and "b, c". A non-variadic macro splits at every comma and fails on
// a count mismatch in ExpandCall.
bool MacroExpander::CollectArguments(const Pieces& in, std::size_t& at, std::size_t max_split,
                              std::vector<Pieces>& arguments) {
  arguments.emplace_back();
  int depth = 0;
  for (std::size_t k = at + 1; k < in.size(); ++k) {
    const Piece& p = in[k];
    if (p.kind == TokenKind::kPunctuator) {
      if (p.text == "(") {
        ++depth;
      } else if (p.text == ")") {
        // The ")" at depth 0 closes the call; at moves past it.
        if (depth-- == 0) {
          at = k + 1;
          return true;
        }
      } else if (p.text == "," && depth == 0 && arguments.size() <= max_split) {
        arguments.emplace_back();
        continue;
      }
    }
    arguments.back().push_back(p);
  }
  // No closing ")": the call fails.
  return false;
}

bool MacroExpander::ExpandCall(const Macro& macro, const Pieces& in, std::size_t& at, Pieces& out,
                        int depth) {
  const bool space = in[at].space_before;
  std::size_t next = at + 1;
  std::vector<Pieces> arguments;
  if (macro.function_like) {
    const std::size_t wanted = macro.parameters.size();
    if (!CollectArguments(in, next, macro.variadic ? wanted - 1 : wanted, arguments)) return false;
    // "F(a)" for "(x, ...)" gets an empty __VA_ARGS__.
    if (macro.variadic && arguments.size() + 1 == wanted) arguments.emplace_back();
    // "()" is one empty argument, which a macro without parameters takes.
    if (wanted == 0 && arguments.size() == 1 && arguments[0].empty()) arguments.clear();
    if (arguments.size() != wanted) return false;
  }
  Pieces substituted;
  if (!Substitute(macro, arguments, substituted, depth)) return false;
  // The expansion takes the call's spacing.
  if (!substituted.empty()) substituted.front().space_before = space;
  active_.push_back(&macro);
  const bool ok = ExpandPieces(substituted, out, depth + 1);
  active_.pop_back();
  // at moves past the call even on failure, but the caller then fails too.
  at = next;
  return ok;
}

bool MacroExpander::Substitute(const Macro& macro, std::vector<Pieces>& arguments, Pieces& out,
                        int depth) {
  // expanded caches each argument's expansion, and done marks which entries are filled.
  std::vector<Pieces> expanded(arguments.size());
  std::vector<bool> done(arguments.size(), false);
  const Pieces& body = macro.body;
  // Where the operand before a "##" began in out: it pastes with the next
  // one only when it left a token there (an empty argument leaves none).
  std::size_t operand_start = out.size();
  bool paste = false;
  const auto append = [&](const Piece* first, const Piece* last, bool space) {
    if (first == last) return true;
    if (!Spend(static_cast<std::size_t>(last - first))) return false;
    Piece head = *first;
    head.space_before = space;
    if (paste) {
      if (!Paste(out.back(), head)) return false;
    } else {
      out.push_back(head);
    }
    out.insert(out.end(), first + 1, last);
    return true;
  };
  for (std::size_t k = 0; k < body.size(); ++k) {
    const Piece& b = body[k];
    if (IsPunctuator(b, "##")) {
      // A paste happens only when the operand before "##" left a token; "A ## B" with A empty just
      // places B.
      paste = out.size() > operand_start;
      continue;
    }
    // An argument next to "##", before or after it, is used as written, unexpanded, as C requires.
    const bool pasted_after = k + 1 < body.size() && IsPunctuator(body[k + 1], "##");
    const bool pasted = paste || pasted_after;
    const std::size_t start = out.size();
    bool ok;
    if (macro.function_like && IsPunctuator(b, "#")) {
      // ++k consumes the parameter after "#"; LearnDirective guarantees that it is one.
      const Piece text = Stringise(arguments[static_cast<std::size_t>(ParameterIndex(macro, body[++k]))]);
      ok = append(&text, &text + 1, b.space_before);
    } else if (const int parameter = ParameterIndex(macro, b); parameter >= 0) {
      const auto index = static_cast<std::size_t>(parameter);
      const Pieces* argument = &arguments[index];
      if (!pasted) {
        // Expanded once, however often the body names it.
        if (!done[index] && !ExpandPieces(arguments[index], expanded[index], depth + 1)) return false;
        done[index] = true;
        argument = &expanded[index];
      }
      ok = append(argument->data(), argument->data() + argument->size(), b.space_before);
    } else {
      ok = append(&b, &b + 1, b.space_before);
    }
    if (!ok) return false;
    // After a paste the operand that a next "##" joins begins at the token
    // pasted into, whether or not this one added more.
    operand_start = paste ? start - 1 : start;
    paste = false;
  }
  return true;
}

// The joined text must lex as exactly one token (plus the end token) covering every byte, with no
// comments; otherwise the paste, and with it the call, fails.
bool MacroExpander::Paste(Piece& left, const Piece& right) {
  std::string joined;
  joined.reserve(left.text.size() + right.text.size());
  joined.append(left.text).append(right.text);
  Tokens tokens;
  Lex(joined, tokens);
  if (tokens.code.size() != 2 || !tokens.comments.empty() ||
      tokens.code[0].length != joined.size()) {
    return false;
  }
  const Token& t = tokens.code[0];
  if (t.kind == TokenKind::kPreprocessor || t.kind == TokenKind::kLeftOut ||
      t.kind == TokenKind::kUnknown) {
    return false;
  }
  left.kind = t.kind;
  left.op = t.op;
  // A pasted name is unpainted, so it may name a macro in the rescan.
  left.painted = false;
  left.text = Keep(std::move(joined));
  return true;
}

// Spaces between pieces become one blank. Quotes and backslashes are escaped only inside string
// and character literals, so the argument a "b" gives "a \"b\"".
MacroExpander::Piece MacroExpander::Stringise(const Pieces& argument) {
  std::string text = "\"";
  for (std::size_t k = 0; k < argument.size(); ++k) {
    const Piece& p = argument[k];
    if (k > 0 && p.space_before) text.push_back(' ');
    const bool literal = p.kind == TokenKind::kString || p.kind == TokenKind::kChar;
    for (const char c : p.text) {
      if (literal && (c == '"' || c == '\\')) text.push_back('\\');
      text.push_back(c);
    }
  }
  text.push_back('"');
  return {Keep(std::move(text)), TokenKind::kString, Op::kNone, false, false};
}

std::string_view MacroExpander::Expand(std::string_view source, Tokens& tokens, std::string& buffer) {
  // With nothing defined and no "define" in the text, nothing can expand.
  if (macros_.empty() && source.find("define") == std::string_view::npos) return source;
  LearnEnums(source, tokens.code);
  const std::vector<Token>& code = tokens.code;
  const std::vector<Token>& comments = tokens.comments;
  // Both budgets are recomputed for each source.
  budget_ = kBudgetBase + kBudgetPerToken * code.size();
  std::size_t text_budget = kTextBudgetBase + kTextBudgetPerByte * source.size();

  std::vector<Token> out;
  std::vector<std::uint32_t> from;
  std::vector<Expansion> expansions;
  std::string made;  // the text of tokens that source does not hold
  std::vector<std::uint32_t> unexpanded;
  std::vector<Token> emptied;
  Pieces call, result;
  std::size_t comment = 0;
  // Copies source tokens unchanged; from marks them kNotExpanded.
  const auto keep = [&](std::size_t first, std::size_t end) {
    out.insert(out.end(), code.begin() + static_cast<std::ptrdiff_t>(first),
               code.begin() + static_cast<std::ptrdiff_t>(end));
    from.resize(out.size(), Tokens::kNotExpanded);
  };
  for (std::size_t i = 0; i < code.size();) {
    const Token& t = code[i];
    while (comment < comments.size() && comments[comment].offset < t.offset) {
      const Token& c = comments[comment++];
      if (c.kind == TokenKind::kPreprocessor) LearnDirective(TokenText(source, c));
    }
    if (t.kind == TokenKind::kPreprocessor) LearnDirective(TokenText(source, t));
    const Macro* macro = t.kind == TokenKind::kIdentifier ? Find(TokenText(source, t)) : nullptr;
    // Constant macros stay names for the translation.
    if (macro == nullptr || macro->constant) {
      keep(i, i + 1);
      ++i;
      continue;
    }
    // The call: the name, and for a function-like macro its bracketed arguments.
    std::size_t end = i + 1;
    // A function-like name without its bracketed arguments stays a name.
    if (macro->function_like && !PastArguments(source, code, end)) {
      keep(i, i + 1);
      ++i;
      continue;
    }
    call.clear();
    result.clear();
    AppendPieces(source, code, i, end, call);
    // Each top-level call starts with no macro active.
    active_.clear();
    // One call may take a share of what is left, so that a call too large
    // to expand leaves room for the others.
    const std::size_t left = budget_;
    budget_ = std::min(left, kCallBudgetBase + kCallBudgetPerToken * call.size());
    const std::size_t granted = budget_;
    std::size_t at = 0;
    // The expansion must consume the whole call.
    bool ok = ExpandCall(*macro, call, at, result, 0) && at == call.size();
    // A function-like macro's name that ends an expansion takes its
    // arguments from the text after the call: "#define F G" and "F(x)".
    while (ok && !result.empty()) {
      const Piece& tail = result.back();
      const Macro* next = tail.kind == TokenKind::kIdentifier && !tail.painted ? Find(tail.text) : nullptr;
      std::size_t after = end;
      if (next == nullptr || !next->function_like || !PastArguments(source, code, after)) break;
      call = result;
      AppendPieces(source, code, end, after, call);
      result.clear();
      ok = ExpandPieces(call, result, 0);
      end = after;
    }
    // Charges what was spent against what was left: left 80000, granted 16704 and 16000 unspent
    // gives 79296.
    budget_ = left - (granted - budget_);
    if (ok && result.empty()) {
      // A call that expands to nothing ("#define TRACE(x)") is written as
      // a comment where it stood: E misses nothing, and the text stays.
      const Token& last = code[end - 1];
      emptied.push_back({t.offset, last.offset + last.length - t.offset, t.line, TokenKind::kComment,
                         t.first_on_line});
      i = end;
      continue;
    }
    // Counts only bytes that are not in the source already, such as pasted or stringised text.
    std::size_t new_text = 0;
    for (std::size_t k = 0; ok && k < result.size(); ++k) {
      if (!ContainsText(source, result[k].text)) new_text += result[k].text.size();
    }
    // A failed or over-budget call is kept as written; unexpanded notes the index in out of its
    // first token. The size test keeps offsets within 32 bits.
    if (!ok || new_text > text_budget ||
        source.size() + made.size() + new_text >= std::size_t{0xFFFFFFF0u}) {
      unexpanded.push_back(static_cast<std::uint32_t>(out.size()));
      keep(i, end);
      i = end;
      continue;
    }
    text_budget -= new_text;
    const auto index = static_cast<std::uint32_t>(expansions.size());
    const Token& last = code[end - 1];
    // The span of source bytes that the call covered.
    expansions.push_back({t.offset, last.offset + last.length});
    for (std::size_t k = 0; k < result.size(); ++k) {
      const Piece& p = result[k];
      std::size_t offset;
      // Source pieces keep their offsets; new text is placed past the source's end, into the part
      // of buffer that holds made.
      if (ContainsText(source, p.text)) {
        offset = static_cast<std::size_t>(p.text.data() - source.data());
      } else {
        offset = source.size() + made.size();
        made.append(p.text);
      }
      // Every token of the expansion takes the call's line; only the first may be first on its
      // line.
      out.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(p.text.size()),
                     t.line, p.kind, k == 0 && t.first_on_line, p.op});
      from.push_back(index);
    }
    i = end;
  }
  active_.clear();
  if (expansions.empty() && emptied.empty()) {
    tokens.unexpanded = std::move(unexpanded);  // the tokens are the same
    return source;
  }
  tokens.unexpanded = std::move(unexpanded);
  tokens.code = std::move(out);
  if (!emptied.empty()) {
    // A merge by offset keeps the comments in source order.
    std::vector<Token> merged;
    merged.reserve(comments.size() + emptied.size());
    std::merge(comments.begin(), comments.end(), emptied.begin(), emptied.end(), std::back_inserter(merged),
               [](const Token& a, const Token& b) { return a.offset < b.offset; });
    tokens.comments = std::move(merged);
  }
  tokens.expanded_from = std::move(from);
  tokens.expansions = std::move(expansions);
  // With no new text, offsets all point into source; otherwise buffer holds source followed by
  // made, which the appended offsets need.
  if (made.empty()) return source;
  buffer.assign(source);
  buffer.append(made);
  return buffer;
}

}  // namespace c2e::full
