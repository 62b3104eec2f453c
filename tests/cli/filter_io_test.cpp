// The byte-level edge functions of the filter, on their own: validation
// offsets and line-break rewriting in place (GBK conversion: gbk_test.cpp).
#include "cli/filter_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace c2e::cli {
namespace {

using namespace std::string_literals;

// One row of the UTF-8 and GBK validation suites; offset is compared with the std::optional the
// validators return.
struct OffsetCase {
  const char* name;
  std::string bytes;
  std::optional<std::size_t> offset;  // of the first bad byte; none for valid
};

// Found by googletest through argument lookup, so failures name the case instead of dumping its
// bytes.
void PrintTo(const OffsetCase& c, std::ostream* out) { *out << c.name; }

class Utf8Validation : public testing::TestWithParam<OffsetCase> {};

TEST_P(Utf8Validation, FindsFirstBadByte) {
  EXPECT_EQ(ValidateUtf8(GetParam().bytes), GetParam().offset);
}

// The results of InputCheck, for bytes that arrive in pieces of n bytes, as
// on the whole text.
void ExpectSameInPieces(const std::string& bytes) {
  // Each lone LF gains one CR, so the growth from normalizing is the expected lone-LF count. For
  // example, "a\nb\r\n" grows from 5 to 6 bytes, giving 1.
  std::string normalized = bytes;
  NormalizeLineBreaks(normalized);
  // n goes up to size()+1 so that the last round passes the whole text in one final call; for
  // empty bytes only n = 1 runs, and the inner loop is skipped.
  for (std::size_t n = 1; n <= bytes.size() + 1; ++n) {
    SCOPED_TRACE("pieces of " + std::to_string(n));
    InputCheck check;
    // Each call gets the whole prefix so far, flagged false as not final. For 5 bytes and n = 2
    // the prefixes are 2 and 4 bytes, then all 5 with true on the next line. end stops below
    // size(), so the final call is always the flagged one.
    for (std::size_t end = std::min(n, bytes.size()); end < bytes.size(); end += n) {
      check.Check(std::string_view(bytes).substr(0, end), false);
    }
    check.Check(bytes, true);
    // After the final call, the counts gathered piece by piece must equal the one-shot functions
    // run on the whole text.
    EXPECT_EQ(check.InvalidUtf8(), ValidateUtf8(bytes));
    EXPECT_EQ(check.NulByte(), FindNulByte(bytes));
    EXPECT_EQ(check.LoneLineFeeds(), normalized.size() - bytes.size());
  }
}

// Every UTF-8 case is also split at each offset, so each multibyte sequence is cut between calls
// at every point.
TEST_P(Utf8Validation, SameWhenCheckedPieceByPiece) { ExpectSameInPieces(GetParam().bytes); }

TEST(InputCheckTest, NulBytesAndLineFeedsPieceByPiece) {
  // The s literals keep the embedded NULs, which a plain char pointer would end at. The cases put
  // piece ends between CR and LF and inside a UTF-8 sequence.
  for (const std::string& bytes :
       {"a\nb\r\nc\rd\n\n"s, "\n\r\n\r\r\n\n"s, "x\0y\n\0\xE5\x8D\x95\r\n"s,
        "\xE5\x8D\n\0"s, ""s}) {
    SCOPED_TRACE(bytes);
    ExpectSameInPieces(bytes);
  }
}

// A broken sequence is reported at its lead byte: "a\xE0\x9F\xBF" gives 1, and "ok \xE5\x8D" gives
// 3. Each name becomes the test's suffix, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Validation,
    testing::Values(
        OffsetCase{"empty", "", std::nullopt},
        OffsetCase{"ascii", "int x = 1;\r\n", std::nullopt},
        OffsetCase{"boundaries",
                   "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80"
                   "\xF4\x8F\xBF\xBF",
                   std::nullopt},
        OffsetCase{"chinese_after_long_ascii", "float len = 1; //单位化", std::nullopt},
        OffsetCase{"lone_continuation", "ab\x80", 2},
        OffsetCase{"overlong_two_bytes", "a\xC0\x80", 1},
        OffsetCase{"overlong_three_bytes", "a\xE0\x9F\xBF", 1},
        OffsetCase{"surrogate", "a\xED\xA0\x80", 1},
        OffsetCase{"above_u10ffff", "a\xF4\x90\x80\x80", 1},
        OffsetCase{"f5_lead", "a\xF5\x80\x80\x80", 1},
        OffsetCase{"ff_byte", "a\xFF", 1},
        OffsetCase{"cut_by_ascii", "\xE5\x8D" "a", 0},
        OffsetCase{"third_byte_bad", "x\xE5\x8D\xC0", 1},
        // Found past the eight-byte ASCII skip, not just inside it.
        OffsetCase{"after_ascii_run", "0123456789abcdefghij\xFE", 20},
        OffsetCase{"gbk_text", "x = 1; //\xB5\xA5\xCE\xBB\xBB\xAF", 9},
        OffsetCase{"truncated_at_end", "ok \xE5\x8D", 3},
        OffsetCase{"truncated_four_bytes", "ok \xF0\x9F\x98", 3}),
    [](const auto& info) { return std::string(info.param.name); });

