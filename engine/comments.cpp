#include "engine/comments.h"

#include <algorithm>
#include <bit>

#include "engine/text.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace c2e {

std::string ConvertComments(std::string_view body, BodyPiece piece) {
  std::string out;
  ConvertComments(body, out, piece);
  return out;
}

void ConvertComments(std::string_view body, std::string& work, BodyPiece piece) {
  work.clear();
  ReserveText(work, body.size());
  const bool cut_at_end =
      piece == BodyPiece::kBeforeCut || piece == BodyPiece::kBetweenCutsInComment;
  std::size_t copied = 0;
  if (piece == BodyPiece::kAfterCutInComment || piece == BodyPiece::kBetweenCutsInComment) {
    // The rest of a comment that began before the cut: no "//" to drop,
    // only the ";" that closes it, unless it goes on past the next cut.
    copied = std::min(body.find(kLineBreak), body.size());
    work.append(body.substr(0, copied));
    if (copied == body.size() && cut_at_end) return;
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
    if (end == body.size() && cut_at_end) return;
    work.push_back(';');
  }
  work.append(body.substr(copied));
}

bool IsInLineComment(std::string_view body, std::size_t at) {
  return EndsInLineComment(body.substr(0, at), false);
}

bool EndsInLineComment(std::string_view piece, bool begins_in_comment) {
  const char* const data = piece.data();
  std::size_t at = piece.size();
  // Pairs are looked at from the one that ends at `at` leftwards; the first
  // line break or "//" met decides. Only a pair whose second byte is a "/"
  // or an LF can, so sixteen bytes at a time are searched for those: 32 MB
  // of "float x;" took about 29 ms (perf samples) in blocks of 32 bytes
  // tested by a plain loop, 1.5 ms so (2-core VM, warm).
  while (at >= 2) {
#if defined(__SSE2__) || defined(_M_X64)
    if (at >= 16) {
      const __m128i block =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at - 16));
      const auto mask = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('/')),
                       _mm_cmpeq_epi8(block, _mm_set1_epi8('\n')))));
      at = at - 16 + static_cast<std::size_t>(std::bit_width(mask));
      if (mask == 0) continue;
      if (at < 2) break;
    }
#endif
    if (data[at - 1] == '\n' && data[at - 2] == '\r') return false;
    if (data[at - 1] == '/' && data[at - 2] == '/') return true;
    --at;
  }
  return begins_in_comment;
}

}  // namespace c2e
