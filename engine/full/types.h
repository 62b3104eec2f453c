// The definitions of the text that stand beside its functions: structs
// become E data types, enum members, "#define NAME constant" and const
// scalars become E constants, file-scope variables E globals (their initial
// values set by one generated subroutine), prototypes comments. They are read from the code tokens of the top-level items that
// the parser keeps as text, in the order of the text, and written before the
// subroutines, each data type and the constants as one block followed by
// one empty line.
//
// Example: the text
//   #define N 4
//   typedef struct { float x, y; int tag[N]; } Point;
//   enum Mode { kOff, kOn = 3, kAuto };
// gives
//   .数据类型 Point / (4 spaces).成员 x, 小数型 / (4 spaces).成员 y, 小数型 /
//   (4 spaces).成员 tag, 整数型, , "4" / (empty) /
//   .常量 N, 4 / .常量 kOff, 0 / .常量 kOn, 3 / .常量 kAuto, 4 / (empty)
// and a use of N or kOn in a function is "#N", "#kOn".
//
// What E cannot hold stays as the translation keeps any other text: a
// union, a bit-field, a pointer member, a flexible array member, a member of
// a type the text does not define, a macro with parameters or a value that
// is no constant expression.
//
// It relies on the parser: each typedef, struct, enum and preprocessor line
// at the top level is one kOther item, and typedefs of scalar types are
// already resolved where they are used.
#ifndef C2E_ENGINE_FULL_TYPES_H_
#define C2E_ENGINE_FULL_TYPES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/full/lexer.h"
#include "engine/full/library.h"
#include "engine/full/tree.h"

namespace c2e::full {

struct DataMember {
  std::string name;
  std::string type;  // E type name
  std::string dims;  // "3,3", or empty
  std::string comment;  // the C comments on it
  std::uint32_t at = 0;  // byte offset of its name in the source
  std::string c_pointer;  // a pointer member's C type ("float *"), held as an address
};

struct DataType {
  std::string name;
  std::vector<DataMember> members;
  bool from_header = false;  // read from a header, written only when used
  std::string comment;  // the C comment above its definition
};

struct Constant {
  std::string name;   // as the E text uses it after "#"
  std::string value;  // E's text of the value: "4", "0.5", “hi”
  ValueKind kind;     // kInt, kFloat or kText
  std::string comment;  // of the #define line
  std::string c_name;   // as the C text uses it
  bool from_header = false;
  std::uint32_t at = 0;  // byte offset of its name in the source; 0 when not known
};

struct Global {
  std::string name;
  std::string type;  // E type name
  std::string dims;  // "256", "3,3", or empty
  ValueKind kind;    // of its values (of its elements for an array)
  bool from_header = false;
  std::string comment;
  std::uint32_t at = 0;  // byte offset of its name in the source
};

// The subroutine that gives the globals their initial values, which E's
// declarations cannot hold: the program calls it once at start-up.
inline constexpr std::string_view kGlobalsInitialiser = "初始化全局变量";

class Definitions {
 public:
  // Reads the items of tree in order. source and tokens are the unit's.
  // The items before the code token first_own come from headers: what they
  // define is known to the translation but written only if KeepUsed keeps it.
  void Read(std::string_view source, const Tokens& tokens, const Tree& tree,
            std::uint32_t first_own = 0);

  // Drops what the headers define and is_used does not name, by its C name:
  // a data type stays when a kept one has a member of it, or when is_used
  // names a typedef of a pointer to it.
  // Example: with a header's "typedef struct { float x, y; } Vec2;" and
  // "#define UNUSED 1", KeepUsed(is "Vec2") keeps the data type only.
  template <typename IsUsed>
  void KeepUsed(const IsUsed& is_used);

  // What becomes of the item at index i of the tree's items.
  enum class Use : unsigned char {
    kKept,     // kept as C, with a note
    kBlocks,   // read whole: written as part of the blocks
    kComment,  // understood and needing nothing in E ("#include <math.h>"): a comment
  };
  [[nodiscard]] Use UseOf(std::size_t item) const {
    return item < uses_.size() ? uses_[item] : Use::kKept;
  }
  // The byte offsets [first, second) of the C comments that went into the
  // blocks of item i: written with its blocks, not where the item stood.
  // {0xFFFFFFFF, 0} when none did.
  [[nodiscard]] std::pair<std::uint32_t, std::uint32_t> CommentsTaken(std::size_t item) const {
    return item < comments_taken_.size() ? comments_taken_[item] : std::pair{0xFFFFFFFFu, 0u};
  }

  [[nodiscard]] const std::vector<DataType>& Types() const { return types_; }
  [[nodiscard]] const std::vector<Constant>& Constants() const { return constants_; }

  [[nodiscard]] const std::vector<Global>& Globals() const { return globals_; }
  // The statements of kGlobalsInitialiser, in the order of the text; empty
  // when every global starts at zero, as E's do.
  [[nodiscard]] const std::vector<std::string>& InitialiserLines() const { return initialisers_; }
  // The global of a C name, or nullptr.
  [[nodiscard]] const Global* FindGlobal(std::string_view c_name) const;

  // Whether member `name` of data type `type` (an E name) is a pointer: its
  // data type holds the address as an 整数型, which no E expression can
  // follow, so a use of it stays C. Where the owner's data type is not known
  // (empty), a name that is a pointer member in some struct of the text and
  // a member of no other kind in any.
  [[nodiscard]] bool IsPointerMember(std::string_view type, std::string_view name) const;
  // Whether a member of that name is a pointer in some struct of the text.
  [[nodiscard]] bool AnyPointerMember(std::string_view name) const {
    return !pointer_members_.empty() && pointer_members_.count(std::string(name)) > 0;
  }
  // The E type of member `name` of data type `type`, or empty.
  [[nodiscard]] std::string_view MemberType(std::string_view type, std::string_view name) const;

