#include "cli/gbk.h"

#include <algorithm>
#include <array>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace c2e::cli {
namespace {

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Length of the GBK character at the front of bytes, or 0 when it is bad.
std::size_t GbkCharLength(const unsigned char* bytes, std::size_t available) {
  const unsigned char lead = bytes[0];
  if (lead <= 0x80) return 1;
  if (lead == 0xFF || available < 2) return 0;
  const unsigned char trail = bytes[1];
  if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return 0;
  return 2;
}

// Length of the UTF-8 character at the front of valid UTF-8 bytes.
std::size_t Utf8CharLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// The code point of the valid UTF-8 character at the front of utf8.
char32_t CodePoint(std::string_view utf8) {
  const unsigned char* p = Bytes(utf8);
  const std::size_t length = std::min(Utf8CharLength(p[0]), utf8.size());
  if (length == 1) return p[0];
  char32_t value = p[0] & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (p[k] & 0x3F);
  return value;
}

#ifndef _WIN32

// Where code page 936 maps a pair that glibc's GBK leaves unmapped: each run
// maps consecutive pairs (trail byte 7F skipped) onto consecutive code
// points. Measured from Windows' table as Wine implements it: 46 runs,
// 2,149 pairs, U+E000-U+E864 without a gap.
struct PrivateUseRun {
  std::uint16_t first_pair;  // lead byte << 8 | trail byte
  char16_t first_code_point;
  std::uint16_t length;
};

constexpr PrivateUseRun kPrivateUseRuns[] = {
    {0xA140, 0xE4C6, 96}, {0xA240, 0xE526, 96}, {0xA2AB, 0xE766, 6}, {0xA2E3, 0xE76C, 2},
    {0xA2EF, 0xE76E, 2},  {0xA2FD, 0xE770, 2},  {0xA340, 0xE586, 96}, {0xA440, 0xE5E6, 96},
    {0xA4F4, 0xE772, 11}, {0xA540, 0xE646, 96}, {0xA5F7, 0xE77D, 8}, {0xA640, 0xE6A6, 96},
    {0xA6B9, 0xE785, 8},  {0xA6D9, 0xE78D, 7},  {0xA6EC, 0xE794, 2}, {0xA6F3, 0xE796, 1},
    {0xA6F6, 0xE797, 9},  {0xA740, 0xE706, 96}, {0xA7C2, 0xE7A0, 15}, {0xA7F2, 0xE7AF, 13},
    {0xA896, 0xE7BC, 11}, {0xA8BC, 0xE7C7, 1},  {0xA8BF, 0xE7C8, 1}, {0xA8C1, 0xE7C9, 4},
    {0xA8EA, 0xE7CD, 21}, {0xA958, 0xE7E2, 1},  {0xA95B, 0xE7E3, 1}, {0xA95D, 0xE7E4, 3},
    {0xA989, 0xE7E7, 13}, {0xA997, 0xE7F4, 13}, {0xA9F0, 0xE801, 15}, {0xAAA1, 0xE000, 94},
    {0xABA1, 0xE05E, 94}, {0xACA1, 0xE0BC, 94}, {0xADA1, 0xE11A, 94}, {0xAEA1, 0xE178, 94},
    {0xAFA1, 0xE1D6, 94}, {0xD7FA, 0xE810, 5},  {0xF8A1, 0xE234, 94}, {0xF9A1, 0xE292, 94},
    {0xFAA1, 0xE2F0, 94}, {0xFBA1, 0xE34E, 94}, {0xFCA1, 0xE3AC, 94}, {0xFDA1, 0xE40A, 94},
    {0xFE50, 0xE815, 80}, {0xFEA1, 0xE468, 94},
};

// Position of a pair among all 190 pairs of all lead bytes, so that a run
// is a plain interval: 8140 is 0, 817E is 62, 8180 is 63, 8240 is 190.
int PairIndex(unsigned lead, unsigned trail) {
  return static_cast<int>((lead - 0x81) * 190 + trail - (trail < 0x7F ? 0x40 : 0x41));
}

std::array<unsigned char, 2> PairAt(int index) {
  const int trail = index % 190;
  return {static_cast<unsigned char>(0x81 + index / 190),
          static_cast<unsigned char>(trail + (trail < 63 ? 0x40 : 0x41))};
}

// The private-use code point of a pair; 0 when it is not in the table.
char32_t PrivateUseOfPair(unsigned lead, unsigned trail) {
  const int index = PairIndex(lead, trail);
  for (const PrivateUseRun& run : kPrivateUseRuns) {
    const int first = PairIndex(run.first_pair >> 8, run.first_pair & 0xFF);
    if (index >= first && index < first + run.length) {
      return run.first_code_point + static_cast<char32_t>(index - first);
    }
  }
  return 0;
}

// The pair of a private-use code point; nothing when it has none.
std::optional<std::array<unsigned char, 2>> PairOfPrivateUse(char32_t code_point) {
  for (const PrivateUseRun& run : kPrivateUseRuns) {
    if (code_point >= run.first_code_point && code_point < run.first_code_point + run.length) {
      return PairAt(PairIndex(run.first_pair >> 8, run.first_pair & 0xFF) +
                    static_cast<int>(code_point - run.first_code_point));
    }
  }
  return std::nullopt;
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (Valid()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts from in onwards into out from out_used onwards, growing out as
  // needed, up to the end of in or the first character iconv refuses.
  // Returns whether it got to the end; in and out_used tell how far.
  bool Convert(std::string_view& in, std::string& out, std::size_t& out_used) {
    char* in_ptr = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    for (;;) {
      char* out_ptr = out.data() + out_used;
      std::size_t out_left = out.size() - out_used;
      const std::size_t status = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      out_used = static_cast<std::size_t>(out_ptr - out.data());
      in = std::string_view(in_ptr, in_left);
      if (status != static_cast<std::size_t>(-1)) return true;
      if (errno != E2BIG) return false;
      out.resize(out.size() * 2 + 16);
    }
  }

 private:
  iconv_t cd_;
};

void PutBytes(std::string& out, std::size_t& out_used, std::string_view bytes) {
  if (out.size() - out_used < bytes.size()) out.resize(out.size() * 2 + 16);
  std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(out_used));
  out_used += bytes.size();
}

#endif  // !_WIN32

}  // namespace

