#include "app/marked_rtf.h"

#include <cstdint>

#include "app/window_layout.h"

namespace c2e::app {

namespace {

// U+FFFD, the Unicode replacement character, stands for each byte that cannot be decoded.
constexpr char32_t kReplacement = 0xfffd;

// The code point at text[i], moving i past it; a byte that does not start a
// well-formed sequence is U+FFFD on its own.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  // Lead bytes 0xc0 and 0xc1 could only start overlong forms and 0xf5 and above only code points
  // past U+10FFFF; they fall to the else branch with lone continuation bytes.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, code = lead & 0x1f, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, code = lead & 0x0f, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // A sequence cut off at the end consumes only its lead byte; each remaining continuation byte
  // then becomes its own U+FFFD.
  if (i + length > text.size()) {
    ++i;
    return kReplacement;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) {
      ++i;
      return kReplacement;
    }
    code = (code << 6) | (byte(i + k) & 0x3f);
  }
  // This rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF, and
  // UTF-16 surrogates.
  if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
    ++i;
    return kReplacement;
  }
  i += length;
  return code;
}

void AppendUnit(std::string& rtf, char16_t unit) {
  rtf += "\\u";
  // The unit is printed as a signed 16-bit number: U+4E2D gives 20013, and U+FFFD gives -3.
  rtf += std::to_string(static_cast<std::int16_t>(unit));
  rtf += '?';
}

}  // namespace

std::string MarkedRtf(std::string_view text, const std::vector<LineMark>& marks) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\colortbl;\\red0\\green0\\blue0;\\red" +
                    std::to_string(kMarkBackground.red) + "\\green" +
                    std::to_string(kMarkBackground.green) + "\\blue" +
                    std::to_string(kMarkBackground.blue) + ";}\n";
  // Most engine text is ASCII; a Chinese character takes about three times
  // its UTF-8 size.
  rtf.reserve(rtf.size() + text.size() + text.size() / 4 + marks.size() * 32 + 16);
  auto mark = marks.begin();
  std::size_t line = 0;
  bool in_mark = false;
  // start_line skips marks for earlier lines, so a second mark on the same line is passed over; a
  // mark beyond the last line never opens a group.
  const auto start_line = [&] {
    while (mark != marks.end() && mark->line < line) ++mark;
    in_mark = mark != marks.end() && mark->line == line;
    if (in_mark) rtf += "{\\cf1\\cb2\\highlight2 ";
  };
  start_line();
  bool ends_in_break = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    ends_in_break = false;
    if (c == '\r' || c == '\n') {
      // CR LF counts as one break, and a lone CR or LF counts as one break too.
      i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      // The mark's group closes before \par, so each marked line is its own group.
      if (in_mark) rtf += '}';
      rtf += "\\par\n";
      ++line;
      ends_in_break = true;
      start_line();
      continue;
    }
    if (c == '\t') {
      rtf += "\\tab ";
    } else if (c == '\\' || c == '{' || c == '}') {
      rtf += '\\';
      rtf += c;
    } else if (c >= 0x20 && c < 0x7f) {
      rtf += c;
    } else if (static_cast<unsigned char>(c) < 0x80) {  // other control characters
      AppendUnit(rtf, static_cast<char16_t>(c));
    } else {
      // NextCodePoint moves i past the sequence itself, hence the continue that skips the ++i
      // below.
      const char32_t code = NextCodePoint(text, i);
      if (code >= 0x10000) {
        // U+1F600 minus 0x10000 is 0xF600; its upper ten bits give 0xD83D and its lower ten bits
        // give 0xDE00.
        AppendUnit(rtf, static_cast<char16_t>(0xd800 + ((code - 0x10000) >> 10)));
        AppendUnit(rtf, static_cast<char16_t>(0xdc00 + ((code - 0x10000) & 0x3ff)));
      } else {
        AppendUnit(rtf, static_cast<char16_t>(code));
      }
      continue;
    }
    ++i;
  }
  // This closes the group of a marked last line that has no line break after it.
  if (in_mark) rtf += '}';
  // The trailing \par stands in for the empty line the box shows after a final break.
  if (ends_in_break) rtf += "\\par\n";
  rtf += '}';
  return rtf;
}

}  // namespace c2e::app
