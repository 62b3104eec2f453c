/*
 * A tree-walking interpreter for a parsed E Module. Call is the entry point. It gathers
 * flat-number arguments into data-type values, finds the subroutine, and Invoke binds every
 * parameter, global and local name of a new Frame to a Slot. Run and RunOne then walk the
 * statements, Eval computes expressions, and Resolve follows a name chain through members and
 * 1-based subscripts to one cell. Every fault is thrown as a RunError and caught only in Call,
 * which turns it into an Outcome with line_. Globals and static locals live in statics_ across
 * calls, and steps_ and depth_ bound loops and recursion.
 */
#include "tests/e_eval/e_interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <numbers>
#include <set>
#include <utility>

namespace c2e::e_eval {
namespace {

// The only exception type the interpreter throws. Call catches it and reports its message.
struct RunError {
  std::string message;
};

// Fail never returns, so each guard that calls it also ends the current evaluation.
[[noreturn]] void Fail(std::string message) { throw RunError{std::move(message)}; }

// These are the E names used in error messages. A data type gets a generic label here; TypeLabel
// substitutes its own name.
const char* TypeName(Type t) {
  switch (t) {
    case Type::kNone: return "(none)";
    case Type::kByte: return "字节型";
    case Type::kShort: return "短整数型";
    case Type::kInt: return "整数型";
    case Type::kLong: return "长整数型";
    case Type::kFloat: return "小数型";
    case Type::kDouble: return "双精度小数型";
    case Type::kBool: return "逻辑型";
    case Type::kText: return "文本型";
    case Type::kBytes: return "字节集";
    case Type::kOther: return "(data type)";
  }
  return "?";
}

// Integer arithmetic wraps in 64 bits without undefined behaviour; the result
// is 整数型 while it fits 32 bits and both sides were at most 整数型.
Value IntegerResult(std::uint64_t bits, const Value& a, const Value& b) {
  // The 64 wrapped bits are read as two's complement. Both sides 整数型 with 1 + 2 give 整数型 3, but
  // 2147483647 + 1 = 2147483648 exceeds INT32_MAX and so becomes 长整数型. A 长整数型 on either side
  // always gives 长整数型.
  const auto v = static_cast<std::int64_t>(bits);
  const bool wide = a.type == Type::kLong || b.type == Type::kLong || v < INT32_MIN || v > INT32_MAX;
  return wide ? Value::Long(v) : Value::Int(v);
}

std::int64_t WholeNumber(const Value& v, const char* what) {
  if (v.IsInteger()) return v.i;
  if (!v.IsNumber()) Fail(std::string(what) + " is not a number");
  if (!std::isfinite(v.d) || std::trunc(v.d) != v.d) Fail(std::string(what) + " is not a whole number: " + Show(v));
  if (std::fabs(v.d) >= 9.2e18) Fail(std::string(what) + " is too large: " + Show(v));
  return static_cast<std::int64_t>(v.d);
}

// 取整 and 绝对取整 give 整数型.
Value ToInt32(double d, const char* command) {
  if (!std::isfinite(d) || d < INT32_MIN || d > INT32_MAX) {
    Fail(std::string(command) + " of " + std::to_string(d) + " does not fit 整数型");
  }
  return Value::Int(static_cast<std::int64_t>(d));
}

// This only checks; the same value comes back.
const Value& Number(const Value& v, const char* command) {
  if (!v.IsNumber()) Fail(std::string(command) + " takes a number, not " + Show(v));
  return v;
}

// True when no 长整数型 takes part, so bit commands give 32-bit results.
bool Narrow(const std::vector<Value>& values) {
  for (const Value& v : values) {
    if (v.type == Type::kLong) return false;
  }
  return true;
}

}  // namespace

bool Value::IsInteger() const {
  return type == Type::kByte || type == Type::kShort || type == Type::kInt || type == Type::kLong;
}
bool Value::IsNumber() const { return IsInteger() || type == Type::kFloat || type == Type::kDouble; }

// The slot takes the value's type, so a 参考 parameter's SameType check compares against the type of
// the value given.
Argument Argument::Scalar(Value v) {
  Argument a;
  a.slot.type = v.type;
  a.slot.type_name = v.type_name;
  a.slot.cells.push_back(std::move(v));
  return a;
}

// A data-type value given as its numbers in member order. `spread` makes Call Gather the numbers
// into a value first and Spread it back into numbers afterwards.
Argument Argument::Structure(std::string type_name, std::vector<Value> numbers) {
  Argument a;
  a.spread = true;
  a.slot.type = Type::kOther;
  a.slot.type_name = std::move(type_name);
  a.slot.cells = std::move(numbers);
  return a;
}

// Like Structure, but for `count` consecutive values in one dimension.
Argument Argument::Structures(std::string type_name, std::size_t count, std::vector<Value> numbers) {
  Argument a = Structure(std::move(type_name), std::move(numbers));
  a.array = true;
  a.slot.dims = {count};
  return a;
}

// A data-type array takes its type name from the first cell, so with no cells the name stays
// empty.
Argument Argument::Array(Type type, std::vector<std::size_t> dims, std::vector<Value> cells) {
  Argument a;
  a.array = true;
  a.slot.type = type;
  if (type == Type::kOther && !cells.empty()) a.slot.type_name = cells[0].type_name;
  a.slot.dims = std::move(dims);
  a.slot.cells = std::move(cells);
  return a;
}

// Integers keep only the target's width. 256 into 字节型 gives 256 & 0xFF = 0, -1 gives 255, and
// 32768 into 短整数型 gives -32768. Fractions fail in WholeNumber. Every type that is not numeric
// needs exactly the same type, and kNone takes anything.
Value StoreAs(Type to, const Value& v) {
  switch (to) {
    case Type::kByte:
    case Type::kShort:
    case Type::kInt:
    case Type::kLong: {
      if (!v.IsNumber()) Fail(Show(v) + " stored into a " + TypeName(to));
      const auto bits = static_cast<std::uint64_t>(WholeNumber(v, "a value stored into an integer"));
      Value out = Value::Zero(to);
      if (to == Type::kByte) out.i = static_cast<std::int64_t>(bits & 0xFF);
      else if (to == Type::kShort) out.i = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
      else if (to == Type::kInt) out.i = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
      else out.i = static_cast<std::int64_t>(bits);
      return out;
    }
    case Type::kFloat:
      if (!v.IsNumber()) Fail(Show(v) + " stored into a 小数型");
      // The value is narrowed to float precision, so a 小数型 holding 0.1 does not equal the double
      // 0.1.
      return Value::Float(static_cast<float>(v.AsDouble()));
    case Type::kDouble:
      if (!v.IsNumber()) Fail(Show(v) + " stored into a 双精度小数型");
      return Value::Double(v.AsDouble());
    case Type::kNone:
      return v;
    default:
      if (v.type != to) Fail(Show(v) + " stored into a " + TypeName(to));
      return v;
  }
}

std::string Show(const Value& v) {
  // Integers print in decimal and other numbers with %.17g, booleans as 真 or 假, and text inside “
  // ”.
  if (v.IsInteger()) return std::to_string(v.i);
  if (v.IsNumber()) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v.d);
    return buffer;
  }
  if (v.type == Type::kBool) return v.b ? "真" : "假";
  if (v.type == Type::kText) return "“" + v.s + "”";
  // A data type prints its members in order, recursively, with array members in brackets.
  if (v.type == Type::kOther) {
    // Vec2 {1, 2}; an array member in brackets: Body {Vec2 {0, 0}, [0 0 0]}
    std::string out = v.type_name + " {";
    for (std::size_t k = 0; k < v.members.size(); ++k) {
      const Slot& m = v.members[k];
      out += k ? ", " : "";
      if (!m.dims.empty()) out += "[";
      for (std::size_t c = 0; c < m.cells.size(); ++c) out += (c ? " " : "") + Show(m.cells[c]);
      if (!m.dims.empty()) out += "]";
    }
    return out + "}";
  }
  return std::string("(") + TypeName(v.type) + ")";
}

