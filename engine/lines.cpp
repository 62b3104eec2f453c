#include "engine/lines.h"

#include <cstring>

#include "engine/text.h"

namespace c2e {

std::string BreakAtSemicolons(std::string_view body) {
  std::string out;
  BreakAtSemicolons(body, out);
  return out;
}

// One pass instead of two ReplaceAll calls: 64 MB of the grown sample took
// 46 ms in two passes and takes 15 ms in this one (2-core VM, warm buffers).
void BreakAtSemicolons(std::string_view body, std::string& out) {
  // Typical bodies hold at least as many line breaks as ";", so they shrink;
  // a body of ";" only grows to twice its size, in the appender's steps.
  TextAppender to(out, body.size());
  const char* const data = body.data();
  const std::size_t size = body.size();
  std::size_t copied = 0;
  ForEachOf<';', '\r'>(body, [&](std::size_t at) {
    to.AppendSlice(body, copied, at);
    // A ";" with other text on both sides, the usual case, needs none of
    // the run handling below (64 MB of "float x;": 45 ms through it, 37 ms
    // past it).
    if (data[at] == ';' && at + 1 < size && data[at + 1] != ';' && data[at + 1] != '\r') {
      std::memcpy(to.Reserve(2), "\r\n", 2);
      to.Advance(2);
      copied = at + 1;
      return at + 1;
    }
    // A ";" that ends its line, the usual end of a C statement: the same,
    // with the line break dropped (64 MB of the grown sample converted in
    // 106.5 ms with this, 112.9 ms through the run handling; medians of 9
    // runs taken in turns, 2-core VM).
    if (data[at] == ';' && size - at > 3 && data[at + 1] == '\r' && data[at + 2] == '\n' &&
        data[at + 3] != ';' && data[at + 3] != '\r') {
      std::memcpy(to.Reserve(2), "\r\n", 2);
      to.Advance(2);
      copied = at + 3;
      return at + 3;
    }
    // A run of ";" and CR LF is handled here byte by byte: bodies of nothing
    // else would otherwise cost a search per byte.
    for (;;) {
      if (at < size && data[at] == ';') {
        // In pieces of at most 4096, so that the room asked for stays small.
        std::size_t end = at + 1;
        while (end < size && end - at < 4096 && data[end] == ';') ++end;
        char* put = to.Reserve(2 * (end - at));
        for (std::size_t i = at; i < end; ++i, put += 2) {
          put[0] = '\r';
          put[1] = '\n';
        }
        to.Advance(2 * (end - at));
        at = end;
      } else if (at + 1 < size && data[at] == '\r' && data[at + 1] == '\n') {
        at += 2;
      } else {
        break;
      }
    }
    copied = at;
    // A lone CR stays, copied with what follows it.
    return at < size && data[at] == '\r' ? at + 1 : at;
  });
  to.Append(body.substr(copied));
}

}  // namespace c2e
