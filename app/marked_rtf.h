// A result box's text as rich text with its marked lines coloured, for a
// control that reads rich text faster than it takes a format change per line
// (the Windows window's RichEdit: one stream instead of thousands of
// selections and format changes).
//
// Example: MarkedRtf("a\r\n{b}\\\r\n", {{1, "C brace '{'"}}) is
//   {\rtf1\ansi\deff0{\colortbl;\red0\green0\blue0;\red255\green243\blue196;}
//   a\par
//   {\cf1\cb2\highlight2 \{b\}\\}\par
//   \par
//   }
// (line breaks added here and there; RTF ignores them). "中" becomes
// \u20013?, a character beyond U+FFFF its two UTF-16 halves, each \uN? with
// N as a signed 16-bit number as RTF wants it.
#ifndef C2E_APP_MARKED_RTF_H_
#define C2E_APP_MARKED_RTF_H_

#include <string>
#include <string_view>
#include <vector>

#include "app/box_conversion.h"

namespace c2e::app {

// text is engine text (UTF-8, CR LF; a lone CR or LF is a line break too);
// marks are in line order, as ConvertInBoxes() returns them. Marked lines are
// black on kMarkBackground; the others keep the box's colours. Every line
// break is a paragraph, and a text that ends in a line break gets one more:
// the stream's last paragraph takes the place of the box's own final mark,
// which has no character of its own. Bytes that are not UTF-8 become U+FFFD.
// The stream names no font: the box keeps its own.
[[nodiscard]] std::string MarkedRtf(std::string_view text,
                                    const std::vector<LineMark>& marks);

}  // namespace c2e::app

#endif  // C2E_APP_MARKED_RTF_H_
