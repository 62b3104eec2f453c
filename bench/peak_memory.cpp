// Peak resident memory of one conversion of the sample grown to 64 MB (or to
// the size given in MB as the only argument).
//
// Example output (the first lines):
//   input                67.1 MB (67108651 B)
//   output               74.6 MB (header 203 B, body 74554048 B)
//   peak RSS before      69.5 MB (input built)
//   peak RSS            210.2 MB = 3.13 x input, 1.48 x (input + output)
//
// Peak RSS counts the input itself and the process's start-up footprint, so
// "peak minus input" is what the conversion needed on top of its argument.
// POSIX only: getrusage reports the high-water mark of the process.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/inputs.h"
#include "engine/pipeline.h"

namespace {

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes =
      argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
  const std::string input = c2e::bench::GrowSample(megabytes << 20);
  const long before_kib = PeakResidentKiB();

  c2e::ScratchBuffers scratch;
  const c2e::ConvertedSource out = c2e::ConvertSource(input, scratch);
  const long peak_kib = PeakResidentKiB();

  const double mb = 1e6;
  const double input_mb = static_cast<double>(input.size()) / mb;
  const double output_mb =
      static_cast<double>(out.header.size() + out.body.size()) / mb;
  const double peak_mb = static_cast<double>(peak_kib) * 1024 / mb;
  std::printf("input          %10.1f MB (%zu B)\n", input_mb, input.size());
  std::printf("output         %10.1f MB (header %zu B, body %zu B)\n",
              output_mb, out.header.size(), out.body.size());
  std::printf("peak RSS before%10.1f MB (input built)\n",
              static_cast<double>(before_kib) * 1024 / mb);
  std::printf("peak RSS       %10.1f MB = %.2f x input, %.2f x (input + output)\n",
              peak_mb, peak_mb / input_mb, peak_mb / (input_mb + output_mb));
  std::printf("scratch kept   %10.1f MB (capacity of the reused buffers)\n",
              static_cast<double>(scratch.headerScratch.capacity() +
                                  scratch.workScratch.capacity()) / mb);
  return 0;
}
