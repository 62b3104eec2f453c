// Switch statements: C's "switch" as E's .判断开始 / .判断 / .默认 chain,
// each group of cases a branch, with the statements of the groups it falls
// into written again inside it, after a comment line with a note. A value that is not a plain variable or
// constant is computed once, into a local of its type, before the chain,
// so that each comparison reads it and its side effects happen once, as
// in C.
//
// Example: "switch (n % 3) { case 0: r = 1; break; default: r = 2; }" becomes
//   判断值 ＝ 求余数 (n, 3) / .判断开始 (判断值 ＝ 0) / r ＝ 1 / .默认 / r ＝ 2 / .判断结束
#include <algorithm>
#include <string>
#include <vector>

#include "engine/full/translate.h"

namespace c2e::full {

// A name or a literal reads the same in each comparison; anything else is
// computed into a local first.
bool Translator::IsPlainSubject(NodeId id) const {
  const Expr& e = tree_.exprs[id];
  switch (e.kind) {
    case ExprKind::kNumber: case ExprKind::kChar:
      return true;
    case ExprKind::kName: {
      // A name declared nowhere here is a constant (an enum member, a macro).
      const Binding* b = BindingOf(id);
      return b == nullptr || (b->pointers == 0 && !b->is_array);
    }
    default:
      return false;
  }
}

void Translator::NoteSwitchValue(NodeId stmt) {
  const Stmt& s = tree_.stmts[stmt];
  if (s.expr == kNone || IsPlainSubject(s.expr) || switch_values_.count(stmt) > 0) return;
  Binding value;
  value.temp = true;  // typed by TypeSwitchValues, named by NameUsedSwitchValues
  value.declared = static_cast<std::uint32_t>(bindings_.size());
  bindings_.push_back(std::move(value));
  switch_values_.emplace(stmt, static_cast<std::uint32_t>(bindings_.size() - 1));
}

// C's switch value is an integer, int after promotion unless it is wider
// or unsigned: a value whose type is not known here (a member of a struct
// defined elsewhere, an enum, a function's result) is an int.
void Translator::TypeSwitchValues() {
  for (const auto& [stmt, binding] : switch_values_) {
    const BaseType base = ValueBase(tree_.stmts[stmt].expr);
    const bool wide = base == BaseType::kUnsigned || base == BaseType::kLongLong ||
                      base == BaseType::kUnsignedLongLong;
    bindings_[binding].type.base = wide ? base : BaseType::kInt;
    bindings_[binding].e_name = "判断值";
  }
}

std::vector<std::uint32_t> Translator::UsedSwitchValues() const {
  std::vector<std::uint32_t> used;
  for (const auto& entry : switch_values_) {
    if (std::binary_search(used_temps_.begin(), used_temps_.end(), entry.second)) {
      used.push_back(entry.second);
    }
  }
  std::sort(used.begin(), used.end());
  return used;
}

// After a first pass over the body (used_temps_ sorted by NameUsedTemps):
// "判断值", "判断值2", ... for the switches written as E, in source order.
void Translator::NameUsedSwitchValues() {
  const std::vector<std::uint32_t> used = UsedSwitchValues();
  for (std::size_t i = 0; i < used.size(); ++i) {
    bindings_[used[i]].e_name = i == 0 ? "判断值" : "判断值" + std::to_string(i + 1);
  }
}

bool Translator::HasSwitchBreak(NodeId id) const {
  const Stmt& s = tree_.stmts[id];
  switch (s.kind) {
    case StmtKind::kBreak: return true;
    case StmtKind::kBlock:
      for (std::uint32_t i = 0; i < s.list_count; ++i) {
        if (HasSwitchBreak(tree_.lists[s.list_begin + i])) return true;
      }
      return false;
    case StmtKind::kIf:
      return HasSwitchBreak(s.body) || (s.other != kNone && HasSwitchBreak(s.other));
    default:
      return false;
  }
}

bool Translator::EmitSwitch(const Stmt& s) {
  const Stmt& body = tree_.stmts[s.body];
  if (body.kind != StmtKind::kBlock) return Fail("switch without a block", kNone);
  struct Group {
    std::vector<NodeId> values;  // case expressions
    NodeId label = kNone;        // the first case or default
    bool is_default = false;
    std::vector<NodeId> stmts;
    bool exits = false;          // ends with break, return or continue
  };
  std::vector<Group> groups;
  for (std::uint32_t i = 0; i < body.list_count; ++i) {
    const NodeId id = tree_.lists[body.list_begin + i];
    const Stmt& item = tree_.stmts[id];
    if (item.kind == StmtKind::kCase || item.kind == StmtKind::kDefault) {
      if (groups.empty() || !groups.back().stmts.empty()) {
        groups.emplace_back();
        groups.back().label = id;
      }
      if (item.kind == StmtKind::kCase) {
        groups.back().values.push_back(item.expr);
      } else if (std::any_of(groups.begin(), groups.end(), [](const Group& g) { return g.is_default; })) {
        return Fail("default twice", kNone);
      } else {
        groups.back().is_default = true;
      }
      writer_.Account(item.first, item.end);
      continue;
    }
    if (groups.empty()) {
      if (item.kind == StmtKind::kEmpty) {
        writer_.Account(item.first, item.end);
        continue;
      }
      return Fail("code before the first case", kNone);
    }
    groups.back().stmts.push_back(id);
  }
  // "case 3: { x = 0; break; }": the braces only group, so their statements
  // count as the case's own.
  for (Group& g : groups) {
    while (!g.stmts.empty() && tree_.stmts[g.stmts.back()].kind == StmtKind::kBlock) {
      const Stmt& block = tree_.stmts[g.stmts.back()];
      g.stmts.pop_back();
      writer_.Account(block.first, block.first + 1);
      writer_.Account(block.end - 1, block.end);
      for (std::uint32_t k = 0; k < block.list_count; ++k) {
        g.stmts.push_back(tree_.lists[block.list_begin + k]);
      }
    }
  }
  for (Group& g : groups) {
    while (!g.stmts.empty() && tree_.stmts[g.stmts.back()].kind == StmtKind::kEmpty) {
      writer_.Account(tree_.stmts[g.stmts.back()].first, tree_.stmts[g.stmts.back()].end);
      g.stmts.pop_back();
    }
    if (!g.stmts.empty()) {
      const StmtKind last = tree_.stmts[g.stmts.back()].kind;
      if (last == StmtKind::kBreak) {
        const Stmt& br = tree_.stmts[g.stmts.back()];
        writer_.Account(br.first, br.end);
        g.stmts.pop_back();
        g.exits = true;
      } else if (last == StmtKind::kReturn || last == StmtKind::kContinue) {
        g.exits = true;
      }
    }
    for (NodeId id : g.stmts) {
      if (HasSwitchBreak(id)) return Fail("break inside a case block", kNone);
    }
  }
  // Every value, and the subject where it is written as it is, checked
  // before anything is written.
  const auto value = switch_values_.find(static_cast<NodeId>(&s - tree_.stmts.data()));
  const bool computed = value != switch_values_.end();
  std::string subject;
  if (computed) {
    subject = bindings_[value->second].e_name;
  } else {
    WriteOperand(s.expr, 4, subject);
  }
  for (const Group& g : groups) {
    for (NodeId v : g.values) {
      std::string probe;
      WriteOperand(v, 4, probe);
    }
  }
  if (Failed()) return false;
  const bool only_default =
      std::none_of(groups.begin(), groups.end(), [](const Group& g) { return !g.is_default; });
  if (computed && (!only_default || HasEffects(s.expr))) {
    const Binding& local = bindings_[value->second];
    if (!EmitAssign(kNone, local.e_name, ScalarKind(local.type), Op::kAssign, s.expr,
                    tree_.exprs[s.expr].end)) {
      return false;
    }
    used_temps_.push_back(value->second);
  }
  contexts_.push_back({false, kNone});
  // A group's statements, then those of the groups it falls into.
  const auto emit_group = [&](std::size_t index) {
    EmitInBlock([&] {
      for (std::size_t k = index; k < groups.size(); ++k) {
        if (k > index) {
          const Stmt& label = tree_.stmts[groups[k].label];
          writer_.NotedComment("falls through into the next case", "fall-through",
                           writer_.Piece(label.first, label.end));
        }
        for (NodeId id : groups[k].stmts) EmitStmt(id);
        if (groups[k].exits) break;
      }
    });
  };
  bool first = true;
  std::size_t default_group = groups.size();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].is_default) {
      default_group = i;
      continue;
    }
    std::string line = first ? ".判断开始 (" : ".判断 (";
    for (std::size_t k = 0; k < groups[i].values.size(); ++k) {
      if (k > 0) line.append(" 或 ");
      line.append(subject).append(" ＝ ");
      WriteOperand(groups[i].values[k], 4, line);
    }
    line.push_back(')');
    writer_.BlockLine(line);
    emit_group(i);
    first = false;
  }
  if (first) {
    // Only a default: its statements run whatever the subject.
    if (default_group < groups.size()) {
      for (std::size_t k = default_group; k < groups.size(); ++k) {
        for (NodeId id : groups[k].stmts) EmitStmt(id);
        if (groups[k].exits) break;
      }
    }
  } else {
    writer_.BlockLine(".默认");
    if (default_group < groups.size()) {
      emit_group(default_group);
    } else {
      EmitInBlock([] {});
    }
    writer_.BlockLine(".判断结束");
  }
  contexts_.pop_back();
  writer_.Account(body.first, body.first + 1);
  writer_.Account(body.end - 1, body.end);
  return !Failed();
}

}  // namespace c2e::full
