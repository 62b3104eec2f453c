// The properties every conversion must have, whatever bytes it is given.
// Shared by the libFuzzer target (c2e_fuzz) and the replay of saved
// fuzzer findings (c2e_fuzz_replay).
//
// Example: CheckConversion("void f(int a)\r\n{a *= 2;}") converts the text
// several times and returns quietly; on a broken property it prints what
// broke to stderr and aborts, which libFuzzer records as a crash.
#ifndef C2E_FUZZ_CONVERSION_CHECKS_H_
#define C2E_FUZZ_CONVERSION_CHECKS_H_

#include <cstddef>
#include <string_view>

#include "engine/scratch.h"

namespace c2e::fuzz {

// True when text is well-formed UTF-8: shortest forms only, no surrogates,
// nothing above U+10FFFF. Example: IsValidUtf8("单") is true,
// IsValidUtf8("\xC0\xAF") is false.
[[nodiscard]] bool IsValidUtf8(std::string_view text);

// The longest output that ConvertSource may give for a source: a linear
// bound in the sizes of its head and body (see the reasoning beside it).
[[nodiscard]] std::size_t MaxOutputSize(std::string_view source);

// Also runs the full translation over source: every code token accounted
// for, the same text twice, valid UTF-8 kept valid, notes on kept lines,
// every line E that the evaluator's parser takes.
//
// Converts source with fresh buffers, again with the same buffers, after
// other conversions through them, and through long_lived (buffers that live
// across calls, as the window's do), and aborts unless every result is the
// same text, is no longer than MaxOutputSize, and is valid UTF-8 whenever
// source is; converted in two parts cut at a boundary (FindPartBoundary),
// it must give the same text, and so must the body stages run on small
// pieces of the body (ConvertBody's piece_size). As a whole file, source
// must also fall into pieces that join up to it again (FindFunctions).
void CheckConversion(std::string_view source, ScratchBuffers& long_lived);

}  // namespace c2e::fuzz

#endif  // C2E_FUZZ_CONVERSION_CHECKS_H_
