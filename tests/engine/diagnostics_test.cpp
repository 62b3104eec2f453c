#include "engine/diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pipeline.h"
#include "engine/sample.h"
#include "tests/engine/read_file.h"

namespace c2e {
namespace {

namespace fs = std::filesystem;

// Converts a C source and reports on the result, as the filter does.
struct Diagnosed {
  std::string e_text;
  std::vector<Finding> findings;
};

Diagnosed ConvertAndDiagnose(std::string_view source) {
  ScratchBuffers scratch;
  const ConvertedSource converted = ConvertSource(source, scratch);
  Diagnosed result{converted.header + converted.body, {}};
  result.findings = FindUntranslated(result.e_text, converted.header.size());
  return result;
}

std::string Notes(const std::vector<Finding>& findings) {
  std::string notes;
  for (const Finding& f : findings) notes += FormatFinding("-", f) + "\n";
  return notes;
}

struct LineCase {
  std::string_view line;   // one line of a body part, without CR LF
  std::string_view piece;  // empty: the line must not be reported
  std::string_view reason;
};

constexpr std::string_view kNone = "";

// Each line alone as the body part, with no header part.
const LineCase kLineCases[] = {
    // Comments, literals and lookalike names.
    {"' for (k=1; k++) { printf(x)", kNone, kNone},
    {"\u3000\t ' if (a == b) return", kNone, kNone},
    {"s = \"for (k=1; k++) {\"", kNone, kNone},
    {"s = \"say \\\"if\\\" { \" + t", kNone, kNone},
    {"s = \"a\\\\\" + b", kNone, kNone},
    {"format = iffy + done + forward + do_it + for2", kNone, kNone},
    {"x = sqrtf2(y) + my_printf(y) + printf_(y) + mysqrt (y)", kNone, kNone},
    {"x = printf + strlen", kNone, kNone},
    {"ok = a <= b + (c >= d)", kNone, kNone},
    {"x = y", kNone, kNone},
    {"x = -1 + a - b × c ÷ d", kNone, kNone},
    {"x = (int)y + string + const", kNone, kNone},
    {"integer = constant + doubled + strings", kNone, kNone},
    {".局部变量 len ,小数型", kNone, kNone},
    {".参数 v, 小数型, 参考 数组", kNone, kNone},
    {".参数x, 整数型", kNone, kNone},
    {"len = 求平方根(nx × nx) ÷ 求余弦(t) + 求正弦 (t)", kNone, kNone},
    {"", kNone, kNone},

    // Control words and braces, at the start and further on.
    {"for (k=1", "for", "C control word"},
    {"while (x", "while", "C control word"},
    {"do x = 1", "do", "C control word"},
    {"if (x) y = 1", "if", "C control word"},
    {"x = 1 else", "else", "C control word"},
    {"switch (x", "switch", "C control word"},
    {"case 1: y = 2", "case", "C control word"},
    {"\u3000return x", "return", "C control word"},
    {"break", "break", "C control word"},
    {"continue", "continue", "C control word"},
    {"goto done", "goto", "C control word"},
    {"{", "{", "C brace"},
    {"x = 1 }", "}", "C brace"},

    // Operators. "<<=" and ">>=" show their leftmost piece.
    {"k++", "++", "C operator"},
    {"k--", "--", "C operator"},
    {"a == b", "==", "C operator"},
    {"a != b", "!=", "C operator"},
    {"a && b", "&&", "C operator"},
    {"a || b", "||", "C operator"},
    {"x = p->y", "->", "C operator"},
    {"a << 2", "<<", "C operator"},
    {"a >> 2", ">>", "C operator"},
    {"x = a ? b : c", "?", "C operator"},
    {"a <<= 2", "<<", "C operator"},
    {"a >>= 2", ">>", "C operator"},
    {"a ×= 2", "×=", "compound assignment"},
    {"a ÷= 2", "÷=", "compound assignment"},
    {"a += 2", "+=", "compound assignment"},
    {"a -= 2", "-=", "compound assignment"},
    {"a *= 2", "*=", "compound assignment"},
    {"a /= 2", "/=", "compound assignment"},
    {"a %= 2", "%=", "compound assignment"},
    {"a &= 2", "&=", "compound assignment"},
    {"a |= 2", "|=", "compound assignment"},
    {"a ^= 2", "^=", "compound assignment"},
    // At the end of the line, with fewer bytes left than the longest sign.
    {"x = a -", kNone, kNone},
    {"x = a ×", kNone, kNone},
    {"x = a ÷", kNone, kNone},
    {"x = a !", kNone, kNone},
    {"a ×=", "×=", "compound assignment"},
    {"a->", "->", "C operator"},
    {"x ?", "?", "C operator"},

    // Library calls, with blanks before "(" too.
    {"printf (\"%d\", i)", "printf", "C library call"},
    {"x = fabsf\u3000\t(y)", "fabsf", "C library call"},
    {"x = atan2f(y, x) + tanf(t)", "atan2f", "C library call"},
    {"p = malloc(4)", "malloc", "C library call"},
    {"n = strlen(s)", "strlen", "C library call"},
    {"memcpy(a, b, 4)", "memcpy", "C library call"},

    // Declarations without a name.
    {".参数 , 整数型", ".参数", "declaration without a name"},
    {".局部变量 ,小数型", ".局部变量", "declaration without a name"},
    {".局部变量 \u3000\t,小数型", ".局部变量", "declaration without a name"},

    // Several problems: the leftmost piece names the line.
    {"if (i!=k&&i!=j) printf(\"%d\")", "if", "C control word"},
    {"x = a == b && c++", "==", "C operator"},
    {"string s = sqrt(x) {", "string", "untranslated C type"},
    {"s = \"++ {\" + t-- + 1 }", "--", "C operator"},
    {"x = sqrt(y) + 1 }", "sqrt", "C library call"},
    {"k++) \u3000{ if (i!=k) printf(\"%d\",i)", "++", "C operator"},
};

TEST(FindUntranslated, ReportsTheLeftmostPieceOfEachLine) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.line);
    const std::string text = std::string(c.line) + "\r\n";
    const std::vector<Finding> findings = FindUntranslated(text, 0);
    if (c.reason.empty()) {
      EXPECT_TRUE(findings.empty()) << FormatFinding("-", findings.front());
      continue;
    }
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].line, 1u);
    EXPECT_EQ(findings[0].piece, c.piece);
    EXPECT_EQ(findings[0].reason, c.reason);
    EXPECT_EQ(findings[0].text, c.line);
  }
}

