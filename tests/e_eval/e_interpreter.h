// Runs the subroutines of a parsed E text the way E defines them: typed
// variables that wrap at their width, 1-based arrays whose bounds are checked,
// variables of the text's data types (members zeroed, read and written through
// chains such as a [i].m [j].x, copied whole by ＝ and by a parameter without
// 参考), by-value and 参考 parameters, the blocks, and the core commands c2e
// writes. Anything E leaves undefined or refuses (an index out of bounds, a
// number where a 逻辑型 belongs, a fraction stored into an integer, a member a
// data type does not have, a value of one data type stored into another) stops
// the run with an error instead of guessing. Where E's documentation is silent the
// stricter reading is taken: 且 and 或 evaluate both sides, a 数组 parameter
// without 参考 gets a copy, a 参考 argument must be a variable of the same type.
//
// Example:
//   Interpreter run(ParseE(text).module);
//   std::vector<Argument> args = {Argument::Scalar(Value::Int(12)), Argument::Scalar(Value::Int(18))};
//   Outcome o = run.Call("最大公约数", args);  // o.ok, o.value.i == 6
#ifndef C2E_TESTS_E_EVAL_E_INTERPRETER_H_
#define C2E_TESTS_E_EVAL_E_INTERPRETER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e_eval/e_tree.h"

namespace c2e::e_eval {

struct Slot;

// One value: a number, 逻辑型 or text, or a whole variable of a data type
// (kOther), whose members are variables of their own, in the order of the
// .成员 lines. Copying a Value copies every member.
struct Value {
  Type type = Type::kInt;
  std::int64_t i = 0;  // the integer types
  double d = 0;        // 小数型 and 双精度小数型
  bool b = false;
  std::string s;
  std::string type_name;     // kOther: the data type's name
  std::vector<Slot> members;  // kOther: one per .成员 line

  static Value Int(std::int64_t v);
  static Value Long(std::int64_t v);
  static Value Double(double v);
  static Value Float(float v);
  static Value Bool(bool v);
  static Value Text(std::string v);
  static Value Zero(Type t);

  bool IsInteger() const;
  bool IsNumber() const;
  double AsDouble() const { return IsInteger() ? static_cast<double>(i) : d; }
};

// Storage of one variable: a scalar is one cell without dimensions.
struct Slot {
  Type type = Type::kInt;
  std::vector<std::size_t> dims;
  std::vector<Value> cells;
  std::string type_name;  // kOther: the data type of the cells
};

inline Value Value::Zero(Type t) {
  Value v;
  v.type = t;
  return v;
}
inline Value Value::Int(std::int64_t v) {
  Value out = Zero(Type::kInt);
  out.i = v;
  return out;
}
inline Value Value::Long(std::int64_t v) {
  Value out = Zero(Type::kLong);
  out.i = v;
  return out;
}
inline Value Value::Double(double v) {
  Value out = Zero(Type::kDouble);
  out.d = v;
  return out;
}
inline Value Value::Float(float v) {
  Value out = Zero(Type::kFloat);
  out.d = v;
  return out;
}
inline Value Value::Bool(bool v) {
  Value out = Zero(Type::kBool);
  out.b = v;
  return out;
}
inline Value Value::Text(std::string v) {
  Value out = Zero(Type::kText);
  out.s = std::move(v);
  return out;
}

// One argument given from outside: a scalar or a whole array, passed as a
// variable of the caller, so that 参考 parameters write back into it.
//
// A variable of a data type is given as its numbers: member by member in the
// order of the .成员 lines, array members and members of data types spread out
// in turn (Vec2 {1, 2} is 1, 2). Call builds the variable (or an array of
// `count` of them) before the subroutine runs and spreads it back into
// numbers when it returns, so that both sides of a comparison are numbers.
struct Argument {
  Slot slot;
  bool array = false;
  bool spread = false;  // slot.cells are the numbers of variables of slot.type_name
  static Argument Scalar(Value v);
  static Argument Array(Type type, std::vector<std::size_t> dims, std::vector<Value> cells);
  static Argument Structure(std::string type_name, std::vector<Value> numbers);
  static Argument Structures(std::string type_name, std::size_t count, std::vector<Value> numbers);
};

struct Outcome {
  bool ok = false;
  Value value;        // the subroutine's result
  std::string error;  // when !ok
  int line = 0;       // line of the statement that failed
};

class Interpreter {
 public:
  explicit Interpreter(Module module);
  // Calls subroutine `name`; static locals keep their values between calls.
  Outcome Call(std::string_view name, std::vector<Argument>& args);
  // The numbers of global `name` (spread as an Argument's are), or none when
  // the text has no such global or no subroutine has run yet.
  std::vector<Value> GlobalNumbers(std::string_view name) const;
  // Statements run in all calls so far; a run stops beyond the limit.
  void SetStepLimit(std::int64_t limit) { step_limit_ = limit; }

 private:
  struct Frame;
  Value Invoke(const Subroutine& sub, const std::vector<Expr>& arg_exprs, Frame* caller,
               std::vector<Argument>* outside);
  enum class Flow { kNormal, kBreak, kContinue, kReturn };
  Flow Run(const std::vector<Stmt>& block, Frame& frame);
  Flow RunOne(const Stmt& s, Frame& frame);
  Value Eval(const Expr& e, Frame& frame);
  bool Condition(const Expr& e, Frame& frame);
  // Where a variable, an element or a member chain leads: the slot that
  // describes it, and its value (nullptr for a whole array).
  struct Ref {
    Slot* slot = nullptr;
    Value* value = nullptr;
    std::string path;  // for messages: "b.pos.x"
  };
  Ref Resolve(const Expr& e, Frame& frame);
  Value& Place(const Expr& e, Frame& frame, Ref* ref);
  // A zero value of a type; a data type's members zero in turn.
  Value ZeroOf(Type type, const std::string& type_name, int depth = 0);
  // A spread argument's numbers into variables of its data type, and back.
  void Gather(Argument& a);
  void Fill(Value& v, const std::vector<Value>& numbers, std::size_t& next);
  static void Spread(const Value& v, std::vector<Value>& out);
  Slot NewSlot(Type type, const std::string& type_name, const std::vector<std::size_t>& dims, int depth = 0);
  const DataType& DataTypeNamed(const std::string& name) const;
  // StoreAs, and for a data type: a value of that same data type.
  static Value Store(const Slot& into, const Value& v);
  Value Builtin(const std::string& name, const std::vector<Expr>& args, Frame& frame, bool* found);
  void Step();

  Module module_;
  std::map<std::string, const DataType*, std::less<>> data_types_;
  std::map<std::string, std::unique_ptr<Slot>> statics_;  // "sub/name"
  std::int64_t steps_ = 0;
  std::int64_t step_limit_ = 20'000'000;
  int depth_ = 0;
  int line_ = 0;
};

// Converts `v` into a value of type `to` as storing it in such a variable
// does: integers wrap to the width, 小数型 rounds to float; a fraction into an
// integer type, or a number into 逻辑型 or 文本型, throws.
Value StoreAs(Type to, const Value& v);

// "12", "-0.5", "真", "“ab”": for messages and test output.
std::string Show(const Value& v);

}  // namespace c2e::e_eval

#endif  // C2E_TESTS_E_EVAL_E_INTERPRETER_H_
