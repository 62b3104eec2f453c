// Compound literals of structs, "(T){...}", and initialiser lists of structs
// whose members are other data types: E has neither, so each becomes one
// assignment per member of the variable that takes the value.
//
// Where the literal is the whole value of an assignment or of a
// declaration, its members are set in the target itself, every one of them
// (a member the list does not name is zero, as C makes it), unless the
// target is fresh (declared here, outside any loop), which E's zeroing on
// entry covers. Anywhere else (returned, passed, a member read) it is built
// in a local of its data type, 临时值N as for a member of a returned struct,
// whose members are set before the statement; so is an assignment whose
// values read the target, since C computes the whole literal first.
//
// Example: with "typedef struct { float x, y; } Vec2;",
//   "v = (Vec2){ a.x + b.x, 1 };"  ->  v.x ＝ a.x ＋ b.x / v.y ＝ 1
//   "return (Vec2){ .y = s };"     ->  临时值1.x ＝ 0 / 临时值1.y ＝ s / 返回 (临时值1)
//   "v = (Vec2){ v.y, v.x };"      ->  临时值1.x ＝ v.y / 临时值1.y ＝ v.x / v ＝ 临时值1
// A literal of a type whose members are not known (a struct defined
// elsewhere, a union) stays C, as does one in a loop's condition, where no
// line can stand before it.
//
// Relies on the data types that types.cpp reads (members, their E types
// and dimensions) and on the hoisting of hoist.cpp (the temps and their
// lines before the statement).
#include <string>

#include "engine/full/parser.h"
#include "engine/full/translate.h"

