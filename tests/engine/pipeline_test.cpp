/*
 * Checks the C-to-output conversion pipeline against the golden fixtures in C2E_GOLDEN_DIR, and
 * checks the header and body split on small cases. It also checks that reused ScratchBuffers and
 * ConvertedSource objects give the same text as fresh ones. Conversion in two parts, cut where
 * FindPartBoundary allows, and ConvertBody run on pieces of many sizes must match the one-part
 * result. Failures show Diff's line-by-line account of the two texts.
 */
#include "engine/pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/sample.h"
#include "engine/text.h"
#include "tests/engine/read_file.h"

namespace c2e {
namespace {

namespace fs = std::filesystem;

// Splits on CR LF only, so a lone CR or LF stays inside a line, and a final CR LF adds no empty
// line. For example, "a\r\n\r\nb" gives "a", "", "b", and "" gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  return lines;
}

// A line-by-line account of where two texts differ, for the failure message.
std::string Diff(const std::string& want, const std::string& got) {
  const auto a = Lines(want);
  const auto b = Lines(got);
  std::ostringstream out;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    // A null pointer means that text has run out of lines, which is printed as "(none)".
    const std::string* wa = i < a.size() ? &a[i] : nullptr;
    const std::string* gb = i < b.size() ? &b[i] : nullptr;
    if (wa && gb && *wa == *gb) continue;
    out << "line " << i + 1 << ":\n  want: " << (wa ? "‹" + *wa + "›" : "(none)")
        << "\n  got:  " << (gb ? "‹" + *gb + "›" : "(none)") << "\n";
  }
  // Lines drops a final CR LF, so texts that differ only in their last two bytes would list no
  // lines; this check reports that case. It applies only when both texts have at least two bytes.
  if (want.size() >= 2 && got.size() >= 2 && want.substr(want.size() - 2) != got.substr(got.size() - 2)) {
    out << "the texts end differently\n";
  }
  return out.str();
}

// Joins header and body. The caller's scratch is passed through so that tests can reuse buffers
// across conversions.
std::string Convert(std::string_view source, ScratchBuffers& scratch) {
  const ConvertedSource result = ConvertSource(source, scratch);
  return result.header + result.body;
}

// Every tests/golden/NAME.c converts to tests/golden/NAME.e, byte for byte.
// To regenerate an expected file after an intended change, run
//   build/test/cli/c2e -q tests/golden/NAME.c -o tests/golden/NAME.e
// and review the difference in git before committing it.
TEST(Golden, EveryFixtureConvertsByteForByte) {
  // One scratch serves every fixture, so each conversion also runs on whatever the previous one
  // left in the buffers.
  ScratchBuffers scratch;
  int fixtures = 0;
  for (const auto& entry : fs::directory_iterator(C2E_GOLDEN_DIR)) {
    if (entry.path().extension() != ".c") continue;
    fs::path expected = entry.path();
    expected.replace_extension(".e");
    SCOPED_TRACE(entry.path().filename().string());
    // ASSERT returns from the whole test, so a missing .e stops the remaining fixtures as well.
    ASSERT_TRUE(fs::exists(expected)) << expected << " is missing";
    const std::string want = ReadFile(expected);
    const std::string got = Convert(ReadFile(entry.path()), scratch);
    EXPECT_EQ(got, want) << Diff(want, got);
    ++fixtures;
  }
  // Keeps a wrong or empty directory from passing with nothing checked.
  EXPECT_GT(fixtures, 0) << "no fixtures found in " << C2E_GOLDEN_DIR;
}

TEST(Golden, BuiltInSampleIsTheSampleFixture) {
  // The built-in sample must be byte-identical to sample.c. Its output is then checked for 22 CR
  // LF lines, the eighth line's text and the final "}\r\n".
  EXPECT_EQ(kSampleSource, ReadFile(fs::path(C2E_GOLDEN_DIR) / "sample.c"));
  ScratchBuffers scratch;
  const std::string got = Convert(kSampleSource, scratch);
  const auto lines = Lines(got);
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[7], ".局部变量 bug1,小数型");
  EXPECT_TRUE(got.ends_with("}\r\n"));
}

