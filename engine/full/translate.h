// The translation pass of the full translation: the parsed tree into E
// lines through the Writer. Two walks per function: the first resolves every
// name to its declaration (renaming locals where E needs distinct names)
// and learns how each parameter is used; the second writes the E text.
//
// A statement that does not translate is rolled back and kept as "' C: "
// lines with a note; a statement inside a translated block keeps only
// itself, so one odd line never costs the rest of its function.
//
// Example: "for (int i = 0; i < n; i++) s += a[i];" becomes
//   .变量循环首 (0, n － 1, 1, i) / s ＝ s ＋ a [i ＋ 1] / .变量循环尾 ()
// when n and i are not changed in the body and i is not used afterwards.
#ifndef C2E_ENGINE_FULL_TRANSLATE_H_
#define C2E_ENGINE_FULL_TRANSLATE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/full/headers.h"
#include "engine/full/result.h"
#include "engine/full/lexer.h"
#include "engine/full/library.h"
#include "engine/full/macros.h"
#include "engine/full/pointers.h"
#include "engine/full/tree.h"
#include "engine/full/types.h"
#include "engine/full/workspace.h"
#include "engine/full/writer.h"

namespace c2e::full {

// The result and how much of the source it covers.
struct Translation {
  FullConversion conversion;
  std::size_t unaccounted_tokens = 0;  // code tokens neither translated nor kept
};

// With a workspace of its own, or into one that a caller keeps for the
// next conversion (see workspace.h).
[[nodiscard]] Translation TranslateSource(std::string_view source);
[[nodiscard]] Translation TranslateSource(std::string_view source, Workspace& workspace);
// With the headers of a whole file (headers.h): read first, written only
// as far as the source uses them.
[[nodiscard]] Translation TranslateSource(std::string_view source, Workspace& workspace,
                                          const FullHeaders* headers);

// A C variable or parameter and what the translation learnt about it.
struct Binding {
  std::string e_name;
  CType type;
  std::uint8_t pointers = 0;
  bool reference = false;
  bool is_param = false;
  bool is_array = false;     // declared with dimensions
  bool function = false;     // a parameter that holds a function's address
  bool text = false;         // a char pointer used as 文本型
  bool opaque = false;       // a pointer local, which E cannot hold
  bool subscripted = false;  // p[i] somewhere
  bool dereferenced = false; // *p or p->m somewhere
  bool address_taken = false;
  bool passed = false;       // given as it is to a call
  bool temp = false;         // holds a value computed before its statement
  std::string dims;          // "5,8"
  std::uint32_t rank = 0;    // how many dimensions it is declared with
  std::vector<NodeId> redim; // dimensions that are no numbers, sized in place
  std::uint32_t declared = 0;  // declaration order
  // Every use, in token order: the token and kRead / kWrite bits.
  UseList uses;
};

// A variable's value one up or down, kept within an unsigned short's range.
// Example: "n ＝ n ＋ 1"; for an unsigned short "n ＝ 位与 (n ＋ 1, 65535)".
[[nodiscard]] std::string StepLine(std::string_view target, bool up, BaseType store);

// FNV-1a over a name's bytes: C names are a few bytes long, and for them
// std::hash's byte hash cost more than the rest of a lookup (a name is
// looked up at each of its uses, about one in five tokens).
// Example: NameHash{}("i") != NameHash{}("j").
struct NameHash {
  std::size_t operator()(std::string_view name) const noexcept {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : name) {
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
  }
};

class Translator {
 public:
  // Its tables per expression and declarator are the workspace's.
  Translator(std::string_view source, const Tree& tree, Writer& writer,
             Workspace& workspace);
  // The source is a whole file whose headers were read (headers.h); the
  // code tokens before first_own are theirs.
  void UseHeaders(const FullHeaders& headers, std::uint32_t first_own) {
    headers_ = &headers;
    first_own_ = first_own;
  }
  void Run();

 private:
  // The name of a "#include "NAME"" item when headers were read, or empty.
  std::string_view IncludedHeader(const TopItem& item) const;
  static constexpr std::uint8_t kRead = 1;
  static constexpr std::uint8_t kWrite = 2;
  using Emit = std::function<void()>;

