// The conversion of one C function into E text.
//
// Example: the source
//   void Scale(float k, float (&v)[3])
//   {
//   float s = k * 2; // factor
//   v[0] *= s;
//   }
// converts to the header part
//   .子程序 Scale / .参数 k, 小数型 / .参数 v, 小数型, 参考 数组
// and the body part
//   .局部变量 s ,小数型 / s = k × 2 / ' factor / v[1] = v[1] × s
// (lines shown separated by "/"; each line ends with CR LF).
//
// Source and result are UTF-8 with CR LF line breaks; callers convert other
// encodings and line-break conventions before and after.
#ifndef C2E_ENGINE_PIPELINE_H_
#define C2E_ENGINE_PIPELINE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/scratch.h"

namespace c2e {

struct ConvertedSource {
  std::string header;  // the ".子程序" and ".参数" lines
  std::string body;    // the statements; the tool's output is header + body
};

// The source up to and including its first "{"; empty when it has none.
[[nodiscard]] std::string_view ExtractHeader(std::string_view source);

// The text after the first "{" up to, not including, the last "}"; the whole
// source when it holds no "{".
[[nodiscard]] std::string_view ExtractBody(std::string_view source);

// The header part of the conversion: the translated function head.
[[nodiscard]] std::string ConvertHeader(std::string_view source,
                                        ScratchBuffers& scratch);

// The body part of the conversion: the body stages, in their fixed order.
[[nodiscard]] std::string ConvertBody(std::string_view source,
                                      ScratchBuffers& scratch);
// The same, written into body (content replaced, capacity reused). The body
// stages work in both scratch buffers, so source must not view them.
void ConvertBody(std::string_view source, ScratchBuffers& scratch,
                 std::string& body);

// Both parts. Every input gives some text; nothing is reported.
[[nodiscard]] ConvertedSource ConvertSource(std::string_view source,
                                            ScratchBuffers& scratch);
// The same, written into result, whose strings keep their capacity. A caller
// that converts again and again, or converts large texts, reuses one result
// and one ScratchBuffers: large fresh buffers cost more to map in than the
// conversion itself costs.
void ConvertSource(std::string_view source, ScratchBuffers& scratch,
                   ConvertedSource& result);

// The whole E text, header part then body part, written into text (content
// replaced), as a program that writes the result out wants it; returns the
// size of the header part, for FindUntranslated. The source is used up: once
// it has been read, its buffer serves as one of the working buffers, so a
// large conversion fills one buffer fewer and the text needs no copy.
// Example: std::string e; const std::size_t header_size =
//          ConvertToText(std::move(source), scratch, e);
std::size_t ConvertToText(std::string&& source, ScratchBuffers& scratch,
                          std::string& text);

}  // namespace c2e

#endif  // C2E_ENGINE_PIPELINE_H_
