#include "cli/filter_io.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace c2e::cli {
namespace {

// Qt converts through UTF-16; converting a few hundred kilobytes at a time
// keeps that detour small next to the input, whatever its size.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

constexpr char kGbkName[] = "GBK";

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

// The code point of one valid UTF-8 character.
char32_t CodePoint(std::string_view utf8) {
  const unsigned char* p = Bytes(utf8);
  if (utf8.size() == 1) return p[0];
  char32_t value = p[0] & (0x7F >> utf8.size());
  for (std::size_t k = 1; k < utf8.size(); ++k) value = (value << 6) | (p[k] & 0x3F);
  return value;
}

void AppendUtf8(const QString& text, std::string& out) {
  const QByteArray utf8 = text.toUtf8();
  out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// Offset within chunk of the first character that ICU refuses to decode.
// The structure was checked already, so characters are decoded one by one.
std::size_t LocateGbkDecodeError(std::string_view chunk) {
  std::size_t at = 0;
  while (at < chunk.size()) {
    const std::size_t length = GbkCharLength(Bytes(chunk) + at, chunk.size() - at);
    QStringDecoder decoder(kGbkName, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString ignored =
        decoder.decode(QByteArrayView(chunk.data() + at, static_cast<qsizetype>(length)));
    if (decoder.hasError()) return at;
    at += length;
  }
  return 0;  // ICU failed on the chunk but on no single character of it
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

bool HasGbkSupport() { return QStringDecoder(kGbkName).isValid(); }

Conversion DecodeGbk(std::string_view gbk) {
  Conversion result;
  // UTF-8 takes at most 3 bytes for a 2-byte GBK character; most text is
  // ASCII, and the spare room often takes the CRs that come next.
  result.text.reserve(gbk.size() + gbk.size() / 2);
  QStringDecoder decoder(kGbkName, QStringConverter::Flag::Stateless);
  const unsigned char* p = Bytes(gbk);
  std::size_t chunk_start = 0;
  std::size_t at = 0;
  // Chunks end on character boundaries, so the decoder carries no state from
  // one to the next and a failure is found within its own chunk.
  while (chunk_start < gbk.size()) {
    const std::size_t length = GbkCharLength(p + at, gbk.size() - at);
    if (length == 0) {
      result.error_offset = at;
    } else {
      at += length;
      if (at - chunk_start < kChunkBytes && at < gbk.size()) continue;
    }
    // ICU maps some bytes (FF, for one) without complaint, so the structure
    // is checked above; hasError covers whatever ICU refuses beyond that.
    const std::string_view chunk = gbk.substr(chunk_start, at - chunk_start);
    const QString decoded =
        decoder.decode(QByteArrayView(chunk.data(), static_cast<qsizetype>(chunk.size())));
    if (decoder.hasError()) {
      result.error_offset = chunk_start + LocateGbkDecodeError(chunk);
    }
    if (result.error_offset) {
      result.text.clear();
      return result;
    }
    AppendUtf8(decoded, result.text);
    chunk_start = at;
  }
  return result;
}

Conversion EncodeGbk(std::string_view utf8) {
  Conversion result;
  // No character takes more bytes in GBK than in UTF-8.
  result.text.reserve(utf8.size());
  QStringEncoder encoder(kGbkName, QStringConverter::Flag::Stateless);
  std::size_t chunk_start = 0;
  while (chunk_start < utf8.size()) {
    std::size_t end = std::min(utf8.size(), chunk_start + kChunkBytes);
    while (end < utf8.size() && (Bytes(utf8)[end] & 0xC0) == 0x80) ++end;
    const std::string_view chunk = utf8.substr(chunk_start, end - chunk_start);
    const QByteArray encoded = encoder.encode(
        QString::fromUtf8(chunk.data(), static_cast<qsizetype>(chunk.size())));
    if (encoder.hasError()) {
      for (std::size_t at = 0; at < chunk.size();) {
        const std::size_t length = Utf8CharLength(Bytes(chunk)[at]);
        const QString one = QString::fromUtf8(chunk.data() + at, static_cast<qsizetype>(length));
        QStringEncoder single(kGbkName, QStringConverter::Flag::Stateless);
        [[maybe_unused]] const QByteArray ignored = single.encode(one);
        if (single.hasError()) {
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
    result.text.append(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    chunk_start = end;
  }
  return result;
}

}  // namespace c2e::cli