namespace {

// "整数型", or a data type's own name.
std::string TypeLabel(Type type, const std::string& type_name) {
  return type == Type::kOther ? type_name : TypeName(type);
}

// Data types must also share their name; built-in types compare only the Type.
bool SameType(const Slot& a, Type type, const std::string& type_name) {
  return a.type == type && (type != Type::kOther || a.type_name == type_name);
}

}  // namespace

// Where a name leads: a whole variable (scalar != nullptr for scalars) or one
// element of an array passed to a 参考 parameter.
struct Binding {
  // `slot` gives the type and dimensions; `scalar` is null when the name is a whole array.
  Slot* slot = nullptr;
  Value* scalar = nullptr;
};

// Per-call state. `owned` holds the slots of by-value parameters and non-static locals; a deque
// keeps earlier slots in place when later ones are added, so the pointers in `names` stay valid.
// `loops` counts loop bodies being run, so 跳出循环 and 到循环尾 are refused outside them.
struct Interpreter::Frame {
  const Subroutine* sub = nullptr;
  std::map<std::string, Binding, std::less<>> names;
  std::deque<Slot> owned;
  Value result;
  int loops = 0;

  Binding Find(const std::string& name) const {
    const auto it = names.find(name);
    if (it == names.end()) Fail("undeclared name " + name);
    return it->second;
  }
  // A scalar slot binds its single cell; an array binds no cell and must be indexed.
  Binding Own(Slot slot) {
    Slot& s = owned.emplace_back(std::move(slot));
    return {&s, s.dims.empty() ? &s.cells[0] : nullptr};
  }
};

// The map points into module_.data_types, so that vector must not be resized afterwards. If two
// types share a name, emplace keeps the first.
Interpreter::Interpreter(Module module) : module_(std::move(module)) {
  for (const DataType& t : module_.data_types) data_types_.emplace(t.name, &t);
}

const DataType& Interpreter::DataTypeNamed(const std::string& name) const {
  const auto it = data_types_.find(name);
  if (it == data_types_.end()) Fail("no data type " + name);
  return *it->second;
}

// Built-in types get their zero directly. A data type gets one slot per member, built recursively,
// and nesting deeper than 50 is taken as a type that contains itself.
Value Interpreter::ZeroOf(Type type, const std::string& type_name, int depth) {
  Value v = Value::Zero(type);
  if (type != Type::kOther) return v;
  if (depth > 50) Fail("data type " + type_name + " holds itself through its members");
  const DataType& t = DataTypeNamed(type_name);
  v.type_name = t.name;
  v.members.reserve(t.members.size());
  for (const Local& m : t.members) v.members.push_back(NewSlot(m.type, m.type_name, m.dims, depth + 1));
  return v;
}

// The cell count is the product of the dimensions. No dimensions gives 1 cell, {0} gives an empty
// dynamic array, and {2,3} gives 6 cells stored row after row.
Slot Interpreter::NewSlot(Type type, const std::string& type_name, const std::vector<std::size_t>& dims, int depth) {
  Slot slot;
  slot.type = type;
  if (type == Type::kOther) slot.type_name = type_name;
  slot.dims = dims;
  std::size_t count = 1;
  for (std::size_t d : dims) count *= d;
  if (count > 100'000'000) Fail("an array of " + std::to_string(count) + " elements");
  slot.cells.assign(count, ZeroOf(type, type_name, depth));
  return slot;
}

// Numbers go through StoreAs. A data type may only go into a slot of the same data type, and the
// Value returned is a separate object, so assigning it copies every member.
Value Interpreter::Store(const Slot& into, const Value& v) {
  if (into.type != Type::kOther && v.type != Type::kOther) return StoreAs(into.type, v);
  if (into.type != Type::kOther || v.type != Type::kOther) {
    Fail(Show(v) + " stored into a " + TypeLabel(into.type, into.type_name));
  }
  if (v.type_name != into.type_name) Fail("a " + v.type_name + " value stored into a " + into.type_name);
  return v;
}

