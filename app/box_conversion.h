// What a click on 转换 does with the window's boxes, the same for every
// window whatever its toolkit: the three steps of the conversion, the line
// breaks of the boxes against the engine's CR LF, and which lines of d2 are
// marked and why. A window only moves text in and out of its controls.
//
// Example: with "void f(float x)\n{\nx *= 2;\nfor (;;) {}\n}" in d1 (a box
// whose line break is "\n"), ConvertInBoxes() leaves d2 holding the lines
//   .子程序 f | .参数 x, 小数型 | x = x × 2 | for ( | (empty) | ) {} | (empty)
// and returns the marks {3, "C control word 'for'"} and {5, "C brace '{'"}.
#ifndef C2E_APP_BOX_CONVERSION_H_
#define C2E_APP_BOX_CONVERSION_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/full/full.h"
#include "engine/scratch.h"

namespace c2e::app {

// The two text boxes as a conversion sees them: UTF-8 text with CR LF line
// breaks, whatever the control holds. A box may show written text otherwise
// than it was written (a lone "\n" of the engine as a line of its own, say),
// so the steps always read a box afresh rather than trust what they wrote.
class ConversionBoxes {
 public:
  virtual ~ConversionBoxes() = default;
  // The text of d1, the C source.
  [[nodiscard]] virtual std::string ReadSource() const = 0;
  // The text of d2, the E result.
  [[nodiscard]] virtual std::string ReadResult() const = 0;
  // Replaces the text of d2; any marks on the text before go with it.
  virtual void WriteResult(std::string_view text) = 0;
};

// A line of d2 to mark: its 0-based number and the note shown on it,
// "REASON 'PIECE'" in UTF-8, such as "C control word 'for'".
struct LineMark {
  std::size_t line;
  std::string note;

  friend bool operator==(const LineMark&, const LineMark&) = default;
};

// The click: the header part of d1's conversion into d2; then d1 read again
// and its body part converted; then d2 set to what it shows now followed by
// the body part. Returns the lines of d2's final text to mark, in order.
// scratch is the window's pair of buffers, reused by every click.
//
// Example: for the sample in d1, d2 ends up holding the 22 lines of its
// conversion and four marks come back, the first {18, "C control word 'for'"}.
[[nodiscard]] std::vector<LineMark> ConvertInBoxes(ConversionBoxes& boxes,
                                                   ScratchBuffers& scratch);

// The full conversion, the other one the windows offer (Ctrl+Shift+Enter and
// the button's menu): d1 converted whole, every construct E can say
// translated, into d2. Returns the lines of d2 that kept C as an E comment,
// each with its note.
//
// Example: for "int F(int *p) { return *(p + 1); }" in d1, d2 holds
//   .版本 2 | (empty) | .子程序 F, 整数型 | .参数 p, 整数型, 参考 | (empty) |
//   ' C: return *(p + 1);
// and the one mark is {5, "pointer arithmetic '*(p + 1)'"}. The translation
// works in the buffers of scratch, which the window keeps from one click to
// the next: fresh memory costs more than translating a pasted function.
[[nodiscard]] std::vector<LineMark> ConvertFullInBoxes(ConversionBoxes& boxes,
                                                       FullScratch& scratch);

// The lines of an E text (UTF-8, CR LF) to mark, one per untranslated line;
// header_size is the byte size of the header part at its front.
//
// Example: MarksFor(".子程序 f\r\n}\r\n", 0) is {{1, "C brace '}'"}}.
[[nodiscard]] std::vector<LineMark> MarksFor(std::string_view e_text,
                                             std::size_t header_size);

// Box text in the engine's form: every line break a box may hold, CR LF, a
// lone CR, a lone LF and the Unicode line and paragraph separators (U+2028,
// U+2029), becomes CR LF. Other bytes pass through unchanged.
//
// Example: ToEngineLineBreaks("a\rb\nc\u2029d") is "a\r\nb\r\nc\r\nd".
[[nodiscard]] std::string ToEngineLineBreaks(std::string_view box_text);

// Engine text in a box's form: every CR LF becomes line_break ("\n" for a
// box that keeps lines apart by LF, "\r" for a RichEdit control). Other
// bytes, a lone CR or LF among them, pass through unchanged.
//
// Example: FromEngineLineBreaks("x\r\ny\r\n", "\n") is "x\ny\n".
[[nodiscard]] std::string FromEngineLineBreaks(std::string_view engine_text,
                                               std::string_view line_break);

}  // namespace c2e::app

#endif  // C2E_APP_BOX_CONVERSION_H_
