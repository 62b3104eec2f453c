// The two scratch buffers that the conversion stages rewrite.
//
// Whoever runs conversions (the window, the filter, a test) owns one
// ScratchBuffers, creates it before the first conversion and hands it to every
// conversion after it. Every stage replaces the whole content of the buffer it
// uses before working on it, so no conversion depends on what an earlier one
// left behind; what carries over is only the buffers' capacity.
#ifndef C2E_ENGINE_SCRATCH_H_
#define C2E_ENGINE_SCRATCH_H_

#include <string>

namespace c2e {

using ScratchBuffer = std::string;

struct ScratchBuffers {
  // Holds the function head while the signature is located; the body stages
  // then use it as their second working buffer.
  ScratchBuffer headerScratch;
  // Holds the text that the signature and the body stages rewrite.
  ScratchBuffer workScratch;
};

}  // namespace c2e

#endif  // C2E_ENGINE_SCRATCH_H_
