// Signature: a C function head becomes the declaration lines of an E
// subroutine.
//
// Example: "void Scale(float k, float (&v)[3])\r\n{" becomes
//   ".子程序 Scale\r\n.参数 k, 小数型\r\n.参数 v, 小数型, 参考 数组\r\n"
//
// Relies on the pipeline handing it the source up to and including the first
// "{". A head without "void" comes back unchanged.
#ifndef C2E_ENGINE_SIGNATURE_H_
#define C2E_ENGINE_SIGNATURE_H_

#include <string>
#include <string_view>

#include "engine/scratch.h"

namespace c2e {

// One recognised C parameter type and the E suffix it gives.
struct ParameterType {
  std::string_view c_type;
  std::string_view e_suffix;
};

// The recognised parameter types, tested in this order.
inline constexpr ParameterType kTypeTable[] = {
    {"float", ", 小数型"}, {"int", ", 整数型"},   {"long", ", 整数型"},
    {"string", ", 文本型"}, {"short", ", 短整数型"},
};

[[nodiscard]] std::string TranslateSignature(std::string_view header,
                                             ScratchBuffers& scratch);

}  // namespace c2e

#endif  // C2E_ENGINE_SIGNATURE_H_
