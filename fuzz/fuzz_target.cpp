// libFuzzer entry: every input goes through the conversion checks.
//
// Example: build-fuzz/fuzz/c2e_fuzz -dict=fuzz/c2e.dict corpus/  (see
// scripts/fuzz.sh); c2e_fuzz crash-1234 replays one saved input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/conversion_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Lives as long as the process, like the buffers of the window, so every
  // input is also converted through buffers that earlier inputs shaped.
  static c2e::ScratchBuffers long_lived;
  c2e::fuzz::CheckConversion(
      std::string_view(reinterpret_cast<const char*>(data), size), long_lived);
  return 0;
}