  // The constant that a C name stands for, or nullptr.
  [[nodiscard]] const Constant* FindConstant(std::string_view c_name) const;
  // The E type name for a C type name of the text: a struct's tag or typedef
  // name gives its data type's name, an enum's gives 整数型; empty for a name
  // the text does not define.
  [[nodiscard]] std::string_view TypeName(std::string_view c_name) const;

  // The lines of the blocks, each block followed by an empty line.
  // Example: {".数据类型 P", "    .成员 x, 小数型", "", ".常量 N, 4", ""}.
  [[nodiscard]] std::vector<std::string> Lines() const;

 private:
  struct Value {
    bool is_float = false;
    long long integer = 0;
    double number = 0;
  };
  bool ReadDefine(std::string_view directive);
  bool ReadTypeDefinition(std::uint32_t first, std::uint32_t end);
  bool ReadStructAlias(std::uint32_t first, std::uint32_t end);
  bool ReadStruct(std::uint32_t& at, std::uint32_t end, std::string& name, int depth = 0);
  bool ReadStructBody(std::uint32_t& at, std::uint32_t end, std::string& name, int depth);
  bool ReadEnum(std::uint32_t& at, std::uint32_t end);
  Use ReadDeclaration(std::uint32_t first, std::uint32_t end);
  bool ReadInitialiser(const Global& global, bool is_const, std::uint32_t first, std::uint32_t end,
                       std::vector<std::string>& lines, std::vector<Constant>& constants) const;
  bool EvaluateSpan(std::uint32_t first, std::uint32_t end, Value& out) const;
  bool EvaluateTokens(const std::vector<Token>& tokens, std::string_view text, Value& out) const;
  void ReadTypeAlias(std::uint32_t first, std::uint32_t end);
  void LearnFunctionPointer(std::uint32_t first, std::uint32_t end);
  void TakeComments(std::size_t item, const TopItem& span, const std::vector<Token>& comments,
                    std::size_t types, std::size_t constants, std::size_t globals);
  // dims followed by those of the array typedef type_word names, if it does.
  [[nodiscard]] std::string AliasDims(std::string_view type_word, std::string dims) const;
  void AddConstant(std::string_view name, const Value& value);
  void PushConstant(Constant c);
  void DropUnused(const std::unordered_set<std::string>& types,
                  const std::unordered_set<std::string>& names);

  std::string_view Text(std::uint32_t at) const { return TokenText(source_, (*code_)[at]); }

  std::string_view source_;
  const std::vector<Token>* code_ = nullptr;
  std::vector<Use> uses_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> comments_taken_;
  std::vector<DataType> types_;
  std::vector<Global> globals_;
  std::unordered_map<std::string, std::size_t> global_index_;
  std::vector<std::string> initialisers_;
  std::vector<std::string> initialiser_owners_;  // per line of initialisers_: its global's name
  bool reading_header_ = false;
  std::vector<Constant> constants_;
  std::unordered_map<std::string, std::size_t> constant_index_;
  std::unordered_map<std::string, Value> values_;
  std::unordered_map<std::string, std::string> type_names_;  // C name -> E name
  std::unordered_map<std::string, std::string> scalar_aliases_;  // typedef float real -> 小数型
  std::unordered_map<std::string, std::string> array_dims_;  // typedef float vec3_t[3] -> "3"
  std::unordered_set<std::string> pointer_aliases_;  // typedef JCOEF *JCOEFPTR -> JCOEFPTR
  std::unordered_map<std::string, std::string> pointer_targets_;  // typedef Vec *VecPtr: VecPtr -> Vec
  // Every struct's members by data type: E type, and whether a pointer.
  struct MemberInfo {
    std::string type;
    bool pointer = false;
  };
  std::unordered_map<std::string, std::unordered_map<std::string, MemberInfo>> members_of_;
  std::unordered_set<std::string> pointer_members_;  // names of pointer members, any struct
  std::unordered_set<std::string> value_members_;    // names of other members, any struct
};

template <typename IsUsed>
void Definitions::KeepUsed(const IsUsed& is_used) {
  std::unordered_set<std::string> types, names;
  // A struct is used where a typedef of a pointer to it is.
  std::unordered_set<std::string_view> pointed_at;
  for (const auto& [alias, target] : pointer_targets_) {
    if (is_used(std::string_view(alias))) pointed_at.insert(target);
  }
  for (const auto& [c_name, e_name] : type_names_) {
    if (is_used(std::string_view(c_name)) || pointed_at.count(c_name) > 0) types.insert(e_name);
  }
  for (const Constant& c : constants_) {
    if (c.from_header && is_used(std::string_view(c.c_name))) names.insert(c.c_name);
  }
  for (const Global& g : globals_) {
    if (g.from_header && is_used(std::string_view(g.name))) names.insert(g.name);
  }
  DropUnused(types, names);
}

// The E type of a scalar base type: 字节型, 短整数型, 整数型, ...
// Example: ScalarTypeName(BaseType::kFloat) is "小数型".
[[nodiscard]] std::string_view ScalarTypeName(BaseType base);

}  // namespace c2e::full

#endif  // C2E_ENGINE_FULL_TYPES_H_