class GbkValidation : public testing::TestWithParam<OffsetCase> {};

TEST_P(GbkValidation, FindsFirstBadByte) {
  // Checking both against one offset keeps the validator and the decoder in step.
  EXPECT_EQ(ValidateGbk(GetParam().bytes), GetParam().offset);
  // DecodeGbk refuses exactly what the validator refuses.
  EXPECT_EQ(DecodeGbk(GetParam().bytes).error_offset, GetParam().offset);
}

// A bad pair counts at its lead, so "a\x81\xFF" gives 1. A lone 80 passes as a single byte, while
// FF is refused alone and as a trail.
INSTANTIATE_TEST_SUITE_P(
    Cases, GbkValidation,
    testing::Values(
        OffsetCase{"empty", "", std::nullopt},
        OffsetCase{"ascii_and_pairs", "x\xB5\xA5y\x81\x40\xFE\xFE\x81\x80\x81\xFE", std::nullopt},
        OffsetCase{"euro_stands_alone", "\x80\x80" "a", std::nullopt},
        OffsetCase{"ff_alone", "ab\xFF", 2},
        OffsetCase{"ff_as_trail", "a\x81\xFF", 1},
        OffsetCase{"7f_as_trail", "a\xA1\x7F", 1},
        OffsetCase{"ascii_as_trail", "a\x81\x20z", 1},
        OffsetCase{"lf_as_trail", "ab\xB5\n", 2},
        // B5 A5 is one pair; the B5 after it is a lead cut short.
        OffsetCase{"lead_cut_at_end", "\xB5\xA5\xB5", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindNulByteTest, FindsTheFirst) {
  EXPECT_EQ(FindNulByte(""), std::nullopt);
  EXPECT_EQ(FindNulByte("abc"), std::nullopt);
  // Only the first of two NULs is reported.
  EXPECT_EQ(FindNulByte("ab\0c\0"s), 2u);
}

struct RewriteCase {
  const char* name;
  std::string input;
  std::string expected;
};

void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.name; }

class LineBreakNormalization : public testing::TestWithParam<RewriteCase> {};

// The parameter is copied first, since the rewrite works in place.
TEST_P(LineBreakNormalization, TurnsLoneLfIntoCrLf) {
  std::string text = GetParam().input;
  NormalizeLineBreaks(text);
  EXPECT_EQ(text, GetParam().expected);
}

// Only an LF without a CR before it gains one. A lone CR stays, and in "a\n\rb" the LF gains a CR
// while the CR after it is left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreakNormalization,
    testing::Values(RewriteCase{"empty", "", ""},
                    RewriteCase{"lf_only", "\n", "\r\n"},
                    RewriteCase{"leading_and_trailing", "\na\n", "\r\na\r\n"},
                    RewriteCase{"crlf_untouched", "a\r\nb\r\n", "a\r\nb\r\n"},
                    RewriteCase{"mixed", "a\nb\r\nc\n\nd", "a\r\nb\r\nc\r\n\r\nd"},
                    RewriteCase{"lone_cr_stays", "a\rb\r", "a\rb\r"},
                    RewriteCase{"cr_cr_lf", "a\r\r\nb", "a\r\r\nb"},
                    RewriteCase{"lf_cr", "a\n\rb", "a\r\n\rb"},
                    RewriteCase{"utf8_kept", "单\n位", "单\r\n位"}),
    [](const auto& info) { return std::string(info.param.name); });

