// What both windows do on a click, without a window: the three steps against
// boxes held in memory, the marks, and the line breaks at the box's edge.
#include "app/box_conversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/sample.h"
#include "tests/engine/read_file.h"

namespace c2e::app {

void PrintTo(const LineMark& mark, std::ostream* out) {
  *out << "{" << mark.line << ", \"" << mark.note << "\"}";
}

namespace {

std::string Golden(std::string_view name) {
  return ReadFile(std::string(C2E_GOLDEN_DIR) + "/" + std::string(name));
}

// Two boxes in memory that keep their text in a box's own convention, as a
// control does, and log every access in order.
class FakeBoxes final : public ConversionBoxes {
 public:
  // line_break is the boxes' own; shown maps what is written to d2 to what
  // d2 then shows, for a box that shows text otherwise than written.
  FakeBoxes(std::string_view source, std::string_view line_break,
            std::function<std::string(std::string_view)> shown = {})
      : line_break_(line_break),
        d1_(FromEngineLineBreaks(source, line_break)),
        shown_(std::move(shown)) {}

  std::string ReadSource() const override {
    log.push_back("read d1");
    return ToEngineLineBreaks(d1_);
  }
  std::string ReadResult() const override {
    log.push_back("read d2");
    return ToEngineLineBreaks(d2_);
  }
  void WriteResult(std::string_view text) override {
    log.push_back("write d2: " + std::string(text));
    d2_ = FromEngineLineBreaks(shown_ ? shown_(text) : std::string(text), line_break_);
  }

  const std::string& d2() const { return d2_; }
  mutable std::vector<std::string> log;

 private:
  std::string line_break_;
  std::string d1_;
  std::string d2_ = "left over";
  std::function<std::string(std::string_view)> shown_;
};

TEST(ConvertInBoxes, SampleGivesItsGoldenTextAndMarksInEveryBoxConvention) {
  const std::string golden = Golden("sample.e");
  const std::vector<LineMark> expected_marks = {
      {12, "untranslated C type 'string'"},
      {18, "C control word 'for'"},
      {20, "C operator '++'"},
      {21, "C brace '}'"},
  };
  for (const std::string_view line_break : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(line_break)));
    FakeBoxes boxes(kSampleSource, line_break);
    ScratchBuffers scratch;
    EXPECT_EQ(ConvertInBoxes(boxes, scratch), expected_marks);
    EXPECT_EQ(ToEngineLineBreaks(boxes.d2()), golden);
    // A second click on the same buffers gives the same.
    EXPECT_EQ(ConvertInBoxes(boxes, scratch), expected_marks);
    EXPECT_EQ(ToEngineLineBreaks(boxes.d2()), golden);
  }
}

TEST(ConvertInBoxes, ThreeStepsEachReadingTheBoxesAfresh) {
  FakeBoxes boxes("void f(float x)\r\n{\r\nx *= 2;\r\n}", "\n");
  ScratchBuffers scratch;
  EXPECT_TRUE(ConvertInBoxes(boxes, scratch).empty());
  const std::vector<std::string> expected = {
      "read d1",
      "write d2: .子程序 f\r\n.参数 x, 小数型\r\n",
      "read d1",
      "read d2",
      "write d2: .子程序 f\r\n.参数 x, 小数型\r\nx = x × 2\r\n",
      "read d2",
  };
  EXPECT_EQ(boxes.log, expected);
}

TEST(ConvertInBoxes, BuildsOnWhatD2ShowsAndMarksItsLines) {
  // A d2 that shows a line of its own before whatever it is given: the body
  // follows the header as shown, and the marks count the lines d2 shows.
  FakeBoxes boxes("void f(float x)\r\n{\r\nfor (;;) {}\r\n}", "\r",
                  [](std::string_view text) { return "' top\r\n" + std::string(text); });
  ScratchBuffers scratch;
  const std::vector<LineMark> marks = ConvertInBoxes(boxes, scratch);
  const std::string shown = ToEngineLineBreaks(boxes.d2());
  EXPECT_EQ(shown.rfind("' top\r\n' top\r\n.子程序 f\r\n.参数 x, 小数型\r\n", 0), 0u)
      << shown;
  ASSERT_FALSE(marks.empty());
  EXPECT_EQ(marks.front(), (LineMark{4, "C control word 'for'"})) << shown;
}

TEST(ConvertInBoxes, EmptySourceEmptiesD2) {
  FakeBoxes boxes("", "\n");
  ScratchBuffers scratch;
  EXPECT_TRUE(ConvertInBoxes(boxes, scratch).empty());
  EXPECT_EQ(boxes.d2(), "");
}

