// Initialiser lists of locals, and the memset / memcpy calls that zero or
// copy a whole variable: E has no initialiser, so each becomes assignments
// of the elements or members that need one.
//
// E zeroes a local on each entry to the subroutine, so a declaration that
// runs at most once per call (not inside a loop) needs no line for a zero;
// inside a loop every element is set again on every turn: an array through
// 重定义数组, which zeroes it, then its other values.
//
// Example: "int best[3][4] = {0};" at the top of a function writes nothing;
// inside a loop it is "重定义数组 (best, 假, 3, 4)". "int a[2][2] = {1, 2,
// [1][1] = 5};" is "a [1] [1] ＝ 1" / "a [1] [2] ＝ 2" / "a [2] [2] ＝ 5".
// "Vec2 v = { .y = 1 };" of a struct defined in the text is "v.y ＝ 1"
// (and "v.x ＝ 0" first inside a loop); of a struct whose members are not
// known, the same when it runs once, and kept as C inside a loop.
//
// Relies on the name walk (bindings, loops) of translate.cpp and on the
// struct definitions that structs.cpp learns.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/full/parser.h"
#include "engine/full/translate.h"

namespace c2e::full {
namespace {

// The dimensions of a binding as numbers ("3,4" gives 3 and 4); empty when
// one is no number (an array sized where it is declared).
std::vector<long long> Extents(const Binding& b) {
  std::vector<long long> extents;
  if (!b.redim.empty()) return extents;
  long long value = 0;
  bool digits = false;
  for (const char c : b.dims) {
    if (c == ',') {
      if (!digits) return {};
      extents.push_back(value);
      value = 0;
      digits = false;
    } else if (c >= '0' && c <= '9' && value < 100'000'000) {
      value = value * 10 + (c - '0');
      digits = true;
    } else {
      return {};
    }
  }
  if (!digits || value == 0) return {};
  extents.push_back(value);
  return extents;
}

}  // namespace

// A value C stores as zero: 0, 0.0f, '\0', NULL, false, -0 and casts of them.
bool Translator::IsZeroValue(NodeId id) const {
  const Expr& e = tree_.exprs[id];
  switch (e.kind) {
    case ExprKind::kNumber: {
      const auto n = DecimalLiteral(Text(e.token));
      if (!n) return false;
      for (const char c : n->text) {
        if (c == 'e' || c == 'E') break;
        if (c != '0' && c != '.' && c != '-') return false;
      }
      return true;
    }
    case ExprKind::kChar: {
      const auto v = CharacterValue(Text(e.token));
      return v && *v == 0;
    }
    case ExprKind::kName: {
      if (BindingOf(id) != nullptr) return false;
      const std::string_view name = Text(e.token);
      return name == "NULL" || name == "false" || name == "FALSE" || name == "nullptr";
    }
    case ExprKind::kUnary:
      return (e.op == Op::kMinus || e.op == Op::kPlus) && IsZeroValue(e.a);
    case ExprKind::kCast: case ExprKind::kCompound:
      return IsZeroValue(e.a);
    case ExprKind::kInitList:
      for (std::uint32_t k = 0; k < e.list_count; ++k) {
        if (!IsZeroValue(tree_.lists[e.list_begin + k])) return false;
      }
      return true;
    default:
      return false;
  }
}

// The value of an integer constant: a literal, a character, negated.
std::optional<long long> Translator::ConstantValue(NodeId id) const {
  const Expr& e = tree_.exprs[id];
  if (e.kind == ExprKind::kChar) return CharacterValue(Text(e.token));
  if (e.kind == ExprKind::kUnary && e.op == Op::kMinus) {
    const auto v = ConstantValue(e.a);
    return v ? std::optional<long long>(-*v) : std::nullopt;
  }
  if (e.kind != ExprKind::kNumber) return std::nullopt;
  const auto n = DecimalLiteral(Text(e.token));
  if (!n || n->kind != ValueKind::kInt || n->text.size() > 12) return std::nullopt;
  return std::stoll(n->text);
}

bool Translator::EmitInitialiser(NodeId d_id) {
  const Declarator& d = tree_.declarators[d_id];
  const Binding& b = bindings_[declarator_binding_[d_id]];
  const Expr& init = tree_.exprs[d.init];
  const ValueKind kind = b.text ? ValueKind::kText : ScalarKind(b.type);
  // A static local is set once, while it still holds E's zeros.
  const bool fresh = b.type.is_static || loop_spans_.empty();
  if (init.kind == ExprKind::kCompound && !b.is_array && b.pointers == 0) {
    // "T v = (T){...};" is "T v = {...};" (v is not yet there to be read):
    // of a struct whose members are not known, only zeros where E's are.
    const DataType* type = DataTypeNamed(tree_.types[init.count]);
    if (type != nullptr) return EmitStructValueInitialiser(b, *type, d.init, d.end, fresh);
    if (!IsZeroValue(init.a) || !fresh) return LiteralType(d.init) != nullptr;
    return EmitStructInitialiser(b, init.a, d.end, fresh);
  }
  if (init.kind != ExprKind::kInitList) {
    if (b.is_array) return Fail("array initialiser", d.init);
    init_store_ = b.type.base;
    const bool ok = EmitAssign(kNone, b.e_name, kind, Op::kAssign, d.init, d.end);
    init_store_ = BaseType::kNone;
    return ok;
  }
  if (b.is_array) {
    // "T a[] = {...}" is as long as its list, the size Declare gave it,
    // unless designators or values without braces say otherwise.
    for (std::uint32_t k = 0; d.unsized && k < init.list_count; ++k) {
      const ExprKind item = tree_.exprs[tree_.lists[init.list_begin + k]].kind;
      if (item == ExprKind::kDesignated || (d.dims_count > 1 && item != ExprKind::kInitList)) {
        return Fail("initialiser list", d.init);
      }
    }
    return EmitArrayInitialiser(b, d.init, d.end, fresh);
  }
  if (b.pointers == 0 && kind != ValueKind::kUnknown && b.type.base != BaseType::kNamed) {
    // "int n = { 5 };": braces around a scalar.
    if (init.list_count == 0) {
      if (!fresh) writer_.Line(b.e_name + (kind == ValueKind::kBool ? " ＝ 假" : " ＝ 0"), d.end);
      return true;
    }
    const NodeId item = tree_.lists[init.list_begin];
    if (init.list_count != 1 || tree_.exprs[item].kind == ExprKind::kInitList ||
        tree_.exprs[item].kind == ExprKind::kDesignated) {
      return Fail("initialiser list", d.init);
    }
    init_store_ = b.type.base;
    const bool ok = EmitAssign(kNone, b.e_name, kind, Op::kAssign, item, d.end);
    init_store_ = BaseType::kNone;
    return ok;
  }
  // A data type with members of other data types: read whole from the
  // definitions, where the scalar table of structs.cpp has none.
  if (b.type.base == BaseType::kNamed && structs_.count(Text(b.type.name_token)) == 0) {
    if (const DataType* type = DataTypeNamed(b.type)) {
      return EmitStructValueInitialiser(b, *type, d.init, d.end, fresh);
    }
  }
  return EmitStructInitialiser(b, d.init, d.end, fresh);
}

// C's rules for an array's list: a nested list fills the next element of
// the dimension it stands in, a value without braces the next scalar (so
// "{1, 2, 3, 4}" fills a [2] [2] row by row), and "[k] =" moves to
// element k of the dimension. Only the values that are no zero are
// written, after 重定义数组 where the array is not fresh.
bool Translator::EmitArrayInitialiser(const Binding& b, NodeId list, std::uint32_t end_token,
                                      bool fresh) {
  const std::vector<long long> extents = Extents(b);
  if (extents.empty()) return Fail("initialiser list", list);
  const std::size_t dims = extents.size();
  // Scalars in one element of each dimension.
  std::vector<long long> stride(dims, 1);
  for (std::size_t k = dims - 1; k > 0; --k) stride[k - 1] = stride[k] * extents[k];
  std::vector<std::pair<long long, NodeId>> values;  // offset, value; a later one wins
  long long last = -1;  // the largest offset set so far
  const auto set = [&](long long offset, NodeId value) {
    // Lists go forward but for designators: a table of thousands of values
    // is not searched at each one.
    if (offset > last) {
      last = offset;
      values.emplace_back(offset, value);
      return;
    }
    for (auto& v : values) {
      if (v.first == offset) {
        v.second = value;
        return;
      }
    }
    values.emplace_back(offset, value);
  };
  // The items [items, items + count) into the element at base of the
  // aggregate at level (0: the whole array).
  const std::function<bool(const NodeId*, std::uint32_t, std::size_t, long long)> fill =
      [&](const NodeId* items, std::uint32_t count, std::size_t level, long long base) -> bool {
    const long long size = extents[level] * stride[level];
    long long at = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
      NodeId item = items[k];
      if (tree_.exprs[item].kind == ExprKind::kDesignated) {
        const Expr& d = tree_.exprs[item];
        const auto index = d.a != kNone ? ConstantValue(d.a) : std::nullopt;
        if (!index || *index < 0 || *index >= extents[level]) return Fail("initialiser list", item);
        at = *index * stride[level];
        item = d.b;
        if (tree_.exprs[item].kind == ExprKind::kDesignated) {
          // "[1][2] = 5": the rest of the chain inside element 1.
          if (level + 1 >= dims || !fill(&item, 1, level + 1, base + at)) {
            return Fail("initialiser list", item);
          }
          at += stride[level];
          continue;
        }
      }
      if (at >= size) return Fail("initialiser list", item);
      const Expr& e = tree_.exprs[item];
      if (e.kind != ExprKind::kInitList) {
        set(base + at++, item);
        continue;
      }
      if (level + 1 == dims) {
        // "{ {5} }": braces around one scalar.
        const NodeId* inner = tree_.lists.data() + e.list_begin;
        if (e.list_count != 1 || tree_.exprs[inner[0]].kind == ExprKind::kInitList ||
            tree_.exprs[inner[0]].kind == ExprKind::kDesignated) {
          return Fail("initialiser list", item);
        }
        set(base + at++, inner[0]);
        continue;
      }
      if (at % stride[level] != 0) return Fail("initialiser list", item);
      if (!fill(tree_.lists.data() + e.list_begin, e.list_count, level + 1, base + at)) return false;
      at += stride[level];
    }
    return true;
  };
  const Expr& l = tree_.exprs[list];
  if (!fill(tree_.lists.data() + l.list_begin, l.list_count, 0, 0)) return false;
  bool zeroes = static_cast<long long>(values.size()) < stride[0] * extents[0];
  for (const auto& v : values) zeroes = zeroes || IsZeroValue(v.second);
  if (!fresh && zeroes) {
    std::string line = "重定义数组 (" + b.e_name + ", 假";
    for (const long long extent : extents) line.append(", ").append(std::to_string(extent));
    writer_.Line(line + ")", end_token);
  }
  const ValueKind kind = ScalarKind(b.type);
  for (const auto& [offset, value] : values) {
    if (IsZeroValue(value)) continue;
    std::string target = b.e_name;
    long long rest = offset;
    for (std::size_t k = 0; k < dims; ++k) {
      target.append(" [").append(std::to_string(rest / stride[k] + 1)).append("]");
      rest %= stride[k];
    }
    init_store_ = b.type.base;
    const bool ok = EmitAssign(kNone, target, kind, Op::kAssign, value, end_token);
    init_store_ = BaseType::kNone;
    if (!ok) return false;
  }
  return true;
}

