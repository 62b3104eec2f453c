#include "engine/text.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace c2e {
namespace {

std::size_t ToIndex(Position start) {
  return start < 1 ? 0 : static_cast<std::size_t>(start - 1);
}

Position ToPosition(std::size_t index) {
  return index == std::string_view::npos ? kNotFound
                                         : static_cast<Position>(index) + 1;
}

bool IsBlankAt(std::string_view text, std::size_t index) {
  const char byte = text[index];
  return byte == ' ' || byte == '\t';
}

// ReplaceAll of a single byte, the common case (";" becomes a line break).
// The result's size is known from one count, so it is written through a
// pointer; a run of hits, such as ";;;;", is handled without searching again.
void ReplaceEveryByte(std::string_view text, char old_byte,
                      std::string_view new_text, std::string& out) {
  const auto hits = static_cast<std::size_t>(
      std::count(text.begin(), text.end(), old_byte));
  const std::size_t size = text.size() - hits + hits * new_text.size();
  ReserveText(out, size);
  out.resize(size);
  char* to = out.data();
  const char* from = text.data();
  const char* const end = from + text.size();
  while (from < end) {
    const void* found = std::memchr(from, old_byte, static_cast<std::size_t>(end - from));
    const char* hit = found == nullptr ? end : static_cast<const char*>(found);
    std::memcpy(to, from, static_cast<std::size_t>(hit - from));
    to += hit - from;
    from = hit;
    if (new_text.size() == 2) {  // CR LF, most of the time
      const char first = new_text[0];
      const char second = new_text[1];
      for (; from < end && *from == old_byte; ++from, to += 2) {
        to[0] = first;
        to[1] = second;
      }
    } else {
      for (; from < end && *from == old_byte; ++from) {
        std::memcpy(to, new_text.data(), new_text.size());
        to += new_text.size();
      }
    }
  }
}

}  // namespace

Position TextLength(std::string_view text) {
  return static_cast<Position>(text.size());
}

Position FindText(std::string_view text, std::string_view pattern,
                  Position start) {
  const std::size_t from = ToIndex(start);
  if (from > text.size()) return kNotFound;
  return ToPosition(text.find(pattern, from));
}

Position FindLastText(std::string_view text, std::string_view pattern) {
  return ToPosition(text.rfind(pattern));
}

std::string_view MidText(std::string_view text, Position start,
                         Position length) {
  const std::size_t from = ToIndex(start);
  if (from >= text.size()) return {};
  if (length < 0) return text.substr(from);
  return text.substr(from, static_cast<std::size_t>(length));
}

std::string_view LeftText(std::string_view text, Position n) {
  if (n <= 0) return {};
  return text.substr(0, static_cast<std::size_t>(n));
}

std::string_view RightText(std::string_view text, Position n) {
  if (n <= 0) return {};
  const auto count = std::min(text.size(), static_cast<std::size_t>(n));
  return text.substr(text.size() - count);
}

std::string ReplaceRange(std::string_view text, Position start,
                         Position length, std::string_view replacement) {
  const std::size_t from = std::min(ToIndex(start), text.size());
  const std::size_t count =
      length < 0 ? 0
                 : std::min(text.size() - from, static_cast<std::size_t>(length));
  std::string out;
  out.reserve(text.size() - count + replacement.size());
  out.append(text.substr(0, from));
  out.append(replacement);
  out.append(text.substr(from + count));
  return out;
}

std::string ReplaceAll(std::string_view text, std::string_view old_text,
                       std::string_view new_text) {
  std::string out;
  ReplaceAll(text, old_text, new_text, out);
  return out;
}

