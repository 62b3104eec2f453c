// The expressions of the full translation: C operators into E's, with E's
// precedence, E's 1-based subscripts and the kinds of values that decide
// between integer and floating division.
#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <vector>

#include "engine/full/constants.h"
#include "engine/full/translate.h"

namespace c2e::full {
namespace {

// E's levels, loosest first. Comparisons share one level below ＋ －; 且
// binds tighter than 或.
constexpr int kOr = 1;
constexpr int kAnd = 2;
constexpr int kCompare = 3;
constexpr int kAdd = 4;
constexpr int kMultiply = 5;
constexpr int kNegate = 6;
constexpr int kPrimary = 7;

// Maps the C operators that E writes infix to E's symbol with a space on each side. Any other
// operator gives an empty view, which WriteBinary treats as an operator it cannot write and
// refuses with "operator".
std::string_view EOperator(Op op) {
  switch (op) {
    case Op::kPlus: return " ＋ ";
    case Op::kMinus: return " － ";
    case Op::kStar: return " × ";
    case Op::kSlash: return " ÷ ";
    case Op::kEqual: return " ＝ ";
    case Op::kNotEqual: return " ≠ ";
    case Op::kLess: return " ＜ ";
    case Op::kGreater: return " ＞ ";
    case Op::kLessEqual: return " ≤ ";
    case Op::kGreaterEqual: return " ≥ ";
    case Op::kAndAnd: return " 且 ";
    case Op::kOrOr: return " 或 ";
    default: return {};
  }
}

// Maps the operators E has no infix form for to the name of a command written as "command (a, b)".
// % is among them, so an integer remainder becomes 求余数 (a, b). An empty view means the operator is
// not one of these, and WriteBinary goes on to its other cases.
std::string_view BitCommand(Op op) {
  switch (op) {
    case Op::kAmp: return "位与";
    case Op::kPipe: return "位或";
    case Op::kCaret: return "位异或";
    case Op::kShl: return "左移";
    case Op::kShr: return "右移";
    case Op::kPercent: return "求余数";
    default: return {};
  }
}

// True only for a name with at least one ASCII capital, no lowercase letter and no byte of 0x80 or
// above. Digits and underscores are allowed. Example: "MAX_N" is true, "Max" is false, "_1" is
// false for want of a letter. ComputeKind takes such an unresolved name as an integer constant.
bool IsAllCaps(std::string_view name) {
  bool letter = false;
  for (char c : name) {
    if (c >= 'a' && c <= 'z') return false;
    if (c >= 'A' && c <= 'Z') letter = true;
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return letter;
}

// A type that holds every value of an unsigned int.
bool IsWide(BaseType t) {
  return t == BaseType::kLongLong || t == BaseType::kUnsignedLongLong || t == BaseType::kFloat ||
         t == BaseType::kDouble;
}

// Combines two number kinds: a float on either side makes the result a float, and two ints give an
// int. Any other pair, such as int with text or with an unknown kind, gives kUnknown. Callers turn
// kBool into kInt first, as C does.
ValueKind Arithmetic(ValueKind a, ValueKind b) {
  if (a == ValueKind::kFloat || b == ValueKind::kFloat) return ValueKind::kFloat;
  if (a == ValueKind::kInt && b == ValueKind::kInt) return ValueKind::kInt;
  return ValueKind::kUnknown;
}

// The value of an integer literal short enough to fold; nothing for any
// other literal. A plain decimal one, as most subscripts are, is read here:
// DecimalLiteral and std::stoll took two thirds of a subscript's writing.
// Example: IntegerValue("12") is 12, IntegerValue("0x10") 16;
// IntegerValue("1.5") is nothing.
std::optional<long long> IntegerValue(std::string_view literal) {
  // Plain digits are summed directly and skip both DecimalLiteral and the string conversion.
  if (IsPlainDecimal(literal)) {
    long long value = 0;
    for (const char c : literal) value = value * 10 + (c - '0');
    return value;
  }
  const auto n = DecimalLiteral(literal);
  // Fewer than 18 characters keeps the decimal text within long long range for std::stoll.
  // Requiring kInt makes a floating literal give nothing.
  if (n && n->kind == ValueKind::kInt && n->text.size() < 18) return std::stoll(n->text);
  return std::nullopt;
}

}  // namespace

// Keeps only the first failure: a later call leaves the recorded reason and span alone. With e
// equal to kNone the span is left unset. The pointer to the reason is stored, not its text, so
// every call here passes a string literal. It always returns false, so a bool-returning caller can
// return it directly.
bool Translator::Fail(const char* reason, NodeId e) {
  if (failure_.reason == nullptr) {
    failure_.reason = reason;
    if (e != kNone) {
      failure_.first = tree_.exprs[e].first;
      failure_.end = tree_.exprs[e].end;
    }
  }
  return false;
}

// A long long counts as kInt like int. A named type is kInt only when the definitions map its name
// to 整数型; any other named type, and void, is kUnknown.
ValueKind Translator::ScalarKind(const CType& type) const {
  switch (type.base) {
    case BaseType::kChar: case BaseType::kSignedChar: case BaseType::kUnsignedChar:
    case BaseType::kShort: case BaseType::kUnsignedShort: case BaseType::kInt:
    case BaseType::kUnsigned: case BaseType::kLongLong:
    case BaseType::kUnsignedLongLong:
      return ValueKind::kInt;
    case BaseType::kFloat: case BaseType::kDouble:
      return ValueKind::kFloat;
    case BaseType::kBool:
      return ValueKind::kBool;
    case BaseType::kString:
      return ValueKind::kText;
    case BaseType::kNamed:  // an enum of the text
      return definitions_.TypeName(Text(type.name_token)) == "整数型" ? ValueKind::kInt
                                                                      : ValueKind::kUnknown;
    default:
      return ValueKind::kUnknown;
  }
}

// Gives the kind of an expression's value, which decides integer or floating division, truncation
// on store and where a truth value must be made. It recurses through Kind for operands. An unbound
// name is tried in this order: true/false, a constant, a global, a library constant and then the
// all-caps rule.
ValueKind Translator::ComputeKind(NodeId id) const {
  PrefetchAhead(id);
  const Expr& e = tree_.exprs[id];
  switch (e.kind) {
    case ExprKind::kName: {
      // A local binding is looked up first, so it hides a constant or global of the same name.
      const Binding* b = BindingOf(id);
      if (b == nullptr) {
        const std::string_view name = Text(e.token);
        if (name == "true" || name == "false" || name == "TRUE" || name == "FALSE") {
          return ValueKind::kBool;
        }
        if (const Constant* c = definitions_.FindConstant(name)) return c->kind;
        if (const Global* g = definitions_.FindGlobal(name)) {
          return g->dims.empty() ? g->kind : ValueKind::kUnknown;
        }
        if (const LibraryConstant* c = FindLibraryConstant(name)) return c->kind;
        return IsAllCaps(name) ? ValueKind::kInt : ValueKind::kUnknown;
      }
      // A text binding is checked before the pointer test, so a char pointer holding text counts
      // as text and not as an unknown pointer.
      if (b->text) return ValueKind::kText;
      if (b->opaque || b->is_array || b->pointers > 0) return ValueKind::kUnknown;
      return ScalarKind(b->type);
    }
    case ExprKind::kNumber: {
      // Uses the same fast path as IntegerValue for plain digits before asking DecimalLiteral.
      if (IsPlainDecimal(Text(e.token))) return ValueKind::kInt;
      const auto n = DecimalLiteral(Text(e.token));
      return n ? n->kind : ValueKind::kUnknown;
    }
    case ExprKind::kChar: return ValueKind::kInt;
    case ExprKind::kString: return ValueKind::kText;
    // Only a library call has a known result kind. A call to a function of the program gives
    // kUnknown.
    case ExprKind::kCall: {
      const Expr& callee = tree_.exprs[e.a];
      if (callee.kind != ExprKind::kName) return ValueKind::kUnknown;
      const LibraryCall* call = LibraryCallOf(callee.token);
      return call != nullptr ? call->result : ValueKind::kUnknown;
    }
    case ExprKind::kSubscript: {
      // Walks down chained subscripts to the array itself: for "a[i][j]" the base is "a". The
      // element's kind is then that of the declared type.
      NodeId base = e.a;
      while (tree_.exprs[base].kind == ExprKind::kSubscript) base = tree_.exprs[base].a;
      const Binding* b = tree_.exprs[base].kind == ExprKind::kName ? BindingOf(base) : nullptr;
      if (b == nullptr && tree_.exprs[base].kind == ExprKind::kName) {
        const Global* g = definitions_.FindGlobal(Text(tree_.exprs[base].token));
        if (g != nullptr && !g->dims.empty()) return g->kind;
      }
      // ScalarKind reads only the base type, so a local array yields its element's kind even
      // though its binding is an array.
      return b != nullptr ? ScalarKind(b->type) : ValueKind::kUnknown;
    }
    case ExprKind::kUnary: {
      const Op op = e.op;
      if (op == Op::kNot) return ValueKind::kBool;
      if (op == Op::kStar) {
        const NodeId a = SteppedOperand(tree_, e.a);  // "*p" and "*p++"
        const Binding* b = tree_.exprs[a].kind == ExprKind::kName ? BindingOf(a) : nullptr;
        return b != nullptr ? ScalarKind(b->type) : ValueKind::kUnknown;
      }
      // An address has no E value kind.
      if (op == Op::kAmp) return ValueKind::kUnknown;
      // C computes with a truth value as 0 or 1.
      return Kind(e.a) == ValueKind::kBool ? ValueKind::kInt : Kind(e.a);
    }
    // "i++" has the kind of "i".
    case ExprKind::kPostfix: return Kind(e.a);
    case ExprKind::kBinary: {
      // Comparisons and logical operators give a truth value. Otherwise a truth operand counts as
      // 0 or 1. Example: "(a < b) + 1" is kInt.
      if (IsTruthOperator(e.op)) return ValueKind::kBool;
      const auto number = [](ValueKind k) { return k == ValueKind::kBool ? ValueKind::kInt : k; };
      return Arithmetic(number(Kind(e.a)), number(Kind(e.b)));
    }
    case ExprKind::kAssign: return Kind(e.a);
    case ExprKind::kCast:
      // For a cast, e.count indexes tree_.types. A cast to a pointer type is kUnknown.
      return e.pointers > 0 ? ValueKind::kUnknown : ScalarKind(tree_.types[e.count]);
    case ExprKind::kConditional: {
      const ValueKind b = Kind(e.b), c = Kind(e.c);
      // Unequal kinds fall to Arithmetic: int and float give float, while bool and int give
      // kUnknown.
      return b == c ? b : Arithmetic(b, c);
    }
    case ExprKind::kSizeof: return ValueKind::kInt;
    default: return ValueKind::kUnknown;
  }
}

// Gives the level of an expression as it will be written in E, which can differ from C. An operand
// marked for widening is written as a sum, so it reports kAdd; a widened literal is written whole,
// so it stays kPrimary. An expression held in a local is written as that local's name. The node
// being written at that moment (writing_widened_, writing_temp_) is excluded, so its own inner
// form is measured.
int Translator::Precedence(NodeId id) const {
  if (!widened_.empty() && id != writing_widened_ && widened_.count(id) > 0) {
    return tree_.exprs[id].kind == ExprKind::kNumber ? kPrimary : kAdd;
  }
  if (!temps_.empty() && id != writing_temp_ && HasTemp(id)) return kPrimary;  // a local's name
  const Expr& e = tree_.exprs[id];
  switch (e.kind) {
    case ExprKind::kString: {
      // More than one piece is joined with ＋.
      std::string probe;
      int pieces = 0;
      for (std::uint32_t t = e.token; t < e.token + e.count; ++t) {
        const std::string_view text = Text(t);
        AppendTextLiteral(text.substr(1, text.size() >= 2 ? text.size() - 2 : 0), probe, pieces);
      }
      return pieces > 1 ? kAdd : kPrimary;
    }
    case ExprKind::kUnary: {
      const Op op = e.op;
      const ExprKind a = tree_.exprs[e.a].kind;
      // "-5" and "-'a'" become a signed literal, which is primary. Any other negation is written
      // "－x" at kNegate.
      if (op == Op::kMinus) return a == ExprKind::kNumber || a == ExprKind::kChar ? kPrimary : kNegate;
      // Unary plus is written as its operand alone, so it takes that operand's level.
      if (op == Op::kPlus) return Precedence(e.a);
      // "!b" on a truth value becomes "取反 (b)", a call. "!n" on a number becomes "n ＝ 0", a
      // comparison.
      if (op == Op::kNot) return Kind(e.a) == ValueKind::kBool ? kPrimary : kCompare;
      return kPrimary;
    }
    case ExprKind::kBinary: {
      const Op op = e.op;
      if (op == Op::kOrOr) return kOr;
      if (op == Op::kAndAnd) return kAnd;
      if (IsComparison(op)) return kCompare;
      if (op == Op::kPlus || op == Op::kMinus) return kAdd;
      if (op == Op::kStar) return kMultiply;
      if (op == Op::kSlash) {
        // An integer division is written as a 绝对取整 (…) call and so is primary. A floating one is
        // an infix ÷ at the level of ×.
        return Kind(e.a) == ValueKind::kInt && Kind(e.b) == ValueKind::kInt ? kPrimary
                                                                            : kMultiply;
      }
      // Bit operators and % become command calls, which are primary.
      return kPrimary;
    }
    case ExprKind::kCast: {
      // A cast to a named type is written as its operand alone, so it takes the operand's level.
      if (e.pointers == 0 && tree_.types[e.count].base == BaseType::kNamed) return Precedence(e.a);
      const ValueKind target = e.pointers > 0 ? ValueKind::kUnknown : ScalarKind(tree_.types[e.count]);
      // A float-to-int cast becomes a 绝对取整 call. A cast of a non-truth value to bool becomes "x ≠
      // 0", a comparison.
      if (target == ValueKind::kInt && Kind(e.a) == ValueKind::kFloat) return kPrimary;
      if (target == ValueKind::kBool && Kind(e.a) != ValueKind::kBool) return kCompare;
      return Precedence(e.a);
    }
    case ExprKind::kCall: {
      const Expr& callee = tree_.exprs[e.a];
      if (callee.kind == ExprKind::kName) {
        const LibraryCall* call = LibraryCallOf(callee.token);
        // ceil is written "－取整 (…)" with a leading negation. isnan and isinf are written as
        // comparisons.
        if (call != nullptr && call->form == CallForm::kCeiling) return kNegate;
        if (call != nullptr && (call->form == CallForm::kIsNan || call->form == CallForm::kIsInf)) {
          return kCompare;
        }
      }
      return kPrimary;
    }
    default:
      return kPrimary;
  }
}

// Writes e, adding parentheses when its E level is below min.
void Translator::WriteOperand(NodeId e, int min, std::string& out) {
  // A name, a number or a subscript is an operand as it stands, unless it
  // stands for a value computed before the statement; most operands are.
  const ExprKind kind = tree_.exprs[e].kind;
  // Either set can change how a name, number or subscript is written: a widened one becomes a sum.
  // So the shortcut past Precedence is taken only when both sets are empty.
  if ((kind == ExprKind::kName || kind == ExprKind::kNumber || kind == ExprKind::kSubscript) &&
      widened_.empty() && temps_.empty()) {
    Write(e, out);
    return;
  }
  // Example: "a + b" as an operand of × (min kMultiply) has level kAdd, which is lower, so it is
  // written "(a ＋ b)".
  if (Precedence(e) < min) {
    out.push_back('(');
    Write(e, out);
    out.push_back(')');
  } else {
    Write(e, out);
  }
}

// A condition: E wants 逻辑型, so a number is compared with zero.
void Translator::WriteBool(NodeId e, int min, std::string& out) {
  // A text value or a pointer is refused with "pointer test" rather than compared with zero.
  const ValueKind kind = Kind(e);
  if (kind == ValueKind::kBool) {
    WriteOperand(e, min, out);
    return;
  }
  if (kind == ValueKind::kText || IsPointerValue(e)) {
    Fail("pointer test", e);
    return;
  }
  // "x ≠ 0" is a comparison. It needs parentheses only where the context wants a tighter level.
  // Under 且 or 或, or as a whole condition (min 0), it stands bare: "if (n)" gives "n ≠ 0".
  const bool parens = min > kCompare;
  if (parens) out.push_back('(');
  // The tested value is written at kAdd, so "a + b" needs no parentheses before ≠.
  WriteOperand(e, kAdd, out);
  out.append(" ≠ 0");
  if (parens) out.push_back(')');
}

// Looks only at the expression's own node. A string literal is a pointer. A name is a pointer when
// bound to an opaque value, an array or a pointer that is not text. Every other node kind gives
// false here, even when it has an address inside it.
bool Translator::IsPointerValue(NodeId id) const {
  const Expr& e = tree_.exprs[id];
  if (e.kind == ExprKind::kString) return true;
  if (e.kind != ExprKind::kName) return false;
  const Binding* b = BindingOf(id);
  return b != nullptr && (b->opaque || b->is_array || (b->pointers > 0 && !b->text));
}

void Translator::WriteName(const Expr& e, std::string& out) {
  // Recovers the node's id from its address, so e must be an element of tree_.exprs.
  const std::uint32_t id = static_cast<std::uint32_t>(&e - tree_.exprs.data());
  const Binding* b = BindingOf(id);
  if (b != nullptr) {
    if (b->opaque) {
      Fail("pointer variable", id);
      return;
    }
    // A bound name is written as the binding's E name, which need not match the C spelling.
    out.append(b->e_name);
    return;
  }
  const std::string_view name = Text(e.token);
  // An unbound name that is a word of E is refused, since written as it stands it would read as
  // that word.
  if (IsEWord(name)) {
    Fail("name that is a word of E", id);
    return;
  }
  if (name == "true" || name == "TRUE") {
    out.append("真");
  } else if (name == "false" || name == "FALSE") {
    out.append("假");
  } else if (const Constant* c = definitions_.FindConstant(name)) {
    // A constant of the text is written with "#" before the name given in the definitions.
    out.append("#").append(c->name);
  } else if (const LibraryConstant* c = FindLibraryConstant(name)) {
    out.append(c->text);
  } else if (name == "NULL" || name == "nullptr") {
    out.append("0");
  } else {
    // Any other unbound name, such as one of the program's functions or an unresolved macro, is
    // written as spelled.
    out.append(name);
  }
}

// e + delta, folded into a literal or a trailing literal of e where there is
// one: (i - 1) + 1 is "i", 0 + 1 is "1", i + 1 is "i ＋ 1".
void Translator::WriteOffset(NodeId id, long long delta, std::string& out) {
  // A literal is folded outright: with delta 1, "0" becomes "1".
  const Expr& e = tree_.exprs[id];
  if (e.kind == ExprKind::kNumber) {
    if (const auto value = IntegerValue(Text(e.token))) {
      out.append(std::to_string(*value + delta));
      return;
    }
  }
  if (e.kind == ExprKind::kBinary) {
    const Op op = e.op;
    const Expr& b = tree_.exprs[e.b];
    // Folds only "x ± literal" with the literal on the right, and not when x is a pointer.
    // Example, with delta 1: "i - 1" gives k = -1 + 1 = 0 and writes "i". "i + 2" gives k = 3 and
    // writes "i ＋ 3". "i - 3" gives k = -2 and writes "i － 2".
    if ((op == Op::kPlus || op == Op::kMinus) && b.kind == ExprKind::kNumber && !IsPointerValue(e.a)) {
      if (const auto value = IntegerValue(Text(b.token))) {
        const long long k = (op == Op::kPlus ? 1 : -1) * *value + delta;
        if (k == 0) {
          Write(e.a, out);
        } else {
          WriteOperand(e.a, kAdd, out);
          out.append(k > 0 ? " ＋ " : " － ").append(std::to_string(k > 0 ? k : -k));
        }
        return;
      }
    }
  }
  // A zero delta with nothing to fold writes the expression unchanged.
  if (delta == 0) {
    Write(id, out);
    return;
  }
  // In the general case the offset is appended: "i * 2" becomes "i × 2 ＋ 1", and "1 + i" becomes
  // "1 ＋ i ＋ 1".
  WriteOperand(id, kAdd, out);
  out.append(delta > 0 ? " ＋ " : " － ").append(std::to_string(delta > 0 ? delta : -delta));
}

// Writes "a[i][j]" as "a [i ＋ 1] [j ＋ 1]". When WritePlannedSubscript writes the subscript, that
// form is used instead.
void Translator::WriteSubscript(NodeId id, std::string& out) {
  if (WritePlannedSubscript(tree_.exprs[id], out)) return;
  // Most subscripts have a dimension or two: their indices need no list.
  std::array<NodeId, 4> few{};
  std::vector<NodeId> many;
  std::size_t count = 0;
  NodeId base = id;
  // Indices are gathered from the outermost node inward, so "a[i][j]" yields j and then i. At the
  // fifth index the four held in few are first copied into many, and every later one goes into
  // many.
  while (tree_.exprs[base].kind == ExprKind::kSubscript) {
    if (count == few.size()) many.assign(few.begin(), few.end());
    if (count >= few.size()) {
      many.push_back(tree_.exprs[base].b);
    } else {
      few[count] = tree_.exprs[base].b;
    }
    ++count;
    base = tree_.exprs[base].a;
  }
  const std::span<const NodeId> indices =
      count > few.size() ? std::span<const NodeId>(many) : std::span<const NodeId>(few.data(), count);
  // "m[1]" of "float m[3][3]" is a row, which C passes as a pointer and E
  // cannot name: E would read it as one element.
  if (!row_allowed_ && count < RankOf(base)) {
    Fail("row of an array", id);
    return;
  }
  const Expr& b = tree_.exprs[base];
  if (b.kind == ExprKind::kName) {
    const Binding* binding = BindingOf(base);
    if (binding != nullptr && binding->opaque) {
      Fail("pointer variable", base);
      return;
    }
    // A name base is written through WriteName, so an opaque binding is refused first with its own
    // reason.
    WriteName(b, out);
  } else if (b.kind == ExprKind::kMember || b.kind == ExprKind::kArrow) {
    Write(base, out);
  } else {
    Fail("subscript of an expression", id);
    return;
  }
  // Written in reverse to put the outermost index first. Each index is shifted by 1 for E's
  // 1-based subscripts, so "a[0]" becomes "a [1]". A pointer index records a failure, but writing
  // carries on; only the first failure is kept.
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
    if (IsPointerValue(*it)) Fail("pointer arithmetic", *it);
    out.append(" [");
    WriteOffset(*it, 1, out);
    out.push_back(']');
  }
}

// Counts an array's dimensions. A local binding gives its recorded rank. A global gives one more
// than the commas in its dims, so "3,3" is 2 and empty is 0. A member counts only when its owner
// is a local variable of a named data type; any other base gives 0, and the row check then never
// fires for it.
std::uint32_t Translator::RankOf(NodeId base) const {
  const auto rank = [](std::string_view dims) {
    return dims.empty() ? 0u : static_cast<std::uint32_t>(std::count(dims.begin(), dims.end(), ',') + 1);
  };
  const Expr& e = tree_.exprs[base];
  if (e.kind == ExprKind::kName) {
    if (const Binding* b = BindingOf(base)) return b->rank;
    const Global* g = definitions_.FindGlobal(Text(e.token));
    return g != nullptr ? rank(g->dims) : 0;
  }
  if (e.kind != ExprKind::kMember && e.kind != ExprKind::kArrow) return 0;
  // A member of a variable of a data type of the text.
  const Expr& owner = tree_.exprs[e.a];
  const Binding* b = owner.kind == ExprKind::kName ? BindingOf(e.a) : nullptr;
  if (b == nullptr || b->type.base != BaseType::kNamed || b->type.name_token == kNone) return 0;
  const std::string_view type = definitions_.TypeName(Text(b->type.name_token));
  for (const DataType& t : definitions_.Types()) {
    if (t.name != type) continue;
    for (const DataMember& m : t.members) {
      if (m.name == Text(e.token)) return rank(m.dims);
    }
  }
  return 0;
}

// AnyPointerMember is tested first, so the owner's data type is worked out only when some type has
// a pointer member with this name.
bool Translator::ReadsPointerMember(const Expr& e) const {
  const std::string_view name = Text(e.token);
  return definitions_.AnyPointerMember(name) && definitions_.IsPointerMember(DataTypeOf(e.a), name);
}

// Gives the name of the data type of a name, subscript or member chain, or an empty view when it
// is unknown. Each subscript or member step costs one unit of depth, and at zero the answer is
// empty. A subscript passes through unchanged, since an element of an array of a type has that
// type.
std::string_view Translator::DataTypeOf(NodeId id, int depth) const {
  if (depth <= 0) return {};
  const Expr& e = tree_.exprs[id];
  switch (e.kind) {
    case ExprKind::kName: {
      if (const Binding* b = BindingOf(id)) {
        if (b->type.base != BaseType::kNamed || b->type.name_token == kNone) return {};
        return definitions_.TypeName(Text(b->type.name_token));
      }
      const Global* g = definitions_.FindGlobal(Text(e.token));
      return g != nullptr ? std::string_view(g->type) : std::string_view();
    }
    case ExprKind::kSubscript:
      return DataTypeOf(e.a, depth - 1);
    case ExprKind::kMember:
    case ExprKind::kArrow:
      return definitions_.MemberType(DataTypeOf(e.a, depth - 1), Text(e.token));
    default:
      return {};
  }
}

// Turns ++ and -- inside an expression into lines of their own. A prefix step goes into
// hoist_.pre, before the statement, and a postfix one into hoist_.post, after it. In place of the
// step the expression reads the variable. Example: "a[i++] = x" writes "a [i ＋ 1] ＝ x" with "i ＝ i
// ＋ 1" after it.
void Translator::WriteIncrement(const Expr& e, bool prefix, std::string& out) {
  const Expr& a = tree_.exprs[e.a];
  const std::uint32_t id = static_cast<std::uint32_t>(&e - tree_.exprs.data());
  // The member route needs the same permissions as a plain variable, a path of members of a local
  // (IsLocalMemberPath) and a non-pointer target.
  if (hoist_.allowed && (prefix || hoist_.post_allowed) && a.kind == ExprKind::kMember &&
      IsLocalMemberPath(e.a) && !IsPointerValue(e.a)) {
    // "hull.points[hull.count++] = p": a member of a local struct.
    std::string target;
    Write(e.a, target);
    (prefix ? hoist_.pre : hoist_.post)
        .push_back(StepLine(target, e.op == Op::kIncrement, ValueBase(e.a)));
    // The changed path is recorded beside the line, just as a variable's binding is below.
    hoist_.paths.push_back(e.a);
    out.append(target);
    return;
  }
  // Anything else is refused: stepping is not allowed here, the target is not a local name, it is
  // a pointer, or a postfix step is not allowed at this point.
  if (!hoist_.allowed || a.kind != ExprKind::kName || BindingOf(e.a) == nullptr ||
      IsPointerValue(e.a) || (!prefix && !hoist_.post_allowed)) {
    Fail(IsPointerValue(e.a) ? "pointer arithmetic" : "side effect inside an expression", id);
    return;
  }
  const Binding& b = *BindingOf(e.a);
  // The declared base type goes to StepLine, so an unsigned short wraps at 16 bits.
  std::string line = StepLine(b.e_name, e.op == Op::kIncrement, b.type.base);
  (prefix ? hoist_.pre : hoist_.post).push_back(std::move(line));
  hoist_.bindings.push_back(expr_binding_[e.a]);
  out.append(b.e_name);
}

// Says whether C computes the value as a 32-bit unsigned int. Only kUnsigned counts: unsigned char
// and short promote to int, and unsigned long long is wide. A name must be a plain scalar, not a
// pointer, array or text.
bool Translator::ComputeIsUnsigned(NodeId id) const {
  const Expr& e = tree_.exprs[id];
  switch (e.kind) {
    case ExprKind::kName: {
      const Binding* b = BindingOf(id);
      return b != nullptr && b->pointers == 0 && !b->is_array && !b->text &&
             b->type.base == BaseType::kUnsigned;
    }
    case ExprKind::kSubscript: {
      NodeId base = e.a;
      while (tree_.exprs[base].kind == ExprKind::kSubscript) base = tree_.exprs[base].a;
      const Binding* b = tree_.exprs[base].kind == ExprKind::kName ? BindingOf(base) : nullptr;
      return b != nullptr && b->type.base == BaseType::kUnsigned;
    }
    case ExprKind::kNumber: {
      // "10u", or a hexadecimal constant above 2^31 - 1, which C makes unsigned.
      const std::string_view t = Text(e.token);
      if (Kind(id) != ValueKind::kInt) return false;
      const auto n = DecimalLiteral(t);
      // A literal counts when it has a u or U suffix, or when DecimalLiteral's text for it begins
      // with '-'.
      return t.find_first_of("uU") != std::string_view::npos || (n && n->text.starts_with('-'));
    }
    case ExprKind::kCast:
      return e.pointers == 0 && tree_.types[e.count].base == BaseType::kUnsigned;
    case ExprKind::kUnary: {
      const Op op = e.op;
      if (op == Op::kStar) {
        const NodeId a = SteppedOperand(tree_, e.a);  // "*p" and "*p++"
        const Binding* b = tree_.exprs[a].kind == ExprKind::kName ? BindingOf(a) : nullptr;
        return b != nullptr && b->type.base == BaseType::kUnsigned;
      }
      // ~, unary - and unary + keep the operand's unsignedness. ! and & do not.
      return (op == Op::kTilde || op == Op::kMinus || op == Op::kPlus) && IsUnsigned(e.a);
    }
    case ExprKind::kPostfix:
      return IsUnsigned(e.a);
    case ExprKind::kConditional:
      // A conditional is unsigned when either branch is, as long as neither branch is wide.
      return (IsUnsigned(e.b) || IsUnsigned(e.c)) && !IsWide(ValueBase(e.b)) &&
             !IsWide(ValueBase(e.c));
    case ExprKind::kBinary: {
      const Op op = e.op;
      // A shift takes the type of its left operand alone.
      if (op == Op::kShl || op == Op::kShr) return IsUnsigned(e.a);
      if (IsArithmeticOperator(op)) {
        // Beside a long long the result is a long long.
        return Kind(id) == ValueKind::kInt && (IsUnsigned(e.a) || IsUnsigned(e.b)) &&
               !IsWide(ValueBase(e.a)) && !IsWide(ValueBase(e.b));
      }
      return false;
    }
    default:
      return false;
  }
}

// An unsigned 32-bit value as the number it stands for, 0 to 4294967295,
// exactly: "h" is (位与 (h, 2147483647) ＋ 位与 (右移 (h, 31), 1) × 2147483648),
// a constant its whole value; without the parentheses where a widened
// operand is written.
void Translator::WriteUnsignedValue(NodeId e, std::string& out) {
  // A literal from 2^31 to 2^32 - 1 is written as its whole value through the long long branch of
  // WriteStoredConstant: 0xFFFFFFFF becomes 4294967295.
  if (tree_.exprs[e].kind == ExprKind::kNumber && WriteStoredConstant(e, BaseType::kLongLong, out)) {
    return;
  }
  // Written once: its increments become lines of their own only once.
  const std::size_t hoisted = hoist_.pre.size() + hoist_.post.size();
  // WriteNode sets writing_widened_ to e before calling here, which is the case written without
  // outer parentheses. Setting writing_widened_ to e for the inner Write makes WriteNode write e's
  // plain form instead of coming back here. The outer value is restored for nesting.
  const bool parens = writing_widened_ != e;
  const NodeId outer = writing_widened_;
  writing_widened_ = e;
  std::string value;
  Write(e, value);
  writing_widened_ = outer;
  // A literal that WriteStoredConstant did not take, such as 10u, needs no masking and is written
  // as it is.
  if (tree_.exprs[e].kind == ExprKind::kNumber) {
    out.append(value);
    return;
  }
  if (HasEffects(e) && hoist_.pre.size() + hoist_.post.size() == hoisted) {
    Fail("side effect inside an expression", e);
    return;
  }
  // The low 31 bits plus the top bit times 2^31. Masking the shifted value with 1 isolates that
  // top bit whatever bits the shift brings in.
  out.append(parens ? "(位与 (" : "位与 (").append(value).append(", 2147483647) ＋ 位与 (右移 (");
  out.append(value).append(", 31), 1) × 2147483648");
  if (parens) out.push_back(')');
}

// C converts an unsigned int to long long, float or double by its value,
// while E's 整数型 holds the same bits as a negative number once the top bit
// is set: such a value is marked to be written with its whole value.
// Example: with long long w and unsigned h, "w - h" is
// "w － (位与 (h, 2147483647) ＋ 位与 (右移 (h, 31), 1) × 2147483648)".
void Translator::Widen(NodeId value, BaseType target) {
  // Acts only when unsigned values are possible at all, the target holds every unsigned value and
  // the value is unsigned. A marked value is later written whole by WriteNode and reported at kAdd
  // by Precedence.
  if (!may_be_unsigned_ || !IsWide(target) || !IsUnsigned(value)) return;
  // A logical shift and a mask with a small constant leave the top bit clear.
  const Expr& e = tree_.exprs[value];
  const auto small_constant = [&](NodeId x) {
    const Expr& c = tree_.exprs[x];
    const auto n = c.kind == ExprKind::kNumber ? DecimalLiteral(Text(c.token)) : std::nullopt;
    return n && n->kind == ValueKind::kInt && !n->text.starts_with('-');
  };
  // Covers ">> n" with a nonzero literal count, and & with a literal whose decimal text is not
  // negative. ">> 0" keeps the top bit, so it is excluded.
  if (e.kind == ExprKind::kBinary && ((e.op == Op::kShr && small_constant(e.b) &&
                                       Text(tree_.exprs[e.b].token) != "0") ||
                                      (e.op == Op::kAmp && (small_constant(e.a) || small_constant(e.b))))) {
    return;
  }
  // Nor do small constants joined by + | ^ (10u + 1 is 11).
  const std::function<bool(NodeId)> small_sum = [&](NodeId x) {
    const Expr& c = tree_.exprs[x];
    if (c.kind != ExprKind::kBinary) return small_constant(x);
    return (c.op == Op::kPlus || c.op == Op::kPipe || c.op == Op::kCaret) && small_sum(c.a) &&
           small_sum(c.b);
  };
  if (small_sum(value)) return;
  widened_.insert(value);
}

void Translator::WriteBinary(Op op, NodeId a, NodeId b, std::string& out) {
  // A truth value held in a local (HasTemp) is a number there, so it is not refused. Example: "(a
  // < b) + 1" is refused.
  const auto truth = [&](NodeId x) { return Kind(x) == ValueKind::kBool && !HasTemp(x); };
  if (!IsTruthOperator(op) && (truth(a) || truth(b))) {
    Fail("truth value used as a number", truth(a) ? a : b);
    return;
  }
  // Shifts are left out because their type is the left operand's alone. && and || are left out
  // because they yield truth values.
  if (may_be_unsigned_ && op != Op::kShl && op != Op::kShr && op != Op::kAndAnd &&
      op != Op::kOrOr) {
    // Beside a wider operand, an unsigned one counts with its whole value.
    // Where nothing can be unsigned, the operands' types are not asked for
    // this alone (3 % of a conversion's instructions).
    Widen(a, ValueBase(b));
    Widen(b, ValueBase(a));
  }
  // The operation counts as unsigned only when both operands are ints. For >> only the left
  // operand matters. For the rest, one unsigned operand is enough, unless either side is widened,
  // since a widened side means the whole values are already being used.
  const bool is_unsigned = Kind(a) == ValueKind::kInt && Kind(b) == ValueKind::kInt &&
                           (op == Op::kShr ? IsUnsigned(a)
                                       : (IsUnsigned(a) || IsUnsigned(b)) &&
                                             (widened_.empty() ||
                                              (widened_.count(a) == 0 && widened_.count(b) == 0)));
  if (is_unsigned && op == Op::kShr) {
    // A logical shift: the arithmetic one with the bits it shifted in cleared.
    const Expr& n = tree_.exprs[b];
    const auto count = n.kind == ExprKind::kNumber ? DecimalLiteral(Text(n.token)) : std::nullopt;
    // ">> 0" leaves the value as it is.
    if (count && count->text == "0") {
      WriteOperand(a, kPrimary, out);
      return;
    }
    // The size check keeps std::stoi to at most two digits. A literal count outside 1 to 31 is
    // refused. A variable count is refused when either side has an effect, because both are
    // written twice.
    if (!count || count->text.size() > 2 || std::stoi(count->text) < 1 || std::stoi(count->text) > 31) {
      // A count of 0 to 31 (C has no other): the low 31 bits shifted, and
      // the top bit put back n places lower.
      if (count || HasEffects(a) || HasEffects(b)) {
        Fail("unsigned shift by a variable", b);
        return;
      }
      // Example with count n: "位或 (右移 (位与 (a, 2147483647), n), 左移 (位与 (右移 (a, 31), 1), 31 － n))".
      // With n = 4 the low 31 bits move right by four and the top bit lands at bit 27.
      out.append("位或 (右移 (位与 (");
      Write(a, out);
      out.append(", 2147483647), ");
      Write(b, out);
      out.append("), 左移 (位与 (右移 (");
      Write(a, out);
      out.append(", 31), 1), 31 － ");
      WriteOperand(b, kMultiply, out);
      out.append("))");
      return;
    }
    // The mask (1 << (32 - n)) - 1 clears the n bits shifted in. Example: "u >> 4" becomes "位与 (右移
    // (u, 4), 268435455)", and a count of 1 gives the mask 2147483647.
    out.append("位与 (右移 (");
    Write(a, out);
    out.append(", ").append(count->text).append("), ");
    out.append(std::to_string((std::int64_t{1} << (32 - std::stoi(count->text))) - 1)).append(")");
    return;
  }
  // Both operands are written as whole values, so the result is the unsigned one. Example: "u / v"
  // is 绝对取整 of the two whole values joined by ÷.
  if (is_unsigned && (op == Op::kPercent || op == Op::kSlash)) {
    if (op == Op::kSlash) out.append("绝对取整 (");
    if (op == Op::kPercent) out.append("求余数 (");
    WriteUnsignedValue(a, out);
    out.append(op == Op::kSlash ? " ÷ " : ", ");
    WriteUnsignedValue(b, out);
    out.push_back(')');
    return;
  }
  if (is_unsigned && (op == Op::kLess || op == Op::kGreater || op == Op::kLessEqual ||
                      op == Op::kGreaterEqual)) {
    // Beside an unsigned 0, "u > 0" is "u ≠ 0" and "u <= 0" is "u ＝ 0".
    const auto zero = [this](NodeId x) {
      const Expr& e = tree_.exprs[x];
      if (e.kind != ExprKind::kNumber) return false;
      std::string_view t = Text(e.token);
      while (!t.empty() && (t.back() == 'u' || t.back() == 'U' || t.back() == 'l' || t.back() == 'L')) {
        t.remove_suffix(1);
      }
      return t == "0" || t == "0x0" || t == "0X0";
    };
    // Only a comparison against a literal zero that reduces to a zero test is shortened: "0 < u"
    // becomes "u ≠ 0" and "0 >= u" becomes "u ＝ 0". "u < 0" and "u >= 0" go on to the general
    // form.
    const bool zero_right = zero(b) && (op == Op::kGreater || op == Op::kLessEqual);
    const bool zero_left = zero(a) && (op == Op::kLess || op == Op::kGreaterEqual);
    if (zero_right || zero_left) {
      WriteOperand(zero_right ? a : b, kAdd, out);
      out.append(op == Op::kGreater || op == Op::kLess ? " ≠ 0" : " ＝ 0");
      return;
    }
    // Flipping the top bit orders unsigned values as signed ones.
    out.append("位异或 (");
    Write(a, out);
    out.append(", -2147483648)").append(EOperator(op)).append("位异或 (");
    Write(b, out);
    out.append(", -2147483648)");
    return;
  }
  if (const std::string_view command = BitCommand(op); !command.empty()) {
    // A wide constant beside a 32-bit operand: only its low 32 bits count.
    const auto operand = [&](NodeId x, NodeId other) {
      // Only &, | and ^ beside an int or unsigned operand write a constant from 2^31 to 2^32 - 1
      // in its 32-bit form. Example: with int x, "x & 0xFFFFFFFF" becomes "位与 (x, -1)". Shifts and
      // % write both operands as they stand.
      const BaseType base =
          op == Op::kAmp || op == Op::kPipe || op == Op::kCaret ? ValueBase(other) : BaseType::kNone;
      if (base != BaseType::kInt && base != BaseType::kUnsigned) {
        Write(x, out);
      } else if (!WriteStoredConstant(x, base, out)) {
        Write(x, out);
      }
    };
    out.append(command).append(" (");
    operand(a, b);
    out.append(", ");
    operand(b, a);
    out.push_back(')');
    return;
  }
  if (op == Op::kAndAnd || op == Op::kOrOr) {
    // Under 或, a 且 is parenthesised for the reader, although E would
    // group it the same.
    const int level = op == Op::kAndAnd ? kAnd : kOr;
    const auto operand = [&](NodeId x, int min) {
      const Expr& ex = tree_.exprs[x];
      const bool and_under_or = op == Op::kOrOr && ex.kind == ExprKind::kBinary &&
                                ex.op == Op::kAndAnd;
      // A min of kCompare is above 且's level, so a 且 under 或 is put in parentheses.
      WriteBool(x, and_under_or ? kCompare : min, out);
    };
    operand(a, level);
    out.append(EOperator(op));
    operand(b, level + 1);
    return;
  }
  if (op == Op::kPlus || op == Op::kMinus) {
    // A failure is recorded, but writing goes on; Fail keeps only the first reason.
    if (IsPointerValue(a)) Fail("pointer arithmetic", a);
    if (IsPointerValue(b)) Fail("pointer arithmetic", b);
  }
  if (IsComparison(op)) {
    // A pointer on either side is refused, except when the left operand is a string literal.
    if ((IsPointerValue(a) || IsPointerValue(b)) && tree_.exprs[a].kind != ExprKind::kString) {
      Fail("pointer comparison", a);
    }
    // Both sides are written at kAdd, so a comparison used as an operand of another comparison is
    // put in parentheses.
    WriteOperand(a, kAdd, out);
    out.append(EOperator(op));
    WriteOperand(b, kAdd, out);
    return;
  }
  // An integer division is truncated with 绝对取整. The left side at kMultiply lets "a * b / c" stand
  // bare inside it. The right side at kNegate puts a product in parentheses: "a / (b * c)" becomes
  // "绝对取整 (a ÷ (b × c))".
  if (op == Op::kSlash && Kind(a) == ValueKind::kInt && Kind(b) == ValueKind::kInt) {
    out.append("绝对取整 (");
    WriteOperand(a, kMultiply, out);
    out.append(" ÷ ");
    WriteOperand(b, kNegate, out);
    out.push_back(')');
    return;
  }
  const std::string_view e_op = EOperator(op);
  if (e_op.empty()) {
    Fail("operator", a);
    return;
  }
  // The right side is written one level tighter, so "a - (b - c)" keeps its parentheses and "a - b
  // - c" does not.
  const int level = op == Op::kPlus || op == Op::kMinus ? kAdd : kMultiply;
  WriteOperand(a, level, out);
  out.append(e_op);
  WriteOperand(b, level + 1, out);
}

// A value stored into a variable of kind target: C truncates a double
// stored into an integer, and turns a comparison into 0 or 1.
void Translator::WriteValueFor(ValueKind target, NodeId value, std::string& out, BaseType store) {
  // Example: "s = x + 1" with s an unsigned short becomes "位与 (x ＋ 1, 65535)". The inner call
  // passes no store type, so it does not wrap again.
  if (store == BaseType::kUnsignedShort && !FitsUnsignedShort(value)) {
    // E has no unsigned 16-bit type: the value lives in a 整数型 and keeps
    // only the low 16 bits C keeps.
    out.append("位与 (");
    WriteValueFor(target, value, out);
    out.append(", 65535)");
    return;
  }
  const ValueKind kind = Kind(value);
  // A constant from 2^31 to 2^32 - 1 bound for a 32-bit or a wide variable is written in the form
  // that variable needs.
  if (store != BaseType::kNone && WriteStoredConstant(value, store, out)) return;
  Widen(value, store);
  // A float stored into an integer is truncated with 绝对取整. A number stored into a bool becomes "x
  // ≠ 0". A truth value stored into a number is refused.
  if (target == ValueKind::kInt && kind == ValueKind::kFloat) {
    out.append("绝对取整 (");
    Write(value, out);
    out.push_back(')');
  } else if (target == ValueKind::kBool && kind != ValueKind::kBool) {
    WriteBool(value, 0, out);
  } else if (target != ValueKind::kBool && kind == ValueKind::kBool) {
    Fail("truth value stored as a number", value);
  } else {
    Write(value, out);
  }
}

// Whether a value is within 0..65535 before it is stored into an unsigned
// short, seen from its constant or its type alone.
// Example: 65535, an unsigned char and another unsigned short fit; -1, 70000
// and any int do not.
bool Translator::FitsUnsignedShort(NodeId value) const {
  const Expr& e = tree_.exprs[value];
  if (e.kind == ExprKind::kNumber) {
    const auto n = DecimalLiteral(Text(e.token));
    // The five-character limit keeps std::stol in range and rejects 70000's length first. A
    // leading '-' rejects negatives.
    return n && n->kind == ValueKind::kInt && !n->text.empty() && n->text.size() <= 5 &&
           n->text[0] != '-' && std::stol(n->text) <= 65535;
  }
  // Any other expression fits only when its type does, whatever its value.
  const BaseType base = ValueBase(value);
  return base == BaseType::kUnsignedShort || base == BaseType::kUnsignedChar ||
         base == BaseType::kBool;
}

// Builds the line for a ++ or --. Example: ("i", true, kInt) gives "i ＝ i ＋ 1". ("s", false,
// kUnsignedShort) gives "s ＝ 位与 (s － 1, 65535)", so 0 steps down to 65535 as in C.
std::string StepLine(std::string_view target, bool up, BaseType store) {
  const bool wrap = store == BaseType::kUnsignedShort;
  std::string line(target);
  line.append(wrap ? " ＝ 位与 (" : " ＝ ").append(target).append(up ? " ＋ 1" : " － 1");
  if (wrap) line.append(", 65535)");
  return line;
}

// An integer constant between 2^31 and 2^32 stored into a variable: C keeps
// the value's low 32 bits in a 32-bit one, which in E's 整数型 is the same
// bits as a negative number, and the whole value in a wider one.
// Example: 2166136261 into an unsigned is -2128831035; 0xFFFFFFFF into a
// long long is 4294967295.
bool Translator::WriteStoredConstant(NodeId value, BaseType store, std::string& out) {
  const Expr& e = tree_.exprs[value];
  if (e.kind != ExprKind::kNumber) return false;
  const auto n = DecimalLiteral(Text(e.token));
  // Only integer literals with at most 11 characters of decimal text are considered.
  if (!n || n->kind != ValueKind::kInt || n->text.size() > 11) return false;
  long long v = std::stoll(n->text);
  // Example: decimal text "-1" becomes 4294967295.
  if (v < 0) v += 0x100000000ll;  // the 32 bits of an unsigned int, as a number
  // Constants below 2^31 are written as usual, so false is returned and the caller writes them
  // itself.
  if (v <= 0x7FFFFFFFll || v > 0xFFFFFFFFll) return false;
  switch (store) {
    case BaseType::kInt: case BaseType::kUnsigned:
      out.append(std::to_string(v - 0x100000000ll));
      return true;
    case BaseType::kLongLong: case BaseType::kUnsignedLongLong:
    case BaseType::kFloat: case BaseType::kDouble:
      out.append(std::to_string(v));
      return true;
    // Any other store type, unsigned short for one, is not handled here.
    default:
      return false;
  }
}

// Writes a call. A callee that is bound to a local or parameter, or is not a name, is a call
// through a pointer and is refused. A name whose macro was not expanded is looked up in the sorted
// list tokens_.unexpanded.
void Translator::WriteCall(const Expr& e, std::string& out) {
  const std::uint32_t id = static_cast<std::uint32_t>(&e - tree_.exprs.data());
  const Expr& callee = tree_.exprs[e.a];
  if (callee.kind != ExprKind::kName || BindingOf(e.a) != nullptr) {
    Fail("call through a pointer", id);
    return;
  }
  if (!tokens_.unexpanded.empty() &&
      std::binary_search(tokens_.unexpanded.begin(), tokens_.unexpanded.end(), callee.token)) {
    Fail("macro not expanded", id);
    return;
  }
  const std::string_view name = Text(callee.token);
  const NodeId* args = tree_.lists.data() + e.list_begin;
  const LibraryCall* call = LibraryCallOf(callee.token);
  // A library call with the wrong number of arguments is taken as no library call at all. It is
  // then refused if it is another library function, or else written as a call to a function of the
  // program.
  if (call != nullptr && call->arguments >= 0 &&
      static_cast<std::uint32_t>(call->arguments) != e.list_count) {
    call = nullptr;
  }
  if (call == nullptr && IsOtherLibraryFunction(name)) {
    Fail("C library call", id);
    return;
  }
  if (call != nullptr && call->result == ValueKind::kFloat) {
    // The math functions take doubles.
    for (std::uint32_t i = 0; i < e.list_count; ++i) Widen(args[i], BaseType::kDouble);
  }
  const auto argument = [&](NodeId arg) {
    const Expr& a = tree_.exprs[arg];
    // E passes a variable to a 参考 parameter as it is.
    if (a.kind == ExprKind::kUnary && a.op == Op::kAmp) {
      const ExprKind k = tree_.exprs[a.a].kind;
      if (k == ExprKind::kName || k == ExprKind::kMember || k == ExprKind::kArrow) {
        Write(a.a, out);
        return;
      }
      Fail("address of", arg);
      return;
    }
    Write(arg, out);
  };
  if (call != nullptr) {
    switch (call->form) {
      // ceil(x) is written as the negation of 取整 of -x. The inner minus goes bare only before a
      // primary that is not a literal. Example: "ceil(a + b)" becomes "－取整 (－(a ＋ b))".
      case CallForm::kCeiling:
        out.append("－取整 (");
        if (Precedence(args[0]) >= kPrimary &&
            tree_.exprs[args[0]].kind != ExprKind::kNumber) {
          out.append("－");
          Write(args[0], out);
        } else {
          out.append("－(");
          Write(args[0], out);
          out.push_back(')');
        }
        out.push_back(')');
        return;
      case CallForm::kRound:
        out.append(call->e_name).append(" (");
        Write(args[0], out);
        out.append(", 0)");
        return;
      // The arguments are ignored, and the call always draws from 0 to 32767.
      case CallForm::kRandom:
        out.append(call->e_name).append(" (0, 32767)");
        return;
      case CallForm::kPowerOfTwo:
        out.append(call->e_name).append(" (2, ");
        Write(args[0], out);
        out.push_back(')');
        return;
      // A value differs from itself only when it is NaN.
      case CallForm::kIsNan:
        // The value is written twice: it must be one with no effect.
        if (HasEffects(args[0])) {
          Fail("C library call", id);
          return;
        }
        WriteOperand(args[0], kAdd, out);
        out.append(" ≠ ");
        WriteOperand(args[0], kAdd, out);
        return;
      // The argument's magnitude is compared with the largest finite double.
      case CallForm::kIsInf:
        out.append("取绝对值 (");
        Write(args[0], out);
        out.append(") ＞ 1.7976931348623157e308");
        return;
      // The helper is marked as used, and the call is then written like a plain one.
      case CallForm::kHelper:
        UseHelper(call->e_name);
        break;
      // Only a string literal argument with no '%' in any of its pieces is accepted; it is then
      // written like a plain call.
      case CallForm::kTextOutput: {
        const Expr& a = tree_.exprs[args[0]];
        for (std::uint32_t t = a.token; a.kind == ExprKind::kString && t < a.token + a.count; ++t) {
          if (Text(t).find('%') != std::string_view::npos) {
            Fail("formatted output", id);
            return;
          }
        }
        if (a.kind != ExprKind::kString) {
          Fail("formatted output", id);
          return;
        }
        break;
      }
      // Writes the second and third arguments, with 0 between them and an empty last argument. The
      // first argument is not written.
      case CallForm::kMessageBox:
        out.append(call->e_name).append(" (");
        Write(args[1], out);
        out.append(", 0, ");
        Write(args[2], out);
        out.append(", )");
        return;
      case CallForm::kPlain:
        break;
    }
    out.append(call->e_name);
  } else {
    out.append(name);
    // Each call to a function that is not in the library is recorded.
    unknown_calls_.push_back(callee.token);
  }
  out.append(" (");
  for (std::uint32_t i = 0; i < e.list_count; ++i) {
    if (i > 0) out.append(", ");
    argument(args[i]);
  }
  out.push_back(')');
}

// Writes any expression in E. A widened node is written whole; writing_widened_ is set, so the
// inner Write takes its plain form. A node held in a local is written through WriteHoisted.
// Everything else goes by kind.
void Translator::WriteNode(NodeId id, std::string& out) {
  if (!widened_.empty() && id != writing_widened_ && widened_.count(id) > 0) {
    const NodeId outer = writing_widened_;
    writing_widened_ = id;
    WriteUnsignedValue(id, out);
    writing_widened_ = outer;
    return;
  }
  if (!temps_.empty() && id != writing_temp_ && HasTemp(id)) {
    WriteHoisted(id, out);
    return;
  }
  const Expr& e = tree_.exprs[id];
  switch (e.kind) {
    case ExprKind::kName:
      WriteName(e, out);
      return;
    case ExprKind::kNumber: {
      // Digits alone are copied. Any other literal is written in DecimalLiteral's text, or refused
      // when it has none.
      if (IsPlainDecimal(Text(e.token))) {
        out.append(Text(e.token));
        return;
      }
      const auto n = DecimalLiteral(Text(e.token));
      if (!n) {
        Fail("number", id);
        return;
      }
      out.append(n->text);
      return;
    }
    case ExprKind::kChar: {
      // A character constant is written as its numeric code.
      const auto value = CharacterValue(Text(e.token));
      if (!value) {
        Fail("character constant", id);
        return;
      }
      out.append(std::to_string(*value));
      return;
    }
    case ExprKind::kString: {
      // Adjacent C literals are joined piece by piece. A literal with no pieces is written as an
      // empty E text, “”.
      int pieces = 0;
      for (std::uint32_t t = e.token; t < e.token + e.count; ++t) {
        const std::string_view text = Text(t);
        if (text.size() < 2 || text.back() != '"') {
          Fail("string", id);
          return;
        }
        AppendTextLiteral(text.substr(1, text.size() - 2), out, pieces);
      }
      if (pieces == 0) out.append("“”");
      return;
    }
    case ExprKind::kCall:
      WriteCall(e, out);
      return;
    case ExprKind::kSubscript:
      WriteSubscript(id, out);
      return;
    case ExprKind::kMember:
      if (ReadsPointerMember(e)) {
        Fail("pointer member", id);
        return;
      }
      // A member of a call's value is read through a local; where none can
      // be set before the statement (a loop's condition), it stays C.
      if (tree_.exprs[e.a].kind == ExprKind::kCall && !(HasTemp(e.a) && e.a != writing_temp_)) {
        Fail("member of a call's value", id);
        return;
      }
      WriteOperand(e.a, kPrimary, out);
      out.push_back('.');
      out.append(Text(e.token));
      return;
    case ExprKind::kArrow: {
      if (ReadsPointerMember(e)) {
        Fail("pointer member", id);
        return;
      }
      // "p->m" is accepted only for a parameter, or when WritePlannedMember writes it: "p.m", or
      // "p [1].m" for an array parameter.
      if (WritePlannedMember(e, out)) return;
      const Expr& a = tree_.exprs[e.a];
      const Binding* b = a.kind == ExprKind::kName ? BindingOf(e.a) : nullptr;
      if (b == nullptr || !b->is_param) {
        Fail("pointer dereference", id);
        return;
      }
      out.append(b->e_name);
      if (b->subscripted) out.append(" [1]");  // "p->m" of an array parameter is its first element's
      out.push_back('.');
      out.append(Text(e.token));
      return;
    }
    case ExprKind::kUnary: {
      const Op op = e.op;
      const Expr& a = tree_.exprs[e.a];
      // -, + and ~ applied to a truth value not held in a local are refused.
      if ((op == Op::kMinus || op == Op::kPlus || op == Op::kTilde) && Kind(e.a) == ValueKind::kBool && !HasTemp(e.a)) {
        Fail("truth value used as a number", e.a);
        return;
      }
      if (op == Op::kMinus) {
        // A literal takes an ASCII minus and becomes a signed literal, "-5". A name, call,
        // subscript, member or held value becomes "－x". Anything else becomes "－(…)", so "-(a +
        // b)" is "－(a ＋ b)".
        if (a.kind == ExprKind::kNumber || a.kind == ExprKind::kChar) {
          out.push_back('-');
          Write(e.a, out);
        } else if (a.kind == ExprKind::kName || a.kind == ExprKind::kCall ||
                   a.kind == ExprKind::kSubscript || a.kind == ExprKind::kMember ||
                   HasTemp(e.a)) {
          out.append("－");
          Write(e.a, out);
        } else {
          out.append("－(");
          Write(e.a, out);
          out.push_back(')');
        }
      } else if (op == Op::kPlus) {
        Write(e.a, out);
      } else if (op == Op::kNot) {
        // "!b" becomes "取反 (b)" and "!n" becomes "n ＝ 0". A pointer or text operand records a
        // failure, but writing goes on.
        if (Kind(e.a) == ValueKind::kBool) {
          out.append("取反 (");
          Write(e.a, out);
          out.push_back(')');
        } else {
          if (IsPointerValue(e.a) || Kind(e.a) == ValueKind::kText) Fail("pointer test", id);
          WriteOperand(e.a, kAdd, out);
          out.append(" ＝ 0");
        }
      } else if (op == Op::kTilde) {
        out.append("位取反 (");
        Write(e.a, out);
        out.push_back(')');
      } else if (op == Op::kStar) {
        // "*p" is written only when WritePlannedDeref writes it, or when p is a non-opaque
        // parameter. It is then written as the parameter, or as its first element for an array
        // parameter.
        if (WritePlannedDeref(e.a, out)) return;
        const Binding* b = a.kind == ExprKind::kName ? BindingOf(e.a) : nullptr;
        if (b == nullptr || !b->is_param || b->opaque) {
          Fail(a.kind == ExprKind::kBinary ? "pointer arithmetic" : "pointer dereference", id);
          return;
        }
        out.append(b->e_name);
        if (b->subscripted) out.append(" [1]");
      } else if (op == Op::kAmp) {
        Fail("address of", id);
      } else {
        // The unary operators left are ++ and --, written as a prefix step.
        WriteIncrement(e, true, out);
      }
      return;
    }
    case ExprKind::kPostfix:
      WriteIncrement(e, false, out);
      return;
    case ExprKind::kBinary:
      WriteBinary(e.op, e.a, e.b, out);
      return;
    case ExprKind::kCast: {
      // A cast to a named type is written as its operand alone, unless the operand is a pointer.
      if (e.pointers == 0 && tree_.types[e.count].base == BaseType::kNamed &&
          !IsPointerValue(e.a)) {
        Write(e.a, out);  // a type name it does not know is taken as written
        return;
      }
      if (e.pointers > 0 || tree_.types[e.count].base == BaseType::kVoid) {
        Fail(e.pointers > 0 ? "pointer cast" : "cast", id);
        return;
      }
      const ValueKind target = ScalarKind(tree_.types[e.count]);
      if (IsPointerValue(e.a)) {
        Fail("pointer cast", id);
        return;
      }
      // A cast to a wide type marks an unsigned operand to be written whole.
      Widen(e.a, tree_.types[e.count].base);
      if (target == ValueKind::kInt && Kind(e.a) == ValueKind::kFloat) {
        out.append("绝对取整 (");
        Write(e.a, out);
        out.push_back(')');
      } else if (target == ValueKind::kBool) {
        WriteBool(e.a, 0, out);
      } else if (widened_.count(e.a) > 0) {
        WriteOperand(e.a, kPrimary, out);  // the cast's level was taken as the operand's
      } else {
        Write(e.a, out);
      }
      return;
    }
    case ExprKind::kSizeof: {
      // Only sizeof of a non-pointer type (e.a is kNone) is folded, from fixed sizes:
      // "sizeof(double)" is 8. Any other sizeof is refused.
      if (e.a == kNone && e.pointers == 0) {
        int size = 0;
        switch (tree_.types[e.count].base) {
          case BaseType::kChar: case BaseType::kSignedChar:
          case BaseType::kUnsignedChar: case BaseType::kBool: size = 1; break;
          case BaseType::kShort: case BaseType::kUnsignedShort: size = 2; break;
          case BaseType::kInt: case BaseType::kUnsigned: case BaseType::kFloat: size = 4; break;
          case BaseType::kLongLong: case BaseType::kUnsignedLongLong:
          case BaseType::kDouble: size = 8; break;
          default: break;
        }
        if (size > 0) {
          out.append(std::to_string(size));
          return;
        }
      }
      Fail("sizeof", id);
      return;
    }
    case ExprKind::kConditional:
      // Conditional expressions, commas and initialiser lists are refused here.
      Fail("conditional expression", id);
      return;
    case ExprKind::kAssign:
      WriteInnerAssignment(id, out);
      return;
    case ExprKind::kComma:
      Fail("comma expression", id);
      return;
    case ExprKind::kInitList:
    case ExprKind::kDesignated:
      Fail("initialiser list", id);
      return;
    case ExprKind::kCompound:
      // No local was set before the statement: a loop's or a branch's
      // condition, or a type E has no data type for.
      if (LiteralType(id) != nullptr) Fail("compound literal in a condition", id);
      return;
  }
}

// A right-hand side of 且 / 或 that C evaluates only when the left one
// allows: anything that can fail or change something.
bool Translator::NeedsShortCircuit(NodeId id) const {
  // The recursion checks every operand. A subscript, ->, *, an assignment or a step counts as
  // needing the guard. So does any call that is not to a library function with a known result, and
  // any call to rand. A division or remainder counts unless its divisor is a nonzero literal.
  // Example: in "n != 0 && t / n > 2" the right side needs the guard; in "x > 0 && y / 2 > 1" it
  // does not.
  const Expr& e = tree_.exprs[id];
  switch (e.kind) {
    case ExprKind::kSubscript: case ExprKind::kArrow: case ExprKind::kAssign:
    case ExprKind::kPostfix:
      return true;
    case ExprKind::kCall: {
      const Expr& callee = tree_.exprs[e.a];
      const LibraryCall* call =
          callee.kind == ExprKind::kName ? LibraryCallOf(callee.token) : nullptr;
      if (call == nullptr || call->result == ValueKind::kUnknown ||
          call->form == CallForm::kRandom) {
        return true;
      }
      for (std::uint32_t i = 0; i < e.list_count; ++i) {
        if (NeedsShortCircuit(tree_.lists[e.list_begin + i])) return true;
      }
      return false;
    }
    case ExprKind::kUnary: {
      const Op op = e.op;
      if (op == Op::kStar || op == Op::kIncrement || op == Op::kDecrement) return true;
      return NeedsShortCircuit(e.a);
    }
    case ExprKind::kBinary: {
      if (e.op == Op::kSlash || e.op == Op::kPercent) {
        // Only a divisor that can be zero needs the guard.
        const Expr& d = tree_.exprs[e.b];
        const auto n = d.kind == ExprKind::kNumber ? DecimalLiteral(Text(d.token)) : std::nullopt;
        // A divisor whose literal text is "0" or "0.0" counts as zero.
        if (!n || n->text == "0" || n->text == "0.0") return true;
      }
      return NeedsShortCircuit(e.a) || NeedsShortCircuit(e.b);
    }
    case ExprKind::kMember: case ExprKind::kCast:
      return NeedsShortCircuit(e.a);
    case ExprKind::kConditional: case ExprKind::kComma:
      return true;
    default:
      return false;
  }
}

// Counts the name nodes bound to binding in the subtree, through a, b, c and the node's list.
// kNone counts 0. Example: in "x + x * y" the binding of x is counted twice.
std::size_t Translator::CountUses(NodeId id, std::uint32_t binding) const {
  if (id == kNone) return 0;
  const Expr& e = tree_.exprs[id];
  std::size_t n = e.kind == ExprKind::kName && expr_binding_[id] == binding ? 1 : 0;
  n += CountUses(e.a, binding) + CountUses(e.b, binding) + CountUses(e.c, binding);
  for (std::uint32_t i = 0; i < e.list_count; ++i) {
    n += CountUses(tree_.lists[e.list_begin + i], binding);
  }
  return n;
}

}  // namespace c2e::full
