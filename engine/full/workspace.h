// The buffers of the full translation that one conversion hands on to the
// next: the tokens, the tree and the translator's tables per token and per
// expression. Each conversion refills them from the start, so nothing of an
// earlier conversion shows in a later one; what carries over is their
// capacity, which spares a repeated conversion the cost of mapping fresh
// memory (on a virtual machine, about a quarter of a 64 MB conversion).
//
// Example: Workspace w; TranslateSource(a, w); TranslateSource(b, w);
// converts b into the memory that a was converted into.
#ifndef C2E_ENGINE_FULL_WORKSPACE_H_
#define C2E_ENGINE_FULL_WORKSPACE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/full/lexer.h"
#include "engine/full/macros.h"
#include "engine/full/tree.h"
#include "engine/text.h"

namespace c2e::full {

// Where a variable is used: the token and its read and write bits.
using UseList = std::vector<std::pair<std::uint32_t, std::uint8_t>>;

struct Workspace {
  Tokens tokens;
  // The macros of the conversion, and the text its tokens index when an
  // expansion made text of its own (see MacroExpander::Expand).
  MacroExpander macros;
  std::string expanded_text;
  Tree tree;
  std::vector<std::uint8_t> word_classes;         // the parser's, per code token
  std::vector<std::uint16_t> expr_depths;         // the parser's, per expression
  std::vector<std::uint8_t> accounted;            // the writer's, per code token
  std::vector<std::uint32_t> expr_binding;        // the translator's, per expression
  std::vector<std::uint8_t> kind_cache;           // the translator's, per expression
  std::vector<std::uint8_t> value_base_cache;     // the translator's, per expression
  std::vector<std::uint8_t> unsigned_cache;       // the translator's, per expression
  std::vector<std::uint32_t> declarator_binding;  // the translator's, per declarator
  // The translator's use lists by binding number, kept for the binding of
  // that number in the next function or conversion.
  std::vector<UseList> use_lists;
};

// Empties pool and makes room for count elements; memory it has to take
// anew is offered for huge pages before anything touches it.
// Example: ClearPool(tree.exprs, tokens.code.size() + 16).
template <typename T>
void ClearPool(std::vector<T>& pool, std::size_t count) {
  pool.clear();
  if (pool.capacity() >= count) return;
  pool.reserve(count);
  AdviseHugePages(pool.data(), pool.capacity() * sizeof(T));
}

// ClearPool, then count copies of value.
// Example: FillPool(accounted, tokens.code.size(), std::uint8_t{0}).
template <typename T>
void FillPool(std::vector<T>& pool, std::size_t count, const T& value) {
  ClearPool(pool, count);
  pool.assign(count, value);
}

// Asks for the room of the element ahead places past pool's end, for the
// appends that will write it, when pool's capacity reaches that far.
template <typename T>
void PrefetchRoom(const std::vector<T>& pool, std::size_t ahead) {
#if defined(__GNUC__)
  // In pointers, not counts: a count of elements of an odd size costs a
  // multiplication to work out, and this runs once per token.
  const T* end = std::to_address(pool.end());
  if (pool.data() + pool.capacity() - end > static_cast<std::ptrdiff_t>(ahead)) {
    __builtin_prefetch(end + ahead, 1);
  }
#else
  (void)pool;
  (void)ahead;
#endif
}

}  // namespace c2e::full

#endif  // C2E_ENGINE_FULL_WORKSPACE_H_