void ReplaceAll(std::string_view text, std::string_view old_text,
                std::string_view new_text, std::string& out) {
  out.clear();
  if (old_text.empty()) {
    out.assign(text);
    return;
  }
  if (old_text.size() == 1) {
    ReplaceEveryByte(text, old_text.front(), new_text, out);
    return;
  }
  std::size_t size = text.size();
  if (new_text.size() > old_text.size()) {
    // Counting first costs one fast scan and spares the copy, and the second
    // buffer alive during it, that growing would take.
    std::size_t hits = 0;
    for (std::size_t at = text.find(old_text); at != std::string_view::npos;
         at = text.find(old_text, at + old_text.size())) {
      ++hits;
    }
    size += hits * (new_text.size() - old_text.size());
  }
  ReserveText(out, size);
  std::size_t begin = 0;
  for (;;) {
    const std::size_t hit = text.find(old_text, begin);
    if (hit == std::string_view::npos) break;
    out.append(text.data() + begin, hit - begin);
    out.append(new_text);
    begin = hit + old_text.size();
  }
  out.append(text.data() + begin, text.size() - begin);
}

std::string ReplaceFirst(std::string_view text, std::string_view old_text,
                         std::string_view new_text) {
  const std::size_t hit = old_text.empty() ? std::string_view::npos
                                           : text.find(old_text);
  if (hit == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() - old_text.size() + new_text.size());
  out.append(text.substr(0, hit));
  out.append(new_text);
  out.append(text.substr(hit + old_text.size()));
  return out;
}

std::vector<std::string_view> SplitText(std::string_view text,
                                        std::string_view separator) {
  std::vector<std::string_view> pieces;
  if (separator.empty()) {
    if (!text.empty()) pieces.push_back(text);
    return pieces;
  }
  ForEachPiece(text, separator,
               [&pieces](std::string_view piece) { pieces.push_back(piece); });
  return pieces;
}

std::string_view TrimSpaces(std::string_view text) {
  for (;;) {
    if (!text.empty() && IsBlankAt(text, 0)) {
      text.remove_prefix(1);
    } else if (text.starts_with(kFullWidthSpace)) {
      text.remove_prefix(kFullWidthSpace.size());
    } else {
      break;
    }
  }
  for (;;) {
    if (!text.empty() && IsBlankAt(text, text.size() - 1)) {
      text.remove_suffix(1);
    } else if (text.ends_with(kFullWidthSpace)) {
      text.remove_suffix(kFullWidthSpace.size());
    } else {
      break;
    }
  }
  return text;
}

std::optional<DecimalText> ParseDecimal(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  DecimalText number;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    number.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (const char byte : text) {
    if (byte < '0' || byte > '9') return std::nullopt;
  }
  number.digits = text;
  return number;
}

std::int64_t TextToInteger(std::string_view text) {
  const auto number = ParseDecimal(text);
  if (!number) return 0;
  // Accumulate towards the sign so that INT64_MIN is reachable; saturate.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  for (const char byte : number->digits) {
    const int digit = byte - '0';
    if (number->negative) {
      if (value < (kMin + digit) / 10) return kMin;
      value = value * 10 - digit;
    } else {
      if (value > (kMax - digit) / 10) return kMax;
      value = value * 10 + digit;
    }
  }
  return value;
}

std::string IntegerToText(std::int64_t value) { return std::to_string(value); }

std::string IncrementDigits(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  digits = first == std::string_view::npos ? std::string_view{}
                                           : digits.substr(first);
  std::string out(digits);
  for (std::size_t i = out.size(); i-- > 0;) {
    if (out[i] != '9') {
      ++out[i];
      return out;
    }
    out[i] = '0';
  }
  out.insert(out.begin(), '1');  // all nines, or no digits at all
  return out;
}

std::string_view TextBetween(std::string_view text, std::string_view open,
                             std::string_view close) {
  const Position p = FindText(text, open);
  if (p == kNotFound) return text;
  const Position start = p + TextLength(open);
  const Position q = FindText(text, close, start);
  return MidText(text, start, q == kNotFound ? -1 : q - start);
}

std::string_view TextBetweenOuter(std::string_view text, std::string_view open,
                                  std::string_view close) {
  const Position p = FindText(text, open);
  if (p == kNotFound) return text;
  const Position start = p + TextLength(open);
  const Position q = FindLastText(text, close);
  return MidText(text, start, q == kNotFound ? -1 : q - start);
}

