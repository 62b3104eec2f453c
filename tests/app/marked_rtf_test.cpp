// The rich text the Windows window streams into d2: every character of the
// text kept as written, the marked lines and only those coloured.
#include "app/marked_rtf.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace c2e::app {
namespace {

constexpr std::string_view kHead =
    "{\\rtf1\\ansi\\deff0{\\colortbl;\\red0\\green0\\blue0;\\red255\\green243\\blue196;}\n";

TEST(MarkedRtf, EscapesEveryCharacterThatRtfWouldReadOtherwise) {
  struct Case {
    std::string_view name, text, want_body;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"plain ASCII", "a = b;", "a = b;"},
      {"backslash and braces", "\\{x}\\n", "\\\\\\{x\\}\\\\n"},
      {"tab", "\tx", "\\tab x"},
      {"Chinese, one unit each", "中文", "\\u20013?\\u25991?"},
      {"above U+7FFF is negative", "\uff1b", "\\u-229?"},
      {"beyond U+FFFF, two halves", "\U0001F600", "\\u-10179?\\u-8704?"},
      {"control character", std::string_view("a\x01" "b", 3), "a\\u1?b"},
      {"not UTF-8", "\xff\xe4\xb8", "\\u-3?\\u-3?\\u-3?"},
      {"CR LF, lone CR, lone LF", "a\r\nb\rc\nd", "a\\par\nb\\par\nc\\par\nd"},
      {"final break gets a paragraph more", "a\r\n", "a\\par\n\\par\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MarkedRtf(c.text, {}), std::string(kHead) + std::string(c.want_body) + "}");
  }
}

TEST(MarkedRtf, ColoursTheMarkedLinesOnly) {
  const std::string text = "x\r\n{\r\nfor\r\n}\r\n";
  const std::vector<LineMark> marks = {{1, "C brace '{'"}, {3, "C brace '}'"}, {9, "beyond"}};
  EXPECT_EQ(MarkedRtf(text, marks),
            std::string(kHead) +
                "x\\par\n"
                "{\\cf1\\cb2\\highlight2 \\{}\\par\n"
                "for\\par\n"
                "{\\cf1\\cb2\\highlight2 \\}}\\par\n"
                "\\par\n}");
  // A mark on the last line of a text without a final break closes its group
  // before the stream ends.
  EXPECT_EQ(MarkedRtf("a\r\nb", {{1, "n"}}),
            std::string(kHead) + "a\\par\n{\\cf1\\cb2\\highlight2 b}}");
}

}  // namespace
}  // namespace c2e::app
