// Replays saved fuzzer findings through the same checks as c2e_fuzz, built
// with the ordinary compiler, so that every fixed crash stays fixed.
//
// Example: c2e_fuzz_replay fuzz/regressions fuzz/corpus  checks every file in
// both folders (or the files named) and prints how many it checked; a
// broken property aborts with the file's name printed just before.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/conversion_checks.h"

namespace fs = std::filesystem;

namespace {

// The UTF-8 check guards every fuzz run; a check that passed everything
// would hide real faults, so it is checked first on inputs that must pass
// and inputs that must fail.
void CheckUtf8Checker() {
  struct Case {
    std::string_view text;
    bool valid;
  };
  constexpr Case kCases[] = {
      {"", true},
      {"float x;\r\n", true},
      {"\u5355\u3000\u00E9\U0001F600", true},   // 3, 3, 2 and 4 bytes
      {"\xF4\x8F\xBF\xBF", true},               // U+10FFFF, the last
      {"\x80", false},                             // continuation alone
      {"\xE3\x80", false},                        // cut short
      {"\xE3\x80\x80\xE3", false},              // cut short at the end
      {"\xC0\xAF", false},                        // overlong "/"
      {"\xE0\x80\xAF", false},                   // overlong, 3 bytes
      {"\xED\xA0\x80", false},                   // a surrogate
      {"\xF4\x90\x80\x80", false},              // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", false},         // 5-byte form
      {"a\xE3(\x80", false},                      // lead, then no continuation
  };
  for (const Case& c : kCases) {
    if (c2e::fuzz::IsValidUtf8(c.text) != c.valid) {
      std::fprintf(stderr, "c2e_fuzz_replay: IsValidUtf8 wrong on a %zu-byte case\n",
                   c.text.size());
      std::abort();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  CheckUtf8Checker();
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path path = argv[i];
    if (fs::is_directory(path)) {
      for (const auto& entry : fs::directory_iterator(path)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else if (fs::is_regular_file(path)) {
      files.push_back(path);
    } else {
      std::fprintf(stderr, "c2e_fuzz_replay: no such file or folder: %s\n",
                   path.string().c_str());
      return 2;
    }
  }
  // The same order on every machine, so that the long-lived buffers see the
  // same history.
  std::sort(files.begin(), files.end());

  c2e::ScratchBuffers long_lived;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(in),
                             std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "%s\n", file.string().c_str());
    c2e::fuzz::CheckConversion(source, long_lived);
  }
  std::printf("c2e_fuzz_replay: %zu inputs passed\n", files.size());
  return 0;
}
