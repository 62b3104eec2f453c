// Values that E cannot compute inside an expression: a ?: inside a larger
// expression, and a truth value used as a number (C's 0 or 1). Each gets a
// local of its own, set by a .如果 block before the statement, which is the
// same as long as computing it earlier changes nothing: it has no side
// effects, and its branches run only when C would run them.
//
// Example: "q = (s ? x : y) / 2;" becomes
//   .如果 (s ≠ 0) / 临时值1 ＝ x / .否则 / 临时值1 ＝ y / .如果结束 / q ＝ 临时值1 ÷ 2
#include <algorithm>
#include <string>

#include "engine/full/translate.h"

namespace c2e::full {
namespace {

// C's integer promotion: what a value of the type takes part in arithmetic as.
BaseType Promoted(BaseType t) {
  switch (t) {
    case BaseType::kChar: case BaseType::kSignedChar: case BaseType::kUnsignedChar:
    case BaseType::kShort: case BaseType::kUnsignedShort: case BaseType::kBool:
    case BaseType::kInt:
      return BaseType::kInt;
    case BaseType::kUnsigned: case BaseType::kLongLong: case BaseType::kUnsignedLongLong:
    case BaseType::kFloat: case BaseType::kDouble:
      return t;
    default:
      return BaseType::kNone;
  }
}

int Rank(BaseType t) {
  switch (t) {
    case BaseType::kInt: return 1;
    case BaseType::kUnsigned: return 2;
    case BaseType::kLongLong: return 3;
    case BaseType::kUnsignedLongLong: return 4;
    case BaseType::kFloat: return 5;
    case BaseType::kDouble: return 6;
    default: return 0;
  }
}

// The usual arithmetic conversions of two operands.
BaseType Common(BaseType a, BaseType b) {
  a = Promoted(a);
  b = Promoted(b);
  if (a == BaseType::kNone || b == BaseType::kNone) return BaseType::kNone;
  return Rank(a) >= Rank(b) ? a : b;
}

}  // namespace

BaseType Translator::ComputeValueBase(NodeId id) const {
  const Expr& e = tree_.exprs[id];
  switch (e.kind) {
    case ExprKind::kName: {
      const Binding* b = BindingOf(id);
      if (b == nullptr) {
        // A macro constant, true, M_PI, or a name of unknown type.
        const ValueKind kind = Kind(id);
        return kind == ValueKind::kInt ? BaseType::kInt
               : kind == ValueKind::kFloat ? BaseType::kDouble
                                           : BaseType::kNone;
      }
      return b->pointers == 0 && !b->is_array && !b->text ? b->type.base : BaseType::kNone;
    }
    case ExprKind::kNumber: {
      const std::string_view text = Text(e.token);
      if (IsPlainDecimal(text)) return BaseType::kInt;
      const auto n = DecimalLiteral(text);
      if (!n) return BaseType::kNone;
      if (n->kind == ValueKind::kFloat) {
        return text.back() == 'f' || text.back() == 'F' ? BaseType::kFloat : BaseType::kDouble;
      }
      if (text.find("ll") != std::string_view::npos || text.find("LL") != std::string_view::npos) {
        return BaseType::kLongLong;
      }
      return text.find_first_of("uU") != std::string_view::npos ? BaseType::kUnsigned : BaseType::kInt;
    }
    case ExprKind::kChar:
      return BaseType::kInt;
    case ExprKind::kMember: case ExprKind::kArrow:
      // A scalar member of a data type of the text: "(a.x < b.x ? a.x : b.x) - r".
      return ScalarMemberBase(id);
    case ExprKind::kSubscript: {
      NodeId base = e.a;
      while (tree_.exprs[base].kind == ExprKind::kSubscript) base = tree_.exprs[base].a;
      const Binding* b = tree_.exprs[base].kind == ExprKind::kName ? BindingOf(base) : nullptr;
      return b != nullptr && !b->text ? b->type.base : BaseType::kNone;
    }
    case ExprKind::kUnary: {
      const Op op = e.op;
      if (op == Op::kNot) return BaseType::kInt;
      if (op == Op::kMinus || op == Op::kPlus || op == Op::kTilde) return Promoted(ValueBase(e.a));
      if (op == Op::kStar) {
        const NodeId a = SteppedOperand(tree_, e.a);  // "*p" and "*p++"
        if (tree_.exprs[a].kind == ExprKind::kName && BindingOf(a) != nullptr) return BindingOf(a)->type.base;
      }
      return BaseType::kNone;
    }
    case ExprKind::kPostfix:
      return ValueBase(e.a);
    case ExprKind::kBinary: {
      const Op op = e.op;
      if (IsTruthOperator(op)) return BaseType::kInt;
      if (op == Op::kShl || op == Op::kShr) return Promoted(ValueBase(e.a));
      return IsArithmeticOperator(op) ? Common(ValueBase(e.a), ValueBase(e.b)) : BaseType::kNone;
    }
    case ExprKind::kConditional:
      return Common(ValueBase(e.b), ValueBase(e.c));
    case ExprKind::kCast:
      return e.pointers == 0 ? Promoted(tree_.types[e.count].base) : BaseType::kNone;
    case ExprKind::kCall: {
      const Expr& callee = tree_.exprs[e.a];
      const LibraryCall* call =
          callee.kind == ExprKind::kName ? LibraryCallOf(callee.token) : nullptr;
      if (call == nullptr) return BaseType::kNone;
      return call->result == ValueKind::kFloat ? BaseType::kDouble
             : call->result == ValueKind::kInt ? BaseType::kInt
                                               : BaseType::kNone;
    }
    default:
      return BaseType::kNone;
  }
}

// Whether evaluating the expression changes anything: an assignment, an
// increment, or a call that is not a known library function.
bool Translator::HasEffects(NodeId id) const {
  if (id == kNone) return false;
  const Expr& e = tree_.exprs[id];
  switch (e.kind) {
    case ExprKind::kAssign: case ExprKind::kPostfix:
      return true;
    case ExprKind::kUnary:
      if (e.op == Op::kIncrement || e.op == Op::kDecrement) return true;
      break;
    case ExprKind::kCall: {
      const Expr& callee = tree_.exprs[e.a];
      const LibraryCall* call =
          callee.kind == ExprKind::kName ? LibraryCallOf(callee.token) : nullptr;
      if (call == nullptr || call->result == ValueKind::kUnknown || call->form == CallForm::kRandom) {
        return true;
      }
      break;
    }
    default:
      break;
  }
  if (HasEffects(e.a) || HasEffects(e.b) || HasEffects(e.c)) return true;
  for (std::uint32_t i = 0; i < e.list_count; ++i) {
    if (HasEffects(tree_.lists[e.list_begin + i])) return true;
  }
  return false;
}

// HasEffects, but not counting what lies within skip.
bool Translator::HasEffectsBeside(NodeId id, NodeId skip) const {
  if (id == kNone || id == skip) return false;
  const Expr& e = tree_.exprs[id];
  if (e.kind == ExprKind::kAssign || e.kind == ExprKind::kPostfix ||
      (e.kind == ExprKind::kUnary && (e.op == Op::kIncrement || e.op == Op::kDecrement))) {
    return true;
  }
  if (e.kind == ExprKind::kCall) {
    const Expr& callee = tree_.exprs[e.a];
    const LibraryCall* call = callee.kind == ExprKind::kName ? LibraryCallOf(callee.token) : nullptr;
    if (call == nullptr || call->result == ValueKind::kUnknown || call->form == CallForm::kRandom) return true;
  }
  if (HasEffectsBeside(e.a, skip) || HasEffectsBeside(e.b, skip) || HasEffectsBeside(e.c, skip)) return true;
  for (std::uint32_t i = 0; i < e.list_count; ++i) {
    if (HasEffectsBeside(tree_.lists[e.list_begin + i], skip)) return true;
  }
  return false;
}

// Called for each expression of a statement once its operands are
// resolved: the operands that will need a local of their own get one.
void Translator::NoteTemps(NodeId id) {
  const Expr& e = tree_.exprs[id];
  const auto truth = [&](NodeId x) {
    const Expr& v = tree_.exprs[x];
    return (v.kind == ExprKind::kBinary && IsTruthOperator(v.op)) ||
           (v.kind == ExprKind::kUnary && v.op == Op::kNot);
  };
  const auto note = [&](NodeId x, bool numbers) {
    if (x == kNone) return;
    const ExprKind k = tree_.exprs[x].kind;
    if (k == ExprKind::kConditional || (numbers && truth(x))) MakeTemp(x);
  };
  switch (e.kind) {
    case ExprKind::kBinary:
      if (IsArithmeticOperator(e.op)) {
        note(e.a, true);
        note(e.b, true);
      }
      return;
    case ExprKind::kUnary: {
      if (e.op == Op::kMinus || e.op == Op::kPlus || e.op == Op::kTilde) note(e.a, true);
      return;
    }
    case ExprKind::kCast:
      note(e.a, false);
      return;
    case ExprKind::kSubscript:
      note(e.b, false);
      return;
    case ExprKind::kCall:
      for (std::uint32_t i = 0; i < e.list_count; ++i) note(tree_.lists[e.list_begin + i], false);
      return;
    case ExprKind::kMember:
      // "Add(a, b).x": E reads a member of a variable, so the call's value
      // goes into a local of its data type first; so does a ?: of structs.
      if (StructResult(e.a) != nullptr) MakeTemp(e.a, true);
      note(e.a, false);
      return;
    case ExprKind::kCompound:
      // Its members are set in a local unless it is the whole value of an
      // assignment or declaration (the local then stays unused).
      MakeTemp(id, true);
      return;
    case ExprKind::kInitList:
      // A ?: among the values of a struct's members is computed before
      // them; one that an element's assignment takes whole needs no local,
      // which then stays unused.
      for (std::uint32_t i = 0; i < e.list_count; ++i) {
        NodeId item = tree_.lists[e.list_begin + i];
        while (tree_.exprs[item].kind == ExprKind::kDesignated) item = tree_.exprs[item].b;
        note(item, false);
      }
      return;
    default:
      return;
  }
}

const CType* Translator::StructResult(NodeId call) const {
  if (struct_results_.empty()) return nullptr;
  const Expr& e = tree_.exprs[call];
  if (e.kind != ExprKind::kCall || tree_.exprs[e.a].kind != ExprKind::kName || BindingOf(e.a) != nullptr) {
    return nullptr;
  }
  const auto it = struct_results_.find(Text(tree_.exprs[e.a].token));
  return it == struct_results_.end() ? nullptr : &it->second;
}

// A call's value is computed before its statement like the others: the
// statement's other parts may run after it, which C leaves open between
// the operands of one expression too.
void Translator::MakeTemp(NodeId id, bool call) {
  if (temps_.count(id) > 0 || (!call && HasEffects(id))) return;
  Binding t;
  t.temp = true;  // typed and named by NameTemps
  t.declared = static_cast<std::uint32_t>(bindings_.size());
  bindings_.push_back(std::move(t));
  temps_.emplace(id, static_cast<std::uint32_t>(bindings_.size() - 1));
}

// Types, once every name of the function is resolved, and names no C
// identifier has, numbered in source order: "临时值1", "临时值2", ... A value
// of no known number type keeps no local, and its statement stays C.
void Translator::NameTemps() {
  temp_order_.clear();
  for (auto it = temps_.begin(); it != temps_.end();) {
    if (const Expr& e = tree_.exprs[it->first]; e.kind == ExprKind::kCompound) {
      // A literal of a type with no data type of the text stays C.
      if (e.pointers > 0 || DataTypeNamed(tree_.types[e.count]) == nullptr) {
        it = temps_.erase(it);
        continue;
      }
      bindings_[it->second].type = tree_.types[e.count];
      bindings_[it->second].type.is_static = false;
      bindings_[it->second].type.is_const = false;
      temp_order_.emplace_back(it->first, it->second);
      ++it;
      continue;
    }
    if (const CType* result = StructResult(it->first)) {
      bindings_[it->second].type = *result;
      bindings_[it->second].type.is_static = false;
      temp_order_.emplace_back(it->first, it->second);
      ++it;
      continue;
    }
    const BaseType base = ValueBase(it->first);
    if (base == BaseType::kNone) {
      // "c ? p : q" of two structs of one data type.
      if (const CType* type = ConditionalStructType(it->first)) {
        bindings_[it->second].type = *type;
        bindings_[it->second].type.is_static = false;
        bindings_[it->second].type.is_const = false;
        temp_order_.emplace_back(it->first, it->second);
        ++it;
        continue;
      }
      it = temps_.erase(it);
      continue;
    }
    bindings_[it->second].type.base = base;
    temp_order_.emplace_back(it->first, it->second);
    ++it;
  }
  std::sort(temp_order_.begin(), temp_order_.end(), [&](const auto& x, const auto& y) {
    const Expr& a = tree_.exprs[x.first];
    const Expr& b = tree_.exprs[y.first];
    if (a.first != b.first) return a.first < b.first;
    return a.end != b.end ? a.end < b.end : x.first < y.first;
  });
  for (std::size_t i = 0; i < temp_order_.size(); ++i) {
    bindings_[temp_order_[i].second].e_name = "临时值" + std::to_string(i + 1);
  }
}

// The local's name, its .如果 block added to the lines before the
// statement (once per statement, however often the value is written).
void Translator::WriteHoisted(NodeId id, std::string& out) {
  const Expr& e = tree_.exprs[id];
  const bool conditional = e.kind == ExprKind::kConditional;
  if (!hoist_.allowed) {
    Fail(conditional                        ? "conditional expression"
         : e.kind == ExprKind::kCompound    ? "compound literal"
                                            : "truth value used as a number",
         id);
    return;
  }
  const Binding& t = bindings_[temps_.at(id)];
  const std::string name = t.e_name;
  if (std::find(hoist_.temps.begin(), hoist_.temps.end(), id) != hoist_.temps.end()) {
    out.append(name);
    return;
  }
  if (e.kind == ExprKind::kCompound) {
    // "临时值1.x ＝ 1" / "临时值1.y ＝ 2", then the local.
    if (!WriteLiteral(id, name, false)) return;
    hoist_.temps.push_back(id);
    used_temps_.push_back(temps_.at(id));
    out.append(name);
    return;
  }
  if (e.kind == ExprKind::kCall) {
    // "临时值1 ＝ Add (a, b)", then its member.
    std::string line = name + " ＝ ";
    const NodeId outer_temp = writing_temp_;
    writing_temp_ = id;
    Write(id, line);
    writing_temp_ = outer_temp;
    if (Failed()) return;
    hoist_.pre.push_back(std::move(line));
    hoist_.temps.push_back(id);
    used_temps_.push_back(temps_.at(id));
    out.append(name);
    return;
  }
  const NodeId cond = conditional ? e.a : id;
  if (NeedsSplit(cond) || HasHiddenShortCircuit(cond)) {
    Fail("condition needs short-circuit", cond);
    return;
  }
  // The condition may hold values of its own, hoisted before this block;
  // those of a branch go inside it, where only that branch runs.
  std::string head = ".如果 (";
  const NodeId outer_temp = writing_temp_;
  writing_temp_ = id;  // a truth value is its own condition
  WriteBool(cond, 0, head);
  writing_temp_ = outer_temp;
  head.push_back(')');
  const ValueKind kind = ScalarKind(t.type);
  const auto branch = [&](NodeId value, const char* constant, std::vector<std::string>& lines) {
    std::vector<std::string> outer = std::move(hoist_.pre);
    hoist_.pre.clear();
    std::string line = name + " ＝ ";
    if (value == kNone) {
      line.append(constant);
    } else {
      WriteValueFor(kind, value, line, t.type.base);
    }
    for (std::string& inner : hoist_.pre) lines.push_back("    " + inner);
    lines.push_back("    " + line);
    hoist_.pre = std::move(outer);
  };
  std::vector<std::string> lines{std::move(head)};
  branch(conditional ? e.b : kNone, "1", lines);
  lines.emplace_back(".否则");
  branch(conditional ? e.c : kNone, "0", lines);
  lines.emplace_back(".如果结束");
  if (Failed()) return;
  hoist_.pre.insert(hoist_.pre.end(), lines.begin(), lines.end());
  hoist_.temps.push_back(id);
  used_temps_.push_back(temps_.at(id));
  out.append(name);
}

// After a first pass over the body: the locals that a statement kept as C
// left unused are not declared, and the others are numbered again without
// gaps, in source order ("临时值1", "临时值2"; "循环条件", "循环条件2").
void Translator::NameUsedTemps() {
  std::sort(used_temps_.begin(), used_temps_.end());
  used_temps_.erase(std::unique(used_temps_.begin(), used_temps_.end()), used_temps_.end());
  const auto used = [&](std::uint32_t b) {
    return std::binary_search(used_temps_.begin(), used_temps_.end(), b);
  };
  std::erase_if(temp_order_, [&](const auto& temp) { return !used(temp.second); });
  for (std::size_t i = 0; i < temp_order_.size(); ++i) {
    bindings_[temp_order_[i].second].e_name = "临时值" + std::to_string(i + 1);
  }
  std::vector<std::uint32_t> flags;
  for (const auto& flag : loop_flags_) {
    if (used(flag.second)) flags.push_back(flag.second);
  }
  std::sort(flags.begin(), flags.end());
  for (std::size_t i = 0; i < flags.size(); ++i) {
    bindings_[flags[i]].e_name = i == 0 ? "循环条件" : "循环条件" + std::to_string(i + 1);
  }
}

// An assignment inside an expression, "while ((v >>= 1) != 0)", is a line of
// its own before the expression, and the expression reads the variable:
//   v ＝ 右移 (v, 1) / 循环条件 ＝ v ≠ 0
// Only for a local that nothing else can reach (no address taken, no
// pointer, no array); CheckHoisted makes sure of the rest.
void Translator::WriteInnerAssignment(NodeId id, std::string& out) {
  const Expr& e = tree_.exprs[id];
  const Expr& target = tree_.exprs[e.a];
  const Binding* b = target.kind == ExprKind::kName ? BindingOf(e.a) : nullptr;
  const ExprKind value = tree_.exprs[e.b].kind;
  if (!hoist_.allowed || b == nullptr || b->opaque || b->pointers > 0 || b->is_array ||
      b->text || b->reference || b->address_taken || b->temp || PlanOf(e.a) != nullptr ||
      value == ExprKind::kConditional || value == ExprKind::kInitList ||
      (Kind(e.b) == ValueKind::kBool && Kind(e.a) != ValueKind::kBool)) {
    Fail("assignment inside an expression", id);
    return;
  }
  const bool outermost = !hoist_.in_assigned_value;
  hoist_.in_assigned_value = true;
  std::string line = b->e_name + " ＝ ";
  WriteAssignedValue(e.a, Kind(e.a), e.op, e.b, line);
  hoist_.in_assigned_value = !outermost;
  if (Failed()) return;
  if (outermost) {
    const std::size_t calls = CountEffectCalls(e.b);
    ++hoist_.assignments;
    hoist_.assigned_calls += calls;
    if (calls > 0) ++hoist_.assignments_with_calls;
  }
  hoist_.pre.push_back(std::move(line));
  hoist_.bindings.push_back(expr_binding_[e.a]);
  out.append(b->e_name);
}

// "v.a.b": members of a local struct variable that only its name reaches.
bool Translator::IsLocalMemberPath(NodeId id) const {
  const Expr& e = tree_.exprs[id];
  if (e.kind == ExprKind::kMember) return IsLocalMemberPath(e.a);
  if (e.kind != ExprKind::kName) return false;
  const Binding* b = BindingOf(id);
  return b != nullptr && b->pointers == 0 && !b->is_array && !b->text && !b->opaque &&
         !b->reference && !b->address_taken && !b->temp && PlanOf(id) == nullptr;
}

// Whether two name and member chains name the same variable or member.
bool Translator::SamePath(NodeId x, NodeId y) const {
  const Expr& a = tree_.exprs[x];
  const Expr& b = tree_.exprs[y];
  if (a.kind != b.kind) return false;
  if (a.kind == ExprKind::kName) return expr_binding_[x] != kNone && expr_binding_[x] == expr_binding_[y];
  return a.kind == ExprKind::kMember && Text(a.token) == Text(b.token) && SamePath(a.a, b.a);
}

// The places below e that read or write the member path, or the whole of
// something it is part of: "hull" and "hull.count" for "hull.count", not
// "hull.points".
std::size_t Translator::CountPathUses(NodeId id, NodeId path) const {
  if (id == kNone) return 0;
  const Expr& e = tree_.exprs[id];
  if (e.kind == ExprKind::kName || e.kind == ExprKind::kMember) {
    for (NodeId p = path;; p = tree_.exprs[p].a) {
      if (SamePath(id, p)) return 1;
      if (tree_.exprs[p].kind != ExprKind::kMember) break;
    }
    NodeId base = id;
    while (tree_.exprs[base].kind == ExprKind::kMember) base = tree_.exprs[base].a;
    if (tree_.exprs[base].kind == ExprKind::kName) return 0;  // another member
  }
  std::size_t n = CountPathUses(e.a, path) + CountPathUses(e.b, path) + CountPathUses(e.c, path);
  for (std::uint32_t i = 0; i < e.list_count; ++i) {
    n += CountPathUses(tree_.lists[e.list_begin + i], path);
  }
  return n;
}

// The calls below e that are not of a library function known to change
// nothing.
std::size_t Translator::CountEffectCalls(NodeId id) const {
  if (id == kNone) return 0;
  const Expr& e = tree_.exprs[id];
  std::size_t n = 0;
  if (e.kind == ExprKind::kCall) {
    const Expr& callee = tree_.exprs[e.a];
    const LibraryCall* call =
        callee.kind == ExprKind::kName ? LibraryCallOf(callee.token) : nullptr;
    if (call == nullptr || call->result == ValueKind::kUnknown || call->form == CallForm::kRandom) {
      n = 1;
    }
  }
  n += CountEffectCalls(e.a) + CountEffectCalls(e.b) + CountEffectCalls(e.c);
  for (std::uint32_t i = 0; i < e.list_count; ++i) {
    n += CountEffectCalls(tree_.lists[e.list_begin + i]);
  }
  return n;
}

// An increment or an assignment below e.
bool Translator::HasIncrement(NodeId id) const {
  if (id == kNone) return false;
  const Expr& e = tree_.exprs[id];
  if (e.kind == ExprKind::kPostfix || e.kind == ExprKind::kAssign) return true;
  if (e.kind == ExprKind::kUnary && (e.op == Op::kIncrement || e.op == Op::kDecrement)) return true;
  if (HasIncrement(e.a) || HasIncrement(e.b) || HasIncrement(e.c)) return true;
  for (std::uint32_t i = 0; i < e.list_count; ++i) {
    if (HasIncrement(tree_.lists[e.list_begin + i])) return true;
  }
  return false;
}

// "while (n-- > 0) body" (and a for loop's condition that changes a
// variable, its step at the end): the condition, with its increments in C's order,
// is kept in a 逻辑型 local at the top of each round:
//   .判断循环首 (真) / 循环条件 ＝ n ＞ 0 / n ＝ n － 1 /
//   .如果真 (取反 (循环条件)) / 跳出循环 () / .如果真结束 / body / .判断循环尾 ()
bool Translator::EmitWhileWithIncrement(const Stmt& s, std::uint32_t flag) {
  if (NeedsSplit(s.expr) || HasHiddenShortCircuit(s.expr)) {
    return Fail("condition needs short-circuit", s.expr);
  }
  hoist_.Reset();
  hoist_.allowed = hoist_.post_allowed = true;
  const std::string& name = bindings_[flag].e_name;
  std::string line = name + " ＝ ";
  WriteBool(s.expr, 0, line);
  std::vector<std::string> lines;
  if (!FinishHoist({s.expr}, std::move(line), lines)) {
    if (std::string_view(failure_.reason) == "side effect inside an expression") {
      failure_.reason = "side effect in a condition";
    }
    return false;
  }
  used_temps_.push_back(flag);
  std::vector<std::string> step;
  if (s.step != kNone && !TranslateSimple(s.step, step)) return false;
  const Stmt& body = tree_.stmts[s.body];
  writer_.BlockLine(".判断循环首 (真)");
  contexts_.push_back({true, s.step});
  loop_spans_.emplace_back(body.first, body.end);
  EmitInBlock([&] {
    EmitLines(lines, tree_.exprs[s.expr].end);
    writer_.BlockLine(".如果真 (取反 (" + name + "))");
    writer_.Indent();
    writer_.BlockLine("跳出循环 ()");
    writer_.Dedent();
    writer_.BlockLine(".如果真结束");
    EmitStmt(s.body);
    EmitLines(step, body.end);
  });
  loop_spans_.pop_back();
  contexts_.pop_back();
  writer_.BlockLine(".判断循环尾 ()");
  return !Failed();
}

}  // namespace c2e::full
