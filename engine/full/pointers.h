// Local pointers of the full translation: what each pointer local and
// pointer parameter of a function names or walks, so that every use of it
// is written as an element of an E array, or as the E variable it names.
//
// Example:
//   void fill(float *dst, const float *src, int i, int n) {
//     const float *q = &src[i];
//     float *out = dst;
//     while (n--) *out++ = *q;
//   }
// q names src[i] for its whole life: "*q" is written "src [i ＋ 1]". out
// walks dst: the integer local "out_偏移" holds its offset into dst, set
// where out is set ("out_偏移 ＝ 0"), and "*out++ = *q" is written
//   dst [out_偏移 ＋ 1] ＝ src [i ＋ 1]
//   out_偏移 ＝ out_偏移 ＋ 1
// A pointer parameter that walks holds its own offset, from 0, and is a
// "参考 数组" parameter.
//
// An alias ("&a[i]", "a + i", "&s->m", "s->items + k", or "s->m", what a
// member points at) is taken only where nothing it depends on (i and src
// above) is assigned while it is in scope; a walker only over an array, a
// member array included, that is never assigned as a whole. An alias whose
// index changes becomes a walker that stays put. Any other pointer (a conditional alias, a pointer
// returned by a call, a NULL test, a comparison of pointers, a cast) has no
// plan, and its statements stay C with a note as before.
//
// Relies on the translator's first walk: every name resolved to its
// binding, each binding's uses in token order with their read and write bits.
#ifndef C2E_ENGINE_FULL_POINTERS_H_
#define C2E_ENGINE_FULL_POINTERS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/full/lexer.h"
#include "engine/full/tree.h"

namespace c2e::full {

struct Binding;

enum class PointerRole : std::uint8_t { kNone, kAlias, kWalker };

// What a pointer value names: the element base[index] (index kNone for the
// first) when element is set, else the object base itself.
// Example: "&a[i]" is {a, i, element}; "s->items + k" is {s->items, k,
// element}; "&s->m" is {s->m, kNone, not element}.
struct PointerTarget {
  NodeId base = kNone;
  NodeId index = kNone;
  bool element = false;
  bool valid = false;
};

struct PointerPlan {
  PointerRole role = PointerRole::kNone;
  PointerTarget target;          // an alias: what it names
  std::uint32_t array = 0;       // a walker: the binding of the array it walks,
  NodeId member = kNone;         // or the member array, "s->items"
  std::uint32_t offset = 0;      // a walker: the binding of its offset local
};

// The node under a step of a pointer, "p" of "p++", "++p", "p--", "--p";
// any other node as it is.
[[nodiscard]] NodeId SteppedOperand(const Tree& tree, NodeId e);

class PointerPlanner {
 public:
  PointerPlanner(std::string_view source, const Tokens& tokens, const Tree& tree,
                 const std::vector<std::uint32_t>& expr_binding,
                 const std::vector<std::uint32_t>& declarator_binding)
      : source_(source), tokens_(tokens), tree_(tree), expr_binding_(expr_binding),
        declarator_binding_(declarator_binding) {}

  // Decides every pointer of f, whose names were just resolved into
  // bindings. A walker gets its offset local appended to bindings; the
  // pointer parameter an alias or walker indexes is marked subscripted.
  void Plan(const Function& f, std::vector<Binding>& bindings);

  // The plan of a binding, or nullptr where it has none.
  [[nodiscard]] const PointerPlan* Of(std::uint32_t binding) const {
    return binding < plans_.size() && plans_[binding].role != PointerRole::kNone
               ? &plans_[binding]
               : nullptr;
  }

  // What the pointer value e names, as far as it is one of the forms
  // "a", "a + i", "&a[i]", "&s->m", "s->items + k".
  [[nodiscard]] PointerTarget TargetOf(NodeId e) const;
  // The same, and "s->items" as the first element of a member array: a
  // value a walker may be given.
  [[nodiscard]] PointerTarget WalkTargetOf(NodeId e) const;

 private:
  enum Context : std::uint8_t { kInside, kStatement };
  struct Facts {
    bool candidate = false;
    bool bad = false;       // used in a way no plan covers
    bool moved = false;     // stepped or assigned after its declaration
    bool indexed = false;   // p[k] with k other than 0
    NodeId init = kNone;
    std::uint32_t declared_end = 0, scope_end = 0;
  };

  bool IsCandidate(const Binding& b) const;
  void WalkStmt(NodeId id, std::uint32_t scope_end);
  void Visit(NodeId id, Context context);
  bool Candidate(NodeId name) const;
  std::uint32_t BindingAt(NodeId name) const { return expr_binding_[name]; }
  void NoteWrittenMember(NodeId target);
  bool TryWalker(std::uint32_t b);
  bool TryAlias(std::uint32_t b);
  bool WalkableArray(std::uint32_t array, std::uint32_t pointer);
  bool WalkableMember(NodeId root);
  bool SameText(NodeId a, NodeId b) const;
  std::uint32_t AddOffset(std::uint32_t pointer);
  bool SameElementType(std::uint32_t a, std::uint32_t b) const;
  bool CollectBase(NodeId e, bool last_member_fixed, std::uint32_t& object, int& subscripts);
  bool CollectIndex(NodeId e);
  bool WrittenBetween(std::uint32_t b, std::uint32_t first, std::uint32_t end);
  bool IsZero(NodeId e) const;
  std::string_view Text(std::uint32_t token) const { return TokenText(source_, tokens_.code[token]); }

  std::string_view source_;
  const Tokens& tokens_;
  const Tree& tree_;
  const std::vector<std::uint32_t>& expr_binding_;
  const std::vector<std::uint32_t>& declarator_binding_;
  std::vector<Binding>* bindings_ = nullptr;

  std::vector<PointerPlan> plans_;
  std::vector<Facts> facts_;
  std::vector<std::pair<std::uint32_t, NodeId>> assignments_;  // (pointer, "=" / "+=" / "-=")
  std::unordered_set<std::string_view> written_members_;       // "m" of "x->m = ..."
  std::unordered_set<std::string_view> kept_names_;            // in statements not parsed
  std::vector<std::uint32_t> deps_;
  std::unordered_set<std::string> names_;  // the E names taken, once a walker needs one
  // The write tokens of a binding, gathered on the first question.
  std::vector<std::vector<std::uint32_t>> writes_;
  std::vector<bool> writes_known_;
};

}  // namespace c2e::full

#endif  // C2E_ENGINE_FULL_POINTERS_H_