void Interpreter::Step() {
  // Every statement and loop iteration counts, and passing step_limit_ stops the run.
  if (++steps_ > step_limit_) Fail("more than " + std::to_string(step_limit_) + " steps: the loop does not end");
}

Outcome Interpreter::Call(std::string_view name, std::vector<Argument>& args) {
  Outcome out;
  line_ = 0;
  // Spread arguments go back to numbers however the call ends.
  auto spread_back = [&args] {
    for (Argument& a : args) {
      if (!a.spread || a.slot.type != Type::kOther || a.slot.cells.empty() || a.slot.cells[0].type != Type::kOther) {
        continue;
      }
      std::vector<Value> numbers;
      for (const Value& v : a.slot.cells) Spread(v, numbers);
      a.slot.cells = std::move(numbers);
    }
  };
  try {
    for (Argument& a : args) {
      if (a.spread) Gather(a);
    }
    for (const Subroutine& sub : module_.subroutines) {
      if (sub.name == name) {
        // Arguments from outside bind straight to the argument slots, and there is no calling
        // frame.
        out.value = Invoke(sub, {}, nullptr, &args);
        out.ok = true;
        spread_back();
        return out;
      }
    }
    Fail("no subroutine " + std::string(name));
  } catch (const RunError& e) {
    out.error = e.message;
    out.line = line_;
    // The throw skipped every --depth_ in Invoke, so the depth starts again from zero.
    depth_ = 0;
  }
  spread_back();
  return out;
}

// Each element starts as the type's zero and is then filled in member order: Vec2 with {1, 2}
// becomes x = 1, y = 2. Too few or too many numbers fail, reporting how many the type takes.
void Interpreter::Gather(Argument& a) {
  const std::vector<Value> numbers = std::move(a.slot.cells);
  a.slot.cells.clear();
  const std::size_t count = a.array ? a.slot.dims[0] : 1;
  std::size_t next = 0;
  for (std::size_t k = 0; k < count; ++k) {
    a.slot.cells.push_back(ZeroOf(Type::kOther, a.slot.type_name));
    Fill(a.slot.cells.back(), numbers, next);
  }
  if (next != numbers.size()) {
    Fail(std::to_string(numbers.size()) + " numbers given for " + std::to_string(count) + " " + a.slot.type_name +
         ", which take " + std::to_string(next));
  }
}

// The numbers go depth first, in member order, with each array member's cells in sequence. Cells
// beyond the numbers given are still counted, so Gather can report the needed total.
void Interpreter::Fill(Value& v, const std::vector<Value>& numbers, std::size_t& next) {
  for (Slot& member : v.members) {
    for (Value& cell : member.cells) {
      if (cell.type == Type::kOther) {
        Fill(cell, numbers, next);
      } else if (next < numbers.size()) {
        cell = StoreAs(member.type, numbers[next++]);
      } else {
        ++next;  // counted, to say how many the data type takes
      }
    }
  }
}

// The inverse of Fill: it produces the numbers in the same order.
void Interpreter::Spread(const Value& v, std::vector<Value>& out) {
  if (v.type != Type::kOther) {
    out.push_back(v);
    return;
  }
  for (const Slot& member : v.members) {
    for (const Value& cell : member.cells) Spread(cell, out);
  }
}

// A global exists only after its first Invoke, so before that the list is empty.
std::vector<Value> Interpreter::GlobalNumbers(std::string_view name) const {
  std::vector<Value> out;
  const auto found = statics_.find("/" + std::string(name));
  if (found == statics_.end()) return out;
  for (const Value& v : found->second->cells) Spread(v, out);
  return out;
}