  // --- resolving names (translate.cpp) ---
  void Resolve(const Function& function);
  void ResolveStmt(NodeId id);
  // Inline: a call of its own per node, on top of ResolveExprNode's, took
  // 1.5 % of a conversion's instructions.
  void ResolveExpr(NodeId id, std::uint8_t use) {
    if (id == kNone) return;
    ResolveExprNode(id, use);
    // Names and literals, half of all nodes, have no operands to note.
    if (hoist_context_) {
      const ExprKind kind = tree_.exprs[id].kind;
      if (kind != ExprKind::kName && kind != ExprKind::kNumber) NoteTemps(id);
    }
  }
  void ResolveExprNode(NodeId id, std::uint8_t use);
  // Both walks meet a function's nodes in about the order the parser added
  // them, a statement's from its root down and the statements upwards: the
  // node 128 places on (beyond the largest statement of the usual sort) is
  // asked for while this one is worked on, so that a long function's tree,
  // far larger than the caches, is in them when the walk gets there (4 MB
  // of the grown sample: 92 ms -> 75 ms a conversion; 32 places: 84 ms).
  // The bound is worked out once: the pool's size, asked per node, cost a
  // division each (instructions on the 4 MB input 999 M -> 990 M).
  void PrefetchAhead(NodeId id) const {
#if defined(__GNUC__)
    if (id < prefetch_limit_) __builtin_prefetch(tree_.exprs.data() + id + kPrefetchDistance);
#else
    (void)id;
#endif
  }
  static constexpr NodeId kPrefetchDistance = 128;
  std::uint32_t Declare(const CType& type, const Declarator& d, bool is_param);
  void OpenScope();
  void CloseScope();
  void Use(NodeId name_expr, std::uint8_t use);
  void GrowUses(std::uint32_t binding);
  void KeepUseLists();

  // --- statements (translate.cpp) ---
  void TranslateFunction(const Function& function);
  void WriteHead(const Function& function);
  void WriteKeptHead(const Function& function);
  void EmitStmt(NodeId id);
  void EmitBody(NodeId id);
  void EmitInBlock(const Emit& emit);
  bool EmitStmtOrFail(NodeId id);
  // The statements lists[begin, end) of one macro call's expansion.
  void EmitStatementsOfOneCall(std::uint32_t begin, std::uint32_t end);
  bool EmitDeclaration(const Stmt& s);
  bool EmitInitialiser(NodeId declarator);
  bool EmitExpressionStatement(NodeId expr, std::uint32_t end_token);
  bool EmitAssign(NodeId lhs, std::string_view lhs_text, ValueKind target,
                  Op op, NodeId rhs, std::uint32_t end_token);
  bool AssignLines(NodeId lhs, std::string_view lhs_text, ValueKind target,
                   Op op, NodeId rhs, std::vector<std::string>& lines);
  void WriteAssignedValue(NodeId lhs, ValueKind target, Op op, NodeId rhs, std::string& line);
  bool FinishHoist(std::initializer_list<NodeId> exprs, std::string line,
                   std::vector<std::string>& lines);
  bool CheckHoisted(std::initializer_list<NodeId> exprs);
  bool EmitLines(const std::vector<std::string>& lines, std::uint32_t end_token);
  bool EmitIf(NodeId cond, const Emit& then, const Emit* otherwise);
  void EmitIfSplit(NodeId cond, const Emit& then, const Emit* otherwise);
  bool EmitReturnValue(NodeId value, std::uint32_t end_token);
  bool EmitLoopHead(NodeId cond, std::string_view head, std::string_view tail,
                    NodeId step, NodeId body);
  bool NeedsSplit(NodeId cond) const;
  bool HasHiddenShortCircuit(NodeId e) const;
  bool IsStableBound(NodeId e, std::uint32_t first, std::uint32_t end) const;
  bool WrittenIn(const Binding& b, std::uint32_t first, std::uint32_t end) const;
  bool UsedAfterLoop(const Binding& b, const Stmt& loop) const;
  std::string ETypeOf(const Binding& b) const;
  std::string ETypeOf(const CType& type, std::uint8_t pointers) const;
  bool EmitIfStatement(const Stmt& s);
  bool EmitWhile(const Stmt& s);
  bool EmitDo(const Stmt& s);
  bool HasLoopExit(NodeId id) const;
  bool EmitFor(const Stmt& s);
  bool EmitCountingLoop(const Stmt& s);
  bool EmitReturn(const Stmt& s);
  bool CheckCondition(NodeId cond, bool hoisting = false);
  bool TranslateSimple(NodeId expr, std::vector<std::string>& lines);
  void Keep(const Stmt& s, std::string_view reason, std::string_view piece);
  void KeepSpan(std::uint32_t first, std::uint32_t end, std::string_view reason,
                std::string_view piece);
  void AccountHeader(const Stmt& s);