std::size_t CountLineBreaks(std::string_view text) {
  // The notes of a 64 MB result count the lines of all of it, a megabyte
  // at a time. For the notes of 16 MB of the grown sample, the loop below
  // alone, as the compiler vectorizes it, took 2.3 instructions a byte
  // (callgrind); sixteen pairs of bytes at a time, added up in byte
  // counters, take 0.84.
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t count = 0;
  std::size_t i = 1;  // pairs (data[i - 1], data[i]) from here on are counted
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  while (size >= 16 && i <= size - 16) {
    // At most 255 blocks, so that no byte counter overflows.
    __m128i counters = zero;
    for (int block = 0; block < 255 && i <= size - 16; ++block, i += 16) {
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i - 1));
      const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      // A match is all ones, minus one: subtracting it adds one.
      counters = _mm_sub_epi8(counters, _mm_and_si128(_mm_cmpeq_epi8(before, cr),
                                                      _mm_cmpeq_epi8(at, lf)));
    }
    const __m128i sums = _mm_sad_epu8(counters, zero);  // two sums, each below 2^12
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < size; ++i) {
    count += static_cast<std::size_t>(data[i - 1] == '\r') &
             static_cast<std::size_t>(data[i] == '\n');
  }
  return count;
}

void AdviseHugePages(void* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // A buffer smaller than a huge page cannot hold one.
  constexpr std::size_t kLarge = std::size_t{2} << 20;
  constexpr std::uintptr_t kPage = 4096;
  if (size < kLarge) return;
  // The pages that hold the first and the last byte are advised whole,
  // although they may hold the allocator's own bookkeeping: the advice does
  // not change memory, and leaving them out would split the mapping there,
  // so that the huge pages at both of its ends came in 512 small ones each
  // (on 64 MB, about 1,100 of 2,900 page faults of a run of c2e).
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = begin & ~(kPage - 1);
  const std::uintptr_t last = (begin + size + kPage - 1) & ~(kPage - 1);
  // Advice only: without it the buffer works the same, in small pages.
  (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

void ReserveText(std::string& text, std::size_t size) {
  text.reserve(size);
  AdviseHugePages(text.data(), text.capacity());
}

TextAppender::TextAppender(std::string& out, std::size_t expected_size)
    : out_(out), expected_size_(expected_size) {
  // The bytes out holds are written over: they are room that needs no
  // zeroing, so a scratch buffer that takes one piece after another is
  // zeroed only where a piece outgrows the ones before it (64 MB of the
  // grown sample converted in 95.9 ms so, in 99.2 ms with each piece's room
  // zeroed; medians of 11 runs taken in turns, 2-core VM).
  if (out_.capacity() < expected_size) {
    out_.clear();
    ReserveText(out_, expected_size);
  }
  at_ = out_.data();
  end_ = at_ + out_.size();
}

TextAppender::~TextAppender() { out_.resize(Size()); }

void TextAppender::MakeRoom(std::size_t n) {
  constexpr std::size_t kStep = std::size_t{64} << 10;
  const std::size_t used = Size();
  // Up to the expected size, then in steps that grow with the text, so that
  // neither a small text nor one larger than expected zeroes much ahead.
  const std::size_t left = expected_size_ > used ? expected_size_ - used : 0;
  const std::size_t step =
      std::min(kStep, left > 0 ? left : std::max<std::size_t>(used, 256));
  const std::size_t size = used + std::max(n, step);
  if (size > out_.capacity()) ReserveText(out_, std::max(size, 2 * out_.capacity()));
  out_.resize(size);
  at_ = out_.data() + used;
  end_ = out_.data() + size;
}

std::string_view TextBeforeLast(std::string_view text,
                                std::string_view separator) {
  return LeftText(text, FindLastText(text, separator) - 1);
}

}  // namespace c2e
