// The byte-level edge functions of the filter, on their own: validation
// offsets, line-break rewriting in place, and GBK conversion including the
// places where the converter's chunks meet.
#include "cli/filter_io.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace c2e::cli {
namespace {

using namespace std::string_literals;

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct OffsetCase {
  const char* name;
  std::string bytes;
  std::optional<std::size_t> offset;  // of the first bad byte; none for valid
};

void PrintTo(const OffsetCase& c, std::ostream* out) { *out << c.name; }

class Utf8Validation : public testing::TestWithParam<OffsetCase> {};

TEST_P(Utf8Validation, FindsFirstBadByte) {
  EXPECT_EQ(ValidateUtf8(GetParam().bytes), GetParam().offset);
}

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
  EXPECT_EQ(ValidateGbk(GetParam().bytes), GetParam().offset);
  // DecodeGbk refuses exactly what the validator refuses.
  EXPECT_EQ(DecodeGbk(GetParam().bytes).error_offset, GetParam().offset);
}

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
  EXPECT_EQ(FindNulByte("ab\0c\0"s), 2u);
}

struct RewriteCase {
  const char* name;
  std::string input;
  std::string expected;
};

void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.name; }

class LineBreakNormalization : public testing::TestWithParam<RewriteCase> {};

TEST_P(LineBreakNormalization, TurnsLoneLfIntoCrLf) {
  std::string text = GetParam().input;
  NormalizeLineBreaks(text);
  EXPECT_EQ(text, GetParam().expected);
}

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

INSTANTIATE_TEST_SUITE_P(
    Cases, CrLfToLf,
    testing::Values(RewriteCase{"empty", "", ""},
                    RewriteCase{"crlf_only", "\r\n", "\n"},
                    RewriteCase{"lines", "a\r\nbc\r\n\r\nd", "a\nbc\n\nd"},
                    RewriteCase{"lone_cr_and_lf_stay", "a\rb\nc", "a\rb\nc"},
                    RewriteCase{"cr_cr_lf", "a\r\r\nb", "a\r\nb"},
                    RewriteCase{"trailing_cr", "a\r\nb\r", "a\nb\r"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineBreaks, RoundTripLargeText) {
  std::string lf;
  for (int i = 0; i < 100000; ++i) lf += "line " + std::to_string(i) + '\n';
  std::string text = lf;
  NormalizeLineBreaks(text);
  EXPECT_EQ(text.size(), lf.size() + 100000);
  EXPECT_EQ(text.find("\n", 0), text.find("\r\n") + 1);
  ConvertCrLfToLf(text);
  EXPECT_EQ(text, lf);
}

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

TEST(Gbk, ConvertsKnownCharacters) {
  ASSERT_TRUE(HasGbkSupport());
  // Byte values from the GB 2312 / GBK tables, independent of the converter.
  const struct {
    std::string gbk, utf8;
  } cases[] = {
      {"\xB5\xA5\xCE\xBB\xBB\xAF", "单位化"},
      {"\xA1\xA1", "\u3000"},
      {"\xA1\xC1\xA1\xC2", "×÷"},
      {"\xC7\xF3\xC6\xBD\xB7\xBD\xB8\xF9", "求平方根"},
      {"\xD0\xA1\xCA\xFD\xD0\xCD", "小数型"},
      {"\x80", "\u20AC"},
      {"a\r\nb", "a\r\nb"},
  };
  for (const auto& c : cases) {
    const Conversion decoded = DecodeGbk(c.gbk);
    EXPECT_FALSE(decoded.error_offset);
    EXPECT_EQ(decoded.text, c.utf8);
    const Conversion encoded = EncodeGbk(c.utf8);
    EXPECT_FALSE(encoded.error_offset);
    EXPECT_EQ(encoded.text, c.gbk);
  }
}

TEST(Gbk, EncodingNamesWhatGbkCannotHold) {
  const Conversion emoji = EncodeGbk("x = 1; // \xF0\x9F\x98\x80 ok");
  EXPECT_EQ(emoji.error_offset, 10u);
  EXPECT_EQ(emoji.unrepresentable, U'\U0001F600');
  EXPECT_TRUE(emoji.text.empty());

  const Conversion korean = EncodeGbk("ab\xED\x95\x9C");  // U+D55C, Hangul
  EXPECT_EQ(korean.error_offset, 2u);
  EXPECT_EQ(korean.unrepresentable, U'\uD55C');
}

// The converters work a megabyte at a time; characters that straddle a
// chunk boundary and errors beyond the first chunk must come out right.
TEST(Gbk, LargeTextsCrossChunkBoundaries) {
  std::string gbk;
  std::string utf8;
  for (std::size_t i = 0; gbk.size() < 3 * kMiB + 7; ++i) {
    if (i % 7 == 3) {
      gbk += "\xB5\xA5";
      utf8 += "单";
    } else {
      gbk += static_cast<char>('a' + i % 26);
      utf8 += static_cast<char>('a' + i % 26);
    }
  }
  // Shift the pattern so that a pair lands on each side of the boundaries.
  for (const std::string prefix : {"", "x"}) {
    const Conversion decoded = DecodeGbk(prefix + gbk);
    ASSERT_FALSE(decoded.error_offset);
    EXPECT_TRUE(decoded.text == prefix + utf8);
    const Conversion encoded = EncodeGbk(prefix + utf8);
    ASSERT_FALSE(encoded.error_offset);
    EXPECT_TRUE(encoded.text == prefix + gbk);
  }

  std::string bad = gbk;
  bad[2 * kMiB + 100] = '\xFF';
  const std::size_t expected = ValidateGbk(bad).value();
  EXPECT_GT(expected, kMiB);
  EXPECT_EQ(DecodeGbk(bad).error_offset, expected);

  std::string unrepresentable = utf8 + "\xF0\x9F\x98\x80";
  EXPECT_EQ(EncodeGbk(unrepresentable).error_offset, utf8.size());
}

}  // namespace
}  // namespace c2e::cli