// "Vec3 v = {1, 2};" and "Vec3 v = { .y = 2 };": each member from its value.
// Of a struct defined in the text, a member without a value is zero, written
// where the variable is not fresh; of one whose members are not known, only
// zeros and named members can be written, and only where it is fresh.
bool Translator::EmitStructInitialiser(const Binding& b, NodeId list, std::uint32_t end_token,
                                       bool fresh) {
  const auto it = b.type.base == BaseType::kNamed && b.pointers == 0
                      ? structs_.find(Text(b.type.name_token))
                      : structs_.end();
  const std::vector<StructMember>* members = it != structs_.end() ? &it->second : nullptr;
  struct MemberValue {
    std::string target;
    BaseType base;
    NodeId value;
  };
  std::vector<MemberValue> values;
  std::vector<bool> given(members != nullptr ? members->size() : 0, false);
  const Expr& l = tree_.exprs[list];
  std::size_t at = 0;  // the next member by position
  for (std::uint32_t k = 0; k < l.list_count; ++k) {
    NodeId item = tree_.lists[l.list_begin + k];
    std::string target = b.e_name;
    BaseType base = BaseType::kNone;
    if (tree_.exprs[item].kind == ExprKind::kDesignated) {
      // ".p.x = 1": a chain of member names.
      bool first = true;
      while (tree_.exprs[item].kind == ExprKind::kDesignated) {
        const Expr& d = tree_.exprs[item];
        if (d.a != kNone) return Fail("initialiser list", item);
        const std::string_view name = Text(d.token);
        target.append(".").append(name);
        if (first && members != nullptr) {
          std::size_t m = 0;
          while (m < members->size() && (*members)[m].name != name) ++m;
          if (m == members->size()) return Fail("initialiser list", item);
          given[m] = true;
          base = (*members)[m].base;
          at = m + 1;
        } else if (!first) {
          base = BaseType::kNone;
        }
        first = false;
        item = d.b;
      }
    } else if (members != nullptr) {
      if (at >= members->size()) return Fail("initialiser list", item);
      target.append(".").append((*members)[at].name);
      base = (*members)[at].base;
      given[at++] = true;
    } else if (IsZeroValue(item)) {
      continue;  // "{ 0 }": the first member, whatever it is, is zero
    } else {
      return Fail("initialiser list", list);  // members by place, but which?
    }
    if (tree_.exprs[item].kind == ExprKind::kInitList) {
      if (!IsZeroValue(item)) return Fail("initialiser list", item);
      if (fresh) continue;
      // Zeros for a member whose own members are not known.
      if (base == BaseType::kNone) return Fail("zeroing a struct of unknown members", item);
    }
    values.push_back({std::move(target), base, item});
  }
  if (!fresh && members == nullptr) {
    return Fail("zeroing a struct of unknown members", list);
  }
  for (std::size_t m = 0; m < given.size(); ++m) {
    if (fresh || given[m]) continue;
    const StructMember& member = (*members)[m];
    writer_.Line(b.e_name + "." + std::string(member.name) +
                     (member.base == BaseType::kBool ? " ＝ 假" : " ＝ 0"),
                 end_token);
  }
  for (const MemberValue& v : values) {
    const bool zero = IsZeroValue(v.value);
    if (zero && fresh) continue;
    CType type;
    type.base = v.base;
    const ValueKind kind = v.base == BaseType::kNone ? ValueKind::kUnknown : ScalarKind(type);
    if (zero && tree_.exprs[v.value].kind == ExprKind::kInitList) {
      writer_.Line(v.target + (kind == ValueKind::kBool ? " ＝ 假" : " ＝ 0"), end_token);
      continue;
    }
    init_store_ = v.base;
    const bool ok = EmitAssign(kNone, v.target, kind, Op::kAssign, v.value, end_token);
    init_store_ = BaseType::kNone;
    if (!ok) return false;
  }
  return true;
}

}  // namespace c2e::full