Value Interpreter::Invoke(const Subroutine& sub, const std::vector<Expr>& arg_exprs, Frame* caller,
                          std::vector<Argument>* outside) {
  // Each call adds one level. Only a normal return subtracts it again, and Call resets the count
  // after a fault.
  if (++depth_ > 200) Fail("calls nested more than 200 deep");
  Frame frame;
  frame.sub = &sub;
  // A parameter without 参考 holds a copy: of every member, for a data type.
  auto by_value = [](const Param& p, const Value& v) {
    Slot slot;
    slot.type = p.type;
    if (p.type == Type::kOther) slot.type_name = p.type_name;
    slot.cells.push_back(Store(slot, v));
    return slot;
  };
  const std::size_t given = outside ? outside->size() : arg_exprs.size();
  if (given > sub.params.size()) Fail(sub.name + " takes " + std::to_string(sub.params.size()) + " values");
  for (std::size_t k = 0; k < sub.params.size(); ++k) {
    const Param& p = sub.params[k];
    // An argument left empty between commas counts as absent, just like one not given.
    const bool present = k < given && (outside || arg_exprs[k].kind != Expr::Kind::kOmitted);
    if (!present) {
      if (!p.optional) Fail("no value for parameter " + p.name + " of " + sub.name);
      // An absent 可空 parameter gets a zero scalar, or an empty one-dimensional array.
      frame.names[p.name] = frame.Own(NewSlot(p.type, p.type_name, p.array ? std::vector<std::size_t>{0} : std::vector<std::size_t>{}));
      continue;
    }
    if (p.array) {
      Slot* source = nullptr;
      if (outside) {
        if (!(*outside)[k].array) Fail("a scalar passed for array parameter " + p.name);
        source = &(*outside)[k].slot;
      } else {
        const Expr& e = arg_exprs[k];
        if (e.kind != Expr::Kind::kName) Fail("array parameter " + p.name + " needs an array variable");
        const Ref r = Resolve(e, *caller);
        // A non-null value means the expression led to a scalar or a single element, not a whole
        // array.
        if (r.value) Fail("scalar " + r.path + " passed for array parameter " + p.name);
        source = r.slot;
      }
      if (!SameType(*source, p.type, p.type_name)) {
        Fail("array of " + TypeLabel(source->type, source->type_name) + " passed for " + p.name + ", an array of " +
             TypeLabel(p.type, p.type_name));
      }
      // 参考 binds the caller's own slot. Otherwise the frame gets its own copy of every cell.
      frame.names[p.name] = p.by_reference ? Binding{source, nullptr} : frame.Own(*source);
      continue;
    }
    if (outside) {
      Argument& a = (*outside)[k];
      if (a.array) Fail("an array passed for scalar parameter " + p.name);
      if (p.by_reference) {
        if (!SameType(a.slot, p.type, p.type_name)) {
          Fail("a " + TypeLabel(a.slot.type, a.slot.type_name) + " variable passed for 参考 " + p.name + ", a " +
               TypeLabel(p.type, p.type_name));
        }
        // Binding the argument slot means writes through 参考 show in `args` after Call returns.
        frame.names[p.name] = Binding{&a.slot, &a.slot.cells[0]};
      } else {
        frame.names[p.name] = frame.Own(by_value(p, a.slot.cells[0]));
      }
      continue;
    }
    const Expr& e = arg_exprs[k];
    // Only a variable or an element can be passed by 参考. Any other expression, such as `a ＋ 1`,
    // gives the parameter its own copy even when it is 参考.
    if (p.by_reference && (e.kind == Expr::Kind::kName || e.kind == Expr::Kind::kIndex)) {
      Ref r;
      // The binding holds the exact cell, such as 表 [1], and its slot's type, so 交换 (表 [1], 表 [2])
      // writes into the caller's array.
      Value& place = Place(e, *caller, &r);
      if (!SameType(*r.slot, p.type, p.type_name)) {
        Fail("a " + TypeLabel(r.slot->type, r.slot->type_name) + " variable passed for 参考 " + p.name + ", a " +
             TypeLabel(p.type, p.type_name));
      }
      frame.names[p.name] = Binding{r.slot, &place};
    } else {
      frame.names[p.name] = frame.Own(by_value(p, Eval(e, *caller)));
    }
  }
  // Globals live as long as the interpreter, as statics do; a local of the
  // same name hides one.
  for (const Local& g : module_.globals) {
    // Globals are created once, at the first call, and then shared. They are bound only where a
    // parameter of the same name does not already hold the name.
    auto& kept = statics_["/" + g.name];
    if (!kept) kept = std::make_unique<Slot>(NewSlot(g.type, g.type_name, g.dims));
    if (!frame.names.count(g.name)) {
      frame.names[g.name] = Binding{kept.get(), kept->dims.empty() ? &kept->cells[0] : nullptr};
    }
  }
  // Locals are bound after globals and overwrite their binding, so a local hides a global of the
  // same name.
  for (const Local& l : sub.locals) {
    Slot fresh = NewSlot(l.type, l.type_name, l.dims);
    if (l.is_static) {
      // The key includes the subroutine's name, so static locals of the same name in different
      // subroutines stay apart.
      auto& kept = statics_[sub.name + "/" + l.name];
      if (!kept) kept = std::make_unique<Slot>(std::move(fresh));
      frame.names[l.name] = Binding{kept.get(), kept->dims.empty() ? &kept->cells[0] : nullptr};
    } else {
      frame.names[l.name] = frame.Own(std::move(fresh));
    }
  }
  // Falling off the end, or 返回 () without a value, returns this zero.
  frame.result = ZeroOf(sub.result, sub.result_name);
  Run(sub.body, frame);
  --depth_;
  return frame.result;
}

// The first non-normal flow ends the block and goes up to the enclosing loop or to Invoke.
Interpreter::Flow Interpreter::Run(const std::vector<Stmt>& block, Frame& frame) {
  for (const Stmt& s : block) {
    const Flow flow = RunOne(s, frame);
    if (flow != Flow::kNormal) return flow;
  }
  return Flow::kNormal;
}

// Conditions must be 逻辑型; a number is never taken as true or false.
bool Interpreter::Condition(const Expr& e, Frame& frame) {
  const Value v = Eval(e, frame);
  if (v.type != Type::kBool) Fail("condition is " + Show(v) + ", not 逻辑型");
  return v.b;
}

