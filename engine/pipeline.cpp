// Why the stages run in this order:
// - Comments are converted while the body still has its own line breaks,
//   since a line comment ends at one; each converted comment ends with ";".
// - Subscripts are raised before the line structure is thrown away, but
//   after the comments, whose brackets count like any others.
// - Then every line break is deleted and every ";" becomes one, so each
//   statement (and each converted comment) stands on a line of its own.
// - Statements are rewritten line by line on that structure.
// - Symbols are mapped last, so the "*" and "/" that the statement stage
//   writes into spelled-out assignments are mapped as well. The two stages
//   run as one pass (TranslateStatementsMappingSymbols), which saves a pass
//   over the whole text; each keeps its own file.
#include "engine/pipeline.h"

#include <algorithm>

#include "engine/comments.h"
#include "engine/lines.h"
#include "engine/signature.h"
#include "engine/statements.h"
#include "engine/subscripts.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace c2e {

std::string_view ExtractHeader(std::string_view source) {
  return LeftText(source, FindText(source, "{"));
}

std::string_view ExtractBody(std::string_view source) {
  return TextBetweenOuter(source, "{", "}");
}

std::string ConvertHeader(std::string_view source, ScratchBuffers& scratch) {
  return TranslateSignature(ExtractHeader(source), scratch);
}

std::string ConvertBody(std::string_view source, ScratchBuffers& scratch) {
  std::string body;
  ConvertBody(source, scratch, body);
  return body;
}

namespace {

// The body stages, in their order. Each reads one buffer and writes another;
// the head is translated by now, so headerScratch serves as the second
// working buffer. The last stage writes into one of the two, which then
// trades places with text: so at most two large buffers are ever filled
// besides the source, and a caller that hands back its last result keeps
// every buffer's capacity. spent_source, when given, is the string that
// body views: once the comment stage has read it (and before_reuse has
// returned), its buffer becomes the second working buffer, one large buffer
// fewer. piece tells where body stands in a body cut in two. prefix is
// written in front of the text. names, when given, takes the declarations
// as names (TranslateStatementsKeepingNames), and text holds prefix and the
// statements only. Returns the declarations that follow prefix.
Declarations RunBodyStages(std::string_view body, BodyPiece piece,
                           std::string* spent_source,
                           ScratchBuffers& scratch, std::string& text,
                           std::string_view prefix,
                           const std::function<void()>& after_reading = {},
                           std::string* names = nullptr) {
  std::string& work = scratch.workScratch;
  std::string& other = scratch.headerScratch;
  // work takes the comment stage's text and then the line break stage's,
  // which is longer where ";" stand closer than line breaks (a ninth for
  // "float x;"): reserved for both at once, it is not moved to a larger
  // buffer of fresh pages in between: `c2e -q` on 64 MB of "float x;" took
  // 301 ms of CPU time so, 345 ms before (best of 7, busy 2-core VM).
  ReserveText(work, body.size() + body.size() / 4);
  ConvertComments(body, work, piece);
  if (after_reading) after_reading();
  if (spent_source != nullptr) {
    other = std::move(*spent_source);
  } else {
    // other takes the subscript stage's text and then the statement stage's,
    // which may be a quarter longer: reserved for both at once, it is not
    // moved to a larger buffer of fresh pages in between.
    ReserveText(other, prefix.size() + body.size() + body.size() / 2);
  }
  RebaseSubscripts(work, other);
  BreakAtSemicolons(other, work);
  const Declarations declarations =
      names != nullptr ? TranslateStatementsKeepingNames(work, other, *names, prefix)
                       : TranslateStatementsMappingSymbols(work, other, text, prefix);
  text.swap(other);
  return declarations;
}

// The byte offset of view's first byte within text, which holds view.
std::size_t OffsetIn(std::string_view text, std::string_view view) {
  return static_cast<std::size_t>(view.data() - text.data());
}

}  // namespace

