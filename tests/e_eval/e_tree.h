// The tree of an E text as the evaluator reads it: a module of subroutines,
// each with its declarations and a body of statements and blocks.
//
// Example: ".子程序 f, 整数型\r\n.参数 a, 整数型\r\n返回 (a ＋ 1)" is one
// Subroutine {name "f", result kInt, params {a}, body {Return (a ＋ 1)}}.
#ifndef C2E_TESTS_E_EVAL_E_TREE_H_
#define C2E_TESTS_E_EVAL_E_TREE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace c2e::e_eval {

// E's data types; kNone is a subroutine without a result, kOther a data type
// of the text (.数据类型), named by the declaration's type name.
enum class Type { kNone, kByte, kShort, kInt, kLong, kFloat, kDouble, kBool, kText, kBytes, kOther };

enum class Op {
  kOr, kAnd,
  kEqual, kNotEqual, kLess, kGreater, kLessEqual, kGreaterEqual,
  kAdd, kSubtract, kRemainder, kIntegerDivide, kMultiply, kDivide,
};

struct Expr {
  enum class Kind {
    kNumber,    // integer or decimal literal
    kText,      // “…” with its bytes in `text`
    kBool,      // 真 / 假
    kConstant,  // #pi, #引号 ...; `text` holds the name without '#'
    kName,      // a variable, `text` the name ("a" or "a.b")
    kIndex,     // `text` [items[0]] [items[1]] ...
    kCall,      // `text` (items...)
    kNegate,    // － items[0]
    kBinary,    // items[0] op items[1]
    kOmitted,   // an empty argument: 信息框 (t, 0, , )
  };
  Kind kind = Kind::kOmitted;
  std::string text;
  bool is_integer = false;  // for kNumber
  std::int64_t integer = 0;
  double number = 0;
  bool boolean = false;
  Op op = Op::kAdd;
  std::vector<Expr> items;
  std::string member;  // for kIndex: the members after the subscripts, "pos.x" of a [1].pos.x
  // For kName and kIndex: the chain of names from the variable on, each with
  // how many of `items` subscript it. a [i].m [j].x is {a, 1} {m, 1} {x, 0};
  // b.m [1] [2] is {b, 0} {m, 2}.
  struct Link {
    std::string name;
    std::size_t subscripts = 0;
  };
  std::vector<Link> chain;
};

struct Stmt {
  enum class Kind {
    kAssign,    // target ＝ exprs[0]
    kCall,      // name (exprs...)
    kReturn,    // 返回 (exprs...)
    kBreak,     // 跳出循环 ()
    kContinue,  // 到循环尾 ()
    kIf,        // .如果真 / .如果: exprs[0]; blocks then[, else]
    kSwitch,    // .判断开始: one condition per branch, blocks has one more (默认)
    kWhile,     // .判断循环首 (exprs[0])
    kDoWhile,   // .循环判断首 () … .循环判断尾 (exprs[0])
    kFor,       // .变量循环首 (start, end, step, target)
    kCount,     // .计次循环首 (n, target)
  };
  Kind kind = Kind::kCall;
  int line = 0;
  std::string name;
  Expr target;  // kOmitted where a loop has no variable
  std::vector<Expr> exprs;
  std::vector<std::vector<Stmt>> blocks;
};

struct Param {
  std::string name, type_name;
  Type type = Type::kInt;
  bool by_reference = false, optional = false, array = false;
};

struct Local {
  std::string name, type_name;
  Type type = Type::kInt;
  bool is_static = false;
  std::vector<std::size_t> dims;  // empty for a scalar
};

struct Subroutine {
  int line = 0;
  std::string name, result_name;
  Type result = Type::kNone;
  std::vector<Param> params;
  std::vector<Local> locals;
  std::vector<Stmt> body;
};

// .数据类型 NAME with its .成员 lines (a member is a Local: name, type, dims).
struct DataType {
  int line = 0;
  std::string name;
  std::vector<Local> members;
};

// .常量 NAME, value: used as #NAME.
struct Constant {
  int line = 0;
  std::string name;
  Expr value;
};

struct Module {
  std::vector<std::string> libraries;
  std::vector<DataType> data_types;
  std::vector<Constant> constants;
  std::vector<Local> globals;  // .全局变量 lines
  std::vector<Subroutine> subroutines;
};

}  // namespace c2e::e_eval

#endif  // C2E_TESTS_E_EVAL_E_TREE_H_