namespace c2e::full {
namespace {

// The base type a member of an E scalar type is computed with; kNone for a
// data type. Example: "小数型" gives kFloat.
BaseType BaseOfEType(std::string_view e_type) {
  if (e_type == "字节型") return BaseType::kUnsignedChar;
  if (e_type == "短整数型") return BaseType::kShort;
  if (e_type == "整数型") return BaseType::kInt;
  if (e_type == "长整数型") return BaseType::kLongLong;
  if (e_type == "小数型") return BaseType::kFloat;
  if (e_type == "双精度小数型") return BaseType::kDouble;
  if (e_type == "逻辑型") return BaseType::kBool;
  if (e_type == "文本型") return BaseType::kString;
  return BaseType::kNone;
}

}  // namespace

BaseType Translator::ScalarMemberBase(NodeId member) const {
  const Expr& e = tree_.exprs[member];
  const DataType* owner = FindDataType(DataTypeOf(e.a));
  if (owner == nullptr) return BaseType::kNone;
  for (const DataMember& m : owner->members) {
    if (m.name == Text(e.token)) {
      return m.dims.empty() && m.c_pointer.empty() ? BaseOfEType(m.type) : BaseType::kNone;
    }
  }
  return BaseType::kNone;
}

const DataType* Translator::FindDataType(std::string_view e_name) const {
  if (e_name.empty()) return nullptr;
  for (const DataType& t : definitions_.Types()) {
    if (t.name == e_name) return &t;
  }
  return nullptr;
}

const DataType* Translator::DataTypeNamed(const CType& type) const {
  if (type.base != BaseType::kNamed || type.name_token == kNone) return nullptr;
  return FindDataType(definitions_.TypeName(Text(type.name_token)));
}

// The data type's name of a value that is a whole struct, or empty: a
// variable, element or member of one, a call of a function that returns
// one, another compound literal.
std::string_view Translator::StructValueType(NodeId id) const {
  const Expr& e = tree_.exprs[id];
  const auto named = [this](const CType& type) -> std::string_view {
    if (type.base != BaseType::kNamed || type.name_token == kNone) return {};
    return definitions_.TypeName(Text(type.name_token));
  };
  switch (e.kind) {
    case ExprKind::kName: {
      if (const Binding* b = BindingOf(id)) {
        if (b->opaque || b->is_array || b->text || (b->pointers > 0 && !b->is_param)) return {};
        return b->pointers == 0 ? named(b->type) : std::string_view();
      }
      const Global* g = definitions_.FindGlobal(Text(e.token));
      return g != nullptr && g->dims.empty() && FindDataType(g->type) != nullptr
                 ? std::string_view(g->type)
                 : std::string_view();
    }
    case ExprKind::kSubscript: {
      NodeId base = e.a;
      std::uint32_t depth = 1;
      while (tree_.exprs[base].kind == ExprKind::kSubscript) {
        base = tree_.exprs[base].a;
        ++depth;
      }
      const Binding* b = tree_.exprs[base].kind == ExprKind::kName ? BindingOf(base) : nullptr;
      if (b == nullptr || b->opaque || PlanOf(base) != nullptr) return {};
      const std::uint32_t rank = b->is_array ? b->rank : b->pointers;
      return rank == depth && (b->is_array ? b->pointers == 0 : b->is_param) ? named(b->type)
                                                                             : std::string_view();
    }
    case ExprKind::kArrow: case ExprKind::kMember: {
      std::string_view owner;
      if (e.kind == ExprKind::kArrow) {
        const Binding* b = tree_.exprs[e.a].kind == ExprKind::kName ? BindingOf(e.a) : nullptr;
        if (b == nullptr || !b->is_param || b->pointers != 1 || b->subscripted) return {};
        owner = named(b->type);
      } else {
        owner = StructValueType(e.a);
      }
      const DataType* t = FindDataType(owner);
      if (t == nullptr) return {};
      for (const DataMember& m : t->members) {
        if (m.name == Text(e.token)) {
          return m.dims.empty() && FindDataType(m.type) != nullptr ? std::string_view(m.type)
                                                                   : std::string_view();
        }
      }
      return {};
    }
    case ExprKind::kCall: {
      const Expr& callee = tree_.exprs[e.a];
      if (callee.kind != ExprKind::kName || BindingOf(e.a) != nullptr) return {};
      const auto it = function_results_.find(Text(callee.token));
      return it != function_results_.end() ? named(it->second) : std::string_view();
    }
    case ExprKind::kCompound:
      return e.pointers == 0 ? named(tree_.types[e.count]) : std::string_view();
    default:
      return {};
  }
}

// The C type of a ?: whose branches are whole structs of one data type,
// as a local that holds its value is declared; nullptr for any other.
const CType* Translator::ConditionalStructType(NodeId id) const {
  const Expr& e = tree_.exprs[id];
  if (e.kind != ExprKind::kConditional) return nullptr;
  const std::string_view type = StructValueType(e.b);
  if (type.empty() || StructValueType(e.c) != type) return nullptr;
  for (const NodeId branch : {e.b, e.c}) {
    const Expr& v = tree_.exprs[branch];
    if (v.kind == ExprKind::kName) {
      if (const Binding* b = BindingOf(branch); b != nullptr && b->pointers == 0) return &b->type;
    } else if (v.kind == ExprKind::kCompound) {
      return &tree_.types[v.count];
    } else if (v.kind == ExprKind::kCall) {
      const auto it = function_results_.find(Text(tree_.exprs[v.a].token));
      if (it != function_results_.end()) return &it->second;
    }
  }
  return nullptr;
}

// The type of a compound literal as a data type of the text, or nullptr
// after the failure that says why not.
const DataType* Translator::LiteralType(NodeId literal) {
  const Expr& e = tree_.exprs[literal];
  const CType& type = tree_.types[e.count];
  if (e.pointers > 0 || type.base != BaseType::kNamed || type.name_token == kNone) {
    Fail("compound literal", literal);
    return nullptr;
  }
  const DataType* t = DataTypeNamed(type);
  if (t == nullptr) {
    const bool is_union = type.name_token > 0 && Text(type.name_token - 1) == "union";
    Fail(is_union ? "compound literal of a union" : "compound literal of an unknown type", literal);
  }
  return t;
}

// "target.m ＝ value" into hoist_.pre for each member of the data type
// from the items of list, in the order C evaluates them; a member without
// one is zero unless fresh. Nested braces and compound literals fill a
// member of a data type, and a whole struct value is copied into it.
bool Translator::WriteMemberValues(const DataType& type, NodeId list, const std::string& target,
                                   bool fresh) {
  const Expr& l = tree_.exprs[list];
  if (l.kind != ExprKind::kInitList) return Fail("initialiser list", list);
  std::vector<NodeId> values(type.members.size(), kNone);
  std::size_t at = 0;  // the next member by position
  for (std::uint32_t k = 0; k < l.list_count; ++k) {
    NodeId item = tree_.lists[l.list_begin + k];
    if (tree_.exprs[item].kind == ExprKind::kDesignated) {
      const Expr& d = tree_.exprs[item];
      // ".p.x = 1" and "[k] = v" would move C's position inside a member.
      if (d.a != kNone || tree_.exprs[d.b].kind == ExprKind::kDesignated) {
        return Fail("initialiser list", item);
      }
      at = 0;
      while (at < type.members.size() && type.members[at].name != Text(d.token)) ++at;
      item = d.b;
    }
    if (at >= type.members.size()) return Fail("initialiser list", item);
    // A member given twice: which value's effects C keeps is not worth the risk.
    if (values[at] != kNone) return Fail("initialiser list", item);
    values[at++] = item;
  }
  // In the order of the members, which is the list's but for designators
  // (whose order C leaves to the compiler).
  for (std::size_t m = 0; m < values.size(); ++m) {
    if (fresh && values[m] == kNone) continue;
    const DataMember& member = type.members[m];
    const NodeId value = values[m];
    const std::string name = target + "." + member.name;
    if (!member.dims.empty()) {
      // An array member: E sets no array inside a data type at once.
      if (value == kNone || !fresh || !IsZeroValue(value)) return Fail("array member in a literal", list);
      continue;
    }
    const DataType* nested = FindDataType(member.type);
    if (nested != nullptr) {
      if (value == kNone || IsZeroValue(value)) {
        if (fresh) continue;
        if (!WriteMemberZeros(*nested, name, value != kNone ? value : list)) return false;
        continue;
      }
      const Expr& v = tree_.exprs[value];
      if (v.kind == ExprKind::kInitList) {
        if (!WriteMemberValues(*nested, value, name, fresh)) return false;
        continue;
      }
      if (v.kind == ExprKind::kCompound) {
        // Written in place: the local it would have is left unused.
        if (StructValueType(value) != nested->name) return Fail("initialiser list", value);
        if (!WriteMemberValues(*nested, v.a, name, fresh)) return false;
        continue;
      }
      // A whole struct of the member's type is copied; any other value would
      // fill the members by C's brace elision.
      if (StructValueType(value) != nested->name) return Fail("initialiser list", value);
      std::string line = name + " ＝ ";
      Write(value, line);
      if (Failed()) return false;
      hoist_.pre.push_back(std::move(line));
      continue;
    }
    if (!member.c_pointer.empty() && value != kNone && !IsZeroValue(value)) {
      // An address E cannot take: only NULL, the 整数型's zero, is written.
      return Fail("pointer member", value);
    }
    const BaseType base = BaseOfEType(member.type);
    if (base == BaseType::kNone) return Fail("initialiser list", value != kNone ? value : list);
    CType scalar;
    scalar.base = base;
    const ValueKind kind = ScalarKind(scalar);
    if (value == kNone || IsZeroValue(value)) {
      if (fresh) continue;
      hoist_.pre.push_back(name + (kind == ValueKind::kBool   ? " ＝ 假"
                                   : kind == ValueKind::kText ? " ＝ “”"
                                                              : " ＝ 0"));
      continue;
    }
    const Expr& v = tree_.exprs[value];
    if (v.kind == ExprKind::kInitList) {
      // "{ 5 }": braces around a scalar.
      if (v.list_count != 1 || tree_.exprs[tree_.lists[v.list_begin]].kind == ExprKind::kInitList ||
          tree_.exprs[tree_.lists[v.list_begin]].kind == ExprKind::kDesignated) {
        return Fail("initialiser list", value);
      }
    }
    const NodeId scalar_value = v.kind == ExprKind::kInitList ? tree_.lists[v.list_begin] : value;
    if (Kind(scalar_value) == ValueKind::kBool && kind != ValueKind::kBool) {
      return Fail("truth value stored as a number", scalar_value);
    }
    std::string line = name + " ＝ ";
    WriteValueFor(kind, scalar_value, line, base);
    if (Failed()) return false;
    hoist_.pre.push_back(std::move(line));
  }
  return true;
}

// Every member of a data type zero, nested ones too: "(T){0}" where the
// target is not fresh. at is the node a failure points at.
bool Translator::WriteMemberZeros(const DataType& type, const std::string& target, NodeId at,
                                  int depth) {
  // Data types of one name may repeat in broken text; the nesting a C
  // compiler takes is far below the parser's.
  if (depth > kMaxDepth) return Fail("initialiser list", at);
  for (const DataMember& member : type.members) {
    const std::string name = target + "." + member.name;
    if (!member.dims.empty()) return Fail("array member in a literal", at);
    if (const DataType* nested = FindDataType(member.type)) {
      if (!WriteMemberZeros(*nested, name, at, depth + 1)) return false;
      continue;
    }
    const BaseType base = BaseOfEType(member.type);
    if (base == BaseType::kNone) return Fail("initialiser list", at);
    hoist_.pre.push_back(name + (base == BaseType::kBool     ? " ＝ 假"
                                 : base == BaseType::kString ? " ＝ “”"
                                                             : " ＝ 0"));
  }
  return true;
}

// The literal's members into hoist_.pre, for the temp or the target named
// target; the literal is noted for CheckHoisted.
bool Translator::WriteLiteral(NodeId literal, const std::string& target, bool fresh) {
  const DataType* type = LiteralType(literal);
  if (type == nullptr) return false;
  hoist_.literals.push_back(literal);
  return WriteMemberValues(*type, tree_.exprs[literal].a, target, fresh);
}

// Whether the values of a literal may read what "target = literal" writes
// before the last of them is read: the target's variable itself, or, where
// the target is reached through a parameter or is a global, anything that
// another name or a call can reach too.
bool Translator::LiteralReadsTarget(NodeId literal, NodeId target) const {
  NodeId root = target;
  while (true) {
    const Expr& r = tree_.exprs[root];
    if (r.kind == ExprKind::kMember || r.kind == ExprKind::kSubscript || r.kind == ExprKind::kArrow ||
        (r.kind == ExprKind::kUnary && r.op == Op::kStar)) {
      root = r.a;
    } else {
      break;
    }
  }
  // A pointer that names an element or walks an array: the array has other
  // names.
  if (tree_.exprs[root].kind != ExprKind::kName || PlanOf(root) != nullptr) return true;
  const std::uint32_t root_binding = expr_binding_[root];
  const auto is_private = [](const Binding& b) {
    return b.pointers == 0 && !b.reference && !b.address_taken && !b.opaque;
  };
  const bool private_root = root_binding != kNone && is_private(bindings_[root_binding]);
  // Depth first over the literal's nodes.
  std::vector<NodeId> stack{literal};
  while (!stack.empty()) {
    const NodeId id = stack.back();
    stack.pop_back();
    if (id == kNone) continue;
    const Expr& e = tree_.exprs[id];
    if (e.kind == ExprKind::kName) {
      const std::uint32_t b = expr_binding_[id];
      if (b != kNone && b == root_binding) return true;
      if (!private_root) {
        if (b != kNone && (!is_private(bindings_[b]) || PlanOf(id) != nullptr)) return true;
        if (b == kNone && definitions_.FindGlobal(Text(e.token)) != nullptr) return true;
      }
      continue;
    }
    if (!private_root && e.kind == ExprKind::kCall && CountEffectCalls(id) > 0) return true;
    stack.push_back(e.a);
    stack.push_back(e.b);
    stack.push_back(e.c);
    for (std::uint32_t i = 0; i < e.list_count; ++i) stack.push_back(tree_.lists[e.list_begin + i]);
  }
  return false;
}

// "target = (T){...};": the members set in the target, its subscripts and
// members written once (an increment in them runs once, after the lines).
bool Translator::EmitLiteralAssign(NodeId lhs, NodeId literal, std::uint32_t end_token) {
  hoist_.Reset();
  hoist_.allowed = hoist_.post_allowed = true;
  if (IsPointerValue(lhs)) return Fail("pointer assignment", lhs);
  std::string target;
  Write(lhs, target);
  if (Failed() || !WriteLiteral(literal, target, false)) return false;
  std::vector<std::string> lines;
  if (!FinishHoist({lhs, literal}, {}, lines)) return false;
  return EmitLines(lines, end_token);
}

// "T v = (T){...};" and "T v = {...};" of a data type whose members are
// read whole (other data types among them): as an assignment, but a fresh
// variable needs no line for a zero.
bool Translator::EmitStructValueInitialiser(const Binding& b, const DataType& type, NodeId init,
                                            std::uint32_t end_token, bool fresh) {
  hoist_.Reset();
  hoist_.allowed = hoist_.post_allowed = true;
  const Expr& e = tree_.exprs[init];
  bool ok = false;
  if (e.kind == ExprKind::kCompound) {
    ok = WriteLiteral(init, b.e_name, fresh);
  } else {
    hoist_.literals.push_back(init);  // its values' order is the literal's
    ok = WriteMemberValues(type, init, b.e_name, fresh);
  }
  if (!ok) return false;
  std::vector<std::string> lines;
  if (!FinishHoist({init}, {}, lines)) return false;
  return EmitLines(lines, end_token);
}

}  // namespace c2e::full
