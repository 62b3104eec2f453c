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
// trades places with body: so at most two large buffers are ever filled
// besides the source, and a caller that hands back its last result keeps
// every buffer's capacity. spent_source, when given, is the string that
// source views: once the comment stage has read it, its buffer becomes the
// second working buffer, one large buffer fewer. prefix is written in front
// of the body.
void RunBodyStages(std::string_view source, std::string* spent_source,
                   ScratchBuffers& scratch, std::string& body,
                   std::string_view prefix) {
  std::string& work = scratch.workScratch;
  std::string& other = scratch.headerScratch;
  ConvertComments(ExtractBody(source), work);
  if (spent_source != nullptr) other = std::move(*spent_source);
  RebaseSubscripts(work, other);
  BreakAtSemicolons(other, work);
  TranslateStatementsMappingSymbols(work, other, body, prefix);
  body.swap(other);
}

}  // namespace

void ConvertBody(std::string_view source, ScratchBuffers& scratch,
                 std::string& body) {
  RunBodyStages(source, nullptr, scratch, body, {});
}

std::size_t ConvertToText(std::string&& source, ScratchBuffers& scratch,
                          std::string& text) {
  const std::string header = ConvertHeader(source, scratch);
  RunBodyStages(source, &source, scratch, text, header);
  return header.size();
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
