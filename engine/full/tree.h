// The typed tree of the full translation: what the parser builds and the
// translation reads. Nodes live in the pools of a Tree and refer to each
// other by index; every node keeps the span of code tokens it came from, so
// that text which cannot be translated is written back exactly as it was.
//
// Example: "a[i] = 2;" is a kExpression statement whose expression is a
// kAssign with a = the kSubscript "a[i]" and b = the kNumber "2".
#ifndef C2E_ENGINE_FULL_TREE_H_
#define C2E_ENGINE_FULL_TREE_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/full/operators.h"

namespace c2e::full {

using NodeId = std::uint32_t;
inline constexpr NodeId kNone = 0xFFFFFFFFu;

// The C base types that decide an E type; kNamed is a type name the parser
// takes as written (a typedef, struct or macro it has no definition of).
enum class BaseType : std::uint8_t {
  kNone,
  kVoid,
  kChar,
  kSignedChar,
  kUnsignedChar,
  kShort,
  kUnsignedShort,
  kInt,
  kUnsigned,
  kLongLong,
  kUnsignedLongLong,
  kFloat,
  kDouble,
  kBool,
  kString,  // std::string
  kNamed,
};

struct CType {
  BaseType base = BaseType::kNone;
  std::uint32_t name_token = kNone;  // for kNamed: the type name
  bool is_static = false;
  bool is_const = false;
};

enum class ExprKind : std::uint8_t {
  kName,         // token: the identifier
  kNumber,       // token: the literal
  kString,       // token: the first of count adjacent string literals
  kChar,         // token: the literal
  kCall,         // a: callee; list: arguments
  kSubscript,    // a[b]
  kMember,       // a.name (token: the name)
  kArrow,        // a->name (token: the name)
  kUnary,        // token: the operator (- + ! ~ * & ++ --); a: operand
  kPostfix,      // token: the operator (++ --); a: operand
  kBinary,       // token: the operator; a, b
  kAssign,       // token: the operator (= += -= ...); a, b
  kConditional,  // a ? b : c
  kCast,         // the type and its pointers; a: operand
  kComma,        // a, b
  kSizeof,       // a: operand expression, or kNone for a type (type, pointers)
  kInitList,     // {list}
  kDesignated,   // ".name = b" (token: the name) or "[a] = b" in a list; b may be another
  kCompound,     // "(T){...}": the type and its pointers as kCast's; a: the kInitList
};

struct Expr {
  explicit Expr(ExprKind k) : kind(k) {}
  ExprKind kind;
  std::uint8_t pointers = 0;  // casts and sizeof of a type: number of "*"
  Op op = Op::kNone;          // kUnary, kPostfix, kBinary, kAssign: the token's operator
  std::uint32_t token = 0;
  std::uint32_t count = 0;  // kString: adjacent literals; kCast, kSizeof: Tree::types index
  NodeId a = kNone, b = kNone, c = kNone;
  std::uint32_t list_begin = 0, list_count = 0;  // into Tree::lists
  std::uint32_t first = 0, end = 0;              // code token span [first, end)
};

struct Declarator {
  std::uint32_t name_token = kNone;
  std::uint8_t pointers = 0;
  bool reference = false;          // "T &x" and "T (&x)[N]"
  bool unsized = false;            // "T x[]": the first dimension is empty
  bool function = false;           // "int (*f)(int)", a parameter: f is a function's address
  std::uint32_t dims_begin = 0, dims_count = 0;  // into Tree::lists (exprs)
  NodeId init = kNone;
  std::uint32_t first = 0, end = 0;
};

enum class StmtKind : std::uint8_t {
  kExpression,    // expr
  kDeclaration,   // type, declarators
  kBlock,         // list: statements
  kIf,            // expr, body, other (kNone without else)
  kWhile,         // expr, body
  kDo,            // body, expr
  kFor,           // init (statement or kNone), expr, step (expr), body
  kSwitch,        // expr, body
  kCase,          // expr: the value
  kDefault,
  kBreak,
  kContinue,
  kReturn,        // expr or kNone
  kGoto,
  kLabel,
  kEmpty,
  kError,         // code the parser could not read, kept as written
};

struct Stmt {
  explicit Stmt(StmtKind k) : kind(k) {}
  StmtKind kind;
  NodeId expr = kNone;
  NodeId init = kNone;
  NodeId step = kNone;
  NodeId body = kNone;
  NodeId other = kNone;
  CType type;
  std::uint32_t list_begin = 0, list_count = 0;  // statements or declarators
  const char* reason = nullptr;                  // kError: why
  std::uint32_t first = 0, end = 0;              // code token span [first, end)
};

struct Function {
  CType return_type;
  std::uint8_t return_pointers = 0;
  std::uint32_t name_token = kNone;
  std::vector<std::pair<CType, Declarator>> parameters;
  bool variadic = false;
  // A number literal of it has a "u" suffix or is written in hexadecimal,
  // octal or binary: C may give it the type unsigned int.
  bool unsigned_literals = true;  // until the parser tells
  // It has a ?: or a truth value as an operand of arithmetic: values the
  // translation may compute before their statement.
  bool may_need_temps = true;  // until the parser tells
  NodeId body = kNone;                // a kBlock
  std::uint32_t first = 0, end = 0;   // head and body
};

enum class TopKind : std::uint8_t {
  kFunction,  // index into Tree::functions
  kOther,     // code tokens [first, end) that are no function definition
};

struct TopItem {
  TopKind kind;
  std::uint32_t index = 0;
  std::uint32_t first = 0, end = 0;
  const char* reason = nullptr;  // kOther: why it is kept
};

// The reason of a kOther item that is a typedef of a scalar type, which the
// parser resolves where the name is used ("typedef float real;"). Compared
// as text: the same literal may have other addresses in other units.
inline constexpr const char* kTypeAliasReason = "type alias";
[[nodiscard]] inline bool IsTypeAlias(const TopItem& item) {
  return item.reason != nullptr && std::string_view(item.reason) == kTypeAliasReason;
}

struct Tree {
  std::vector<Expr> exprs;
  std::vector<CType> types;  // of casts and sizeof
  std::vector<Stmt> stmts;
  std::vector<Declarator> declarators;
  std::vector<NodeId> lists;
  std::vector<Function> functions;
  std::vector<TopItem> items;
};

}  // namespace c2e::full

#endif  // C2E_ENGINE_FULL_TREE_H_