  bool IsUnderstoodDirective(const TopItem& item) const;

  // --- calls of subroutines the text does not define (calls.cpp) ---
  void NoteUnknownCalls(const Writer::Mark& mark, std::size_t from);

  // --- switch statements (switches.cpp) ---
  bool EmitSwitch(const Stmt& s);
  bool HasSwitchBreak(NodeId stmt) const;
  bool IsPlainSubject(NodeId e) const;
  void NoteSwitchValue(NodeId stmt);
  void TypeSwitchValues();
  [[nodiscard]] std::vector<std::uint32_t> UsedSwitchValues() const;
  void NameUsedSwitchValues();

  // --- values computed before their statement (hoist.cpp) ---
  void NoteTemps(NodeId id);
  void AddLoopFlag(NodeId loop);
  void MakeTemp(NodeId id, bool call = false);
  [[nodiscard]] bool HasEffectsBeside(NodeId id, NodeId skip) const;
  // The return type of a function of the text that returns a data type by
  // value, or nullptr. Example: for "Vec2 Add(Vec2 a, Vec2 b)", Add's.
  [[nodiscard]] const CType* StructResult(NodeId call) const;
  void NameTemps();
  void NameUsedTemps();
  bool HasIncrement(NodeId e) const;
  std::size_t CountEffectCalls(NodeId e) const;
  bool IsLocalMemberPath(NodeId e) const;
  std::size_t CountPathUses(NodeId e, NodeId path) const;
  bool SamePath(NodeId x, NodeId y) const;
  void WriteInnerAssignment(NodeId id, std::string& out);

  // --- struct definitions of the text (structs.cpp) ---
  struct StructMember {
    std::string_view name;
    BaseType base;
  };
  void LearnStructs(std::uint32_t first, std::uint32_t end);

  // --- compound literals and struct values (literals.cpp) ---
  [[nodiscard]] const DataType* FindDataType(std::string_view e_name) const;
  // The base type of a scalar member of a data type of the text ("b->pos.x"
  // of a Body), or kNone. Example: kFloat for "v.x" of "Vec2 { float x, y; }".
  [[nodiscard]] BaseType ScalarMemberBase(NodeId member) const;
  [[nodiscard]] const DataType* DataTypeNamed(const CType& type) const;
  [[nodiscard]] std::string_view StructValueType(NodeId id) const;
  [[nodiscard]] const CType* ConditionalStructType(NodeId id) const;
  const DataType* LiteralType(NodeId literal);
  bool WriteMemberValues(const DataType& type, NodeId list, const std::string& target, bool fresh);
  bool WriteMemberZeros(const DataType& type, const std::string& target, NodeId at, int depth = 0);
  bool WriteLiteral(NodeId literal, const std::string& target, bool fresh);
  [[nodiscard]] bool LiteralReadsTarget(NodeId literal, NodeId target) const;
  bool EmitLiteralAssign(NodeId lhs, NodeId literal, std::uint32_t end_token);
  bool EmitStructValueInitialiser(const Binding& b, const DataType& type, NodeId init,
                                  std::uint32_t end_token, bool fresh);

  // --- initialiser lists, memset and memcpy (initialisers.cpp) ---
  bool EmitArrayInitialiser(const Binding& b, NodeId list, std::uint32_t end_token, bool fresh);
  bool EmitStructInitialiser(const Binding& b, NodeId list, std::uint32_t end_token, bool fresh);
  bool IsZeroValue(NodeId e) const;
  std::optional<long long> ConstantValue(NodeId e) const;
  const Binding* WholeVariable(NodeId arg) const;
  bool IsSizeOf(NodeId size, const Binding& b) const;
  bool MemoryCallLines(NodeId call, std::vector<std::string>& lines);

  // --- helper subroutines of the library (translate.cpp) ---
  // Notes a helper (and those it calls) for the end of the text; those of a
  // statement kept as C are taken back.
  void UseHelper(std::string_view name);
  void WriteHelpers();
  bool EmitWhileWithIncrement(const Stmt& s, std::uint32_t flag);
  // The C type of a value, as far as a local that holds it needs: kNone
  // where it is not a number. Computed once per node; the cached answer is
  // read here, in the caller, which spares a call per question.
  BaseType ValueBase(NodeId e) const {
    return Cached<BaseType>(value_base_cache_, e, [&] { return ComputeValueBase(e); });
  }
  BaseType ComputeValueBase(NodeId e) const;
  bool HasEffects(NodeId e) const;
  bool HasTemp(NodeId e) const { return !temps_.empty() && temps_.count(e) > 0; }
  void WriteHoisted(NodeId id, std::string& out);

