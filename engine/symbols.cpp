#include "engine/symbols.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/text.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace c2e {
namespace {

// The longest E text of the table, in bytes.
constexpr std::size_t kLongestEText = 12;

// The scan below knows the table's shape: two signs of one byte, then whole
// identifiers that all end with "f". So it stops only at "/", "*" and "f",
// and at an "f" looks back for a name; "f" is rarer in C text than the first
// letters of the names ("s", "c"), and a sign needs no look at all.
constexpr bool TableHasItsKnownShape() {
  for (std::size_t i = 0; i < std::size(kSymbolTable); ++i) {
    const SymbolMapping& row = kSymbolTable[i];
    const bool sign = i < 2;
    if (sign != !row.whole_identifier) return false;
    if (i == 0 && row.c_text != "/") return false;
    if (i == 1 && row.c_text != "*") return false;
    if (sign && row.e_text.size() != 2) return false;
    if (!sign && !row.c_text.ends_with('f')) return false;
    // A name's bytes before its "f" are copied as they stand before the
    // "f" is met, so that the scan can take them back.
    for (std::size_t k = 0; !sign && k + 1 < row.c_text.size(); ++k) {
      const char byte = row.c_text[k];
      if (byte == '/' || byte == '*' || byte == 'f') return false;
    }
    if (row.e_text.size() > kLongestEText) return false;
    // No E text may begin or touch a match, so one scan equals applying the
    // rows one after another.
    for (const char byte : row.e_text) {
      if (byte == '/' || byte == '*' || byte == 'f' || IsIdentifierByte(byte)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(TableHasItsKnownShape(),
              "kSymbolTable changed: MapSymbols' scan must change with it");

// The E forms of the two signs, as the bytes of a 16-bit number.
constexpr std::uint16_t SignBits(std::string_view e_text) {
  return std::bit_cast<std::uint16_t>(std::array<char, 2>{e_text[0], e_text[1]});
}
constexpr std::uint16_t kDivideSign = SignBits(kSymbolTable[0].e_text);
constexpr std::uint16_t kTimesSign = SignBits(kSymbolTable[1].e_text);

// The identifier row whose name ends at the "f" at index f of text, standing
// as a whole identifier; nullptr for any other "f".
const SymbolMapping* NameEndingAt(std::string_view text, std::size_t f) {
  const std::size_t end = f + 1;
  if (end < text.size() && IsIdentifierByte(text[end])) return nullptr;
  for (const auto& row : kSymbolTable) {
    if (!row.whole_identifier || row.c_text.size() > end) continue;
    const std::size_t begin = end - row.c_text.size();
    // Byte by byte: the names are a few bytes long, shorter than a call to
    // memcmp, and most tries fail at the byte before the "f".
    bool same = true;
    for (std::size_t k = row.c_text.size() - 1; k-- > 0 && same;) {
      same = text[begin + k] == row.c_text[k];
    }
    if (!same) continue;
    if (begin > 0 && IsIdentifierByte(text[begin - 1])) continue;
    return &row;
  }
  return nullptr;
}

}  // namespace

std::string MapSymbols(std::string_view body) {
  std::string out;
  MapSymbols(body, out);
  return out;
}

void MapSymbols(std::string_view body, std::string& work,
                std::string_view prefix) {
  TextAppender to(work, prefix.size() + body.size() + body.size() / 8);
  to.Append(prefix);
  AppendMappedSymbols(body, to);
}

void AppendMappedSymbols(std::string_view text, TextAppender& to) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  // The text is copied sixteen bytes at a time up to its next "/", "*" or
  // "f", whatever the distance, with no copy of a measured length: most
  // pieces between two hits are short, and the hits are dense (about one
  // in twenty bytes of the grown sample). A name is found at its "f", after
  // its other bytes have been copied; they are taken back. The output goes
  // through pointers of this function's own, room asked for kRoom bytes at
  // a time. The statements of 64 KB of the grown sample mapped at 0.41 ns
  // a byte so, at 0.50 ns a byte through `to` with a copy of each piece
  // between two hits (best of 7 rounds of 2,000, 2-core VM); 64 MB of it
  // converted in 108.4 ms against 112.7 ms (medians of 11 runs in turns).
  constexpr std::size_t kRoom = 4096;
  // Room each step may write: a block of sixteen, or up to fifteen bytes
  // and an E text.
  constexpr std::size_t kStep = 16 + kLongestEText;
  char* start = to.Reserve(kRoom);
  char* put = start;
  char* room_end = start + kRoom;
  const auto make_room = [&] {
    to.Advance(static_cast<std::size_t>(put - start));
    start = put = to.Reserve(kRoom);
    room_end = start + kRoom;
  };
  // The hit at `at`, after the bytes before it.
  const auto map = [&](std::size_t at) {
    const char byte = data[at];
    if (byte != 'f') {
      // Both signs' E forms are two bytes long: one of two constants.
      const std::uint16_t sign = byte == '/' ? kDivideSign : kTimesSign;
      std::memcpy(put, &sign, 2);
      put += 2;
      return;
    }
    const SymbolMapping* row = NameEndingAt(text, at);
    if (row == nullptr) {
      *put++ = 'f';
      return;
    }
    const std::size_t back = row->c_text.size() - 1;
    if (static_cast<std::size_t>(put - start) < back) {
      // Some of the name went out before the room was last made.
      to.Advance(static_cast<std::size_t>(put - start));
      to.TakeBack(back);
      start = put = to.Reserve(kRoom);
      room_end = start + kRoom;
    } else {
      put -= back;
    }
    std::memcpy(put, row->e_text.data(), row->e_text.size());
    put += row->e_text.size();
  };
  std::size_t at = 0;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i slash = _mm_set1_epi8('/');
  const __m128i star = _mm_set1_epi8('*');
  const __m128i f = _mm_set1_epi8('f');
  const auto load = [data](std::size_t from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
  };
  // Two blocks' worth at least ahead, so that the bytes after any hit in the
  // block make a block of their own.
  while (size - at >= 32) {
    const std::size_t base = at;
    const __m128i block = load(base);
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, slash), _mm_cmpeq_epi8(block, star)),
                     _mm_cmpeq_epi8(block, f))));
    if (static_cast<std::size_t>(room_end - put) < kStep) make_room();
    if (hits == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(put), block);
      put += 16;
      at += 16;
      continue;
    }
    // Every hit of the block from this one mask, rather than loading the
    // block anew after each, which made each hit wait for the one before.
    for (; hits != 0; hits &= hits - 1) {
      const std::size_t next = base + static_cast<std::size_t>(std::countr_zero(hits));
      if (static_cast<std::size_t>(room_end - put) < kStep) make_room();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(put), load(at));  // the bytes before it
      put += next - at;
      map(next);
      at = next + 1;
    }
    // The rest of the block holds no hit.
    if (static_cast<std::size_t>(room_end - put) < kStep) make_room();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(put), load(at));
    put += base + 16 - at;
    at = base + 16;
  }
#endif
  for (; at < size; ++at) {
    if (static_cast<std::size_t>(room_end - put) < kStep) make_room();
    const char byte = data[at];
    if (byte == '/' || byte == '*' || byte == 'f') {
      map(at);
    } else {
      *put++ = byte;
    }
  }
  to.Advance(static_cast<std::size_t>(put - start));
}

}  // namespace c2e
