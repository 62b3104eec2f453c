/*
 * Decides, for each function, which pointer locals and parameters can be written without pointers,
 * and then writes their uses that way. Plan marks the candidates and walks the body once, through
 * WalkStmt and Visit, to gather per-binding facts and the list of pointer assignments. It then
 * gives each open candidate one of two plans. A walker becomes a new integer offset local that
 * indexes one array or member array. An alias stands for a fixed object or element expression. The
 * Translator methods look up a plan through PlanOf wherever a planned name meets "*", "->", "[]",
 * a step, an assignment or a declaration, and write the target with an index one above C's.
 */
#include "engine/full/pointers.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "engine/full/translate.h"

namespace c2e::full {
namespace {

// The write bit of a use, as the translator's first walk sets it.
constexpr std::uint8_t kWriteBit = 2;
// E's levels of ＋ － and × ÷, as expressions.cpp numbers them.
constexpr int kAddLevel = 4;
constexpr int kMultiplyLevel = 5;
// An end past every token, so WrittenBetween(b, from, kNoEnd) asks about every write from "from"
// on.
constexpr std::uint32_t kNoEnd = std::numeric_limits<std::uint32_t>::max();

// True for "p++", "p--", "++p" and "--p"; SteppedOperand uses it to see through exactly one step.
bool IsStep(const Expr& e) {
  return (e.kind == ExprKind::kPostfix || e.kind == ExprKind::kUnary) &&
         (e.op == Op::kIncrement || e.op == Op::kDecrement);
}

// A macro constant by its look: it does not change while the function runs.
bool IsConstantName(std::string_view name) {
  // Every letter must be uppercase and at least one letter must appear: "N_MAX" and "SIZE2" pass,
  // while "n", "_" and "42" do not.
  bool letter = false;
  for (const char c : name) {
    if (c >= 'a' && c <= 'z') return false;
    letter = letter || (c >= 'A' && c <= 'Z');
  }
  return letter;
}

}  // namespace

// Gives p for "p++" or "--p" and e itself otherwise, so "*p++" is judged by the pointer it steps.
NodeId SteppedOperand(const Tree& tree, NodeId e) {
  return IsStep(tree.exprs[e]) ? tree.exprs[e].a : e;
}

// --- deciding -----------------------------------------------------------------

bool PointerPlanner::IsCandidate(const Binding& b) const {
  // Any binding flagged text, reference, static, temp, address_taken or passed is left as a
  // pointer and never planned.
  if (b.text || b.reference || b.type.is_static || b.temp || b.address_taken || b.passed) {
    return false;
  }
  const BaseType base = b.type.base;
  // kNone, kVoid and kString element types give no candidate.
  if (base == BaseType::kNone || base == BaseType::kVoid || base == BaseType::kString) return false;
  // A parameter qualifies as "T *a" or as a one-dimensional "T a[]"; a comma in dims means more
  // than one dimension, as the level count in TryAlias also reads it.
  if (b.is_param) {
    // "T a[]" walks as "T *a" does.
    return (b.pointers == 1 && !b.is_array) ||
           (b.pointers == 0 && b.is_array && b.dims.find(',') == std::string::npos);
  }
  // A local qualifies only as a plain single pointer, never as an array.
  return b.pointers == 1 && !b.is_array;
}

bool PointerPlanner::Candidate(NodeId name) const {
  // Only a bare name counts, and only if its binding index is in range and Plan marked it a
  // candidate.
  if (tree_.exprs[name].kind != ExprKind::kName) return false;
  const std::uint32_t b = expr_binding_[name];
  return b < facts_.size() && facts_[b].candidate;
}

void PointerPlanner::NoteWrittenMember(NodeId target) {
  // Records only the member's name text, so CollectBase later refuses a read through any member of
  // that name, whatever object holds it.
  const Expr& t = tree_.exprs[target];
  if (t.kind == ExprKind::kArrow || t.kind == ExprKind::kMember) written_members_.insert(Text(t.token));
}

// Each use of a candidate is looked at from the node above it: the forms
// a plan covers are met there, and a name reached on its own is any other.
void PointerPlanner::Visit(NodeId id, Context context) {
  if (id == kNone) return;
  const Expr& e = tree_.exprs[id];
  switch (e.kind) {
    // A candidate reached on its own is used in a way no plan can write, such as a comparison or a
    // plain read, so its plan is given up.
    case ExprKind::kName:
      if (Candidate(id)) facts_[BindingAt(id)].bad = true;
      return;
    case ExprKind::kUnary:
    case ExprKind::kPostfix:
      // "*p" and "*p++" are planned forms: a step under the "*" marks p moved rather than bad, and
      // nothing below it is visited.
      if (e.op == Op::kStar && e.kind == ExprKind::kUnary) {
        const NodeId stepped = SteppedOperand(tree_, e.a);
        if (Candidate(stepped)) {
          if (stepped != e.a) facts_[BindingAt(stepped)].moved = true;
          return;
        }
      } else if (e.op == Op::kIncrement || e.op == Op::kDecrement) {
        NoteWrittenMember(e.a);
        if (Candidate(e.a)) {
          Facts& f = facts_[BindingAt(e.a)];
          (context == kStatement ? f.moved : f.bad) = true;
          return;
        }
      }
      Visit(e.a, kInside);
      return;
    // "p->m" of a candidate is a planned form; for any other object the object expression is
    // visited.
    case ExprKind::kArrow:
      if (!Candidate(e.a)) Visit(e.a, kInside);
      return;
    case ExprKind::kSubscript:
      // "p[0]" keeps p open as an alias; any other index marks it indexed, which TryAlias accepts
      // only for an element target.
      if (Candidate(e.a)) {
        if (!IsZero(e.b)) facts_[BindingAt(e.a)].indexed = true;
      } else {
        const Expr& inner = tree_.exprs[e.a];
        // "p[i][j]": p names rows of unknown length.
        if (inner.kind == ExprKind::kSubscript && Candidate(inner.a)) facts_[BindingAt(inner.a)].bad = true;
        Visit(e.a, kInside);
      }
      Visit(e.b, kInside);
      return;
    case ExprKind::kAssign:
      NoteWrittenMember(e.a);
      // Only "=", "+=" and "-=" at statement level are moves, and they are kept in assignments_
      // for TryWalker; any other operator, or an assignment used as a value, makes p bad.
      if (Candidate(e.a)) {
        Facts& f = facts_[BindingAt(e.a)];
        if (context == kStatement &&
            (e.op == Op::kAssign || e.op == Op::kPlusAssign || e.op == Op::kMinusAssign)) {
          f.moved = true;
          assignments_.emplace_back(BindingAt(e.a), id);
          // "p = p + k" moves p by k.
          // "q = p + k" of another pointer p is no use of p that
          // stops p's own plan: q takes p's place then.
          const PointerTarget t = e.op == Op::kAssign ? TargetOf(e.b) : PointerTarget{};
          // The base name of "p + k" or "&p[k]" is deliberately not visited, so it is not marked
          // bad; only the index is.
          if (t.valid && t.element && tree_.exprs[t.base].kind == ExprKind::kName && Candidate(t.base)) {
            Visit(t.index, kInside);
            return;
          }
        } else {
          f.bad = true;
        }
      } else {
        Visit(e.a, kInside);
      }
      Visit(e.b, kInside);
      return;
    case ExprKind::kComma:
      // Both sides keep the context, so "p++, q++" as a statement moves both pointers.
      Visit(e.a, context);
      Visit(e.b, context);
      return;
    // Every other expression puts its children, list included, in the inside context.
    default:
      Visit(e.a, kInside);
      Visit(e.b, kInside);
      Visit(e.c, kInside);
      for (std::uint32_t i = 0; i < e.list_count; ++i) Visit(tree_.lists[e.list_begin + i], kInside);
      return;
  }
}

// scope_end is the end token of the innermost enclosing block or for statement, which bounds an
// alias's write check.
void PointerPlanner::WalkStmt(NodeId id, std::uint32_t scope_end) {
  if (id == kNone) return;
  const Stmt& s = tree_.stmts[id];
  switch (s.kind) {
    case StmtKind::kBlock:
      // Each block hands its own end down as the scope of the declarations directly in it.
      for (std::uint32_t i = 0; i < s.list_count; ++i) WalkStmt(tree_.lists[s.list_begin + i], s.end);
      return;
    case StmtKind::kDeclaration:
      for (std::uint32_t i = 0; i < s.list_count; ++i) {
        const NodeId d_id = tree_.lists[s.list_begin + i];
        const Declarator& d = tree_.declarators[d_id];
        // The expressions in array dimensions are ordinary uses.
        for (std::uint32_t k = 0; k < d.dims_count; ++k) Visit(tree_.lists[d.dims_begin + k], kInside);
        const std::uint32_t b = declarator_binding_[d_id];
        // "T *q = p + k;" as "q = p + k" above.
        const PointerTarget t =
            d.init != kNone && b < facts_.size() && facts_[b].candidate ? TargetOf(d.init) : PointerTarget{};
        if (t.valid && t.element && tree_.exprs[t.base].kind == ExprKind::kName && Candidate(t.base)) {
          Visit(t.index, kInside);
        } else {
          Visit(d.init, kInside);
        }
        // The initializer, the declaration's end and the scope end are what TryAlias and TryWalker
        // later read.
        if (b < facts_.size() && facts_[b].candidate) {
          Facts& f = facts_[b];
          // Declared twice in one block: two starts, no plan.
          if (f.declared_end != 0) f.bad = true;
          f.init = d.init;
          f.declared_end = d.end;
          f.scope_end = scope_end;
        }
      }
      return;
    case StmtKind::kFor:
      // A for's declarations are scoped to the for itself; its step counts as a statement, so
      // "p++" there moves p, while the condition is inside.
      WalkStmt(s.init, s.end);
      Visit(s.expr, kInside);
      Visit(s.step, kStatement);
      WalkStmt(s.body, s.end);
      return;
    case StmtKind::kExpression:
      Visit(s.expr, kStatement);
      return;
    case StmtKind::kError: case StmtKind::kGoto:
    case StmtKind::kLabel:
      // Kept as written: what they do to a name is not known.
      for (std::uint32_t t = s.first; t < s.end; ++t) {
        // Names are kept by text, so a name shared by two bindings closes both in Plan and in the
        // dependency checks.
        if (tokens_.code[t].kind == TokenKind::kIdentifier) kept_names_.insert(Text(t));
      }
      return;
    // Conditions and returned values are inside uses; bodies and else branches keep the enclosing
    // scope_end.
    default:
      Visit(s.expr, kInside);
      WalkStmt(s.body, scope_end);
      WalkStmt(s.other, scope_end);
      return;
  }
}

bool PointerPlanner::IsZero(NodeId e) const {
  const Expr& x = tree_.exprs[e];
  // Only the exact spelling "0" counts; "00" or "0x0" are treated as nonzero indexes.
  return x.kind == ExprKind::kNumber && Text(x.token) == "0";
}

// Reads a pointer value as {base, index, element, valid}: "a + k" in either order gives element k
// of an array or pointer name a, "s->m + k" element k of the member, "&a[k]" element k of a, and
// "&x" the object x itself. Example: "p + 2" gives base p, index 2, element true, while "p - 2" is
// invalid.
PointerTarget PointerPlanner::TargetOf(NodeId e) const {
  const auto pointer_name = [&](NodeId n) {
    if (tree_.exprs[n].kind != ExprKind::kName || expr_binding_[n] == kNone) return false;
    const Binding& b = (*bindings_)[expr_binding_[n]];
    return !b.text && (b.is_array || b.pointers > 0);
  };
  const Expr& x = tree_.exprs[e];
  switch (x.kind) {
    case ExprKind::kName:
      if (pointer_name(e)) return {e, kNone, true, true};
      return {};
    case ExprKind::kBinary: {
      if (x.op != Op::kPlus) return {};
      if (pointer_name(x.a)) return {x.a, x.b, true, true};
      if (pointer_name(x.b)) return {x.b, x.a, true, true};
      const ExprKind a = tree_.exprs[x.a].kind;
      if (a == ExprKind::kArrow || a == ExprKind::kMember) return {x.a, x.b, true, true};
      return {};
    }
    case ExprKind::kUnary: {
      if (x.op != Op::kAmp) return {};
      const Expr& object = tree_.exprs[x.a];
      if (object.kind == ExprKind::kSubscript) return {object.a, object.b, true, true};
      if (object.kind == ExprKind::kName || object.kind == ExprKind::kMember ||
          object.kind == ExprKind::kArrow) {
        return {x.a, kNone, false, true};
      }
      return {};
    }
    default:
      return {};
  }
}

// Equal base types, and for named types the same name text.
bool PointerPlanner::SameElementType(std::uint32_t a, std::uint32_t b) const {
  const CType& x = (*bindings_)[a].type;
  const CType& y = (*bindings_)[b].type;
  if (x.base != y.base) return false;
  return x.base != BaseType::kNamed || Text(x.name_token) == Text(y.name_token);
}

bool PointerPlanner::WrittenBetween(std::uint32_t b, std::uint32_t first, std::uint32_t end) {
  // Each binding's write positions are collected once per Plan; the binary search needs uses
  // listed in token order. Example: writes at 10 and 40 with the window 12 to 40 find 40, which is
  // not below 40, so no write counts.
  std::vector<std::uint32_t>& writes = writes_[b];
  if (!writes_known_[b]) {
    writes.clear();
    for (const auto& [token, use] : (*bindings_)[b].uses) {
      if ((use & kWriteBit) != 0) writes.push_back(token);
    }
    writes_known_[b] = true;
  }
  const auto it = std::lower_bound(writes.begin(), writes.end(), first);
  return it != writes.end() && *it < end;
}

// An array a walker may index: an unplanned local one-dimensional array or a parameter shaped as
// in IsCandidate, with the same element type as the pointer.
bool PointerPlanner::WalkableArray(std::uint32_t array, std::uint32_t pointer) {
  if (array == kNone || array == pointer || array >= facts_.size()) return false;
  const Binding& r = (*bindings_)[array];
  if (r.text || r.address_taken || r.reference || plans_[array].role != PointerRole::kNone) return false;
  const bool local_array = !r.is_param && r.is_array && r.pointers == 0 && r.dims.find(',') == std::string::npos;
  const bool param = r.is_param && ((r.pointers == 1 && !r.is_array) ||
                                    (r.pointers == 0 && r.is_array && r.dims.find(',') == std::string::npos));
  if (!local_array && !param) return false;
  // A binding with no uses, or whose first use is a kept name, is refused.
  if (r.uses.empty() || kept_names_.count(Text(r.uses.front().first)) > 0) return false;
  // Never assigned as a whole; a local array's first use is its declaration.
  const std::uint32_t from = param ? 0 : r.uses.front().first + 1;
  if (WrittenBetween(array, from, kNoEnd)) return false;
  return SameElementType(array, pointer);
}

PointerTarget PointerPlanner::WalkTargetOf(NodeId value) const {
  // A bare member value also counts, as element 0 of the array it holds.
  const PointerTarget t = TargetOf(value);
  if (t.valid) return t;
  const ExprKind kind = tree_.exprs[value].kind;
  // "p = s->items": the array a member holds.
  if (kind == ExprKind::kArrow || kind == ExprKind::kMember) return {value, kNone, true, true};
  return {};
}

// Compares token by token, so spacing does not matter, but "(s)->items" differs from "s->items".
bool PointerPlanner::SameText(NodeId a, NodeId b) const {
  const Expr& x = tree_.exprs[a];
  const Expr& y = tree_.exprs[b];
  if (x.end - x.first != y.end - y.first) return false;
  for (std::uint32_t i = 0; i < x.end - x.first; ++i) {
    if (Text(x.first + i) != Text(y.first + i)) return false;
  }
  return true;
}

// A member array a walker may walk: "s->items", "v.points", reached from a
// parameter or local that is never assigned as a whole.
bool PointerPlanner::WalkableMember(NodeId root) {
  // deps_ gathers every binding the member expression names; no subscript may appear, so
  // "s->rows[i].items" is refused.
  deps_.clear();
  std::uint32_t object = kNone;
  int subscripts = 0;
  if (!CollectBase(root, true, object, subscripts) || subscripts > 0) return false;
  for (const std::uint32_t d : deps_) {
    const Binding& dep = (*bindings_)[d];
    // Each dependency must be unplanned with its address not taken, a pointer only if it is a
    // parameter, and never written after its declaration.
    if (d >= plans_.size() || plans_[d].role != PointerRole::kNone || dep.address_taken) return false;
    if (dep.pointers > 0 && !dep.is_param) return false;
    if (dep.uses.empty() || kept_names_.count(Text(dep.uses.front().first)) > 0) return false;
    if (WrittenBetween(d, dep.is_param ? 0 : dep.uses.front().first + 1, kNoEnd)) return false;
  }
  return true;
}

// A walker needs every value the pointer receives to point into one root array, or into one member
// expression compared by text. A walking parameter is its own root, so only "p = p + k" forms fit
// it.
bool PointerPlanner::TryWalker(std::uint32_t b) {
  const Facts& f = facts_[b];
  const bool param = (*bindings_)[b].is_param;
  std::uint32_t root = param ? b : kNone;
  NodeId member = kNone;
  // Each value the pointer is given names an element of the one array.
  const auto same_array = [&](NodeId value) {
    const PointerTarget t = WalkTargetOf(value);
    if (!t.valid || !t.element) return false;
    const ExprKind kind = tree_.exprs[t.base].kind;
    if (kind == ExprKind::kName) {
      const std::uint32_t r = BindingAt(t.base);
      if (r == b) return true;  // "p = p + k"
      if (param || member != kNone) return false;
      // "q = p + k" of a walker p planned before (a walking parameter, or a
      // local declared earlier): q walks p's array from p's offset.
      if (r != kNone && r < plans_.size() && plans_[r].role == PointerRole::kWalker && plans_[r].member == kNone) {
        if (!SameElementType(r, b)) return false;
        if (root == kNone) root = plans_[r].array;
        return plans_[r].array == root;
      }
      if (root == kNone) {
        if (!WalkableArray(r, b)) return false;
        root = r;
      }
      return r == root;
    }
    // A member array is only for locals that have no array root yet.
    if ((kind != ExprKind::kArrow && kind != ExprKind::kMember) || param || root != kNone) return false;
    if (member == kNone) {
      if (!WalkableMember(t.base)) return false;
      member = t.base;
      return true;
    }
    return SameText(member, t.base);
  };
  // A local's initializer is checked first, so it fixes the root before any assignment is compared
  // with it.
  if (!param && f.init != kNone && !same_array(f.init)) return false;
  // The assignments are sorted by pointer: those of b in one range.
  const auto first = std::lower_bound(assignments_.begin(), assignments_.end(),
                                      std::pair<std::uint32_t, NodeId>(b, 0));
  // Pairing b with 0 makes lower_bound land on b's first pair.
  for (auto it = first; it != assignments_.end() && it->first == b; ++it) {
    // "+=" and "-=" stay on the same array and need no check here.
    if (tree_.exprs[it->second].op == Op::kAssign && !same_array(tree_.exprs[it->second].b)) return false;
  }
  if (member != kNone) {
    PointerPlan& plan = plans_[b];
    plan.role = PointerRole::kWalker;
    plan.member = member;
    plan.offset = AddOffset(b);
    return true;
  }
  // A local with no initializer and only "+=" steps has no array and gets no plan.
  if (root == kNone) return false;
  PointerPlan& plan = plans_[b];
  plan.role = PointerRole::kWalker;
  plan.array = root;
  plan.offset = AddOffset(b);
  // A parameter root is marked subscripted so the translator writes it as an array.
  if ((*bindings_)[root].is_param) (*bindings_)[root].subscripted = true;
  return true;
}

// The integer local that holds a walker's offset, under a fresh name: C
// names have no "偏移".
std::uint32_t PointerPlanner::AddOffset(std::uint32_t pointer) {
  std::vector<Binding>& bindings = *bindings_;
  // names_ is cleared in each Plan and filled from the bindings on the first call; each new offset
  // name is added as it is chosen. Example: "p_偏移", then "p_偏移2" if that is taken.
  if (names_.empty()) {
    for (const Binding& x : bindings) names_.insert(x.e_name);
  }
  std::string name = bindings[pointer].e_name + "_偏移";
  for (int n = 2; names_.count(name) > 0; ++n) {
    name = bindings[pointer].e_name + "_偏移" + std::to_string(n);
  }
  names_.insert(name);
  Binding offset;
  offset.e_name = std::move(name);
  offset.type.base = BaseType::kInt;
  // declared is the index the new binding takes. push_back may move every binding, so no Binding
  // reference may be held across this call.
  offset.declared = static_cast<std::uint32_t>(bindings.size());
  bindings.push_back(std::move(offset));
  return static_cast<std::uint32_t>(bindings.size() - 1);
}

// The names of an alias's object, "a" of "&a[i]" or "s" of "&s->m": one
// binding, reached through members and subscripts only.
bool PointerPlanner::CollectBase(NodeId e, bool last_member_fixed, std::uint32_t& object,
                                 int& subscripts) {
  // last_member_fixed applies only to the outermost member; deeper members and subscripted objects
  // pass false. An arrow is accepted only on a single-pointer parameter, and each subscript's
  // index must pass CollectIndex.
  const Expr& x = tree_.exprs[e];
  switch (x.kind) {
    case ExprKind::kName:
      if (expr_binding_[e] == kNone) return false;
      object = expr_binding_[e];
      deps_.push_back(object);
      return true;
    case ExprKind::kSubscript:
      if (!CollectBase(x.a, false, object, subscripts)) return false;
      ++subscripts;
      return CollectIndex(x.b);
    case ExprKind::kMember:
      // A pointer member named by the alias must keep its value.
      if (last_member_fixed && written_members_.count(Text(x.token)) > 0) return false;
      return CollectBase(x.a, false, object, subscripts);
    case ExprKind::kArrow: {
      if (last_member_fixed && written_members_.count(Text(x.token)) > 0) return false;
      const Expr& a = tree_.exprs[x.a];
      if (a.kind != ExprKind::kName || expr_binding_[x.a] == kNone) return false;
      const Binding& s = (*bindings_)[expr_binding_[x.a]];
      if (!s.is_param || s.pointers != 1) return false;
      object = expr_binding_[x.a];
      deps_.push_back(object);
      return true;
    }
    default:
      return false;
  }
}

// An index whose value only its names decide.
bool PointerPlanner::CollectIndex(NodeId e) {
  // Example: "i + 1", "N - 1" with an unbound uppercase N, and "(int)i" pass, while "f(i)", "a[i]"
  // and an unbound lowercase "n" fail.
  const Expr& x = tree_.exprs[e];
  switch (x.kind) {
    case ExprKind::kName:
      if (expr_binding_[e] == kNone) return IsConstantName(Text(x.token));
      deps_.push_back(expr_binding_[e]);
      return true;
    case ExprKind::kNumber: case ExprKind::kChar: case ExprKind::kSizeof:
      return true;
    case ExprKind::kBinary:
      return CollectIndex(x.a) && CollectIndex(x.b);
    case ExprKind::kUnary:
      return (x.op == Op::kMinus || x.op == Op::kPlus || x.op == Op::kTilde) && CollectIndex(x.a);
    case ExprKind::kCast:
      return x.pointers == 0 && CollectIndex(x.a);
    default:
      return false;
  }
}

// An alias needs an unmoved pointer whose initializer names one fixed place, checked in shape,
// levels and dependencies.
bool PointerPlanner::TryAlias(std::uint32_t b) {
  const Facts& f = facts_[b];
  PointerTarget t = TargetOf(f.init);
  if (!t.valid) {
    // "T *q = s->m": the pointer a member holds, an array where q is
    // indexed, else the one object q names.
    const ExprKind init = tree_.exprs[f.init].kind;
    if (init != ExprKind::kArrow && init != ExprKind::kMember) return false;
    t = {f.init, kNone, f.indexed, true};
  }
  if (tree_.exprs[t.base].kind == ExprKind::kName && t.element) {
    // "&rows[i]" of an alias "rows = s->rows": the element of what rows names.
    const std::uint32_t inner = BindingAt(t.base);
    if (inner < plans_.size() && plans_[inner].role == PointerRole::kAlias) {
      const PointerTarget& named = plans_[inner].target;
      if (!named.element || named.index != kNone) return false;
      t.base = named.base;
    }
  }
  // An indexed alias such as "q[2]" must point at an element, not at a single object.
  if (!t.element && f.indexed) return false;
  deps_.clear();
  std::uint32_t object = kNone;
  int subscripts = 0;
  const bool member_value = t.base == f.init;
  if (!CollectBase(t.base, t.element || member_value, object, subscripts)) return false;
  if (t.index != kNone && !CollectIndex(t.index)) return false;
  std::vector<Binding>& bindings = *bindings_;
  const Binding& o = bindings[object];
  const bool pointer_param = o.is_param && o.pointers == 1 && !o.is_array;
  const ExprKind base = tree_.exprs[t.base].kind;
  if (base == ExprKind::kName || base == ExprKind::kSubscript) {
    // The object or its element has the pointer's type.
    if (o.text || !SameElementType(object, b)) return false;
    // Example: "int m[3][4]; int *q = &m[i][0];" has levels 2, and one subscript plus the element
    // makes 2; "int *q = &x" of an int x gives 0 and 0; a local pointer object gives -1, which
    // nothing matches.
    const int levels = o.is_array ? 1 + static_cast<int>(std::count(o.dims.begin(), o.dims.end(), ','))
                       : pointer_param ? 1
                       : o.pointers == 0 ? 0
                                         : -1;
    if (subscripts + (t.element ? 1 : 0) != levels) return false;
  }
  // From the end of q's declaration to the end of its scope, nothing that the alias names may be
  // written, so the place it names stays the same at each use.
  for (const std::uint32_t d : deps_) {
    const Binding& dep = bindings[d];
    if (d >= plans_.size() || plans_[d].role != PointerRole::kNone) return false;
    if (dep.address_taken && !(d == object && dep.pointers == 0)) return false;
    if (dep.pointers > 0 && !dep.is_param) return false;
    if (dep.uses.empty() || kept_names_.count(Text(dep.uses.front().first)) > 0) return false;
    if (WrittenBetween(d, f.declared_end, f.scope_end)) return false;
  }
  PointerPlan& plan = plans_[b];
  plan.role = PointerRole::kAlias;
  plan.target = t;
  // "&p[i]" of a pointer parameter makes it an array; "&s->m" does not.
  if (pointer_param && (base == ExprKind::kName || base == ExprKind::kSubscript) &&
      subscripts + (t.element ? 1 : 0) > 0) {
    bindings[object].subscripted = true;
  }
  return true;
}

void PointerPlanner::Plan(const Function& f, std::vector<Binding>& bindings) {
  bindings_ = &bindings;
  const std::size_t count = bindings.size();
  // facts_ and plans_ are rebuilt for each function, one entry per binding present at the start.
  facts_.assign(count, {});
  plans_.assign(count, {});
  bool any = false;
  for (std::size_t b = 0; b < count; ++b) {
    facts_[b].candidate = IsCandidate(bindings[b]);
    any = any || facts_[b].candidate;
  }
  // Without a candidate the body is not walked and every plan stays kNone.
  if (!any) return;
  assignments_.clear();
  written_members_.clear();
  kept_names_.clear();
  if (writes_.size() < count) writes_.resize(count);
  // writes_ only grows; writes_known_ is reset so each write list is rebuilt for this function.
  writes_known_.assign(count, false);
  WalkStmt(f.body, tree_.stmts[f.body].end);
  // Sorted by binding first, for TryWalker's range search.
  std::sort(assignments_.begin(), assignments_.end());
  names_.clear();
  // A candidate is open when it is not bad and its first use is not a kept name.
  const auto open = [&](std::uint32_t b) {
    const Facts& facts = facts_[b];
    if (!facts.candidate || facts.bad) return false;
    const Binding& x = bindings[b];
    return x.uses.empty() || kept_names_.count(Text(x.uses.front().first)) == 0;
  };
  // Parameters first, then locals in the order of their declarations: a
  // walker set from another walker ("q = p + k") finds p's plan made.
  for (std::uint32_t b = 0; b < count; ++b) {
    // Only moved parameters can walk; an unmoved parameter keeps its pointer.
    if (bindings[b].is_param && facts_[b].moved && open(b)) TryWalker(b);
  }
  for (std::uint32_t b = 0; b < count; ++b) {
    if (bindings[b].is_param || !open(b)) continue;
    const Facts& facts = facts_[b];
    // An unmoved local with an initializer tries an alias first; if that fails, or the local
    // moves, it tries a walker. Offset bindings added meanwhile lie past count and are never
    // planned.
    if (!facts.moved && facts.init != kNone && TryAlias(b)) continue;
    TryWalker(b);
  }
}

// --- writing, the translator's side -------------------------------------------

const PointerPlan* Translator::PlanOf(NodeId name) const {
  // nullptr for a non-name or an unbound name; otherwise whatever pointers_.Of gives for the
  // binding.
  if (tree_.exprs[name].kind != ExprKind::kName) return nullptr;
  const std::uint32_t b = expr_binding_[name];
  return b == kNone ? nullptr : pointers_.Of(b);
}

// A small integer literal, "3" or "-3"; plain decimal only ("010" is octal).
std::optional<long long> Translator::SmallLiteral(NodeId k) const {
  const Expr& e = tree_.exprs[k];
  if (e.kind == ExprKind::kUnary && e.op == Op::kMinus) {
    const auto value = SmallLiteral(e.a);
    return value ? std::optional<long long>(-*value) : std::nullopt;
  }
  if (e.kind != ExprKind::kNumber) return std::nullopt;
  const std::string_view digits = Text(e.token);
  // Fewer than 10 digits keeps stoll from overflowing; hex, suffixes and leading zeros give
  // nullopt, and "-3" comes from the unary minus case.
  if (digits.empty() || digits.size() >= 10 || (digits[0] == '0' && digits.size() > 1) ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stoll(std::string(digits));
}

// " ＋ k ＋ 1" after an index already written: a literal k folded in.
void Translator::WriteIndexTail(NodeId k, std::string& out) {
  // kNone counts as 0. Example: k 2 gives " ＋ 3", k -1 writes nothing, k -4 gives " － 3";
  // otherwise WriteOffset writes k with 1 added.
  const auto value = k == kNone ? std::optional<long long>(0) : SmallLiteral(k);
  if (value) {
    const long long sum = *value + 1;
    if (sum != 0) out.append(sum > 0 ? " ＋ " : " － ").append(std::to_string(sum > 0 ? sum : -sum));
    return;
  }
  out.append(" ＋ ");
  WriteOffset(k, 1, out);
}

// The array a pointer points into, which may be a row ("&m[i][0]" points
// into "m[i]"): its element is written after it.
void Translator::WriteRow(NodeId base, std::string& out) {
  // The old flag is restored, so only this one Write sees it set.
  const bool outer = row_allowed_;
  row_allowed_ = true;
  Write(base, out);
  row_allowed_ = outer;
}

// extra is the subscript of "p[k]" and kNone for "*p". Example: a walker over a with offset p_偏移
// writes "p[2]" as "a [p_偏移 ＋ 3]" and "*p" as "a [p_偏移 ＋ 1]".
void Translator::WritePointee(const PointerPlan& plan, NodeId extra, std::string& out) {
  if (extra != kNone && Kind(extra) != ValueKind::kInt) {
    Fail("pointer arithmetic", extra);
    return;
  }
  if (plan.role == PointerRole::kWalker) {
    if (plan.member != kNone) {
      WriteRow(plan.member, out);
    } else {
      out.append(bindings_[plan.array].e_name);
    }
    out.append(" [").append(bindings_[plan.offset].e_name);
    WriteIndexTail(extra, out);
    out.push_back(']');
    return;
  }
  const PointerTarget& t = plan.target;
  WriteRow(t.base, out);
  if (!t.element) return;  // the planner let only q[0] through
  if (t.index != kNone && Kind(t.index) != ValueKind::kInt) {
    Fail("pointer arithmetic", t.index);
    return;
  }
  // For an alias of "&a[i]", "*q" writes i with 1 added, "q[2]" adds 3 to i, and a non-literal
  // extra writes i at the add level followed by its tail.
  out.append(" [");
  if (t.index == kNone && extra == kNone) {
    out.append("1");
  } else if (t.index == kNone) {
    WriteOffset(extra, 1, out);
  } else if (extra == kNone) {
    WriteOffset(t.index, 1, out);
  } else if (const auto k = SmallLiteral(extra)) {
    WriteOffset(t.index, *k + 1, out);
  } else {
    WriteOperand(t.index, kAddLevel, out);
    WriteIndexTail(extra, out);
  }
  out.push_back(']');
}

bool Translator::WritePlannedDeref(NodeId operand, std::string& out) {
  const NodeId name = SteppedOperand(tree_, operand);
  const PointerPlan* plan = PlanOf(name);
  if (plan == nullptr) return false;
  if (name != operand) {
    const Expr& step = tree_.exprs[operand];
    const bool prefix = step.kind == ExprKind::kUnary;
    // Only a walker's offset can be stepped, by prefix into hoist_.pre or by postfix into
    // hoist_.post; true is returned even after Fail, so the caller writes nothing more.
    if (plan->role != PointerRole::kWalker || !hoist_.allowed || (!prefix && !hoist_.post_allowed)) {
      Fail("side effect inside an expression", operand);
      return true;
    }
    (prefix ? hoist_.pre : hoist_.post)
        .push_back(StepLine(bindings_[plan->offset].e_name, step.op == Op::kIncrement, BaseType::kInt));
    hoist_.bindings.push_back(expr_binding_[name]);
  }
  WritePointee(*plan, kNone, out);
  return true;
}

bool Translator::WritePlannedMember(const Expr& arrow, std::string& out) {
  // "p->m" becomes the pointee followed by ".m".
  const PointerPlan* plan = PlanOf(arrow.a);
  if (plan == nullptr) return false;
  WritePointee(*plan, kNone, out);
  out.push_back('.');
  out.append(Text(arrow.token));
  return true;
}

bool Translator::WritePlannedSubscript(const Expr& subscript, std::string& out) {
  const PointerPlan* plan = PlanOf(subscript.a);
  if (plan == nullptr) return false;
  WritePointee(*plan, subscript.b, out);
  return true;
}

bool Translator::PlannedStepLine(const Expr& step, std::vector<std::string>& lines) {
  const PointerPlan* plan = PlanOf(step.a);
  if (plan == nullptr) return false;
  // An alias names one fixed place and cannot be stepped.
  if (plan->role != PointerRole::kWalker) {
    Fail("pointer arithmetic", step.a);
    return true;
  }
  lines.push_back(StepLine(bindings_[plan->offset].e_name, step.op == Op::kIncrement, BaseType::kInt));
  return true;
}

// The offset line of "p = a + k", "p += k", "p -= k" and of "T *p = a".
bool Translator::WalkerSetLines(const PointerPlan& plan, std::uint32_t pointer, Op op,
                                NodeId value, std::vector<std::string>& lines) {
  hoist_.Reset();
  // Steps inside the value are hoisted around the offset line by FinishHoist.
  hoist_.allowed = hoist_.post_allowed = true;
  const std::string& offset = bindings_[plan.offset].e_name;
  std::string line = offset + " ＝ ";
  if (op == Op::kAssign) {
    const PointerTarget t = pointers_.WalkTargetOf(value);
    if (!t.valid || !t.element) return Fail("pointer assignment", value);
    // "p = p + k" writes "off ＝ off ＋ k"; "q = p + k" of another walker starts from p's offset;
    // otherwise "a + k" gives "off ＝ k" and "a" gives "off ＝ 0", the array itself having been
    // checked by the planner.
    const bool self = tree_.exprs[t.base].kind == ExprKind::kName && expr_binding_[t.base] == pointer;
    // "q = p + k" of another walker p: from p's offset.
    const PointerPlan* other = self ? nullptr : PlanOf(t.base);
    if (other != nullptr && (other->role != PointerRole::kWalker || other->member != kNone)) {
      return Fail("pointer assignment", value);
    }
    if (t.index != kNone && Kind(t.index) != ValueKind::kInt) return Fail("pointer arithmetic", t.index);
    if (self || other != nullptr) {
      line.append(self ? offset : bindings_[other->offset].e_name);
      if (t.index != kNone) {
        line.append(" ＋ ");
        WriteOperand(t.index, kAddLevel, line);
      }
    } else if (t.index == kNone) {
      line.append("0");
    } else {
      Write(t.index, line);
    }
  } else if (op == Op::kPlusAssign || op == Op::kMinusAssign) {
    if (Kind(value) != ValueKind::kInt) return Fail("pointer arithmetic", value);
    const bool plus = op == Op::kPlusAssign;
    line.append(offset).append(plus ? " ＋ " : " － ");
    // After a minus, the value is written at the multiply level, one level tighter than ＋ and －.
    WriteOperand(value, plus ? kAddLevel : kMultiplyLevel, line);
  } else {
    return Fail("pointer assignment", value);
  }
  return FinishHoist({value}, std::move(line), lines);
}

bool Translator::PlannedAssignLines(NodeId lhs, Op op, NodeId rhs, std::vector<std::string>& lines,
                                    bool& ok) {
  // The result says whether lhs was planned; ok carries whether its lines were written.
  const PointerPlan* plan = PlanOf(lhs);
  if (plan == nullptr) return false;
  ok = plan->role == PointerRole::kWalker
           ? WalkerSetLines(*plan, expr_binding_[lhs], op, rhs, lines)
           : Fail("pointer assignment", lhs);
  return true;
}

bool Translator::EmitPlannedDeclaration(const PointerPlan& plan, std::uint32_t pointer,
                                        const Declarator& d) {
  // A walker's initializer becomes its first offset line, emitted at the declaration's end.
  if (plan.role != PointerRole::kWalker || d.init == kNone) return true;  // an alias writes nothing
  std::vector<std::string> lines;
  return WalkerSetLines(plan, pointer, Op::kAssign, d.init, lines) && EmitLines(lines, d.end);
}

}  // namespace c2e::full
