// Replays saved fuzzer findings through the same checks as c2e_fuzz, built
// with the ordinary compiler, so that every fixed crash stays fixed.
//
// Example: c2e_fuzz_replay fuzz/regressions fuzz/corpus  checks every file in
// both folders (or the files named) and prints how many it checked; a
// broken property aborts with the file's name printed just before.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/conversion_checks.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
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
                   path.c_str());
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
    std::fprintf(stderr, "%s\n", file.c_str());
    c2e::fuzz::CheckConversion(source, long_lived);
  }
  std::printf("c2e_fuzz_replay: %zu inputs passed\n", files.size());
  return 0;
}