// A type word counts only as the first word of a line.
// The last line of a text need not end with a line break: a sign at the
// very end is read without the bytes that would follow it.
TEST(FindUntranslated, ReadsASignAtTheEndOfTheText) {
  const struct {
    std::string_view text, piece;
  } cases[] = {
      {"k++", "++"}, {"a ×=", "×="}, {"}", "}"}, {"a ×", ""}, {"a -", ""}, {"a ÷", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // In memory of its own size, so that a read past the end is an error
    // under AddressSanitizer.
    const std::vector<char> bytes(c.text.begin(), c.text.end());
    const std::string_view text(bytes.data(), bytes.size());
    const std::vector<Finding> findings = FindUntranslated(text, 0);
    if (c.piece.empty()) {
      EXPECT_TRUE(findings.empty());
    } else {
      ASSERT_EQ(findings.size(), 1u);
      EXPECT_EQ(findings[0].piece, c.piece);
    }
  }
}

TEST(FindUntranslated, TypeWordsCountAtTheStartOnly) {
  for (const std::string_view word :
       {"int", "long", "short", "float", "double", "char", "signed", "unsigned",
        "string", "bool", "const", "static"}) {
    SCOPED_TRACE(word);
    const std::string at_start = " \u3000" + std::string(word) + " x[2]\r\n";
    const std::vector<Finding> findings = FindUntranslated(at_start, 0);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].piece, word);
    EXPECT_EQ(findings[0].reason, "untranslated C type");

    const std::string inside = "x = y " + std::string(word) + " z\r\n";
    EXPECT_TRUE(FindUntranslated(inside, 0).empty());
  }
}

TEST(FindUntranslated, CountsLinesAndPointsIntoTheText) {
  // The unclosed literal on line 1 must not hide the "{" of line 2, and the
  // last line has no CR LF.
  const std::string text = "s = \"abc {\r\n{\r\n\r\nx = 1\r\nk++\r\n}";
  const std::vector<Finding> findings = FindUntranslated(text, 0);
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0].line, 2u);
  EXPECT_EQ(findings[1].line, 5u);
  EXPECT_EQ(findings[2].line, 6u);
  EXPECT_EQ(findings[1].piece.data(), text.data() + text.find("++"));
  EXPECT_EQ(findings[1].text.data(), text.data() + text.find("k++"));
  EXPECT_EQ(findings[1].text, "k++");
  EXPECT_EQ(findings[2].text.data(), text.data() + text.size() - 1);
}

