/*
 * Builds benchmark inputs from the sample source: Grow repeats the sample's body after its head
 * and closes with "}", and the one-line variants strip the body's line breaks first.
 */
#include "bench/inputs.h"

#include "engine/pipeline.h"
#include "engine/sample.h"
#include "engine/text.h"

namespace c2e::bench {
namespace {

// head + body repeated + "}", with at least one copy of the body.
std::string Grow(std::string_view head, std::string_view body,
                 std::size_t size) {
  std::string text;
  text.reserve(size + body.size() + 1);
  text.append(head);
  // The do-while keeps at least one copy of the body; e.g. head 10, body 20, size 50: one copy
  // gives 30 bytes, 30 + 20 + 1 = 51 > 50 stops, and "}" makes 31.
  do {
    text.append(body);
  } while (text.size() + body.size() + 1 <= size);
  text.push_back('}');
  return text;
}

}  // namespace

std::string GrowSample(std::size_t size) {
  return Grow(ExtractHeader(kSampleSource), ExtractBody(kSampleSource), size);
}

std::string RepeatToSize(std::string_view unit, std::size_t size) {
  std::string text;
  text.reserve(size);
  while (text.size() + unit.size() <= size) text.append(unit);
  return text;
}

std::string SampleBodyOnOneLine() {
  return ReplaceAll(ExtractBody(kSampleSource), kLineBreak, "");
}

std::string GrowSampleOnOneLine(std::size_t size) {
  return Grow(ExtractHeader(kSampleSource), SampleBodyOnOneLine(), size);
}

std::string OneComment(std::size_t size) {
  std::string text = "//";
  // Room is left for "//" and the final line break, so the whole comment stays within size.
  text.append(RepeatToSize(SampleBodyOnOneLine(), size - text.size() - kLineBreak.size()));
  text.append(kLineBreak);
  return text;
}

}  // namespace c2e::bench