Interpreter::Flow Interpreter::RunOne(const Stmt& s, Frame& frame) {
  // Recorded first, so any fault while running this statement reports its line.
  line_ = s.line;
  Step();
  // A loop body's flow: 跳出循环 ends the loop, 到循环尾 goes on to its tail.
  auto body = [&](const std::vector<Stmt>& block, bool& stop) {
    ++frame.loops;
    const Flow flow = Run(block, frame);
    --frame.loops;
    line_ = s.line;
    stop = flow == Flow::kBreak || flow == Flow::kReturn;
    return flow == Flow::kReturn ? Flow::kReturn : Flow::kNormal;
  };
  switch (s.kind) {
    case Stmt::Kind::kAssign: {
      // The value is computed before the target is resolved.
      const Value v = Eval(s.exprs[0], frame);
      Ref r;
      Value& place = Place(s.target, frame, &r);
      place = Store(*r.slot, v);
      return Flow::kNormal;
    }
    case Stmt::Kind::kCall: {
      // A call statement is run as a call expression, and its value is discarded.
      Expr call;
      call.kind = Expr::Kind::kCall;
      call.text = s.name;
      call.items = s.exprs;
      Eval(call, frame);
      return Flow::kNormal;
    }
    case Stmt::Kind::kReturn:
      if (!s.exprs.empty()) {
        if (frame.sub->result == Type::kNone) Fail(frame.sub->name + " has no result type but returns a value");
        Slot result;
        result.type = frame.sub->result;
        result.type_name = frame.sub->result_name;
        frame.result = Store(result, Eval(s.exprs[0], frame));
      }
      return Flow::kReturn;
    case Stmt::Kind::kBreak:
    case Stmt::Kind::kContinue:
      if (frame.loops == 0) Fail(s.name + " outside a loop");
      return s.kind == Stmt::Kind::kBreak ? Flow::kBreak : Flow::kContinue;
    case Stmt::Kind::kIf:
      if (Condition(s.exprs[0], frame)) return Run(s.blocks[0], frame);
      // blocks[1], when present, is the .否则 block.
      return s.blocks.size() > 1 ? Run(s.blocks[1], frame) : Flow::kNormal;
    case Stmt::Kind::kSwitch:
      // There is one condition for each 判断 and one more block than conditions. The first true
      // condition runs its block, and the last block is 默认.
      for (std::size_t k = 0; k < s.exprs.size(); ++k) {
        if (Condition(s.exprs[k], frame)) return Run(s.blocks[k], frame);
      }
      return Run(s.blocks.back(), frame);
    case Stmt::Kind::kWhile: {
      bool stop = false;
      while (!stop && Condition(s.exprs[0], frame)) {
        // Counting each iteration as a step lets even an empty loop body reach the step limit.
        Step();
        if (body(s.blocks[0], stop) == Flow::kReturn) return Flow::kReturn;
      }
      return Flow::kNormal;
    }
    case Stmt::Kind::kDoWhile: {
      bool stop = false;
      do {
        Step();
        if (body(s.blocks[0], stop) == Flow::kReturn) return Flow::kReturn;
      } while (!stop && Condition(s.exprs[0], frame));
      return Flow::kNormal;
    }
    case Stmt::Kind::kFor:
    case Stmt::Kind::kCount: {
      const bool counting = s.kind == Stmt::Kind::kCount;
      // 计次 counts 1 to its first value in steps of 1; 变量循环 takes start, end and step.
      const Value start = counting ? Value::Int(1) : Number(Eval(s.exprs[0], frame), ".变量循环首");
      const Value end = Number(Eval(s.exprs[counting ? 0 : 1], frame), "a loop");
      const Value step = counting ? Value::Int(1) : Number(Eval(s.exprs[2], frame), ".变量循环首");
      Value* var = nullptr;
      Ref var_ref;
      // The loop variable may be omitted, as in 计次循环首 (个数, ).
      if (s.target.kind != Expr::Kind::kOmitted) var = &Place(s.target, frame, &var_ref);
      const Type var_type = var ? var_ref.slot->type : Type::kNone;
      // E counts in its own counter: the body assigning the variable does not
      // change the iterations.
      const bool whole = start.IsInteger() && end.IsInteger() && step.IsInteger();
      double dc = start.AsDouble();
      std::int64_t ic = start.i;
      auto current = [&] { return whole ? Value::Long(ic) : Value::Double(dc); };
      auto more = [&] {
        // The sign of the step decides the direction. For (10, 1, -3) the counter takes 10, 7, 4
        // and 1, then -2 ends it.
        if (whole) return step.i >= 0 ? ic <= end.i : ic >= end.i;
        return step.AsDouble() >= 0 ? dc <= end.AsDouble() : dc >= end.AsDouble();
      };
      bool stop = false;
      while (!stop && more()) {
        Step();
        // The variable is set from the loop's own counter each time, so assignments to it inside
        // the body do not change the number of iterations.
        if (var) *var = StoreAs(var_type, current());
        if (body(s.blocks[0], stop) == Flow::kReturn) return Flow::kReturn;
        if (whole) ic += step.i;
        else dc += step.AsDouble();
      }
      // After a normal end the variable holds the first value past the end: 计次 (3, i) leaves i =
      // 4. After 跳出循环 it keeps what the body left.
      if (var && !stop) *var = StoreAs(var_type, current());
      return Flow::kNormal;
    }
  }
  return Flow::kNormal;
}

Interpreter::Ref Interpreter::Resolve(const Expr& e, Frame& frame) {
  if (e.kind != Expr::Kind::kName && e.kind != Expr::Kind::kIndex) Fail("not a variable");
  // A tree built without a chain: the subscripts belong to the last name of
  // `text`, the members after them take none.
  std::vector<Expr::Link> built;
  if (e.chain.empty()) {
    // Each dotted part of text, then of member, becomes one link. For text "点组" with two
    // subscripts and member "m.z" the links are 点组 (2), m (0) and z (0).
    for (const std::string* dotted : {&e.text, &e.member}) {
      for (std::size_t from = 0; !dotted->empty();) {
        const std::size_t dot = dotted->find('.', from);
        built.push_back({dotted->substr(from, dot - from), 0});
        if (dot == std::string::npos) break;
        from = dot + 1;
      }
      if (dotted == &e.text && !built.empty()) built.back().subscripts = e.items.size();
    }
  }
  const std::vector<Expr::Link>& chain = e.chain.empty() ? built : e.chain;
  // The subscripts first: a call in one of them may assign the variable
  // whose member the chain reaches.
  std::vector<std::int64_t> indices;
  indices.reserve(e.items.size());
  // Every subscript is evaluated once, left to right, and the links then take them in that order.
  for (const Expr& item : e.items) indices.push_back(WholeNumber(Eval(item, frame), "an index"));
  Ref r;
  std::size_t next = 0;
  for (std::size_t k = 0; k < chain.size(); ++k) {
    const Expr::Link& link = chain[k];
    if (k == 0) {
      const Binding b = frame.Find(link.name);
      r.slot = b.slot;
      r.value = b.scalar;
      r.path = link.name;
    } else {
      // A member needs one value first: an array must be indexed before its member is named.
      if (!r.value) Fail("array " + r.path + " used without an index");
      if (r.value->type != Type::kOther) {
        Fail(r.path + " is a " + std::string(TypeName(r.value->type)) + ", it has no member " + link.name);
      }
      const DataType& type = DataTypeNamed(r.value->type_name);
      std::size_t m = 0;
      while (m < type.members.size() && type.members[m].name != link.name) ++m;
      if (m == type.members.size()) Fail("data type " + type.name + " has no member " + link.name + " (" + r.path + ")");
      r.slot = &r.value->members[m];
      r.value = r.slot->dims.empty() ? &r.slot->cells[0] : nullptr;
      r.path += "." + link.name;
    }
    if (link.subscripts == 0) continue;
    if (r.value) Fail(r.path + " is not an array");
    const Slot& slot = *r.slot;
    if (link.subscripts != slot.dims.size()) {
      Fail(r.path + " has " + std::to_string(slot.dims.size()) + " dimensions, indexed with " +
           std::to_string(link.subscripts));
    }
    // The flat index is row-major. In a 2×3 array, m [2] [1] is (2−1)×3 + (1−1) = cell 3 and m [1]
    // [3] is cell 2.
    std::size_t flat = 0;
    for (std::size_t d = 0; d < link.subscripts; ++d) {
      if (next == indices.size()) Fail(r.path + ": fewer subscripts than its chain names");
      const std::int64_t index = indices[next++];
      // Bounds are 1-based and inclusive. The cast happens only once the index is known to be at
      // least 1.
      if (index < 1 || static_cast<std::uint64_t>(index) > slot.dims[d]) {
        Fail("index " + std::to_string(index) + " out of bounds 1.." + std::to_string(slot.dims[d]) + " of " + r.path);
      }
      flat = flat * slot.dims[d] + static_cast<std::size_t>(index - 1);
    }
    r.value = &r.slot->cells[flat];
    // The path shows the flat position plus 1, as in "世界 [3]".
    r.path += " [" + std::to_string(flat + 1) + "]";
  }
  // The tree gave more subscripts than the chain's links take.
  if (next != indices.size()) Fail(r.path + ": subscripts left over");
  return r;
}