TEST(ConvertFullInBoxes, WholeTextIntoD2AndTheCommentedLinesMarked) {
  FullScratch scratch;  // one for all three, as the window keeps it
  for (const std::string_view line_break : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(line_break)));
    FakeBoxes boxes(kSampleSource, line_break);
    const std::vector<LineMark> marks = ConvertFullInBoxes(boxes, scratch);
    const std::string shown = ToEngineLineBreaks(boxes.d2());
    EXPECT_EQ(shown, Golden("full/sample.e"));
    const std::vector<std::string> log = {"read d1", "write d2: " + shown};
    EXPECT_EQ(boxes.log, log);
    // Each mark is on a line kept as C, with the note's reason and piece.
    ASSERT_FALSE(marks.empty());
    for (const LineMark& mark : marks) {
      SCOPED_TRACE(mark.note);
      std::size_t begin = 0;
      for (std::size_t n = 0; n < mark.line; ++n) begin = shown.find("\r\n", begin) + 2;
      begin = shown.find_first_not_of(' ', begin);  // past the indentation
      EXPECT_EQ(shown.compare(begin, 5, "' C: "), 0) << shown.substr(begin, 40);
      EXPECT_NE(mark.note.find(" '"), std::string::npos);
    }
  }
}

TEST(MarksFor, ReasonAndPieceOfEachUntranslatedLine) {
  struct Case {
    std::string_view name;
    std::string e_text;
    std::size_t header_size;
    std::vector<LineMark> marks;
  };
  const std::string head = ".子程序 f\r\n.参数 x, 小数型\r\n结构 p\r\n";
  const Case cases[] = {
      {"clean scale", Golden("scale.e"), 0, {}},
      {"empty", "", 0, {}},
      // The third line is a leftover only while it lies in the header part.
      {"head leftover", head + "x×=2\r\n", head.size(),
       {{2, "untranslated parameter '结构'"}, {3, "compound assignment '×='"}}},
      {"same lines as body", head + "x×=2\r\n", 0, {{3, "compound assignment '×='"}}},
      {"last line without CR LF", "x = 1\r\n}", 0, {{1, "C brace '}'"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MarksFor(c.e_text, c.header_size), c.marks);
  }
}

TEST(LineBreaks, EveryBoxBreakBecomesCrLf) {
  struct Case {
    std::string_view box;
    std::string_view engine;
  };
  const Case cases[] = {
      {"", ""},
      {"int a;", "int a;"},
      {"a\r\nb", "a\r\nb"},
      {"a\rb\nc", "a\r\nb\r\nc"},
      {"a\n", "a\r\n"},
      {"\r\r\n", "\r\n\r\n"},
      {"\n\r", "\r\n\r\n"},
      {"\r\n\r\n", "\r\n\r\n"},
      {"a\u2028b\u2029c", "a\r\nb\r\nc"},
      // Other characters that share the separators' lead byte stay.
      {"x\u2014y\u3000\u2027\u202a", "x\u2014y\u3000\u2027\u202a"},
      {"\u00a0\t 测试", "\u00a0\t 测试"},
      // A broken sequence at the end is passed on, not read past.
      {"a\xe2\x80", "a\xe2\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.box)));
    EXPECT_EQ(ToEngineLineBreaks(c.box), c.engine);
  }
}

TEST(LineBreaks, EngineTextInEachBoxConventionAndBack) {
  struct Case {
    std::string_view engine;
    std::string_view line_break;
    std::string_view box;
  };
  const Case cases[] = {
      {"", "\n", ""},
      {"x\r\ny\r\n", "\n", "x\ny\n"},
      {"x\r\ny\r\n", "\r", "x\ry\r"},
      {"x\r\ny", "\r\n", "x\r\ny"},
      {"\r\n\r\n", "\n", "\n\n"},
      {"\u3000\u3000for (k=1\r\nk<5", "\r", "\u3000\u3000for (k=1\rk<5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.engine)) + " with " +
                 testing::PrintToString(std::string(c.line_break)));
    EXPECT_EQ(FromEngineLineBreaks(c.engine, c.line_break), c.box);
    EXPECT_EQ(ToEngineLineBreaks(c.box), c.engine);
  }
  // Only CR LF is an engine line break; the box decides about the rest.
  EXPECT_EQ(FromEngineLineBreaks("a\rb\nc\r\r\n", "\n"), "a\rb\nc\r\n");
}

}  // namespace
}  // namespace c2e::app