  // --- local pointers, as the planner decided them (pointers.cpp) ---
  const PointerPlan* PlanOf(NodeId name) const;
  std::optional<long long> SmallLiteral(NodeId k) const;
  void WriteIndexTail(NodeId k, std::string& out);
  void WritePointee(const PointerPlan& plan, NodeId extra, std::string& out);
  bool WritePlannedDeref(NodeId operand, std::string& out);
  bool WritePlannedMember(const Expr& arrow, std::string& out);
  bool WritePlannedSubscript(const Expr& subscript, std::string& out);
  bool PlannedStepLine(const Expr& step, std::vector<std::string>& lines);
  bool PlannedAssignLines(NodeId lhs, Op op, NodeId rhs, std::vector<std::string>& lines, bool& ok);
  bool WalkerSetLines(const PointerPlan& plan, std::uint32_t pointer, Op op, NodeId value,
                      std::vector<std::string>& lines);
  bool EmitPlannedDeclaration(const PointerPlan& plan, std::uint32_t pointer, const Declarator& d);

  // --- expressions (expressions.cpp) ---
  // Asked again and again while a nested expression is written: computed
  // once per node.
  ValueKind Kind(NodeId e) const {
    return Cached<ValueKind>(kind_cache_, e, [&] { return ComputeKind(e); });
  }
  ValueKind ComputeKind(NodeId e) const;
  ValueKind ScalarKind(const CType& type) const;
  int Precedence(NodeId e) const;
  // A name, the most frequent node, is written without WriteNode's cost of
  // entry (1 % of a conversion's instructions) where no node is hoisted
  // or widened.
  void Write(NodeId e, std::string& out) {
    if (widened_.empty() && temps_.empty() && tree_.exprs[e].kind == ExprKind::kName) {
      WriteName(tree_.exprs[e], out);
      return;
    }
    WriteNode(e, out);
  }
  void WriteNode(NodeId e, std::string& out);
  void WriteOperand(NodeId e, int min, std::string& out);
  void WriteBool(NodeId e, int min, std::string& out);
  void WriteBinary(Op op, NodeId a, NodeId b, std::string& out);
  void WriteValueFor(ValueKind target, NodeId value, std::string& out,
                     BaseType store = BaseType::kNone);
  bool WriteStoredConstant(NodeId value, BaseType store, std::string& out);
  bool FitsUnsignedShort(NodeId value) const;
  void WriteOffset(NodeId e, long long delta, std::string& out);
  void WriteCall(const Expr& call, std::string& out);
  void WriteSubscript(NodeId id, std::string& out);
  // How many dimensions the array that a name or member names has, or 0
  // when that is not known. Example: 2 for "m" of "float m[3][3]".
  [[nodiscard]] std::uint32_t RankOf(NodeId base) const;
  // The E data type of a variable, an element or a member chain, where the
  // text says it ("b", "w [i]", "b->pos"); empty where not known, or where
  // the chain is longer than `depth` (which keeps a long chain linear).
  [[nodiscard]] std::string_view DataTypeOf(NodeId e, int depth = 8) const;
  // Whether member access e ("a->m", "a.m") reads a pointer member.
  [[nodiscard]] bool ReadsPointerMember(const Expr& e) const;
  void WriteRow(NodeId base, std::string& out);
  bool row_allowed_ = false;  // a row is written as the array an element of it is in
  void WriteName(const Expr& e, std::string& out);
  void WriteIncrement(const Expr& e, bool prefix, std::string& out);
  bool IsPointerValue(NodeId e) const;
  // C's unsigned 32-bit values live in E's signed 整数型 with the same bits;
  // where the top bit changes the result, they are written so that it does not.
  bool IsUnsigned(NodeId e) const {
    if (!may_be_unsigned_) return false;
    return Cached<bool>(unsigned_cache_, e, [&] { return ComputeIsUnsigned(e); });
  }
  bool MayBeUnsigned(const Function& f) const;
  // The answer kept in cache for e, computed on the first question.
  // Example: Cached<ValueKind>(kind_cache_, e, [&] { return ComputeKind(e); }).
  template <typename T, typename Compute>
  static T Cached(std::vector<std::uint8_t>& cache, NodeId e, const Compute& compute) {
    const std::uint8_t cached = cache[e];
    if (cached != kUnknownKind) return static_cast<T>(cached);
    const T value = compute();
    cache[e] = static_cast<std::uint8_t>(value);
    return value;
  }
  bool ComputeIsUnsigned(NodeId e) const;
  void WriteUnsignedValue(NodeId e, std::string& out);
  void Widen(NodeId value, BaseType target);
  bool NeedsShortCircuit(NodeId e) const;
  std::size_t CountUses(NodeId e, std::uint32_t binding) const;
  bool Fail(const char* reason, NodeId e);
  bool Failed() const { return failure_.reason != nullptr; }
  std::string_view Text(std::uint32_t token) const {
    return TokenText(source_, tokens_.code[token]);
  }
  const Binding* BindingOf(NodeId name_expr) const {
    const std::uint32_t b = expr_binding_[name_expr];
    return b == kNone ? nullptr : &bindings_[b];
  }

