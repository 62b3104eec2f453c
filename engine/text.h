// Text primitives shared by every conversion stage.
//
// Texts are UTF-8 bytes with CR LF line breaks. Every length and position
// counts bytes. Positions are 1-based; -1 means "not found"; a start below 1
// counts as 1. Slicers return views into their argument; builders return a
// new std::string. All of them are linear in the size of their input.
#ifndef C2E_ENGINE_TEXT_H_
#define C2E_ENGINE_TEXT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace c2e {

// A 1-based byte position, or kNotFound.
using Position = std::ptrdiff_t;
inline constexpr Position kNotFound = -1;

inline constexpr std::string_view kLineBreak = "\r\n";
// U+3000 IDEOGRAPHIC SPACE, the full-width space of Chinese text.
inline constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";

// Number of bytes. Example: TextLength("单") is 3.
[[nodiscard]] Position TextLength(std::string_view text);

// First occurrence of pattern at or after start.
// Example: FindText("abcabc", "c", 4) is 6; FindText("abc", "x") is -1.
[[nodiscard]] Position FindText(std::string_view text, std::string_view pattern,
                                Position start = 1);

// The occurrence that begins last. Example: FindLastText("a,b,c", ",") is 4.
[[nodiscard]] Position FindLastText(std::string_view text,
                                    std::string_view pattern);

// The length bytes from start, cut short at the end of the text. A negative
// length means "the rest of the text from start".
// Example: MidText("abcdef", 2, 3) is "bcd"; MidText("abc", 2, -1) is "bc".
[[nodiscard]] std::string_view MidText(std::string_view text, Position start,
                                       Position length);

// The first / last n bytes; the empty text for n <= 0.
// Example: LeftText("abc", 2) is "ab"; RightText("abc", -1) is "".
[[nodiscard]] std::string_view LeftText(std::string_view text, Position n);
[[nodiscard]] std::string_view RightText(std::string_view text, Position n);

// The text with the length bytes from start replaced.
// Example: ReplaceRange("abcdef", 2, 3, "X") is "aXef".
[[nodiscard]] std::string ReplaceRange(std::string_view text, Position start,
                                       Position length,
                                       std::string_view replacement);

// Every occurrence of old_text, left to right without overlap, replaced; the
// inserted text is not searched again. Example: ReplaceAll("aaa", "aa", "b")
// is "ba".
[[nodiscard]] std::string ReplaceAll(std::string_view text,
                                     std::string_view old_text,
                                     std::string_view new_text);
// The same, written into out (its content replaced, its capacity reused).
// out must not hold the memory that text views.
void ReplaceAll(std::string_view text, std::string_view old_text,
                std::string_view new_text, std::string& out);

// Only the first occurrence replaced. Example: ReplaceFirst("a(b(c", "(", "-")
// is "a-b(c".
[[nodiscard]] std::string ReplaceFirst(std::string_view text,
                                       std::string_view old_text,
                                       std::string_view new_text);

// The pieces between separators. Empty pieces stay, except that a text ending
// with the separator gives no final empty piece and the empty text gives no
// pieces. Example: SplitText("a  b", " ") is {"a", "", "b"}.
[[nodiscard]] std::vector<std::string_view> SplitText(
    std::string_view text, std::string_view separator);

// Calls visit(piece) for each piece SplitText would return, without building
// the list.
template <typename Visitor>
void ForEachPiece(std::string_view text, std::string_view separator,
                  Visitor&& visit) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find(separator, begin);
    if (end == std::string_view::npos) {
      visit(text.substr(begin));
      return;
    }
    visit(text.substr(begin, end - begin));
    begin = end + separator.size();
  }
}

// Without leading and trailing half-width spaces, tabs and full-width spaces,
// in any mix. Example: TrimSpaces("\u3000\u3000x ") is "x".
[[nodiscard]] std::string_view TrimSpaces(std::string_view text);

// A decimal integer as written: optional sign, then ASCII digits.
struct DecimalText {
  bool negative = false;
  std::string_view digits;  // one or more ASCII digits
};