void ConvertBody(std::string_view source, ScratchBuffers& scratch,
                 std::string& body) {
  RunBodyStages(ExtractBody(source), BodyPiece::kWhole, nullptr, scratch, body, {});
}

std::size_t ConvertToText(std::string&& source, ScratchBuffers& scratch,
                          std::string& text) {
  const std::string header = ConvertHeader(source, scratch);
  RunBodyStages(ExtractBody(source), BodyPiece::kWhole, &source, scratch, text,
                header);
  return header.size();
}

bool TextInParts::WriteTo(
    const std::function<bool(std::string_view, TextPiece)>& write,
    std::string& buffer) const {
  const std::string_view one = first;
  const auto declarations = [&](std::string_view names) {
    while (!names.empty()) {
      if (!write(NextDeclarations(names, buffer), TextPiece::kDeclarations)) return false;
    }
    return true;
  };
  return write(one.substr(0, header_size), TextPiece::kHeader) &&
         declarations(second_names) && declarations(first_names) &&
         write(one.substr(header_size), TextPiece::kStatements) &&
         write(second, TextPiece::kStatements);
}

void TextInParts::AppendTo(std::string& text) const {
  std::string buffer;
  WriteTo([&text](std::string_view piece, TextPiece) {
    text.append(piece);
    return true;
  }, buffer);
}

// Why such a cut changes nothing: a line comment open at the cut is
// closed by the second part, which is told it begins inside one, and left
// open by the first; the subscript stage raises only a number between "["
// and "]", and a "[" before the cut with its "]" after it holds the ";"; the
// line break stage turns the ";" into the end of a line and reads ";" and
// CR LF one at a time; the statement stage reads line by line, and its
// declarations are collected in order, the second part's later ones first.
std::size_t FindPartBoundary(std::string_view source, std::size_t from) {
  // Past this distance from `from` a cut is not worth the search: the
  // parts would be too uneven to gain from converting them at once.
  constexpr std::size_t kSearchLimit = std::size_t{8} << 20;
  const std::string_view body = ExtractBody(source);
  const std::size_t begin = OffsetIn(source, body);
  const std::size_t end = begin + body.size();
  std::size_t at = std::max(from, begin + 1);
  if (at >= end) return 0;
  const std::size_t stop = end - at > kSearchLimit ? at + kSearchLimit : end;
  const std::size_t semicolon = source.substr(0, stop - 1).find(';', at - 1);
  return semicolon == std::string_view::npos ? 0 : semicolon + 1;
}

void ConvertSecondPart(std::string_view source, std::size_t boundary,
                       ScratchBuffers& scratch, TextInParts& text,
                       const std::function<void()>& once_read) {
  const std::string_view body = ExtractBody(source);
  const std::size_t cut = boundary - OffsetIn(source, body);
  const BodyPiece piece =
      IsInLineComment(body, cut) ? BodyPiece::kAfterCutInComment : BodyPiece::kWhole;
  text.second_declarations = RunBodyStages(body.substr(cut), piece, nullptr, scratch,
                                           text.second, {}, once_read, &text.second_names);
}

void ConvertFirstPart(std::string&& source, std::size_t boundary,
                      ScratchBuffers& scratch, TextInParts& text,
                      const std::function<void()>& before_reuse) {
  const std::string header = ConvertHeader(source, scratch);
  text.header_size = header.size();
  const std::string_view body = ExtractBody(source);
  text.first_declarations =
      RunBodyStages(body.substr(0, boundary - OffsetIn(source, body)),
                    BodyPiece::kBeforeCut, &source, scratch, text.first, header,
                    before_reuse, &text.first_names);
}

ConvertedSource ConvertSource(std::string_view source, ScratchBuffers& scratch) {
  ConvertedSource result;
  ConvertSource(source, scratch, result);
  return result;
}

void ConvertSource(std::string_view source, ScratchBuffers& scratch,
                   ConvertedSource& result) {
  result.header = ConvertHeader(source, scratch);
  ConvertBody(source, scratch, result.body);
}

}  // namespace c2e