std::optional<std::size_t> ValidateGbk(std::string_view bytes) {
  const unsigned char* p = Bytes(bytes);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t length = GbkCharLength(p + i, bytes.size() - i);
    if (length == 0) return i;
    i += length;
  }
  return std::nullopt;
}

#ifndef _WIN32

bool HasGbkSupport() { return Iconv("UTF-8", "GBK").Valid() && Iconv("GBK", "UTF-8").Valid(); }

Conversion DecodeGbk(std::string_view gbk) {
  Conversion result;
  // iconv would take the bytes that GBK leaves out as parts of other
  // characters, so the structure is checked first; whatever iconv refuses
  // after that is a pair it has no mapping for.
  if ((result.error_offset = ValidateGbk(gbk))) return result;
  Iconv decoder("UTF-8", "GBK");
  // A pair takes at most 3 bytes in UTF-8; most text is ASCII, and the
  // spare room often takes the CRs that come next.
  result.text.resize(gbk.size() + gbk.size() / 2);
  std::size_t used = 0;
  std::string_view rest = gbk;
  while (!decoder.Convert(rest, result.text, used)) {
    const std::size_t at = gbk.size() - rest.size();
    const char32_t code_point =
        rest.size() >= 2 ? PrivateUseOfPair(Bytes(rest)[0], Bytes(rest)[1]) : 0;
    if (code_point == 0) {
      result.error_offset = at;
      result.text.clear();
      return result;
    }
    const char utf8[3] = {static_cast<char>(0xE0 | (code_point >> 12)),
                          static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (code_point & 0x3F))};
    PutBytes(result.text, used, std::string_view(utf8, 3));
    rest.remove_prefix(2);
  }
  result.text.resize(used);
  return result;
}

Conversion EncodeGbk(std::string_view utf8) {
  Conversion result;
  Iconv encoder("GBK", "UTF-8");
  // No character takes more bytes in GBK than in UTF-8.
  result.text.resize(utf8.size());
  std::size_t used = 0;
  std::string_view rest = utf8;
  while (!encoder.Convert(rest, result.text, used)) {
    const char32_t code_point = CodePoint(rest);
    const auto pair = PairOfPrivateUse(code_point);
    if (!pair) {
      result.error_offset = utf8.size() - rest.size();
      result.unrepresentable = code_point;
      result.text.clear();
      return result;
    }
    PutBytes(result.text, used, std::string_view(reinterpret_cast<const char*>(pair->data()), 2));
    rest.remove_prefix(3);
  }
  result.text.resize(used);
  return result;
}

#else  // _WIN32

