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
#endif

#endif  // C2E_WEB_COMPAT_H_