// Runs of empty lines are counted in blocks; a lone CR, also where a long
// line is searched in blocks, stays inside its line; a mark that a scan may
// step over still lets a piece after it count.
TEST(FindUntranslated, CountsPastEmptyLinesAndLoneCarriageReturns) {
  for (const int empty : {0, 1, 7, 8, 9, 16, 17, 40}) {
    SCOPED_TRACE(empty);
    std::string text = "{\r\n";
    for (int i = 0; i < empty; ++i) text += "\r\n";
    text += "k++\r\n\r\n";
    const std::vector<Finding> findings = FindUntranslated(text, 0);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[1].line, static_cast<std::size_t>(empty) + 2);
    EXPECT_EQ(findings[1].text, "k++");
  }
  const std::string text =
      "a = 1\r b = 2 and a long line of text past sixteen bytes \r{\r\n"
      ".局部变量 a==b ,小数型\r\n.局部变量 ab ,小数型";
  const std::vector<Finding> findings = FindUntranslated(text, 0);
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].line, 1u);
  EXPECT_EQ(findings[0].text, text.substr(0, text.find("\r\n")));
  EXPECT_EQ(findings[1].line, 2u);
  EXPECT_EQ(findings[1].piece, "==");
  EXPECT_EQ(findings[1].piece.data(), text.data() + text.find("=="));
}

// The rule for untranslated parameters holds for the lines of a translated
// head only; a body line of the same shape is an untranslated declaration.
TEST(FindUntranslated, ReportsHeadLinesThatStayedC) {
  const Diagnosed d = ConvertAndDiagnose(
      "void f(int a, double d, int, float (&)[3])\r\n{\r\n"
      "double e = 1;\r\nfloat = 2;\r\n}");
  EXPECT_EQ(
      Notes(d.findings),
      "-:3: note: untranslated parameter 'double':  double d\n"
      "-:4: note: untranslated parameter 'int':  int\n"
      "-:5: note: declaration without a name '.参数': .参数 , 小数型, 参考 "
      "数组\n"
      "-:6: note: declaration without a name '.局部变量': .局部变量 ,小数型\n"
      "-:7: note: untranslated C type 'double': double e = 1\n")
      << d.e_text;
}

// Without "void" the head stays C text, and its "{" shares a line with the
// first statement.
TEST(FindUntranslated, ReportsAnUntranslatedHeadByTheOtherRules) {
  const Diagnosed d = ConvertAndDiagnose("int f(int a)\r\n{\r\nx = 1;\r\n}");
  EXPECT_EQ(Notes(d.findings),
            "-:1: note: untranslated C type 'int': int f(int a)\n"
            "-:2: note: C brace '{': {x = 1\n")
      << d.e_text;
}

TEST(FindUntranslated, LeavesACleanConversionAlone) {
  const Diagnosed d = ConvertAndDiagnose(
      "void f(float k, int n, float (&v)[3])\r\n{\r\n"
      "float s = sqrtf(k) * cosf(k); // 因子\r\nv[0] *= s;\r\nn ++;\r\n}");
  EXPECT_TRUE(d.findings.empty()) << Notes(d.findings) << d.e_text;
}

// The window's sample: its declaration of a string array and the for loop
// that the engine cannot translate, and nothing else.
TEST(FindUntranslated, SampleGivesItsGoldenNotes) {
  const Diagnosed d = ConvertAndDiagnose(kSampleSource);
  ASSERT_EQ(d.findings.size(), 4u) << Notes(d.findings);
  EXPECT_EQ(Notes(d.findings),
            ReadFile(fs::path(C2E_GOLDEN_DIR) / "sample.notes"));
}

