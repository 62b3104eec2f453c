// The native side of the page's speed figure: the page's own conversion
// entry (c2e_web.cpp), built natively, timed on a file.
//
//   c2e_web_speed FILE [RUNS [WARMUPS]]
//
// prints, for the button's conversion and the full one, the median of RUNS
// (default 5) times in milliseconds after WARMUPS (default 2) runs not
// counted, as "default MS" and "full MS" lines;
// scripts/web.sh sets them beside the same figures from the browser.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "web/c2e_web.h"

namespace {

double MedianMs(const std::string& source, int mode, int runs, int warmups) {
  for (int i = 0; i < warmups; ++i) c2e_convert(source.data(), source.size(), mode);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    c2e_convert(source.data(), source.size(), mode);
    times.push_back(c2e_result_engine_ms());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: c2e_web_speed FILE [RUNS [WARMUPS]]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string source((std::istreambuf_iterator<char>(in)),
                           std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    std::fprintf(stderr, "c2e_web_speed: cannot read %s\n", argv[1]);
    return 1;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const int warmups = argc > 3 ? std::max(0, std::atoi(argv[3])) : 2;
  std::printf("default %.1f\n", MedianMs(source, C2E_MODE_DEFAULT, runs, warmups));
  std::printf("full %.1f\n", MedianMs(source, C2E_MODE_FULL, runs, warmups));
  return 0;
}
