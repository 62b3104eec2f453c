#include "cli/filter_io.h"

#include <cstdint>
#include <cstring>

namespace c2e::cli {
namespace {

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::optional<std::size_t> FindNulByte(std::string_view bytes) {
  const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
  if (nul == nullptr) return std::nullopt;
  return static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data());
}

std::optional<std::size_t> ValidateUtf8(std::string_view bytes) {
  const unsigned char* p = Bytes(bytes);
  const std::size_t n = bytes.size();
  std::size_t i = 0;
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
    if (n - i < length || p[i + 1] < low || p[i + 1] > high) return i;
    for (std::size_t k = 2; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return i;
    }
    i += length;
  }
  return std::nullopt;
}

bool StartsWithUtf8Bom(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

void DropUtf8Bom(std::string& text) {
  if (StartsWithUtf8Bom(text)) text.erase(0, 3);
}

void NormalizeLineBreaks(std::string& text) {
  std::size_t lone = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos;
       at = text.find('\n', at + 1)) {
    if (at == 0 || text[at - 1] != '\r') ++lone;
  }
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

}  // namespace c2e::cli
