// The constants of the C library's headers (<math.h>, <float.h>,
// <limits.h>, <stdint.h>) that a function uses without defining: each
// written as its value in E, since the E program has no such names.
//
// Example: FindLibraryConstant("FLT_EPSILON")->text is "1.1920928955078125e-7"
// (the float's exact value), FindLibraryConstant("M_PI")->text is "#pi",
// FindLibraryConstant("x") is nullptr.
#ifndef C2E_ENGINE_FULL_CONSTANTS_H_
#define C2E_ENGINE_FULL_CONSTANTS_H_

#include <string_view>

#include "engine/full/library.h"

namespace c2e::full {

struct LibraryConstant {
  std::string_view name;
  std::string_view text;  // as E writes it
  ValueKind kind;         // kInt or kFloat
};

[[nodiscard]] const LibraryConstant* FindLibraryConstant(std::string_view name);

// E's words that a C name may spell (C takes any letter in a name): as a
// name, E would read 或 as "or" and 返回 as the return command.
// Example: IsEWord("或") and IsEWord("真") are true, IsEWord("x") is false.
[[nodiscard]] bool IsEWord(std::string_view name);

}  // namespace c2e::full

#endif  // C2E_ENGINE_FULL_CONSTANTS_H_
