// Generated C sources for measuring the engine.
//
// GrowSample(65536) is the sample function with its body repeated until the
// text is 64 KB: the sample's head up to and including its first "{", then
// the text between its first "{" and its last "}" over and over, then "}".
// The other builders make the inputs that stress one stage each, e.g.
// RepeatToSize("[0]", 10) is "[0][0][0]" (whole copies, so never longer
// than asked).
#ifndef C2E_BENCH_INPUTS_H_
#define C2E_BENCH_INPUTS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace c2e::bench {

// The sample grown to about size bytes (never less than the sample itself).
[[nodiscard]] std::string GrowSample(std::size_t size);

// As many whole copies of unit as fit in size bytes.
[[nodiscard]] std::string RepeatToSize(std::string_view unit, std::size_t size);

// The sample's body with every line break removed: ordinary statements that
// stand on one line.
[[nodiscard]] std::string SampleBodyOnOneLine();

// GrowSample, but with no line break anywhere in the repeated body.
[[nodiscard]] std::string GrowSampleOnOneLine(std::size_t size);

// "//", then text without line breaks, then one CR LF: a single comment of
// about size bytes.
[[nodiscard]] std::string OneComment(std::size_t size);

}  // namespace c2e::bench

#endif  // C2E_BENCH_INPUTS_H_