// Reads text that is, apart from leading and trailing half-width spaces, an
// optional sign and one or more ASCII digits. Example: ParseDecimal(" 07 ")
// has digits "07"; ParseDecimal("2*i") is empty.
[[nodiscard]] std::optional<DecimalText> ParseDecimal(std::string_view text);

// The integer that the text spells, as ParseDecimal reads it, saturated to
// the range of int64_t; 0 for any other text.
// Example: TextToInteger(" 12 ") is 12; TextToInteger("k+1") is 0.
[[nodiscard]] std::int64_t TextToInteger(std::string_view text);

// Decimal digits of value. Example: IntegerToText(-40) is "-40".
[[nodiscard]] std::string IntegerToText(std::int64_t value);

// One more than the non-negative number spelled by digits, without leading
// zeros and without overflow. Example: IncrementDigits("0099") is "100".
[[nodiscard]] std::string IncrementDigits(std::string_view digits);

// TextBetween(s, a, b): the text after the first a up to the next b; s
// unchanged when a does not occur; everything after a when no b follows it.
// Example: TextBetween("(&ptIn)", "(&", ")") is "ptIn".
[[nodiscard]] std::string_view TextBetween(std::string_view text,
                                           std::string_view open,
                                           std::string_view close);

// As TextBetween, but up to the last close.
// Example: TextBetweenOuter("a{b{c}d}e", "{", "}") is "b{c}d".
[[nodiscard]] std::string_view TextBetweenOuter(std::string_view text,
                                                std::string_view open,
                                                std::string_view close);

// The text before the last separator; empty when there is none.
// Example: TextBeforeLast("(&ptIn)[3]", "[") is "(&ptIn)".
[[nodiscard]] std::string_view TextBeforeLast(std::string_view text,
                                              std::string_view separator);

// Number of CR LF pairs, the line breaks of engine text; a lone CR or LF
// does not count. Example: CountLineBreaks("a\r\nb\rc\n\r\n") is 2.
[[nodiscard]] std::size_t CountLineBreaks(std::string_view text);

// Offers the not yet touched memory [data, data + size) to the system for
// huge pages, when it is large enough to hold one (Linux, madvise): a fresh
// 4 KB page costs 6 to 10 us to map in on a virtual machine, and a 64 MB
// conversion touches tens of thousands of them; a 64 MB buffer fills in
// 12 ms in huge pages and in 175 ms in small ones on the machine this was
// measured on. Elsewhere, and for small buffers, it does nothing.
// Example: AdviseHugePages(v.data(), v.capacity() * sizeof v[0]).
void AdviseHugePages(void* data, std::size_t size);

// Reserves room for at least size bytes in text, with AdviseHugePages.
// Example: ReserveText(out, body.size() + body.size() / 8).
void ReserveText(std::string& text, std::size_t size);

// Writes a text into out piece by piece through a pointer, for the stages
// that append many short pieces: std::string::append checks size and
// capacity and stores the size for each piece, which costs more than copying
// a few bytes. What out holds is room already; more is made in steps of at
// most 64 KB, each zeroed by resize just before it is written (so while it
// is in the cache). The destructor trims out to what was written.
//
// Example: { TextAppender to(out, 16); to.Append("a = "); to.Append('1'); }
// leaves out == "a = 1".
class TextAppender {
 public:
  // Replaces out's content, written over what out holds, which needs no
  // zeroing. expected_size is the likely final size: it is reserved at
  // once, and the text may still grow beyond it.
  TextAppender(std::string& out, std::size_t expected_size);
  ~TextAppender();
  TextAppender(const TextAppender&) = delete;
  TextAppender& operator=(const TextAppender&) = delete;