TEST(ConvertSource, ScratchBuffersCarryNothingOver) {
  const std::string_view a = kSampleSource;
  const std::string_view b =
      "void g(int &n, string s[])\r\n{\r\nfloat q; // x\r\nn++;\r\n}";
  ScratchBuffers scratch;
  // a, b, a again, then b again: the repeated results must match the first ones, and b from fresh
  // buffers must match too.
  const std::string first = Convert(a, scratch);
  const std::string other = Convert(b, scratch);
  EXPECT_EQ(Convert(a, scratch), first);
  EXPECT_EQ(Convert(b, scratch), other);
  ScratchBuffers fresh;
  EXPECT_EQ(Convert(b, fresh), other);
}

// A result converted into again is written over; its old text is room that
// the declarations may or may not fit in, ahead of statements that grow or
// shrink.
TEST(ConvertSource, AResultConvertedIntoAgainHoldsWhatAFreshOneWould) {
  std::string many_declarations = "void f()\r\n{\r\n";
  // Each line holds one declaration and one statement. long_statements below has a single
  // declaration followed by 300 commented statements.
  for (int i = 0; i < 300; ++i) {
    many_declarations.append("float v").append(std::to_string(i)).append("; x *= 2;\r\n");
  }
  many_declarations += "}";
  std::string long_statements = "void f()\r\n{\r\nfloat a;\r\n";
  for (int i = 0; i < 300; ++i) {
    long_statements.append("y").append(std::to_string(i)).append(" /= 3; // c\r\n");
  }
  long_statements += "}";
  // Large and small sources alternate, so the old text in result is sometimes longer and sometimes
  // shorter than the new one.
  const std::string sources[] = {
      many_declarations, "void f()\r\n{\r\nfloat a; float b = 1;\r\n}", many_declarations,
      long_statements,   std::string(kSampleSource),                     "void f()\r\n{\r\n}",
      many_declarations, "float x;float y;",                             long_statements,
  };
  ScratchBuffers scratch;
  ConvertedSource result;
  for (const std::string& source : sources) {
    // Writes into the same result every time, and the output is compared with a conversion into a
    // fresh result from fresh buffers.
    ConvertSource(source, scratch, result);
    ScratchBuffers fresh;
    const std::string want = Convert(source, fresh);
    const std::string got = result.header + result.body;
    EXPECT_EQ(got, want) << source.substr(0, 40) << "\n" << Diff(want, got);
  }
}