  struct Failure {
    const char* reason = nullptr;
    std::uint32_t first = 0, end = 0;
  };
  struct Hoist {
    bool allowed = false;
    bool post_allowed = false;
    std::vector<std::string> pre, post;
    std::vector<std::uint32_t> bindings;
    std::vector<NodeId> paths;  // members of local structs ("v.n") that change
    std::vector<NodeId> temps;  // whose lines are in pre already
    std::vector<NodeId> literals;  // compound literals whose members are in pre
    // Assignments moved into pre, those not inside another's value; the
    // calls that change something in their values, and how many have some.
    std::size_t assignments = 0, assigned_calls = 0, assignments_with_calls = 0;
    bool in_assigned_value = false;
    // Empties it for the next statement; the lists keep their memory,
    // which spares an allocation per statement.
    // Example: hoist_.Reset(); hoist_.allowed = true;
    void Reset() {
      allowed = post_allowed = false;
      pre.clear();
      post.clear();
      bindings.clear();
      paths.clear();
      temps.clear();
      literals.clear();
      assignments = assigned_calls = assignments_with_calls = 0;
      in_assigned_value = false;
    }
  };
  struct Context {
    bool is_loop;          // else a switch
    NodeId step;           // the for step to repeat before 到循环尾 (), or kNone
    // Lines of a do-while's condition, also repeated before 到循环尾 ().
    const std::vector<std::string>* tail_lines = nullptr;
  };

  std::string_view source_;
  const Tokens& tokens_;
  const Tree& tree_;
  Writer& writer_;
  const MacroExpander& macros_;
  // Statements kept as C that hold part of a macro call's expansion, and
  // the reason of the first: the statement around them fails with it.
  std::size_t split_keeps_ = 0;
  std::string split_reason_;
  // The first node whose node kPrefetchDistance on is not in the tree.
  NodeId prefetch_limit_ = 0;

