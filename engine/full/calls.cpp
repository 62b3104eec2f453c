// Calls of subroutines that the text does not define: a function of
// another file, or a macro used as a statement ("ASSERT(n > 0);"). Where
// its arguments translate, the call is written as a call of a subroutine
// that the E program is expected to have, and the first call of each such
// name gets a note on its line; the line itself is E, not "' C: ". A macro
// whose arguments are no expressions (a type, a statement) does not parse
// as a call, and its statement stays C.
//
// Example: "void F(int n) { ASSERT(n > 0); Log(n); Log(n + 1); }" gives the
// lines "ASSERT (n ＞ 0)", "Log (n)", "Log (n ＋ 1)", with one note on the
// first line for ASSERT and one on the second for Log.
#include <string_view>

#include "engine/full/translate.h"

namespace c2e::full {

// Called when a statement is written whole, with the point before it: the
// calls its lines hold (from index from of unknown_calls_ on) are noted, on
// the first line since mark that names them. A statement inside it was
// written whole before, so its calls are noted already.
void Translator::NoteUnknownCalls(const Writer::Mark& mark, std::size_t from) {
  for (std::size_t i = from; i < unknown_calls_.size(); ++i) {
    const std::string_view name = Text(unknown_calls_[i]);
    if (defined_functions_.count(name) > 0) continue;
    const std::size_t line = writer_.FindWord(mark, name);
    if (line != 0) writer_.NoteOnce(name, line, "subroutine defined elsewhere", name);
  }
  unknown_calls_.resize(from);
}

}  // namespace c2e::full