namespace c2e::full {

// The variable that an argument of memset or memcpy names as a whole: "x"
// of an array, "&x" of any other local, or a parameter used as one object.
const Binding* Translator::WholeVariable(NodeId arg) const {
  const Expr& e = tree_.exprs[arg];
  if (e.kind == ExprKind::kUnary && e.op == Op::kAmp && tree_.exprs[e.a].kind == ExprKind::kName) {
    const Binding* b = BindingOf(e.a);
    return b != nullptr && b->pointers == 0 && !b->is_array && !b->opaque ? b : nullptr;
  }
  if (e.kind != ExprKind::kName) return nullptr;
  const Binding* b = BindingOf(arg);
  if (b == nullptr || b->opaque || b->text) return nullptr;
  if (b->is_array && b->pointers == 0 && !b->is_param) return b;
  // "T *p" written as the object it points to: a 参考 parameter (as the
  // head of the subroutine decides).
  if (b->is_param && b->pointers == 1 && !b->is_array && !b->subscripted &&
      (b->dereferenced || !b->passed)) {
    return b;
  }
  return nullptr;
}

// Whether size is sizeof of b, of its type, or of what it points to.
bool Translator::IsSizeOf(NodeId size, const Binding& b) const {
  const Expr& e = tree_.exprs[size];
  if (e.kind != ExprKind::kSizeof) return false;
  const std::string_view type_name =
      b.type.base == BaseType::kNamed ? Text(b.type.name_token) : std::string_view();
  if (e.a == kNone) {
    if (b.is_array || e.pointers != 0) return false;
    const CType& t = tree_.types[e.count];
    if (t.base == BaseType::kNamed) return t.name_token != kNone && Text(t.name_token) == type_name;
    return t.base == b.type.base && !type_name.data();
  }
  NodeId operand = e.a;
  const bool deref = tree_.exprs[operand].kind == ExprKind::kUnary && tree_.exprs[operand].op == Op::kStar;
  if (deref) operand = tree_.exprs[operand].a;
  const Expr& o = tree_.exprs[operand];
  if (o.kind != ExprKind::kName) return false;
  const Binding* named = BindingOf(operand);
  // "sizeof(edict_t)" of a type the text does not define reads as a name.
  if (named == nullptr) return !deref && !b.is_array && !type_name.empty() && Text(o.token) == type_name;
  return named == &b && deref == (b.pointers == 1);
}

// "memset(&x, 0, sizeof x)" and "memset(a, 0, sizeof a)": the variable's
// zeros, written as for an initialiser "= {0}" where it is not fresh;
// "memcpy(&a, &b, sizeof a)" of two variables of one data type: "a ＝ b".
// Other calls of these two stay C.
bool Translator::MemoryCallLines(NodeId call, std::vector<std::string>& lines) {
  const Expr& e = tree_.exprs[call];
  const std::string_view name = Text(tree_.exprs[e.a].token);
  const NodeId* args = tree_.lists.data() + e.list_begin;
  if (e.list_count != 3) return Fail("C library call", call);
  const Binding* target = WholeVariable(args[0]);
  if (target == nullptr || !IsSizeOf(args[2], *target)) return Fail("C library call", call);
  if (name == "memcpy" || name == "memmove") {
    const Binding* source = WholeVariable(args[1]);
    if (source == nullptr || source == target || target->is_array || source->is_array ||
        target->type.base != BaseType::kNamed || source->type.base != BaseType::kNamed ||
        Text(target->type.name_token) != Text(source->type.name_token)) {
      return Fail("C library call", call);
    }
    lines.push_back(target->e_name + " ＝ " + source->e_name);
    return true;
  }
  if (!IsZeroValue(args[1])) return Fail("C library call", call);
  if (target->is_array) {
    const std::vector<long long> extents = Extents(*target);
    if (extents.empty()) return Fail("C library call", call);
    std::string line = "重定义数组 (" + target->e_name + ", 假";
    for (const long long extent : extents) line.append(", ").append(std::to_string(extent));
    lines.push_back(line + ")");
    return true;
  }
  const ValueKind kind = ScalarKind(target->type);
  if (kind != ValueKind::kUnknown && target->type.base != BaseType::kNamed) {
    lines.push_back(target->e_name + (kind == ValueKind::kBool ? " ＝ 假" : " ＝ 0"));
    return true;
  }
  const auto it = target->type.base == BaseType::kNamed ? structs_.find(Text(target->type.name_token))
                                                         : structs_.end();
  if (it != structs_.end()) {
    for (const StructMember& m : it->second) {
      lines.push_back(target->e_name + "." + std::string(m.name) +
                      (m.base == BaseType::kBool ? " ＝ 假" : " ＝ 0"));
    }
    return true;
  }
  // Members not known: only a local that nothing has written yet, in a
  // statement that runs once, holds E's zeros already.
  const std::uint32_t at = e.first;
  bool written = false;
  for (std::size_t k = 0; k < target->uses.size(); ++k) {
    const auto [token, use] = target->uses[k];
    // The first use is the declaration, a write only with a value.
    const bool declared_empty = k == 0 && (Text(token + 1) == ";" || Text(token + 1) == ",");
    if (token < at && (use & kWrite) != 0 && !declared_empty) written = true;
  }
  if (target->is_param || target->type.is_static || !loop_spans_.empty() || written) {
    return Fail("zeroing a struct of unknown members", call);
  }
  return true;
}

}  // namespace c2e::full
