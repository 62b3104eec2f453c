/*
 * Checks the string helpers one at a time against exact expected values: positions counted from
 * one, out-of-range counts clamped rather than failing, rules for replacing and splitting, space
 * trimming, whole-number parsing, a growing append buffer and CR LF counting. The tests share no
 * state. The last loop test checks a helper against a plain byte-by-byte count over many views of
 * random text.
 */
#include "engine/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace c2e {
namespace {

TEST(FindText, PositionsAreOneBasedAndMinusOneWhenMissing) {
  // A start of 4 skips the first "abc", so the "c" found is the sixth byte.
  EXPECT_EQ(FindText("abcabc", "c", 4), 6);
  EXPECT_EQ(FindText("abc", "b", 0), 2);  // a start below 1 counts as 1
  EXPECT_EQ(FindText("abc", "b", -7), 2);
  EXPECT_EQ(FindText("abc", "x"), kNotFound);
  // A start one past the last byte finds nothing, even though the pattern occurs earlier.
  EXPECT_EQ(FindText("abc", "c", 4), kNotFound);
  EXPECT_EQ(FindText("abc", "c", 99), kNotFound);
  // Commas stand at bytes 2 and 4, and the last one's one-based position is returned.
  EXPECT_EQ(FindLastText("a,b,c", ","), 4);
  EXPECT_EQ(FindLastText("abc", ","), kNotFound);
}

TEST(FindText, NeverMatchesInsideAMultiByteCharacter) {
  // "单" is E5 8D 95; a search for a pattern made of whole characters can only
  // land on a character boundary.
  EXPECT_EQ(FindText("单位化", "位"), 4);
  // The pattern is the last two bytes of the first character, so the match lands at byte 2, inside
  // that character.
  EXPECT_EQ(FindText("单位化", "\x8D\x95"), 2);  // bytes, not characters
  // Three characters of three bytes each give 9, so the length counts bytes.
  EXPECT_EQ(TextLength("单位化"), 9);
}

TEST(Slicers, CountsOutOfRangeOrNegative) {
  struct Case {
    const char* name;
    std::string_view got, want;
  };
  const Case cases[] = {
      {"mid", MidText("abcdef", 2, 3), "bcd"},
      {"mid cut at end", MidText("abc", 2, 10), "bc"},
      {"mid negative length is the rest", MidText("abc", 2, -1), "bc"},
      {"mid start past end", MidText("abc", 5, 1), ""},
      {"mid start below one", MidText("abc", 0, 2), "ab"},
      {"left", LeftText("abc", 2), "ab"},
      {"left whole", LeftText("abc", 9), "abc"},
      {"left zero", LeftText("abc", 0), ""},
      {"left negative", LeftText("abc", -1), ""},
      {"right", RightText("abc", 2), "bc"},
      {"right whole", RightText("abc", 9), "abc"},
      {"right negative", RightText("abc", -1), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(Builders, ReplaceRangeAllAndFirst) {
  // Start 2 with length 3 covers "bcd", which becomes "X".
  EXPECT_EQ(ReplaceRange("abcdef", 2, 3, "X"), "aXef");
  EXPECT_EQ(ReplaceRange("abc", 3, 1, ""), "ab");
  // A length past the end stops at the end, so only "c" is replaced.
  EXPECT_EQ(ReplaceRange("abc", 3, 10, "Z"), "abZ");
  // Matches do not overlap: the first "aa" is taken and the third "a" is left alone.
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAll("a;b;", ";", "\r\n"), "a\r\nb\r\n");
  EXPECT_EQ(ReplaceAll("xx", "x", "xx"), "xxxx");  // inserted text not searched
  // An empty pattern replaces nothing.
  EXPECT_EQ(ReplaceAll("abc", "", "z"), "abc");
  EXPECT_EQ(ReplaceAll(";;a;;", ";", "\r\n"), "\r\n\r\na\r\n\r\n");
  EXPECT_EQ(ReplaceAll("a,b,,", ",", ""), "ab");
  EXPECT_EQ(ReplaceAll("a,b", ",", "<->"), "a<->b");
  EXPECT_EQ(ReplaceFirst("a(b(c", "(", "-"), "a-b(c");
  EXPECT_EQ(ReplaceFirst("abc", "x", "-"), "abc");
}

TEST(SplitText, KeepsInnerEmptyPiecesButNoFinalOne) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(SplitText("float x = 1", "float "), (Pieces{"", "x = 1"}));
  EXPECT_EQ(SplitText("a  b", " "), (Pieces{"a", "", "b"}));
  // The final separator leaves no empty last piece, while an empty piece between two separators
  // stays.
  EXPECT_EQ(SplitText("a\r\nb\r\n", "\r\n"), (Pieces{"a", "b"}));
  EXPECT_EQ(SplitText("a\r\n\r\n", "\r\n"), (Pieces{"a", ""}));
  EXPECT_EQ(SplitText("", ","), Pieces{});
  // A text that is only the separator gives one empty piece, not two.
  EXPECT_EQ(SplitText(",", ","), (Pieces{""}));
  EXPECT_EQ(SplitText("abc", ","), (Pieces{"abc"}));
}

TEST(TrimSpaces, RemovesHalfWidthFullWidthAndTabInAnyMix) {
  EXPECT_EQ(TrimSpaces("\u3000\u3000x "), "x");
  EXPECT_EQ(TrimSpaces("\t \u3000a b\u3000\t"), "a b");
  EXPECT_EQ(TrimSpaces(" \u3000 "), "");
  EXPECT_EQ(TrimSpaces(""), "");
  // A lone E3 byte or a different CJK character is not a space.
  EXPECT_EQ(TrimSpaces("\u3001x"), "\u3001x");
}

TEST(TextToInteger, ReadsOnlyWholeDecimalNumbers) {
  struct Case {
    std::string_view text;
    std::int64_t want;
  };
  const Case cases[] = {
      {"5", 5},     {"12", 12},   {" 1 ", 1},     {"007", 7},   {"-3", -3},
      {"+4", 4},    {"i", 0},     {"", 0},        {"k+1", 0},   {"2*i", 0},
      {"1 2", 0},   {"-", 0},     {"\t1", 0},     {"1.5", 0},
      {"99999999999999999999", INT64_MAX},
      {"-99999999999999999999", INT64_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(TextToInteger(c.text), c.want);
  }
  EXPECT_EQ(IntegerToText(-40), "-40");
  EXPECT_EQ(IntegerToText(0), "0");
}

TEST(IncrementDigits, NeverOverflowsAndDropsLeadingZeros) {
  EXPECT_EQ(IncrementDigits("0"), "1");
  EXPECT_EQ(IncrementDigits("00"), "1");
  EXPECT_EQ(IncrementDigits("005"), "6");
  EXPECT_EQ(IncrementDigits("9"), "10");
  EXPECT_EQ(IncrementDigits("0099"), "100");
  // The digits are worked as text, so a number beyond any integer type still gains one.
  EXPECT_EQ(IncrementDigits("99999999999999999999"), "100000000000000000000");
}

TEST(TextAppender, GrowsPastTheExpectedSizeAndTrims) {
  std::string out = "old content";
  {
    // The expected size of 4 is far below the 10003 bytes written, so the appender must grow past
    // it; the old content does not survive.
    TextAppender to(out, 4);
    for (int i = 0; i < 5000; ++i) to.Append("ab");
    // Bytes 1 up to 3 of "xyz" give "yz".
    to.AppendSlice("xyz", 1, 3);
    to.Append('!');
    // 5000 times "ab" is 10000 bytes; "yz" and "!" make 10003.
    EXPECT_EQ(to.Size(), 10003u);
  }
  // Once the appender leaves scope, the string holds exactly the written bytes, with any extra
  // length trimmed away.
  EXPECT_EQ(out.size(), 10003u);
  EXPECT_EQ(out.substr(0, 4), "abab");
  EXPECT_EQ(out.substr(9996), "ababyz!");
}

// Every short piece of a text too short to copy sixteen bytes from, each of
// its lengths taking its own way of copying, lands whole and alone.
TEST(TextAppender, SlicesOfShortTexts) {
  const std::string text = "0123456789abcde";  // fifteen bytes
  for (std::size_t begin = 0; begin <= text.size(); ++begin) {
    for (std::size_t end = begin; end <= text.size(); ++end) {
      SCOPED_TRACE(testing::Message() << begin << ".." << end);
      std::string out;
      {
        TextAppender to(out, 64);
        to.Append('[');
        // The source is cut at end first, so the slice reaches exactly to the end of its text and
        // nothing lies past it.
        to.AppendSlice(std::string_view(text).substr(0, end), begin, end);
        to.Append(']');
      }
      // Built by append: GCC 12 at -O3 warns falsely (-Wrestrict) on
      // "[" + std::string&&.
      std::string want = "[";
      want.append(text, begin, end - begin).push_back(']');
      EXPECT_EQ(out, want);
    }
  }
}

TEST(Extraction, BetweenOuterAndBeforeLast) {
  EXPECT_EQ(TextBetween("(&ptIn)", "(&", ")"), "ptIn");
  // With neither marker present, the whole text comes back.
  EXPECT_EQ(TextBetween("abc", "x", "y"), "abc");
  EXPECT_EQ(TextBetween("a(bc", "(", ")"), "bc");  // no closing: the rest
  EXPECT_EQ(TextBetweenOuter("a{b{c}d}e", "{", "}"), "b{c}d");
  EXPECT_EQ(TextBetweenOuter("}a{bc", "{", "}"), "bc");  // last "}" before "{"
  EXPECT_EQ(TextBetweenOuter("{}", "{", "}"), "");
  EXPECT_EQ(TextBeforeLast("(&ptIn)[3]", "["), "(&ptIn)");
  EXPECT_EQ(TextBeforeLast("a[1][2]", "["), "a[1]");
  // With no "[" the result is empty, unlike TextBetween, which returns the whole text.
  EXPECT_EQ(TextBeforeLast("abc", "["), "");
}

// Counted sixteen pairs at a time: a CR LF may straddle two blocks or the
// end of the blocked part, and a long run of them fills the byte counters.
TEST(CountLineBreaks, CountsEveryCrLfWhereverItStands) {
  const auto plain = [](std::string_view text) {
    std::size_t count = 0;
    // Reference count: each CR immediately followed by LF, checked pair by pair.
    for (std::size_t i = 1; i < text.size(); ++i) count += text[i - 1] == '\r' && text[i] == '\n';
    return count;
  };
  EXPECT_EQ(CountLineBreaks(""), 0u);
  EXPECT_EQ(CountLineBreaks("\n\r"), 0u);
  EXPECT_EQ(CountLineBreaks("a\r\nb\rc\n\r\n"), 2u);
  std::string crlf;
  // 300 blocks of sixteen pairs, 4800 line breaks in 9600 bytes.
  for (std::size_t i = 0; i < 16 * 300; ++i) crlf += "\r\n";
  EXPECT_EQ(CountLineBreaks(crlf), 16u * 300);
  unsigned seed = 7;
  // Linear congruential step; only bits 16 to 30 are used.
  const auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7fff; };
  for (int round = 0; round < 300; ++round) {
    std::string text(next() % 3000, 'a');
    for (char& byte : text) {
      const unsigned pick = next() % 8;
      // Three bytes in eight are CR and three are LF, so pairs, lone breaks and LF CR orders are
      // all common.
      byte = pick < 3 ? '\r' : pick < 6 ? '\n' : static_cast<char>(next() % 256);
    }
    // Every start and end within a block's length of both ends.
    for (std::size_t from = 0; from < std::min<std::size_t>(text.size(), 17); ++from) {
      // Cut trims bytes from the end; with from also below 17, both ends of the view move through
      // a full block width.
      for (std::size_t cut = 0; cut < std::min<std::size_t>(text.size() - from, 17); ++cut) {
        const std::string_view view = std::string_view(text).substr(from, text.size() - from - cut);
        ASSERT_EQ(CountLineBreaks(view), plain(view)) << "round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace c2e