TEST(ConvertSource, HeaderAndBodyParts) {
  struct Case {
    std::string_view name, source, header, body;
  };
  // For example, "x += 1; y++" has no brace, so the header is empty and the whole text converts as
  // body. In "for head", each ';' of the for head ends a line.
  const Case cases[] = {
      {"empty source", "", "", ""},
      {"no void: head copied unchanged", "int f(int a)\r\n{\r\nreturn a;\r\n}",
       "int f(int a)\r\n{", "return a\r\n"},
      {"no brace: all body, empty header", "x += 1; y++", "", "x = x + 1\r\ny= y+1\r\n"},
      {"text after the last brace is dropped", "void f(){a;}tail", ".子程序 f\r\n",
       "a\r\n"},
      {"inner block's brace ends the body", "void f(){if (x) {a;}", ".子程序 f\r\n",
       "if (x) {a\r\n"},
      {"for head splits into three lines", "void f(){for (k=1;k<5;k++) x;}",
       ".子程序 f\r\n", "for (k=1\r\nk<5\r\nk++) x\r\n"},
      {"semicolon in a string literal breaks the line", "void f(){s = \"a;b\";}",
       ".子程序 f\r\n", "s = \"a\r\nb\"\r\n"},
      {"statement over several lines joins",
       "void f()\r\n{\r\nx = a +\r\n  b;\r\n}", ".子程序 f\r\n", "x = a +  b\r\n"},
      {"comment on the last line before the brace",
       "void f(){\r\nx = 1; // done}", ".子程序 f\r\n", "x = 1\r\n' done\r\n"},
      {"closing brace before the opening one", "}void f(){a;", ".子程序 f\r\n",
       "a\r\n"},
      {"no closing brace: the rest is body", "void f(){a;", ".子程序 f\r\n", "a\r\n"},
  };
  // The same bytes of the source, not only equal text.
  const auto same_view = [](std::string_view got, std::string_view want) {
    // Empty views may point anywhere, so only their text is compared.
    return got == want && (want.empty() || got.data() == want.data());
  };
  ScratchBuffers scratch;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SourceParts split = SplitSource(c.source);
    EXPECT_TRUE(same_view(split.header, ExtractHeader(c.source)));
    EXPECT_TRUE(same_view(split.body, ExtractBody(c.source)));
    const ConvertedSource result = ConvertSource(c.source, scratch);
    EXPECT_EQ(result.header, c.header);
    EXPECT_EQ(result.body, c.body);
    // The one-text form gives the same bytes, whatever the scratch buffers
    // held before.
    std::string text = "old";
    // The returned value is the header's length, the offset where the body starts in text, and
    // "old" must be written over.
    EXPECT_EQ(ConvertToText(c.source, scratch, text), c.header.size());
    EXPECT_EQ(text, std::string(c.header) + std::string(c.body));
  }
}

// The text of a conversion in two parts cut at boundary, joined.
std::string ConvertInTwoParts(std::string_view source, std::size_t boundary) {
  TextInParts parts;
  ScratchBuffers first_scratch;
  ScratchBuffers second_scratch;
  const SourceParts split = SplitSource(source);
  // The second part is converted first and each part has its own fresh scratch, so no state can
  // pass from the first part to the second through the buffers.
  ConvertSecondPart(split, boundary, second_scratch, parts);
  ConvertFirstPart(split, boundary, first_scratch, parts);
  std::string text;
  parts.AppendTo(text);
  return text;
}

