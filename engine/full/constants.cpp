#include "engine/full/constants.h"

#include <array>

namespace c2e::full {
namespace {

// Floating values with the digits that give back the exact double (and, for
// FLT_*, the exact float), so that a comparison with them is C's. Unsigned
// maxima above 2^31 - 1 are left out: 整数型 cannot hold them as numbers.
constexpr std::array<LibraryConstant, 40> kConstants = {{
    {"M_PI", "#pi", ValueKind::kFloat},
    {"M_PI_2", "1.5707963267948966", ValueKind::kFloat},
    {"M_PI_4", "0.78539816339744828", ValueKind::kFloat},
    {"M_1_PI", "0.31830988618379069", ValueKind::kFloat},
    {"M_2_PI", "0.63661977236758138", ValueKind::kFloat},
    {"M_2_SQRTPI", "1.1283791670955126", ValueKind::kFloat},
    {"M_E", "2.7182818284590451", ValueKind::kFloat},
    {"M_LOG2E", "1.4426950408889634", ValueKind::kFloat},
    {"M_LOG10E", "0.43429448190325182", ValueKind::kFloat},
    {"M_LN2", "0.69314718055994529", ValueKind::kFloat},
    {"M_LN10", "2.3025850929940459", ValueKind::kFloat},
    {"M_SQRT2", "1.4142135623730951", ValueKind::kFloat},
    {"M_SQRT1_2", "0.70710678118654757", ValueKind::kFloat},
    {"FLT_MAX", "3.4028234663852886e38", ValueKind::kFloat},
    {"FLT_MIN", "1.1754943508222875e-38", ValueKind::kFloat},
    {"FLT_EPSILON", "1.1920928955078125e-7", ValueKind::kFloat},
    {"DBL_MAX", "1.7976931348623157e308", ValueKind::kFloat},
    {"DBL_MIN", "2.2250738585072014e-308", ValueKind::kFloat},
    {"DBL_EPSILON", "2.2204460492503131e-16", ValueKind::kFloat},
    {"CHAR_BIT", "8", ValueKind::kInt},
    {"SCHAR_MIN", "-128", ValueKind::kInt},
    {"SCHAR_MAX", "127", ValueKind::kInt},
    {"UCHAR_MAX", "255", ValueKind::kInt},
    {"SHRT_MIN", "-32768", ValueKind::kInt},
    {"SHRT_MAX", "32767", ValueKind::kInt},
    {"USHRT_MAX", "65535", ValueKind::kInt},
    {"INT_MIN", "-2147483648", ValueKind::kInt},
    {"INT_MAX", "2147483647", ValueKind::kInt},
    {"LONG_MIN", "-2147483648", ValueKind::kInt},
    {"LONG_MAX", "2147483647", ValueKind::kInt},
    {"INT8_MIN", "-128", ValueKind::kInt},
    {"INT8_MAX", "127", ValueKind::kInt},
    {"UINT8_MAX", "255", ValueKind::kInt},
    {"INT16_MIN", "-32768", ValueKind::kInt},
    {"INT16_MAX", "32767", ValueKind::kInt},
    {"UINT16_MAX", "65535", ValueKind::kInt},
    {"INT32_MIN", "-2147483648", ValueKind::kInt},
    {"INT32_MAX", "2147483647", ValueKind::kInt},
    {"RAND_MAX", "32767", ValueKind::kInt},
    {"EXIT_SUCCESS", "0", ValueKind::kInt},
}};

}  // namespace

bool IsEWord(std::string_view name) {
  // All of them begin with a byte above 0x7F: ASCII names need no search.
  if (name.empty() || static_cast<unsigned char>(name.front()) < 0x80) return false;
  static constexpr std::string_view kWords[] = {"真", "假", "且", "或", "返回", "跳出循环", "到循环尾"};
  for (const std::string_view word : kWords) {
    if (name == word) return true;
  }
  return false;
}

const LibraryConstant* FindLibraryConstant(std::string_view name) {
  for (const LibraryConstant& c : kConstants) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace c2e::full
