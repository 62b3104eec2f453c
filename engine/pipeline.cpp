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
#include <iterator>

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

SourceParts SplitSource(std::string_view source) {
  // As ExtractHeader and ExtractBody, with one search for each brace.
  const Position open = FindText(source, "{");
  if (open == kNotFound) return {source, {}, source};
  const Position start = open + TextLength("{");
  const Position close = FindLastText(source, "}");
  return {source, LeftText(source, open),
          MidText(source, start, close == kNotFound ? -1 : close - start)};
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

// The end of the piece of body that begins at begin: just after the first
// ";" at least piece_size bytes on that is not the body's last byte, as
// FindPartBoundary cuts; the body's end when there is none.
std::size_t PieceEnd(std::string_view body, std::size_t begin, std::size_t piece_size) {
  if (body.size() - begin <= piece_size) return body.size();
  const std::size_t semicolon = body.substr(0, body.size() - 1).find(';', begin + piece_size);
  return semicolon == std::string_view::npos ? body.size() : semicolon + 1;
}

BodyPiece KindOf(bool begins_in_comment, bool cut_at_end) {
  if (begins_in_comment) {
    return cut_at_end ? BodyPiece::kBetweenCutsInComment : BodyPiece::kAfterCutInComment;
  }
  return cut_at_end ? BodyPiece::kBeforeCut : BodyPiece::kWhole;
}

// The body stages, in their order, a piece of the body at a time (about
// piece_size bytes each, kStagePiece), so that the scratch buffers stay the
// size of a piece. Each stage reads one scratch buffer and writes the
// other; the head is translated by now, so headerScratch serves as the
// second working buffer. Run over the whole body, every stage wrote its
// text to memory and the next read it back: 64 MB of the grown sample
// converted in 126 ms so, in 111 ms in pieces of 64 KB (ConvertSource into
// a reused result, best of 8, runs taken in turns; pieces of 16 KB to 1 MB
// were within 5 % of each other).
//
// The statements are appended to `to` and the declared names to names_to
// (TranslateStatementsKeepingNames); body, which stands where piece says in
// a body cut in parts, must not view the text of either. Returns the
// declarations.
Declarations RunBodyStages(std::string_view body, BodyPiece piece, ScratchBuffers& scratch,
                           TextAppender& to, TextAppender& names_to, std::size_t piece_size) {
  std::string& work = scratch.workScratch;
  std::string& other = scratch.headerScratch;
  const bool cut_at_end =
      piece == BodyPiece::kBeforeCut || piece == BodyPiece::kBetweenCutsInComment;
  bool in_comment =
      piece == BodyPiece::kAfterCutInComment || piece == BodyPiece::kBetweenCutsInComment;
  Declarations declarations;
  std::size_t begin = 0;
  std::size_t end = PieceEnd(body, 0, piece_size);
  do {
    const std::size_t next_end = end < body.size() ? PieceEnd(body, end, piece_size) : end;
    const std::string_view part = body.substr(begin, end - begin);
    ConvertComments(part, work, KindOf(in_comment, end < body.size() || cut_at_end));
    RebaseSubscripts(work, other);
    BreakAtSemicolons(other, work);
    // The next piece is read into the cache while this one's statements
    // are written, the heaviest stage: 64 MB of the grown sample converted
    // in 97.2 ms so, in 105.8 ms with each piece read from memory by the
    // comment stage (ConvertSource into a reused result, medians of 11 runs
    // taken in turns, 2-core VM).
    const Declarations added =
        AppendStatementsKeepingNames(work, to, names_to, body.substr(end, next_end - end));
    declarations.size += added.size;
    declarations.count += added.count;
    if (end < body.size()) in_comment = EndsInLineComment(part, in_comment);
    begin = end;
    end = next_end;
  } while (begin < body.size());
  return declarations;
}

// One appender each for the whole body: what text holds from an earlier
// conversion is written over as room, and its room is made once, not again
// for each piece (64 MB of the grown sample converted in 92.7 ms so, in
// 97.4 ms with an appender for each piece; ConvertSource into a reused
// result, medians of 11 runs taken in turns).
// text is set to prefix and the statements, and names to the declared
// names.
Declarations RunBodyStages(std::string_view body, BodyPiece piece, ScratchBuffers& scratch,
                           std::string& text, std::string_view prefix, std::string& names,
                           std::size_t piece_size = kStagePiece) {
  TextAppender to(text, prefix.size() + StatementsRoom(body));
  to.Append(prefix);
  TextAppender names_to(names, NamesRoom(body));
  return RunBodyStages(body, piece, scratch, to, names_to, piece_size);
}

// RunBodyStages with the declarations put in front of the statements.
// Where text held a longer one before, they are put there while the
// statements' appender still has that text as room; once the appender is
// gone, making room for them would set it all to zero first (64 MB of
// "float x;" converted in 188 ms so, in 210 ms with the room zeroed;
// ConvertSource into a reused result, medians of 5 runs taken in turns).
Declarations RunBodyStages(std::string_view body, ScratchBuffers& scratch, std::string& text,
                           std::string_view prefix, std::size_t piece_size = kStagePiece) {
  std::string names;
  Declarations declarations;
  {
    TextAppender to(text, prefix.size() + StatementsRoom(body));
    to.Append(prefix);
    TextAppender names_to(names, NamesRoom(body));
    declarations = RunBodyStages(body, BodyPiece::kWhole, scratch, to, names_to, piece_size);
    if (PutDeclarationsInRoom(names_to.Written(), declarations, prefix.size(), to)) {
      return declarations;
    }
  }
  PutDeclarations(names, declarations, prefix.size(), text);
  return declarations;
}

// The byte offset of view's first byte within text, which holds view.
std::size_t OffsetIn(std::string_view text, std::string_view view) {
  return static_cast<std::size_t>(view.data() - text.data());
}

}  // namespace