  std::vector<Binding> bindings_;
  std::vector<std::uint32_t>& expr_binding_;
  static constexpr std::uint8_t kUnknownKind = 0xFF;
  std::vector<std::uint8_t>& kind_cache_;  // Kind per expression, once known
  // ValueBase and IsUnsigned per expression, once known (kUnknownKind
  // before): each looks at the whole operand below it, so without these a
  // chain "a + b + c + ..." took time in the square of its length.
  std::vector<std::uint8_t>& value_base_cache_;
  std::vector<std::uint8_t>& unsigned_cache_;
  std::vector<std::uint32_t>& declarator_binding_;
  std::vector<UseList>& use_lists_;
  std::vector<std::uint32_t> param_bindings_;
  // static locals with an initialiser -> the flag that it ran
  std::unordered_map<NodeId, std::uint32_t> static_flags_;
  // name -> (binding, scope depth) of the declarations in sight, innermost last
  std::unordered_map<std::string_view,
                     std::vector<std::pair<std::uint32_t, std::uint32_t>>, NameHash>
      visible_;
  std::unordered_map<std::string_view, std::vector<std::uint32_t>, NameHash> by_name_;
  // The entries of visible_ last looked up, by a slot of the name: a few
  // names make most uses, and the hash table took 90 instructions a use.
  // An entry's list stays where it is while visible_ holds its name.
  using InSight = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  struct SightCache {
    std::string_view name;
    InSight* in_sight = nullptr;  // nullptr: the name is not declared
    bool filled = false;
  };
  static constexpr std::size_t kSightSlots = 64;
  std::array<SightCache, kSightSlots> sight_cache_{};
  static std::size_t SightSlot(std::string_view name) {
    return (name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 +
            static_cast<unsigned char>(name.back())) % kSightSlots;
  }
  InSight* FindInSight(std::string_view name) {
    SightCache& slot = sight_cache_[SightSlot(name)];
    if (slot.filled && slot.name.size() == name.size()) {
      // Names are a few bytes: a loop is cheaper than a call to memcmp.
      std::size_t i = 0;
      while (i < name.size() && name[i] == slot.name[i]) ++i;
      if (i == name.size()) return slot.in_sight;
    }
    return LookUpInSight(name, slot);
  }
  // The miss of FindInSight: the table, and the answer kept in slot.
  InSight* LookUpInSight(std::string_view name, SightCache& slot);
  // FindLibraryCall of a callee's name, the last answer kept: a call is
  // asked for its kind, level, type and text in turn.
  const LibraryCall* LibraryCallOf(std::uint32_t name_token) const;
  mutable std::uint32_t library_token_ = kNone;
  mutable const LibraryCall* library_call_ = nullptr;
  std::unordered_set<std::string_view> function_names_;  // filled on the first clash
  // The functions the text defines, and the name tokens of the calls of
  // other subroutines written since the statements being written began.
  std::unordered_set<std::string_view> defined_functions_;
  // The functions of the text that return a data type by value, by name.
  std::unordered_map<std::string_view, CType> struct_results_;
  // The return types of all functions the parser read, the headers' too,
  // that return a struct by value: what a call's value is.
  std::unordered_map<std::string_view, CType> function_results_;
  std::vector<std::uint32_t> unknown_calls_;
  // A ?: or a truth value inside arithmetic -> the local it is computed
  // into before the statement; noted while hoist_context_ holds.
  std::unordered_map<NodeId, std::uint32_t> temps_;
  std::vector<std::pair<NodeId, std::uint32_t>> temp_order_;  // (expression, binding) by name
  // A while loop whose condition increments -> the 逻辑型 local it is kept in.
  std::unordered_map<NodeId, std::uint32_t> loop_flags_;
  // A switch on a value that is not a plain name or literal -> the local
  // the value is computed into.
  std::unordered_map<NodeId, std::uint32_t> switch_values_;
  bool hoist_context_ = false;
  // Function::may_need_temps of the function being resolved: without a ?:
  // or a truth value in arithmetic, no expression is looked at for values
  // to compute before it (3 % of a conversion's instructions).
  bool may_need_temps_ = true;
  // The locals above whose lines were written, in the order written; those
  // of a statement kept as C are taken back.
  std::vector<std::uint32_t> used_temps_;
  // The helper subroutines that the written lines call, in the order met.
  std::vector<std::string_view> used_helpers_;
  // Unsigned 32-bit operands of a wider type's arithmetic, written with
  // their whole value; the one being written as itself.
  std::unordered_set<NodeId> widened_;
  NodeId writing_widened_ = kNone;
  // False where no value of the function being written can be unsigned, as
  // in most code: IsUnsigned, asked of nearly every operand, answers at
  // once (4 % of a conversion's instructions before).
  bool may_be_unsigned_ = true;
  bool has_unsigned_cast_ = false;  // some cast of the text is to unsigned
  NodeId writing_temp_ = kNone;  // the hoisted value being written as itself
  BaseType init_store_ = BaseType::kNone;  // the type of the variable an initialiser sets
  // struct tag or typedef name -> its scalar members, in order
  std::unordered_map<std::string_view, std::vector<StructMember>> structs_;
  // The text's data types and constants, written before the subroutines.
  Definitions definitions_;
  const FullHeaders* headers_ = nullptr;
  std::uint32_t first_own_ = 0;  // the first code token of the source after its headers
  std::vector<std::vector<std::string_view>> scopes_;
  const Function* function_ = nullptr;
  // The E name of the function being written where it is not its C name.
  std::string subroutine_name_;
  ValueKind return_kind_ = ValueKind::kUnknown;
  bool returns_value_ = false;
  std::vector<Context> contexts_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> loop_spans_;
  Failure failure_;
  Hoist hoist_;
  // What each pointer of the function names or walks.
  PointerPlanner pointers_;
};

}  // namespace c2e::full

#endif  // C2E_ENGINE_FULL_TRANSLATE_H_