// FindPartBoundary(split, from) returns the first allowed cut at or after from, or 0 when there is
// none. In the first source, "void f(){" takes 9 bytes and the first ';' sits at 12, so the cut is
// 13. From 14 the cut lands at 19, after the ';' inside the comment. From 26 the only ';' left
// comes right before the last '}', so the result is 0. In "not in the head", the ';' inside the
// parentheses is skipped.
TEST(FindPartBoundary, CutsOnlyWhereNoStageCarriesState) {
  struct Case {
    std::string_view name, source;
    std::size_t from, boundary;
  };
  const Case cases[] = {
      {"after the first ;", "void f(){x=1; // a;\r\ny=2;z=3;}", 0, 13},
      {"inside a line comment", "void f(){x=1; // a;\r\ny=2;z=3;}", 14, 19},
      {"not before the last }", "void f(){x=1; // a;\r\ny=2;z=3;}", 26, 0},
      {"from on a ;", "void f(){// a;b;c;\r\n;d;e}", 14, 14},
      {"inside brackets", "void f(){a[;\r\n0];b;c}", 0, 12},
      {"not in the head", "void f(int a;){b;c}", 0, 17},
      {"no body: the whole text", "a;b;c", 0, 2},
      {"nothing to cut", "void f(){[0][0]}", 0, 0},
      {"an empty body", "void f(){}", 0, 0},
      {"the empty text", "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindPartBoundary(SplitSource(c.source), c.from), c.boundary);
  }
}

// Shapes that stress one stage each, and the golden fixtures.
std::vector<std::pair<std::string, std::string>> StageShapes() {
  // Builds unit repeated times over.
  const auto repeated = [](std::string_view unit, int times) {
    std::string text;
    for (int k = 0; k < times; ++k) text.append(unit);
    return text;
  };
  // The sample's body, reused below doubled, joined onto one line and under a head that is not
  // translated.
  const std::string sample_body(ExtractBody(kSampleSource));
  std::vector<std::pair<std::string, std::string>> inputs = {
      {"the sample", std::string(kSampleSource)},
      {"the sample's body twice",
       "void g(float k)\r\n{" + sample_body + sample_body + "}"},
      {"float x;", repeated("float x;", 40)},
      {"float x = 1; with line breaks", repeated("float x = 1;\r\n", 40)},
      {"semicolons", repeated(";", 40)},
      {"semicolons and line breaks", repeated(";\r\n;;\r\n\r\n", 20)},
      {"subscripts", "void f(){" + repeated("a[0];b[ 9 ];c[\r\n1];[;];d[;9];", 10) + "}"},
      {"comments", "void f(){" + repeated("x*=2; // c[;d;\r\ny++;//\r\n", 10) + "}"},
      {"one comment to the end", "void f(){//" + repeated("a[1];//b;\rfloat x;", 8) + "}"},
      {"the sample's body on one line",
       "void g(float k)\r\n{" + ReplaceAll(sample_body, "\r\n", "") + "}"},
      {"long names", "void f(){" + repeated("float " + std::string(300, 'n') + ";", 4) + "}"},
      {"lone CR", repeated("a;\rb;\r\n", 10)},
      {"untranslated head", "int f(int a)\r\n{" + sample_body + "}"},
  };
  // Every golden .c file is added, named by its file name.
  for (const auto& entry : fs::directory_iterator(C2E_GOLDEN_DIR)) {
    if (entry.path().extension() == ".c") {
      inputs.emplace_back(entry.path().filename().string(), ReadFile(entry.path()));
    }
  }
  return inputs;
}

// Converted in two parts at every boundary, they give the text of the
// one-part conversion.
TEST(ConvertInParts, EveryBoundaryGivesTheWholeText) {
  ScratchBuffers scratch;
  for (const auto& [name, source] : StageShapes()) {
    SCOPED_TRACE(name);
    const std::string want = Convert(source, scratch);
    int boundaries = 0;
    const SourceParts split = SplitSource(source);
    // Each search starts one byte after the previous cut and stops at 0. Because 0 stands for
    // "none", a cut at offset 0 is never tried.
    for (std::size_t at = FindPartBoundary(split, 0); at != 0;
         at = FindPartBoundary(split, at + 1)) {
      SCOPED_TRACE(at);
      const std::string got = ConvertInTwoParts(source, at);
      ASSERT_EQ(got, want) << Diff(want, got);
      ++boundaries;
    }
    // Every shape must allow at least one cut.
    EXPECT_GT(boundaries, 0);
  }
}

// The body stages run on pieces of the body, cut after a ";" every
// piece_size bytes or so; pieces of a few bytes cut these texts in every
// place such a cut can be, inside comments and brackets too, and the text
// is the same, from the scratch buffers of any earlier conversion.
TEST(ConvertBody, PiecesOfAnySizeGiveTheSameText) {
  ScratchBuffers scratch;
  for (const auto& [name, source] : StageShapes()) {
    SCOPED_TRACE(name);
    std::string want;
    // A piece size larger than the source gives a single piece, which serves as the reference
    // text.
    ConvertBody(source, scratch, want, source.size() + 1);
    // These sizes include 0 and sizes of a few bytes. The shared scratch carries over leftovers
    // from every earlier call, and got's initial "old" must be replaced.
    for (const std::size_t piece_size : {0, 1, 2, 3, 5, 8, 13, 40}) {
      SCOPED_TRACE(piece_size);
      std::string got = "old";
      ConvertBody(source, scratch, got, piece_size);
      ASSERT_EQ(got, want) << Diff(want, got);
    }
  }
}

}  // namespace
}  // namespace c2e
