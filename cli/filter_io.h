// The byte-level edges of the c2e filter: checking and converting what comes
// in before the engine sees it, and what goes out after.
//
// The engine works on UTF-8 with CR LF line breaks. A file arrives as UTF-8 or
// GBK with LF, CR LF or mixed line breaks, so the filter
//   - refuses binary input (FindNulByte) and bytes that are not valid in the
//     named encoding (ValidateUtf8, DecodeGbk in gbk.h), naming the offset of the
//     first bad byte so that the user can find it;
//   - drops a UTF-8 byte-order mark (DropUtf8Bom);
//   - turns every LF that has no CR before it into CR LF
//     (NormalizeLineBreaks), e.g. "a\nb\r\nc" becomes "a\r\nb\r\nc";
// and on the way out optionally turns CR LF back into LF (ConvertCrLfToLf)
// and encodes GBK (EncodeGbk).
//
// Offsets are 0-based byte offsets into the text handed in. The in-place
// functions work on the caller's buffer because inputs run to hundreds of
// megabytes: a copy per step would multiply the filter's memory use.
#ifndef C2E_CLI_FILTER_IO_H_
#define C2E_CLI_FILTER_IO_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/gbk.h"

namespace c2e::cli {

// Offset of the first NUL byte, which no text file holds; nothing when there
// is none. Example: FindNulByte("ab\0c") is 2.
[[nodiscard]] std::optional<std::size_t> FindNulByte(std::string_view bytes);

// Offset of the first byte that does not start a well-formed UTF-8 character
// (overlong forms, surrogates and code points above U+10FFFF are refused; a
// character cut short counts from its first byte); nothing when the whole
// text is valid. Example: ValidateUtf8("a\xE5\x8D") is 1.
[[nodiscard]] std::optional<std::size_t> ValidateUtf8(std::string_view bytes);

// Whether text starts with the UTF-8 byte-order mark EF BB BF.
[[nodiscard]] bool StartsWithUtf8Bom(std::string_view text);

// Removes the UTF-8 byte-order mark from the front, if present.
void DropUtf8Bom(std::string& text);

// Turns every LF without a CR before it into CR LF, in place; a lone CR stays
// as it is. Example: "a\nb\r\nc\rd" becomes "a\r\nb\r\nc\rd".
void NormalizeLineBreaks(std::string& text);
// The same, for a caller that has counted the LFs without a CR before them
// (InputCheck): the text is not read once more to count them.
void NormalizeLineBreaks(std::string& text, std::size_t lone_line_feeds);

// The checks of a UTF-8 input (FindNulByte, ValidateUtf8, and the count of
// LFs that NormalizeLineBreaks turns into CR LF) made piece by piece as the
// input arrives, each piece while it is still in the cache, with the same
// results as on the whole text.
// Example: InputCheck check; check.Check("ab\xE5", false);
//          check.Check("ab\xE5\x8D\x95\n", true); // LoneLineFeeds() is 1
class InputCheck {
 public:
  // Checks the bytes of text not checked yet. text is everything that has
  // arrived so far: what an earlier call saw comes again, unchanged, at its
  // front. With at_end nothing more follows, so a character cut short at
  // the end is invalid; without, it is checked once more bytes arrive.
  void Check(std::string_view text, bool at_end);

  [[nodiscard]] std::optional<std::size_t> NulByte() const { return nul_; }
  [[nodiscard]] std::optional<std::size_t> InvalidUtf8() const { return invalid_; }
  [[nodiscard]] std::size_t LoneLineFeeds() const { return lone_line_feeds_; }

 private:
  std::size_t checked_ = 0;       // NUL bytes and LFs are checked up to here
  std::size_t utf8_checked_ = 0;  // whole characters are checked up to here
  std::optional<std::size_t> nul_;
  std::optional<std::size_t> invalid_;
  std::size_t lone_line_feeds_ = 0;
};

// Turns every CR LF into LF, in place; a lone CR stays.
// Example: "a\r\nb\rc" becomes "a\nb\rc".
void ConvertCrLfToLf(std::string& text);

}  // namespace c2e::cli

#endif  // C2E_CLI_FILTER_IO_H_
