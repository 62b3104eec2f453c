// GBK (code page 936) to and from UTF-8, the same on every platform.
//
// The mapping is code page 936 as Windows has it: single bytes 00-80 (80 is
// the euro sign), and every pair of a lead byte 81-FE and a trail byte 40-7E
// or 80-FE, 23,940 pairs in all. glibc's GBK leaves 2,149 of those pairs
// unmapped: the user-defined areas (AAA1-AFFE, F8A1-FEFE, A140-A7A0) and a few
// unassigned places, which code page 936 maps in order onto U+E000-U+E864 of
// the Private Use Area. Files written on Windows can hold them, so they are
// mapped here too, on POSIX from a small table (kPrivateUseRuns in gbk.cpp).
//
// Both directions are strict: nothing is replaced or dropped silently. A byte
// sequence that is not GBK is refused with the offset of its first byte; a
// character that GBK cannot hold (U+1F600, U+D55C, U+F8F5) is refused with
// its offset and code point.
//
// POSIX converts with iconv, Windows with MultiByteToWideChar and
// WideCharToMultiByte; tests/cli/gbk_test.cpp checks that both give the same
// bytes for every pair.
#ifndef C2E_CLI_GBK_H_
#define C2E_CLI_GBK_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace c2e::cli {

// Offset of the first byte that does not start a well-formed GBK character:
// 00-80 stand alone, 81-FE lead a pair whose second byte is 40-7E or 80-FE,
// FF is never valid, and a lead byte at the very end is a character cut
// short; nothing when the whole text is well-formed.
// Example: ValidateGbk("a\xB5\xA5\xFF") is 3.
[[nodiscard]] std::optional<std::size_t> ValidateGbk(std::string_view bytes);

// A text converted from one encoding into another, or the reason it could
// not be: the offset in the input of the first character that failed.
struct Conversion {
  std::string text;
  std::optional<std::size_t> error_offset;
  // For a failed encoding, the code point that the target cannot represent.
  char32_t unrepresentable = 0;
};

// Whether this system can convert GBK at all (iconv needs its GBK module).
[[nodiscard]] bool HasGbkSupport();

// GBK bytes to UTF-8. Example: DecodeGbk("\xB5\xA5x").text is "单x", and
// DecodeGbk("\xAA\xA1").text is U+E000.
[[nodiscard]] Conversion DecodeGbk(std::string_view gbk);

// Valid UTF-8 to GBK. Example: EncodeGbk("单x").text is "\xB5\xA5x"; for
// "a😀" error_offset is 1 and unrepresentable is U+1F600.
[[nodiscard]] Conversion EncodeGbk(std::string_view utf8);

}  // namespace c2e::cli

#endif  // C2E_CLI_GBK_H_