Value& Interpreter::Place(const Expr& e, Frame& frame, Ref* ref) {
  *ref = Resolve(e, frame);
  // Reading or writing needs a single cell, not a whole array.
  if (!ref->value) Fail("array " + ref->path + " used without an index");
  return *ref->value;
}

Value Interpreter::Eval(const Expr& e, Frame& frame) {
  switch (e.kind) {
    case Expr::Kind::kNumber:
      // A literal within 32 bits is 整数型, and a larger one is 长整数型.
      if (e.is_integer) return e.integer >= INT32_MIN && e.integer <= INT32_MAX ? Value::Int(e.integer) : Value::Long(e.integer);
      return Value::Double(e.number);
    case Expr::Kind::kText:
      return Value::Text(e.text);
    case Expr::Kind::kBool:
      return Value::Bool(e.boolean);
    case Expr::Kind::kConstant:
      // The module's own constants are checked first, so they take precedence over the built-in
      // names. Any name not matched by the built-in checks reaches the final return.
      for (const Constant& c : module_.constants) {
        if (c.name == e.text) return Eval(c.value, frame);
      }
      if (e.text == "pi") return Value::Double(std::numbers::pi);
      if (e.text == "e") return Value::Double(std::numbers::e);
      if (e.text == "引号") return Value::Text("\"");
      if (e.text == "换行符") return Value::Text("\r\n");
      if (e.text == "左引号") return Value::Text("“");
      return Value::Text("”");
    case Expr::Kind::kName:
    case Expr::Kind::kIndex: {
      Ref r;
      // This reads a copy of the resolved cell.
      return Place(e, frame, &r);
    }
    case Expr::Kind::kOmitted:
      Fail("an empty value");
    case Expr::Kind::kNegate: {
      const Value v = Eval(e.items[0], frame);
      // Negation wraps in 64 bits, so −(−2147483648) becomes the 长整数型 2147483648.
      if (v.IsInteger()) return IntegerResult(0 - static_cast<std::uint64_t>(v.i), v, v);
      if (!v.IsNumber()) Fail("－ of " + Show(v));
      return Value::Double(-v.d);
    }
    case Expr::Kind::kCall: {
      bool found = false;
      // Built-in commands are looked up first, so a subroutine with a built-in name is never
      // called.
      Value v = Builtin(e.text, e.items, frame, &found);
      if (found) return v;
      for (const Subroutine& sub : module_.subroutines) {
        if (sub.name == e.text) {
          // The callee's statements overwrite line_, so the caller's line is put back for faults
          // that come later.
          const int line = line_;
          Value result = Invoke(sub, e.items, &frame, nullptr);
          line_ = line;
          return result;
        }
      }
      Fail("unknown command " + e.text);
    }
    case Expr::Kind::kBinary:
      break;
  }
  // Both sides are evaluated: E's 且 and 或 are not relied on to short-circuit.
  const Value a = Eval(e.items[0], frame);
  const Value b = Eval(e.items[1], frame);
  const bool whole = a.IsInteger() && b.IsInteger();
  // These bit patterns are used only when both sides are integers.
  const auto ua = static_cast<std::uint64_t>(a.i), ub = static_cast<std::uint64_t>(b.i);
  switch (e.op) {
    case Op::kOr:
    case Op::kAnd:
      if (a.type != Type::kBool || b.type != Type::kBool) Fail("且/或 of " + Show(a) + " and " + Show(b));
      return Value::Bool(e.op == Op::kAnd ? a.b && b.b : a.b || b.b);
    case Op::kEqual:
    case Op::kNotEqual:
    case Op::kLess:
    case Op::kGreater:
    case Op::kLessEqual:
    case Op::kGreaterEqual: {
      int order = 0;
      if (whole) {
        order = a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
      } else if (a.IsNumber() && b.IsNumber()) {
        order = a.AsDouble() < b.AsDouble() ? -1 : a.AsDouble() > b.AsDouble() ? 1 : 0;
        // If either side is NaN, every comparison is 假 except ≠, which is 真.
        if (std::isnan(a.AsDouble()) || std::isnan(b.AsDouble())) return Value::Bool(e.op == Op::kNotEqual);
      } else if (a.type == Type::kText && b.type == Type::kText) {
        // Text compares byte by byte, as std::string::compare does.
        order = a.s.compare(b.s) < 0 ? -1 : a.s == b.s ? 0 : 1;
      } else if (a.type == Type::kBool && b.type == Type::kBool &&
                 (e.op == Op::kEqual || e.op == Op::kNotEqual)) {
        order = a.b == b.b ? 0 : 1;
      } else {
        Fail("comparison of " + Show(a) + " and " + Show(b));
      }
      switch (e.op) {
        case Op::kEqual: return Value::Bool(order == 0);
        case Op::kNotEqual: return Value::Bool(order != 0);
        case Op::kLess: return Value::Bool(order < 0);
        case Op::kGreater: return Value::Bool(order > 0);
        case Op::kLessEqual: return Value::Bool(order <= 0);
        default: return Value::Bool(order >= 0);
      }
    }
    default:
      break;
  }
  // ＋ on two texts joins them; any other text arithmetic fails below.
  if (e.op == Op::kAdd && a.type == Type::kText && b.type == Type::kText) return Value::Text(a.s + b.s);
  if (!a.IsNumber() || !b.IsNumber()) Fail("arithmetic on " + Show(a) + " and " + Show(b));
  switch (e.op) {
    case Op::kAdd: return whole ? IntegerResult(ua + ub, a, b) : Value::Double(a.AsDouble() + b.AsDouble());
    case Op::kSubtract: return whole ? IntegerResult(ua - ub, a, b) : Value::Double(a.AsDouble() - b.AsDouble());
    case Op::kMultiply: return whole ? IntegerResult(ua * ub, a, b) : Value::Double(a.AsDouble() * b.AsDouble());
    // Division always gives a double: 7 ÷ 2 = 3.5.
    case Op::kDivide: return Value::Double(a.AsDouble() / b.AsDouble());
    case Op::kIntegerDivide: {
      if (b.AsDouble() == 0) Fail("整除 by zero");
      // The quotient is truncated toward zero, then checked to be whole and in range.
      return Value::Long(WholeNumber(Value::Double(std::trunc(a.AsDouble() / b.AsDouble())), "整除"));
    }
    default: {  // %
      if (whole) {
        if (b.i == 0) Fail("求余数 by zero");
        // A remainder by −1 is always 0; returning 0 directly avoids INT64_MIN % −1. Otherwise the
        // sign follows the dividend: −7 % 2 = −1 and 7 % −2 = 1.
        return IntegerResult(b.i == -1 ? 0 : static_cast<std::uint64_t>(a.i % b.i), a, b);
      }
      // fmod also keeps the dividend's sign: 求余数 (−7.5, 2) = −1.5.
      return Value::Double(std::fmod(a.AsDouble(), b.AsDouble()));
    }
  }
}

