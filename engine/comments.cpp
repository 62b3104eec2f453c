#include "engine/comments.h"

#include <algorithm>

#include "engine/text.h"

namespace c2e {

std::string ConvertComments(std::string_view body, BodyPiece piece) {
  std::string out;
  ConvertComments(body, out, piece);
  return out;
}

void ConvertComments(std::string_view body, std::string& work, BodyPiece piece) {
  work.clear();
  ReserveText(work, body.size());
  std::size_t copied = 0;
  if (piece == BodyPiece::kAfterCutInComment) {
    // The rest of a comment that began before the cut: no "//" to drop,
    // only the ";" that closes it.
    copied = std::min(body.find(kLineBreak), body.size());
    work.append(body.substr(0, copied));
    work.push_back(';');
  }
  for (;;) {
    const std::size_t open = body.find("//", copied);
    if (open == std::string_view::npos) break;
    std::size_t end = body.find(kLineBreak, open + 2);
    if (end == std::string_view::npos) end = body.size();
    // "'" + text + ";" is as long as "//" + text: the body keeps its size.
    work.append(body.substr(copied, open - copied));
    work.push_back('\'');
    work.append(body.substr(open + 2, end - open - 2));
    copied = end;
    // A comment open at the cut is closed by the part after it.
    if (end == body.size() && piece == BodyPiece::kBeforeCut) return;
    work.push_back(';');
  }
  work.append(body.substr(copied));
}

bool IsInLineComment(std::string_view body, std::size_t at) {
  const char* const data = body.data();
  // Pairs are looked at from the one that ends at `at` leftwards. The first
  // line break or "//" met decides; a block of bytes with neither a "/" nor
  // an LF holds neither pair's second byte and is stepped over at once, so a
  // long line costs little more than reading it.
  constexpr std::size_t kBlock = 32;
  while (at >= 2) {
    if (at >= kBlock) {
      bool any = false;
      for (std::size_t k = at - kBlock; k < at; ++k) {
        any |= (data[k] == '/') | (data[k] == '\n');
      }
      if (!any) {
        at -= kBlock;
        continue;
      }
    }
    if (data[at - 1] == '\n' && data[at - 2] == '\r') return false;
    if (data[at - 1] == '/' && data[at - 2] == '/') return true;
    --at;
  }
  return false;
}

}  // namespace c2e