void ConvertBody(std::string_view source, ScratchBuffers& scratch,
                 std::string& body, std::size_t piece_size) {
  RunBodyStages(ExtractBody(source), scratch, body, {}, piece_size);
}

std::size_t ConvertToText(std::string_view source, ScratchBuffers& scratch,
                          std::string& text) {
  const SourceParts parts = SplitSource(source);
  const std::string header = TranslateSignature(parts.header, scratch);
  RunBodyStages(parts.body, scratch, text, header);
  return header.size();
}

bool TextInParts::WriteTo(
    const std::function<bool(std::string_view, TextPiece)>& write,
    std::string& buffer) const {
  std::string_view names[] = {second_names, first_names};
  std::size_t at = 0;
  return WriteTo(write, [&]() -> std::string_view {
    for (; at < std::size(names); ++at) {
      if (!names[at].empty()) return NextDeclarations(names[at], buffer);
    }
    return {};
  });
}

bool TextInParts::WriteTo(
    const std::function<bool(std::string_view, TextPiece)>& write,
    const std::function<std::string_view()>& next_declarations) const {
  const std::string_view one = first;
  if (!write(one.substr(0, header_size), TextPiece::kHeader)) return false;
  for (std::string_view piece = next_declarations(); !piece.empty();
       piece = next_declarations()) {
    if (!write(piece, TextPiece::kDeclarations)) return false;
  }
  return write(one.substr(header_size), TextPiece::kStatements) &&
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
std::size_t FindPartBoundary(const SourceParts& parts, std::size_t from) {
  // Past this distance from `from` a cut is not worth the search: the
  // parts would be too uneven to gain from converting them at once.
  constexpr std::size_t kSearchLimit = std::size_t{8} << 20;
  const std::string_view source = parts.source;
  const std::string_view body = parts.body;
  const std::size_t begin = OffsetIn(source, body);
  const std::size_t end = begin + body.size();
  std::size_t at = std::max(from, begin + 1);
  if (at >= end) return 0;
  const std::size_t stop = end - at > kSearchLimit ? at + kSearchLimit : end;
  const std::size_t semicolon = source.substr(0, stop - 1).find(';', at - 1);
  return semicolon == std::string_view::npos ? 0 : semicolon + 1;
}

void ConvertSecondPart(const SourceParts& source, std::size_t boundary,
                       ScratchBuffers& scratch, TextInParts& text) {
  const std::string_view body = source.body;
  const std::size_t cut = boundary - OffsetIn(source.source, body);
  const BodyPiece piece =
      IsInLineComment(body, cut) ? BodyPiece::kAfterCutInComment : BodyPiece::kWhole;
  text.second_declarations =
      RunBodyStages(body.substr(cut), piece, scratch, text.second, {}, text.second_names);
}

void ConvertFirstPart(const SourceParts& source, std::size_t boundary,
                      ScratchBuffers& scratch, TextInParts& text) {
  const std::string header = TranslateSignature(source.header, scratch);
  text.header_size = header.size();
  const std::string_view body = source.body;
  text.first_declarations =
      RunBodyStages(body.substr(0, boundary - OffsetIn(source.source, body)), BodyPiece::kBeforeCut,
                    scratch, text.first, header, text.first_names);
}

ConvertedSource ConvertSource(std::string_view source, ScratchBuffers& scratch) {
  ConvertedSource result;
  ConvertSource(source, scratch, result);
  return result;
}

void ConvertSource(std::string_view source, ScratchBuffers& scratch,
                   ConvertedSource& result) {
  const SourceParts parts = SplitSource(source);
  result.header = TranslateSignature(parts.header, scratch);
  RunBodyStages(parts.body, scratch, result.body, {});
}

}  // namespace c2e