// `found` tells Eval whether the name is a built-in. When it is not, the empty value returned is
// ignored.
Value Interpreter::Builtin(const std::string& name, const std::vector<Expr>& exprs, Frame& frame, bool* found) {
  using Math = double (*)(double);
  static const std::map<std::string, Math, std::less<>> math = {
      {"求平方根", [](double x) { return std::sqrt(x); }},
      {"求正弦", [](double x) { return std::sin(x); }},
      {"求余弦", [](double x) { return std::cos(x); }},
      {"求正切", [](double x) { return std::tan(x); }},
      {"求反正切", [](double x) { return std::atan(x); }},
      {"取绝对值", [](double x) { return std::fabs(x); }},
      {"求自然对数", [](double x) { return std::log(x); }},
      {"求反对数", [](double x) { return std::exp(x); }},
  };
  static const std::set<std::string, std::less<>> others = {
      "求次方", "取整", "绝对取整", "四舍五入", "求余数", "位与", "位或", "位异或", "位取反", "左移", "右移",
      "取反", "到整数", "到数值", "到文本", "取文本长度", "输出调试文本", "取数组成员数", "重定义数组"};
  const auto m = math.find(name);
  *found = m != math.end() || others.count(name) > 0;
  if (!*found) return {};
  if (name == "取数组成员数") {
    if (exprs.size() != 1 || exprs[0].kind != Expr::Kind::kName) Fail("取数组成员数 takes an array variable");
    const Ref r = Resolve(exprs[0], frame);
    // A scalar counts as 1; an array counts all its cells, so a 2×3 array gives 6.
    return Value::Int(r.value ? 1 : static_cast<std::int64_t>(r.slot->cells.size()));
  }
  // With 是否保留 真, the first cells are kept in flat order. 动态 resized from 3 cells to 4 keeps 动态 [3]
  // = 7 and gives 4 members.
  if (name == "重定义数组") {
    // 重定义数组 (数组, 是否保留, 维数…): a dynamic array gets its dimensions.
    if (exprs.size() < 3 || exprs[0].kind != Expr::Kind::kName) Fail("重定义数组 takes an array and its dimensions");
    const Ref r = Resolve(exprs[0], frame);
    if (r.value) Fail("重定义数组 of scalar " + r.path);
    Slot* const slot = r.slot;
    const Value keep = Eval(exprs[1], frame);
    if (keep.type != Type::kBool) Fail("重定义数组's second value is not 逻辑型");
    std::vector<std::size_t> dims;
    std::size_t count = 1;
    for (std::size_t k = 2; k < exprs.size(); ++k) {
      const std::int64_t d = WholeNumber(Eval(exprs[k], frame), "a dimension");
      if (d < 0 || d > 100'000'000) Fail("dimension " + std::to_string(d));
      dims.push_back(static_cast<std::size_t>(d));
      count *= static_cast<std::size_t>(d);
    }
    std::vector<Value> cells(count, ZeroOf(slot->type, slot->type_name));
    if (keep.b) std::copy_n(slot->cells.begin(), std::min(count, slot->cells.size()), cells.begin());
    slot->dims = std::move(dims);
    slot->cells = std::move(cells);
    return Value::Zero(Type::kNone);
  }
  std::vector<Value> args;
  // An omitted value becomes kNone, so 四舍五入 with an empty place uses a scale of 1.
  for (const Expr& e : exprs) args.push_back(e.kind == Expr::Kind::kOmitted ? Value::Zero(Type::kNone) : Eval(e, frame));
  auto want = [&](std::size_t low, std::size_t high) {
    // The message names only the lower count.
    if (args.size() < low || args.size() > high) Fail(name + " takes " + std::to_string(low) + " values");
  };
  if (m != math.end()) {
    want(1, 1);
    return Value::Double(m->second(Number(args[0], name.c_str()).AsDouble()));
  }
  // The arguments are evaluated, but nothing is printed.
  if (name == "输出调试文本") return Value::Zero(Type::kNone);
  if (name == "求次方") {
    want(2, 2);
    return Value::Double(std::pow(Number(args[0], "求次方").AsDouble(), Number(args[1], "求次方").AsDouble()));
  }
  if (name == "取整" || name == "绝对取整") {
    want(1, 1);
    const Value& v = Number(args[0], name.c_str());
    // An integer is returned as it is, even a 长整数型.
    if (v.IsInteger()) return v;
    // 取整 floors and 绝对取整 truncates: −7.8 gives −8 and −7.
    return ToInt32(name == "取整" ? std::floor(v.d) : std::trunc(v.d), name.c_str());
  }
  if (name == "四舍五入") {
    want(1, 2);
    // The number is scaled by 10 to the power of the place. (−1.2345, 2) gives round(−123.45) =
    // −123, then −1.23. std::round takes halves away from zero, so 2.5 gives 3.
    const double scale = args.size() > 1 && args[1].type != Type::kNone ? std::pow(10.0, static_cast<double>(WholeNumber(args[1], "四舍五入's place"))) : 1.0;
    return Value::Double(std::round(Number(args[0], "四舍五入").AsDouble() * scale) / scale);
  }
  if (name == "求余数") {
    want(2, 2);
    const Value& a = Number(args[0], "求余数");
    const Value& b = Number(args[1], "求余数");
    if (a.IsInteger() && b.IsInteger()) {
      if (b.i == 0) Fail("求余数 by zero");
      return IntegerResult(b.i == -1 ? 0 : static_cast<std::uint64_t>(a.i % b.i), a, b);
    }
    return Value::Double(std::fmod(a.AsDouble(), b.AsDouble()));
  }
  if (name == "取反") {
    want(1, 1);
    if (args[0].type != Type::kBool) Fail("取反 of " + Show(args[0]));
    return Value::Bool(!args[0].b);
  }
  if (name == "到整数" || name == "到数值") {
    want(1, 1);
    double d = 0;
    // Text is read with strtod. Text that does not start with a number gives 0.
    if (args[0].type == Type::kText) d = std::strtod(args[0].s.c_str(), nullptr);
    else d = Number(args[0], name.c_str()).AsDouble();
    if (name == "到数值") return Value::Double(d);
    // An integer goes to 整数型 through StoreAs, keeping only its low 32 bits.
    if (args[0].IsInteger()) return StoreAs(Type::kInt, args[0]);
    // Truncation toward zero: −2.9 gives −2.
    return ToInt32(std::trunc(d), "到整数");
  }
  if (name == "到文本") {
    want(1, 1);
    if (args[0].type == Type::kText) return args[0];
    if (args[0].type == Type::kBool) return Value::Text(args[0].b ? "真" : "假");
    if (args[0].IsInteger()) return Value::Text(std::to_string(args[0].i));
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", Number(args[0], "到文本").d);
    return Value::Text(buffer);
  }
  if (name == "取文本长度") {
    want(1, 1);
    if (args[0].type != Type::kText) Fail("取文本长度 of " + Show(args[0]));
    // The length counts the bytes of the text: “ab” ＋ #引号 ＋ “12” gives 5.
    return Value::Int(static_cast<std::int64_t>(args[0].s.size()));
  }
  // The bit commands work on 整数型, in 64 bits once a 长整数型 takes part.
  for (const Value& v : args) {
    if (!v.IsInteger()) Fail(name + " takes integers, not " + Show(v));
  }
  const bool narrow = Narrow(args);
  // Without a 长整数型 argument, only the low 32 bits are kept, as 整数型.
  auto result = [&](std::uint64_t bits) {
    return narrow ? Value::Int(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)))
                  : Value::Long(static_cast<std::int64_t>(bits));
  };
  if (name == "位取反") {
    want(1, 1);
    // 位取反 (0) flips every bit, giving −1.
    return result(~static_cast<std::uint64_t>(args[0].i));
  }
  if (name == "左移" || name == "右移") {
    want(2, 2);
    const std::int64_t n = args[1].i;
    // The shift count must be below the width: 32 for 整数型, 64 once a 长整数型 takes part.
    if (n < 0 || n >= (narrow ? 32 : 64)) Fail(name + " by " + std::to_string(n));
    // The shift is done on the unsigned bits, so 左移 (1, 31) sets bit 31 and yields −2147483648.
    if (name == "左移") return result(static_cast<std::uint64_t>(args[0].i) << n);
    // A right shift keeps the sign: 右移 (−8, 1) = −4.
    if (narrow) return Value::Int(static_cast<std::int32_t>(args[0].i) >> n);
    return Value::Long(args[0].i >> n);
  }
  if (args.size() < 2) Fail(name + " takes two values or more");
  std::uint64_t bits = static_cast<std::uint64_t>(args[0].i);
  // 位与, 位或 and 位异或 fold over all their values: 位或 (12, 10, 1) = 15.
  for (std::size_t k = 1; k < args.size(); ++k) {
    const auto v = static_cast<std::uint64_t>(args[k].i);
    bits = name == "位与" ? bits & v : name == "位或" ? bits | v : bits ^ v;
  }
  return result(bits);
}

}  // namespace c2e::e_eval
