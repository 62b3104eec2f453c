// What the full translation gives back: the E text and a note for each line
// that keeps C text. The writer builds it; full.h hands it to callers.
//
// Example: for "int F() { goto done; done: return 1; }" the text holds the
// line "' C: goto done;" and notes holds {line of it, "goto", "goto done"}.
// For "void F() { Log(1); }" the text holds "Log (1)" and notes holds
// {line of it, "subroutine defined elsewhere", "Log", kept false}.
#ifndef C2E_ENGINE_FULL_RESULT_H_
#define C2E_ENGINE_FULL_RESULT_H_

#include <cstddef>
#include <string>
#include <vector>

namespace c2e {

struct FullNote {
  std::size_t line;    // 1-based line of the returned E text that holds the "' C: " comment
  std::string reason;  // short fixed English text, e.g. "pointer arithmetic", "goto"
  std::string piece;   // the C text that could not be translated (short)
  // False for a note on a line that was translated, which tells what the E
  // text relies on: "subroutine defined elsewhere" on the first call of a
  // subroutine that the text does not define.
  bool kept = true;
};

struct FullConversion {
  std::string text;              // the whole E text: ".版本 2", ".支持库" lines, empty line, .子程序 blocks; CR LF; UTF-8
  std::vector<FullNote> notes;   // in line order
};

}  // namespace c2e

#endif  // C2E_ENGINE_FULL_RESULT_H_
