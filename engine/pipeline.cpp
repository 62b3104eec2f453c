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
// fewer. prefix is written in front of the text. Returns the size of the
// declarations that follow prefix.
std::size_t RunBodyStages(std::string_view body, std::string* spent_source,
                          ScratchBuffers& scratch, std::string& text,
                          std::string_view prefix,
                          const std::function<void()>& after_reading = {}) {
  std::string& work = scratch.workScratch;
  std::string& other = scratch.headerScratch;
  ConvertComments(body, work);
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
  const std::size_t declarations =
      TranslateStatementsMappingSymbols(work, other, text, prefix);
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
  RunBodyStages(ExtractBody(source), nullptr, scratch, body, {});
}

std::size_t ConvertToText(std::string&& source, ScratchBuffers& scratch,
                          std::string& text) {
  const std::string header = ConvertHeader(source, scratch);
  RunBodyStages(ExtractBody(source), &source, scratch, text, header);
  return header.size();
}

std::array<std::string_view, 4> TextInParts::Pieces() const {
  const std::string_view one = first;
  const std::string_view two = second;
  return {one.substr(0, header_size), two.substr(0, second_declarations),
          one.substr(header_size), two.substr(second_declarations)};
}

// Why such a cut changes nothing: no line comment is open there, and any
// before it has ended at its line break; the subscript stage raises only a
// number between "[" and "]", and a "[" before the cut with its "]" after
// it holds the ";"; the line break stage turns the ";" into the end of a
// line and reads ";" and CR LF one at a time; the statement stage reads
// line by line, and its declarations are collected in order, the second
// part's later ones first.
std::size_t FindPartBoundary(std::string_view source, std::size_t from) {
  // Past this distance from `from` a cut is not worth the search: the
  // parts would be too uneven to gain from converting them at once.
  constexpr std::size_t kSearchLimit = std::size_t{8} << 20;
  const std::string_view body = ExtractBody(source);
  const std::size_t begin = OffsetIn(source, body);
  const std::size_t end = begin + body.size();
  std::size_t at = std::max(from, begin + 1);
  if (at >= end) return 0;
  const auto is_line_start = [&](std::size_t i) {
    return i >= begin + 2 && source[i - 1] == '\n' && source[i - 2] == '\r';
  };
  const auto ends_comment_opening = [&](std::size_t i) {  // "//" ends at i
    return i >= begin + 2 && source[i - 1] == '/' && source[i - 2] == '/';
  };
  // Whether a "//" stands between the last line break and `at`.
  bool comment = false;
  for (std::size_t i = at; i > begin && !is_line_start(i) && !comment; --i) {
    if (at - i > kSearchLimit) return 0;
    comment = ends_comment_opening(i);
  }
  const std::size_t stop = end - at > kSearchLimit ? at + kSearchLimit : end;
  for (; at < stop; ++at) {
    if (!comment && source[at - 1] == ';') return at;
    if (is_line_start(at + 1)) comment = false;
    if (ends_comment_opening(at + 1)) comment = true;
  }
  return 0;
}

void ConvertSecondPart(std::string_view source, std::size_t boundary,
                       ScratchBuffers& scratch, TextInParts& text,
                       const std::function<void()>& once_read) {
  const std::string_view body = ExtractBody(source);
  text.second_declarations = RunBodyStages(
      body.substr(boundary - OffsetIn(source, body)), nullptr, scratch,
      text.second, {}, once_read);
}

void ConvertFirstPart(std::string&& source, std::size_t boundary,
                      ScratchBuffers& scratch, TextInParts& text,
                      const std::function<void()>& before_reuse) {
  const std::string header = ConvertHeader(source, scratch);
  text.header_size = header.size();
  const std::string_view body = ExtractBody(source);
  RunBodyStages(body.substr(0, boundary - OffsetIn(source, body)), &source,
                scratch, text.first, header, before_reuse);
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
