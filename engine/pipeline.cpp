// Why the stages run in this order:
// - Comments are converted while the body still has its own line breaks,
//   since a line comment ends at one; each converted comment ends with ";".
// - Subscripts are raised before the line structure is thrown away, but
//   after the comments, whose brackets count like any others.
// - Then every line break is deleted and every ";" becomes one, so each
//   statement (and each converted comment) stands on a line of its own.
// - Statements are rewritten line by line on that structure.
// - Symbols are mapped last, so the "*" and "/" that the statement stage
//   writes into spelled-out assignments are mapped as well.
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

void ConvertBody(std::string_view source, ScratchBuffers& scratch,
                 std::string& body) {
  // Each stage reads one buffer and writes another; the head is translated
  // by now, so headerScratch serves as the second working buffer. The last
  // stage writes into one of the two, which then trades places with body:
  // so at most two large buffers are ever filled besides the source, and a
  // caller that hands back its last result keeps every buffer's capacity.
  std::string& work = scratch.workScratch;
  std::string& other = scratch.headerScratch;
  ConvertComments(ExtractBody(source), work);
  RebaseSubscripts(work, other);
  BreakAtSemicolons(other, work);
  TranslateStatements(work, other, body);
  MapSymbols(other, work);
  body.swap(work);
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
