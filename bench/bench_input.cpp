// The inputs of the whole-process benchmark (bench/whole_process.sh), and
// its memcpy baseline.
//
//   c2e_bench_input write SHAPE BYTES FILE   writes an input of about BYTES
//   c2e_bench_input memcpy FILE              prints the seconds one memcpy
//                                            of FILE's bytes takes (median)
//
// SHAPE is "normal" (the sample grown as GrowSample does), "sample" (the
// sample itself; BYTES is ignored) or one of the pathological shapes of
// c2e_bench: open_brackets, zero_subscripts, one_comment, semicolons,
// float_decls, float_inits, one_line, line_breaks.
// Example: c2e_bench_input write normal 67108864 f64.c
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bench/inputs.h"
#include "engine/sample.h"

namespace {

std::string Build(std::string_view shape, std::size_t size) {
  using namespace c2e::bench;
  if (shape == "normal") return GrowSample(size);
  if (shape == "sample") return std::string(c2e::kSampleSource);
  if (shape == "open_brackets") return RepeatToSize("[", size);
  if (shape == "zero_subscripts") return RepeatToSize("[0]", size);
  if (shape == "one_comment") return OneComment(size);
  if (shape == "semicolons") return RepeatToSize(";", size);
  if (shape == "float_decls") return RepeatToSize("float x;", size);
  if (shape == "float_inits") return RepeatToSize("float x = 1;", size);
  if (shape == "one_line") return GrowSampleOnOneLine(size);
  if (shape == "line_breaks") return RepeatToSize("\r\n", size);
  return {};
}

int Write(std::string_view shape, std::size_t size, const char* path) {
  const std::string text = Build(shape, size);
  if (text.empty()) {
    std::fprintf(stderr, "c2e_bench_input: unknown shape %.*s\n",
                 static_cast<int>(shape.size()), shape.data());
    return 2;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out ? 0 : 1;
}

int Memcpy(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  std::string copy(text.size(), '\0');  // mapped in before the timing
  std::vector<double> seconds;
  for (int i = 0; i < 9; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), text.data(), text.size());
    const auto stop = std::chrono::steady_clock::now();
    seconds.push_back(std::chrono::duration<double>(stop - start).count());
    if (copy.back() != text.back()) return 1;  // keeps the copy
  }
  std::nth_element(seconds.begin(), seconds.begin() + 4, seconds.end());
  std::printf("%.9f\n", seconds[4]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "write" && argc == 5) {
    return Write(argv[2], std::strtoull(argv[3], nullptr, 10), argv[4]);
  }
  if (command == "memcpy" && argc == 3) return Memcpy(argv[2]);
  std::fprintf(stderr,
               "usage: c2e_bench_input write SHAPE BYTES FILE\n"
               "       c2e_bench_input memcpy FILE\n");
  return 2;
}