// A note written into room made for it is the note FormatFinding gives,
// byte for byte and to the byte: for a long line and number, and an empty
// file name too.
TEST(WriteFinding, WritesFormatFindingsNoteInItsSize) {
  const std::string long_line(300, 'x');
  const Finding findings[] = {
      {1, "==", kOperatorReason, "a == b"},
      {18446744073709551615u, "for", kControlWordReason, long_line},
      {7, "{", kBraceReason, "{"},
  };
  for (const std::string_view file : {"-", "", "dir/a long name.c"}) {
    for (const Finding& finding : findings) {
      const std::string want = FormatFinding(file, finding);
      std::string room(want.size() + 8, '#');
      ASSERT_EQ(FindingSize(file, finding), want.size());
      char* const end = WriteFinding(file, finding, room.data());
      EXPECT_EQ(end - room.data(), static_cast<std::ptrdiff_t>(want.size()));
      EXPECT_EQ(room, want + "########");
    }
  }
}

// Every finding of a scan, one call at a time, as a note per line.
template <typename Next>
std::string ScanAll(std::string_view text, Next next) {
  std::string notes;
  UntranslatedScan scan;
  while (auto finding = next(text, scan)) {
    notes += FormatFinding("-", *finding);
    notes += " @" + std::to_string(finding->text.data() - text.data()) + "\n";
  }
  return notes + "lines " + std::to_string(scan.line) + "\n";
}

// The scan for declarations passes the plain ones at once, and must find
// exactly what the general scan finds in any text: declarations of words
// that are noted, of no name, of names that are not plain, declarations
// cut short, other lines between them, and texts that end anywhere.
TEST(FindUntranslated, DeclarationsGiveTheSameFindings) {
  const std::vector<std::string> lines = {
      ".局部变量 x,小数型",       ".局部变量 x ,小数型",    ".局部变量 x\t ,小数型",
      ".局部变量 for,小数型",     ".局部变量 int,小数型",   ".局部变量 sqrt,小数型",
      ".局部变量 ,小数型",        ".局部变量  ,小数型",     ".局部变量 a==b ,小数型",
      ".局部变量 x[1],小数型",    ".局部变量 甲,小数型",    ".局部变量 x,小数",
      ".局部变量 x,小数型 {",     ".局部变量x,小数型",      ".局部变量  x,小数型",
      ".局部变量 x_1 , y,小数型", ".局部变量 \"for,小数型", "x = 1",
      "k++",                      "",                       "' for",
      ".参数 x,小数型",           ".局部变量 x,小数型\r",  ".局部变量 do ,小数型",
  };
  const auto general = [](std::string_view text, UntranslatedScan& scan) {
    return FindNextUntranslated(text, 0, scan);
  };
  const auto declarations = [](std::string_view text, UntranslatedScan& scan) {
    return FindNextUntranslatedInDeclarations(text, scan);
  };
  std::uint32_t state = 12345;
  const auto random = [&state](std::size_t n) {
    state = state * 1103515245u + 12345u;
    return static_cast<std::size_t>(state >> 8) % n;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t count = random(12);
    for (std::size_t k = 0; k < count; ++k) {
      // Mostly plain declarations, as in the text the scan is made for.
      text += random(2) == 0 ? lines[0] : lines[random(lines.size())];
      text += "\r\n";
    }
    // Cut anywhere, the CR LF of the last line or a part of a mark too.
    text.resize(text.size() - std::min(text.size(), random(4) == 0 ? random(20) : 0));
    SCOPED_TRACE(text);
    ASSERT_EQ(ScanAll(text, declarations), ScanAll(text, general));
  }
}

// Every tests/golden/NAME.notes holds the notes for NAME.c, byte for byte:
// the note lines the filter prints on stderr for standard input ("-"), LF
// after each. After an intended change, regenerate one from those lines and
// review the difference in git before committing it.
TEST(FindUntranslated, GoldenNotes) {
  int fixtures = 0;
  for (const auto& entry : fs::directory_iterator(C2E_GOLDEN_DIR)) {
    if (entry.path().extension() != ".notes") continue;
    fs::path source = entry.path();
    source.replace_extension(".c");
    SCOPED_TRACE(entry.path().filename().string());
    ASSERT_TRUE(fs::exists(source)) << source << " is missing";
    EXPECT_EQ(Notes(ConvertAndDiagnose(ReadFile(source)).findings),
              ReadFile(entry.path()));
    ++fixtures;
  }
  EXPECT_GT(fixtures, 0) << "no .notes fixtures found in " << C2E_GOLDEN_DIR;
}

}  // namespace
}  // namespace c2e
