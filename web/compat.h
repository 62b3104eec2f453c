// What the engine takes from C++20's library and Debian 12's Emscripten
// (3.1.6, with an older libc++) lacks; put in front of every unit of the
// WebAssembly build. Each piece does nothing where the library has it.
#ifndef C2E_WEB_COMPAT_H_
#define C2E_WEB_COMPAT_H_

#ifdef __cplusplus
#include <version>

#ifndef __cpp_lib_bit_cast
#include <type_traits>
namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
           is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

// libc++ before 14 has no std::to_chars for double. This one gives what the
// standard asks of it: the fewest significant digits that read back as the
// same value, written as printf's %f or %e would, whichever is shorter (%f
// on a tie). Example: 0.1 gives "0.1", 100000.0 "1e+05", 1e-7 "1e-07".
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
namespace std {
inline to_chars_result to_chars(char* first, char* last, double value) {
  char text[64];
  if (!std::isfinite(value)) {
    std::snprintf(text, sizeof text, "%g", value);
  } else {
    // The shortest digits, in %e form: "d.ddde±XX".
    char e_form[40];
    for (int digits = 1; digits <= 17; ++digits) {
      std::snprintf(e_form, sizeof e_form, "%.*e", digits - 1, value);
      if (std::strtod(e_form, nullptr) == value) break;
    }
    const char* const e = std::strchr(e_form, 'e');
    const int exponent = std::atoi(e + 1);
    std::string sign;
    std::string digits;
    for (const char* c = e_form; c != e; ++c) {
      if (*c == '-') sign = "-";
      else if (*c != '.') digits += *c;
    }
    std::string fixed = sign;
    const int count = static_cast<int>(digits.size());
    if (exponent < 0) {
      fixed += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (exponent >= count - 1) {
      fixed += digits + std::string(static_cast<size_t>(exponent - count + 1), '0');
    } else {
      fixed += digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
               digits.substr(static_cast<size_t>(exponent + 1));
    }
    const std::size_t e_size = std::strlen(e_form);
    std::snprintf(text, sizeof text, "%s", fixed.size() <= e_size ? fixed.c_str() : e_form);
  }
  const std::size_t size = std::strlen(text);
  if (static_cast<std::size_t>(last - first) < size) return {last, errc::value_too_large};
  std::memcpy(first, text, size);
  return {first + size, errc()};
}
}  // namespace std
#endif
#endif

#endif  // C2E_WEB_COMPAT_H_