class CrLfToLf : public testing::TestWithParam<RewriteCase> {};

TEST_P(CrLfToLf, DropsTheCrOfEachPair) {
  std::string text = GetParam().input;
  ConvertCrLfToLf(text);
  EXPECT_EQ(text, GetParam().expected);
}

// Only a CR directly before an LF goes: in "a\r\r\nb" the first CR stays, and a final CR with
// nothing after it is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrLfToLf,
    testing::Values(RewriteCase{"empty", "", ""},
                    RewriteCase{"crlf_only", "\r\n", "\n"},
                    RewriteCase{"lines", "a\r\nbc\r\n\r\nd", "a\nbc\n\nd"},
                    RewriteCase{"lone_cr_and_lf_stay", "a\rb\nc", "a\rb\nc"},
                    RewriteCase{"cr_cr_lf", "a\r\r\nb", "a\r\nb"},
                    RewriteCase{"trailing_cr", "a\r\nb\r", "a\nb\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// Line breaks at every offset from the blocks the search compares at once,
// CR and LF on either side of a block's edge among them.
TEST(LineBreaks, EveryOffsetAcrossBlocks) {
  std::string text;
  std::string expected;
  // Filler lengths 0 to 39 shift every break to a new offset within the compared blocks. Each run
  // adds a kept CR LF, a lone LF, and an LF CR whose LF gains a CR.
  for (int run = 0; run < 40; ++run) {
    const std::string filler(static_cast<std::size_t>(run), 'x');
    text += filler + "\r\n" + filler + "\n" + "\n\r";
    expected += filler + "\r\n" + filler + "\r\n" + "\r\n\r";
  }
  NormalizeLineBreaks(text);
  EXPECT_EQ(text, expected);
}

TEST(LineBreaks, RoundTripLargeText) {
  std::string lf;
  for (int i = 0; i < 100000; ++i) lf += "line " + std::to_string(i) + '\n';
  std::string text = lf;
  NormalizeLineBreaks(text);
  // Each of the 100000 lines ends in a lone LF, so normalizing adds exactly one byte per line.
  EXPECT_EQ(text.size(), lf.size() + 100000);
  // The first LF directly follows the first CR, so it was rewritten rather than skipped.
  EXPECT_EQ(text.find("\n", 0), text.find("\r\n") + 1);
  ConvertCrLfToLf(text);
  // The source held no CR, so dropping each pair's CR restores it byte for byte.
  EXPECT_EQ(text, lf);
}

// Only a complete EF BB BF at offset 0 is removed, and only once; a second mark right after it
// stays.
TEST(DropUtf8BomTest, DropsOnlyACompleteLeadingMark) {
  const struct {
    std::string input, expected;
  } cases[] = {
      {"\xEF\xBB\xBFint x;", "int x;"},
      {"\xEF\xBB\xBF", ""},
      {"int x;", "int x;"},
      {"\xEF\xBB" "x", "\xEF\xBB" "x"},
      {"a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF"},
  };
  for (const auto& c : cases) {
    std::string text = c.input;
    DropUtf8Bom(text);
    EXPECT_EQ(text, c.expected) << testing::PrintToString(c.input);
  }
}

}  // namespace
}  // namespace c2e::cli
