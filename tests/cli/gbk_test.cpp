// The GBK converter: known characters both ways, what it refuses, large texts,
// and every lead/trail byte pair against data measured once from code page
// 936 (gbk_cp936.txt), so that POSIX and Windows give the same bytes.
#include "cli/gbk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace c2e::cli {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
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

// The places where glibc's GBK and code page 936 part: the user-defined
// areas and the unassigned places, mapped in order onto the Private Use Area.
TEST(Gbk, MapsThePrivateUseAreasAsCodePage936) {
  const struct {
    std::string gbk;
    char32_t code_point;
  } cases[] = {
      {"\xAA\xA1", 0xE000},  // first user-defined area, first place
      {"\xAF\xFE", 0xE233},  // ... last place
      {"\xF8\xA1", 0xE234},  // second user-defined area
      {"\xFE\xFE", 0xE4C5},
      {"\xA1\x40", 0xE4C6},  // third, with trail bytes below A1
      {"\xA1\x80", 0xE505},  // ... past the 7F gap
      {"\xA7\xA0", 0xE765},
      {"\xA2\xAB", 0xE766},  // unassigned places
      {"\xD7\xFA", 0xE810},
      {"\xFE\x50", 0xE815},
      {"\xFE\xA0", 0xE864},  // the last of all
  };
  // Between ASCII letters, so that a pair taken for something longer or
  // shorter would show.
  const auto between = [](const std::string& middle) {
    return std::string("x").append(middle).append("y");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gbk);
    const Conversion decoded = DecodeGbk(between(c.gbk));
    ASSERT_FALSE(decoded.error_offset);
    EXPECT_EQ(decoded.text, between(Utf8Of(c.code_point)));
    const Conversion encoded = EncodeGbk(decoded.text);
    ASSERT_FALSE(encoded.error_offset);
    EXPECT_EQ(encoded.text, between(c.gbk));
  }
  // Windows writes U+F8F5 as the byte FF, which no decoder takes back.
  const Conversion f8f5 = EncodeGbk("ab" + Utf8Of(0xF8F5));
  EXPECT_EQ(f8f5.error_offset, 2u);
  EXPECT_EQ(f8f5.unrepresentable, U'\uF8F5');
}

// FNV-1a, 64 bits: small enough to write here, and a digest per lead byte
// finds any single pair that maps differently.
std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

struct TableLine {
  int mapped = 0;
  std::uint64_t digest = 0;
};

// Decodes each sequence alone (see gbk_cp936.txt for the digest's input),
// checks that every decoded character encodes back to the same bytes, and
// adds the characters to decoded.
TableLine WalkSequences(const std::vector<std::string>& sequences,
                        std::map<char32_t, std::string>& decoded) {
  TableLine line;
  std::string digest_input;
  for (const std::string& bytes : sequences) {
    const Conversion text = DecodeGbk(bytes);
    if (text.error_offset) {
      EXPECT_EQ(text.error_offset, 0u) << testing::PrintToString(bytes);
      digest_input += '\xFF';
    } else {
      ++line.mapped;
      digest_input += text.text;
      const Conversion back = EncodeGbk(text.text);
      EXPECT_FALSE(back.error_offset) << testing::PrintToString(bytes);
      EXPECT_EQ(back.text, bytes);
      char32_t code_point = 0;
      for (const char byte : text.text) {
        const auto b = static_cast<unsigned char>(byte);
        code_point = (b & 0xC0) == 0x80 ? (code_point << 6) | (b & 0x3F)
                     : b >= 0xF0        ? b & 0x07
                     : b >= 0xE0        ? b & 0x0F
                     : b >= 0xC0        ? b & 0x1F
                                        : b;
      }
      EXPECT_TRUE(decoded.emplace(code_point, bytes).second)
          << "two sequences decode to U+" << std::hex << static_cast<std::uint32_t>(code_point);
    }
    digest_input += '\0';
  }
  line.digest = Fnv1a(digest_input);
  return line;
}

std::map<std::string, TableLine> ReadTable() {
  std::ifstream in(std::filesystem::u8path(C2E_TEST_DIR) / "gbk_cp936.txt");
  std::map<std::string, TableLine> table;
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream fields(text);
    std::string key;
    TableLine line;
    fields >> key >> line.mapped >> std::hex >> line.digest;
    table[key] = line;
  }
  return table;
}

// Every single byte and every lead/trail pair decodes as code page 936 does
// and encodes back to itself; and no other character (every code point of
// the BMP and a few beyond) encodes at all.
TEST(Gbk, EveryPairAsCodePage936) {
  const std::map<std::string, TableLine> table = ReadTable();
  ASSERT_EQ(table.size(), 127u) << "gbk_cp936.txt not found or cut short";
  std::map<char32_t, std::string> decoded;

  std::vector<std::string> singles;
  for (int b = 0; b < 256; ++b) singles.push_back(std::string(1, static_cast<char>(b)));
  const TableLine single = WalkSequences(singles, decoded);
  EXPECT_EQ(single.mapped, table.at("single").mapped);
  EXPECT_EQ(single.digest, table.at("single").digest);

  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    char name[3];
    std::snprintf(name, sizeof name, "%02X", lead);
    SCOPED_TRACE(name);
    std::vector<std::string> pairs;
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail != 0x7F) pairs.push_back({static_cast<char>(lead), static_cast<char>(trail)});
    }
    const TableLine line = WalkSequences(pairs, decoded);
    EXPECT_EQ(line.mapped, table.at(name).mapped);
    EXPECT_EQ(line.digest, table.at(name).digest);
  }

  int stray = 0;
  for (char32_t c = 1; c < 0x110000; c = c < 0x10000 ? c + 1 : c + 0x1111) {
    if (c >= 0xD800 && c < 0xE000) continue;
    const Conversion encoded = EncodeGbk(Utf8Of(c));
    const auto it = decoded.find(c);
    if (it == decoded.end()) {
      if (!encoded.error_offset && ++stray <= 10) {
        ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c)
                      << " encodes but nothing decodes to it";
      }
    } else {
      EXPECT_EQ(encoded.text, it->second);
    }
  }
}

}  // namespace
}  // namespace c2e::cli
