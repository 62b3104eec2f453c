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
#include <functional>
#include <string>
#include <string_view>

#include "engine/scratch.h"
#include "engine/statements.h"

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

// A source with its head and body, found once: ExtractHeader and
// ExtractBody each search the whole of a source that has no "{", or no "}"
// after it.
// Example: SplitSource("void f()\r\n{x=1;}") has the header "void f()\r\n{"
// and the body "x=1;".
struct SourceParts {
  std::string_view source;
  std::string_view header;  // ExtractHeader(source)
  std::string_view body;    // ExtractBody(source)
};
[[nodiscard]] SourceParts SplitSource(std::string_view source);

// The header part of the conversion: the translated function head.
[[nodiscard]] std::string ConvertHeader(std::string_view source,
                                        ScratchBuffers& scratch);

// The body stages run on pieces of the body of about kStagePiece bytes,
// one piece after the other, each cut just after a ";" as FindPartBoundary
// cuts: so each piece goes through every stage while its text is still in
// the cache, and only the statements are written to memory.
inline constexpr std::size_t kStagePiece = std::size_t{64} << 10;

// The body part of the conversion: the body stages, in their fixed order.
[[nodiscard]] std::string ConvertBody(std::string_view source,
                                      ScratchBuffers& scratch);
// The same, written into body (content replaced, capacity reused). The body
// stages work in both scratch buffers, so source must not view them. The
// text does not depend on piece_size, the size of the pieces; only a test
// sets it, small, to cut a small body into many pieces.
void ConvertBody(std::string_view source, ScratchBuffers& scratch,
                 std::string& body, std::size_t piece_size = kStagePiece);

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
// size of the header part, for FindUntranslated. source must not view text
// or the scratch buffers.
// Example: std::string e; const std::size_t header_size =
//          ConvertToText(source, scratch, e);
std::size_t ConvertToText(std::string_view source, ScratchBuffers& scratch,
                          std::string& text);

// A large body converts as two parts, one per thread, cut just after a ";":
// there the later body stages carry no state across, and the comment stage
// is told whether a line comment runs across the cut. Each part gives its
// declarations and its statements, and the whole text is
//   header, second part's declarations, first part's declarations and
//   statements, second part's statements
// byte for byte the text ConvertToText writes. The declarations are kept as
// the names they declare and written out a piece at a time (WriteTo): they
// may be most of the text ("float x;" gives a declaration of 26 bytes), and
// so they never take memory of their full size.
enum class TextPiece { kHeader, kDeclarations, kStatements };
struct TextInParts {
  std::string first;            // the header, then the first part's statements
  std::string second;           // the second part's statements
  std::string first_names;      // the first part's declarations, as names
  std::string second_names;     // the second part's
  std::size_t header_size = 0;  // of first
  Declarations first_declarations;
  Declarations second_declarations;

  // Calls write for each piece of the whole text, in order, with what it
  // holds: each begins at a line start (the second at the header's end,
  // which is one unless the head was left as it came), and the
  // declarations come a piece of about a megabyte at a time, written into
  // buffer. Stops at, and returns false on, the first write that does.
  // Example: t.WriteTo([&](std::string_view piece, TextPiece) {
  //            return Write(piece); }, buffer);
  bool WriteTo(const std::function<bool(std::string_view, TextPiece)>& write,
               std::string& buffer) const;
  // The same with the declarations' pieces made by next_declarations, which
  // gives them in order (NextDeclarations of second_names, then of
  // first_names), each valid until the next call, and an empty one at the
  // end: a caller can make them ahead on another thread.
  bool WriteTo(const std::function<bool(std::string_view, TextPiece)>& write,
               const std::function<std::string_view()>& next_declarations) const;
  // The whole text, appended to text.
  void AppendTo(std::string& text) const;
};

// The first offset at or after from where source's body can be cut into two
// parts that convert apart, as TextInParts describes: just after a ";" of
// the body, not its last byte; 0 when there is none within a few megabytes
// (a body of "[0]" only has none at all).
// Example: FindPartBoundary("void f(){x=1; // a;\r\ny=2;z=3;}", 0) is 13,
// the blank after "x=1;"; from 14 on it is 19, the CR after "// a;": a cut
// inside a line comment is one as well.
// source is given split (SplitSource), as the parts' conversions take it.
[[nodiscard]] std::size_t FindPartBoundary(const SourceParts& source,
                                           std::size_t from);

// The second part of a body cut at boundary (from FindPartBoundary),
// converted into text.second and text.second_names;
// text.second_declarations is set. It may run on another thread while
// ConvertFirstPart runs, each with its own scratch.
void ConvertSecondPart(const SourceParts& source, std::size_t boundary,
                       ScratchBuffers& scratch, TextInParts& text);

// The header and the first part into text.first and text.first_names;
// text.header_size and text.first_declarations are set.
// Example: const SourceParts s = SplitSource(source);
//          const std::size_t b = FindPartBoundary(s, source.size() / 2);
//          TextInParts t; ConvertSecondPart(s, b, scratch2, t);
//          ConvertFirstPart(s, b, scratch, t);
void ConvertFirstPart(const SourceParts& source, std::size_t boundary,
                      ScratchBuffers& scratch, TextInParts& text);

}  // namespace c2e

#endif  // C2E_ENGINE_PIPELINE_H_