namespace {

constexpr UINT kGbkCodePage = 936;

// Windows converts through UTF-16; a megabyte at a time keeps that detour
// small next to the input, whatever its size.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

int Int(std::size_t size) { return static_cast<int>(size); }

// UTF-16 of bytes in code page, or nothing when a byte sequence is invalid.
std::optional<std::wstring> ToWide(UINT code_page, std::string_view bytes) {
  std::wstring wide(bytes.size(), L'\0');
  if (bytes.empty()) return wide;
  const int length = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(),
                                         Int(bytes.size()), wide.data(), Int(wide.size()));
  if (length <= 0) return std::nullopt;
  wide.resize(static_cast<std::size_t>(length));
  return wide;
}

void AppendUtf8(std::wstring_view wide, std::string& out) {
  if (wide.empty()) return;
  const std::size_t old_size = out.size();
  out.resize(old_size + wide.size() * 3);
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), Int(wide.size()),
                                         out.data() + old_size, Int(wide.size() * 3), nullptr,
                                         nullptr);
  out.resize(old_size + static_cast<std::size_t>(std::max(length, 0)));
}

// GBK of UTF-8 text, or nothing when a character has no GBK form of its own.
// WC_NO_BEST_FIT_CHARS and the default-character flag catch the characters
// Windows would approximate; U+F8F5 alone comes out as byte FF, which the
// decoder refuses, so the bytes must be well-formed GBK as well.
std::optional<std::string> EncodeChunk(std::string_view utf8) {
  const std::optional<std::wstring> wide = ToWide(CP_UTF8, utf8);
  if (!wide) return std::nullopt;
  std::string gbk(utf8.size(), '\0');
  if (utf8.empty()) return gbk;
  BOOL used_default = FALSE;
  const int length =
      WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide->data(), Int(wide->size()),
                          gbk.data(), Int(gbk.size()), nullptr, &used_default);
  if (length <= 0 || used_default) return std::nullopt;
  gbk.resize(static_cast<std::size_t>(length));
  if (ValidateGbk(gbk)) return std::nullopt;
  return gbk;
}

}  // namespace

bool HasGbkSupport() { return IsValidCodePage(kGbkCodePage) != 0; }

Conversion DecodeGbk(std::string_view gbk) {
  Conversion result;
  result.text.reserve(gbk.size() + gbk.size() / 2);
  const unsigned char* p = Bytes(gbk);
  std::size_t chunk_start = 0;
  std::size_t at = 0;
  // Chunks end on character boundaries, so that a failure is found within
  // its own chunk.
  while (chunk_start < gbk.size()) {
    const std::size_t length = GbkCharLength(p + at, gbk.size() - at);
    if (length == 0) {
      result.error_offset = at;
    } else {
      at += length;
      if (at - chunk_start < kChunkBytes && at < gbk.size()) continue;
    }
    const std::string_view chunk = gbk.substr(chunk_start, at - chunk_start);
    std::optional<std::wstring> wide = ToWide(kGbkCodePage, chunk);
    if (!wide) {
      // Code page 936 maps every well-formed pair; this is for a system
      // whose table has gaps.
      for (std::size_t k = 0; k < chunk.size();) {
        const std::size_t one = GbkCharLength(Bytes(chunk) + k, chunk.size() - k);
        if (!ToWide(kGbkCodePage, chunk.substr(k, one))) {
          result.error_offset = chunk_start + k;
          break;
        }
        k += one;
      }
      if (!result.error_offset) result.error_offset = chunk_start;
    }
    if (result.error_offset) {
      result.text.clear();
      return result;
    }
    AppendUtf8(*wide, result.text);
    chunk_start = at;
  }
  return result;
}

Conversion EncodeGbk(std::string_view utf8) {
  Conversion result;
  result.text.reserve(utf8.size());
  std::size_t chunk_start = 0;
  while (chunk_start < utf8.size()) {
    std::size_t end = std::min(utf8.size(), chunk_start + kChunkBytes);
    while (end < utf8.size() && (Bytes(utf8)[end] & 0xC0) == 0x80) ++end;
    const std::string_view chunk = utf8.substr(chunk_start, end - chunk_start);
    if (const std::optional<std::string> encoded = EncodeChunk(chunk)) {
      result.text.append(*encoded);
      chunk_start = end;
      continue;
    }
    for (std::size_t at = 0; at < chunk.size();) {
      const std::size_t length = Utf8CharLength(Bytes(chunk)[at]);
      if (!EncodeChunk(chunk.substr(at, length))) {
        result.error_offset = chunk_start + at;
        result.unrepresentable = CodePoint(chunk.substr(at, length));
        break;
      }
      at += length;
    }
    if (!result.error_offset) result.error_offset = chunk_start;
    result.text.clear();
    return result;
  }
  return result;
}

#endif  // _WIN32

}  // namespace c2e::cli
