#include "engine/signature.h"

#include <array>

#include "engine/text.h"

namespace c2e {
namespace {

constexpr std::string_view kSubroutine = ".子程序";
constexpr std::string_view kParameter = ".参数 ";

const ParameterType* FindType(std::string_view c_type) {
  for (const auto& row : kTypeTable) {
    if (row.c_type == c_type) return &row;
  }
  return nullptr;
}

// Type and name are the first two non-empty space-separated pieces, so that
// runs of spaces between them do not lose the name.
int FirstTwoPieces(std::string_view text, std::array<std::string_view, 2>& out) {
  int count = 0;
  ForEachPiece(text, " ", [&](std::string_view piece) {
    if (!piece.empty() && count < 2) out[count++] = piece;
  });
  return count;
}

void AppendParameterLine(std::string_view line, std::string& result) {
  const std::string_view trimmed = TrimSpaces(line);
  std::array<std::string_view, 2> pieces;
  if (FirstTwoPieces(trimmed, pieces) < 2) {
    // Left by "void f()" (an empty line) or "void f(void)" (a bare
    // subroutine mark): nothing to declare.
    if (trimmed.empty() || trimmed == kSubroutine) return;
    result.append(line).append(kLineBreak);
    return;
  }
  const std::string_view type = pieces[0];
  std::string_view name = pieces[1];
  std::string_view mode;
  if (RightText(name, 1) == "]") {
    name = TextBeforeLast(name, "[");
    mode = ", 数组";
  }
  if (LeftText(name, 1) == "(") {
    name = TextBetween(name, "(&", ")");
    mode = ", 参考 数组";
  }
  if (LeftText(name, 1) == "&") {
    name = RightText(name, TextLength(name) - 1);
    mode = ", 参考";
  }
  const ParameterType* row = FindType(type);
  if (row == nullptr) {
    // Not a parameter we know, or the subroutine line itself: as it came.
    result.append(line).append(kLineBreak);
    return;
  }
  result.append(kParameter).append(name).append(row->e_suffix).append(mode);
  result.append(kLineBreak);
}

std::size_t ToIndex(Position position) {
  return static_cast<std::size_t>(position - 1);
}

}  // namespace

std::string TranslateSignature(std::string_view header,
                               ScratchBuffers& scratch) {
  ScratchBuffer& head = scratch.headerScratch;
  head.assign(header);
  const Position p1 = FindText(head, "void");
  if (p1 == kNotFound) return std::string(header);
  const Position p2 = FindText(head, "{", p1);
  // Whatever stands before "void" (a storage class, a comment) is dropped.
  const std::string_view sig = MidText(head, p1, p2 == kNotFound ? -1 : p2 - p1);

  // The rewrites alternate between the two buffers so that both keep their
  // capacity from one conversion to the next.
  ScratchBuffer& work = scratch.workScratch;
  ReplaceAll(sig, kLineBreak, "", work);
  ReplaceAll(work, "void", kSubroutine, head);
  ReplaceAll(head, ",", kLineBreak, work);
  // Only the first "(" ends the name; a "(&v)" parameter keeps its own.
  const Position open = FindText(work, "(");
  if (open != kNotFound) work.replace(ToIndex(open), 1, kLineBreak);
  const Position close = FindLastText(work, ")");
  if (close != kNotFound) work.erase(ToIndex(close), 1);

  std::string result;
  result.reserve(work.size() * 2);
  ForEachPiece(work, kLineBreak, [&result](std::string_view line) {
    AppendParameterLine(line, result);
  });
  return result;
}

}  // namespace c2e
