#include "cli/filter_io.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace c2e::cli {
namespace {

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// The LFs that no CR precedes. Sixteen bytes are compared at once where SSE2
// is available, each with the byte before it: on 64 MB of CR LF text this
// takes about 3 ms, where a search for each LF took 9 ms.
std::size_t CountLoneLineFeeds(std::string_view text) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::size_t lone = 0;
  std::size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
  if (n > 0) {
    // The first byte has no byte before it, so it is looked at alone.
    lone += p[0] == '\n' ? 1 : 0;
    // Each lane of counts counts its lone LFs (a match is -1, subtracted),
    // and is added up before it can pass 255.
    const auto add_up = [&lone](__m128i counts) {
      const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
      lone += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
              static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    };
    __m128i counts = _mm_setzero_si128();
    int blocks = 0;
    for (i = 1; i + 16 <= n; i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1));
      const __m128i lone_lf = _mm_andnot_si128(_mm_cmpeq_epi8(before, _mm_set1_epi8('\r')),
                                               _mm_cmpeq_epi8(block, _mm_set1_epi8('\n')));
      counts = _mm_sub_epi8(counts, lone_lf);
      if (++blocks == 255) {
        add_up(counts);
        counts = _mm_setzero_si128();
        blocks = 0;
      }
    }
    add_up(counts);
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == '\n' && (i == 0 || p[i - 1] != '\r')) ++lone;
  }
  return lone;
}

// Validates bytes from i on. Returns the offset of the first bad byte, or
// nothing with i moved to where checking stopped: the end, or, unless
// at_end, the start of a character cut short there.
std::optional<std::size_t> ValidateUtf8From(std::string_view bytes, std::size_t& i,
                                            bool at_end) {
  const unsigned char* p = Bytes(bytes);
  const std::size_t n = bytes.size();
  while (i < n) {
    if (p[i] < 0x80) {
      // Source text is mostly ASCII: skip it eight bytes at a time.
      while (n - i >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0) break;
        i += 8;
      }
      while (i < n && p[i] < 0x80) ++i;
      continue;
    }
    // The lead byte fixes the length and the range of the second byte; the
    // narrowed ranges exclude overlong forms, surrogates and > U+10FFFF.
    const unsigned char lead = p[i];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    // A character cut short by the end of what has arrived: its bytes so far
    // are checked again with the rest.
    if (n - i < length && !at_end) return std::nullopt;
    if (n - i < length || p[i + 1] < low || p[i + 1] > high) return i;
    for (std::size_t k = 2; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return i;
    }
    i += length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> FindNulByte(std::string_view bytes) {
  const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
  if (nul == nullptr) return std::nullopt;
  return static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data());
}

std::optional<std::size_t> ValidateUtf8(std::string_view bytes) {
  std::size_t checked = 0;
  return ValidateUtf8From(bytes, checked, true);
}

bool StartsWithUtf8Bom(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

void DropUtf8Bom(std::string& text) {
  if (StartsWithUtf8Bom(text)) text.erase(0, 3);
}

void NormalizeLineBreaks(std::string& text) {
  NormalizeLineBreaks(text, CountLoneLineFeeds(text));
}

void NormalizeLineBreaks(std::string& text, std::size_t lone) {
  if (lone == 0) return;
  // Grow once and fill from the back, so nothing is copied twice and no
  // second buffer is needed; reading stays ahead of writing.
  std::size_t read = text.size();
  text.resize(read + lone);
  char* const p = text.data();
  std::size_t write = text.size();
  while (write > read) {
    const char c = p[--read];
    p[--write] = c;
    if (c == '\n' && (read == 0 || p[read - 1] != '\r')) p[--write] = '\r';
  }
}

void ConvertCrLfToLf(std::string& text) {
  std::size_t write = text.find("\r\n");
  if (write == std::string::npos) return;
  char* const p = text.data();
  std::size_t read = write + 1;  // drop the CR, keep the LF
  for (;;) {
    std::size_t next = text.find("\r\n", read);
    if (next == std::string::npos) next = text.size();
    std::memmove(p + write, p + read, next - read);
    write += next - read;
    if (next == text.size()) break;
    read = next + 1;
  }
  text.resize(write);
}

void InputCheck::Check(std::string_view text, bool at_end) {
  const std::string_view fresh = text.substr(checked_);
  if (!nul_) {
    if (const auto nul = FindNulByte(fresh)) nul_ = checked_ + *nul;
  }
  // Counted with the byte before the fresh ones, which is then not counted
  // again: standing first, an LF would count as lone whatever came before.
  if (checked_ == 0) {
    lone_line_feeds_ += CountLoneLineFeeds(fresh);
  } else {
    lone_line_feeds_ += CountLoneLineFeeds(text.substr(checked_ - 1)) -
                        (text[checked_ - 1] == '\n' ? 1 : 0);
  }
  checked_ = text.size();
  if (!invalid_) invalid_ = ValidateUtf8From(text, utf8_checked_, at_end);
}

}  // namespace c2e::cli