  void Append(std::string_view text) {
    if (static_cast<std::size_t>(end_ - at_) < text.size()) MakeRoom(text.size());
    if (!text.empty()) std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  // text[begin, end), copied as sixteen bytes at once when it is that short
  // and text holds sixteen bytes from begin: most pieces between two hits
  // are short, and a call to memcpy costs more than the copy. A short piece
  // at the end of a short text is copied in two overlapping fixed-size
  // pieces, which read none of the bytes beyond it.
  void AppendSlice(std::string_view text, std::size_t begin, std::size_t end) {
    const std::size_t n = end - begin;
    if (n <= 16 && end_ - at_ >= 16) {
      const char* const from = text.data() + begin;
      if (text.size() - begin >= 16) {
        std::memcpy(at_, from, 16);
      } else if (n >= 8) {
        std::memcpy(at_, from, 8);
        std::memcpy(at_ + n - 8, from + n - 8, 8);
      } else if (n >= 4) {
        std::memcpy(at_, from, 4);
        std::memcpy(at_ + n - 4, from + n - 4, 4);
      } else if (n > 0) {
        at_[0] = from[0];
        at_[n / 2] = from[n / 2];
        at_[n - 1] = from[n - 1];
      }
      at_ += n;
      return;
    }
    Append(text.substr(begin, n));
  }
  void Append(char byte) {
    if (at_ == end_) MakeRoom(1);
    *at_++ = byte;
  }
  // Room for n more bytes: write up to n bytes at the pointer returned,
  // then Advance by the number written.
  char* Reserve(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) MakeRoom(n);
    return at_;
  }
  void Advance(std::size_t n) { at_ += n; }
  // Takes back the last n bytes written (n at most Size()); the room stays.
  void TakeBack(std::size_t n) { at_ -= n; }
  // Bytes that can be written from the pointer on without making room.
  [[nodiscard]] std::size_t Room() const { return static_cast<std::size_t>(end_ - at_); }
  // Bytes of the text so far.
  [[nodiscard]] std::size_t Size() const {
    return static_cast<std::size_t>(at_ - out_.data());
  }
  // The text so far.
  [[nodiscard]] std::string_view Written() const { return {out_.data(), Size()}; }
  // Starts again from the empty text, keeping the room made so far.
  void Clear() { at_ = out_.data(); }

 private:
  void MakeRoom(std::size_t n);

  std::string& out_;
  std::size_t expected_size_;
  char* at_;
  char* end_;
};

// Brings the text that a caller reads next into the cache while a stage
// works on the text at hand, a cache line at a time and in step with the
// stage's progress: when the caller gets to it, it is read from the cache,
// not from memory. A stage that calls Reach as it goes spreads the reads
// over its work, where a burst of them would only wait for memory.
// Example: ReadAhead ahead(next_piece, piece.size());
//          ... ahead.Reach(bytes_of_piece_done); ...
class ReadAhead {
 public:
  ReadAhead() = default;  // reads nothing ahead
  ReadAhead(std::string_view next, std::size_t size_at_hand)
      : begin_(next.data()), size_(std::min(next.size(), kMost)) {
    // Bytes of next per byte at hand, in 16.16 fixed point, so that all of
    // next is asked for when half the text at hand is done: asked for at
    // the pace of the work to its end, the last lines came too late (64 MB
    // of the grown sample: 97.2 ms so, 100.7 ms at that pace).
    scale_ = (static_cast<std::uint64_t>(size_) << 16) * 2 /
             std::max<std::size_t>(size_at_hand, 1);
  }
  // done bytes of the text at hand are dealt with.
  void Reach(std::size_t done) {
    const std::uint64_t wanted = (static_cast<std::uint64_t>(done) * scale_) >> 16;
    const auto target = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, size_));
    for (; at_ < target; at_ += kCacheLine) {
#if defined(__SSE2__) || defined(_M_X64)
      _mm_prefetch(begin_ + at_, _MM_HINT_T0);
#endif
    }
  }

 private:
  static constexpr std::size_t kCacheLine = 64;
  // No more than this is read ahead: the cache holds it still when it is read.
  static constexpr std::size_t kMost = std::size_t{256} << 10;
  const char* begin_ = nullptr;
  std::size_t size_ = 0;
  std::size_t at_ = 0;  // next[0, at_) is asked for
  std::uint64_t scale_ = 0;
};

// True for the bytes that may stand in a C identifier: ASCII letters, digits
// and '_'.
[[nodiscard]] constexpr bool IsIdentifierByte(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '_';
}

}  // namespace c2e

#endif  // C2E_ENGINE_TEXT_H_
