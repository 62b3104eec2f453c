/*
 * Runs the window's conversions and translates line breaks between the boxes and the engine.
 * ConvertInBoxes writes the header part into d2, converts the body from a fresh read of d1, and
 * then rewrites d2 as the header it now shows followed by that body. Marks are found in a last
 * read of d2, so they match what the box holds. ConvertFullInBoxes writes the full text once and
 * turns its notes into marks. ToEngineLineBreaks and FromEngineLineBreaks map box line breaks to
 * CR LF and back.
 */
#include "app/box_conversion.h"

#include "engine/diagnostics.h"
#include "engine/full/full.h"
#include "engine/pipeline.h"

namespace c2e::app {

namespace {

// U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR in UTF-8.
constexpr std::string_view kLineSeparator = "\u2028";
constexpr std::string_view kParagraphSeparator = "\u2029";

// What a mark shows: "REASON 'PIECE'".
std::string Note(std::string_view reason, std::string_view piece) {
  std::string note;
  // The three extra bytes are the " '" before the piece and the "'" after it.
  note.reserve(reason.size() + piece.size() + 3);
  note.append(reason).append(" '").append(piece).append("'");
  return note;
}

}  // namespace

std::vector<LineMark> ConvertInBoxes(ConversionBoxes& boxes,
                                     ScratchBuffers& scratch) {
  boxes.WriteResult(ConvertHeader(boxes.ReadSource(), scratch));
  const std::string body = ConvertBody(boxes.ReadSource(), scratch);
  // d2 is read back rather than reusing the header string, because the box may show the written
  // text otherwise; the final text starts with what d2 really holds.
  const std::string header = boxes.ReadResult();
  boxes.WriteResult(header + body);
  // Found in what d2 holds now, read back, so that line N of that text is
  // line N of the box.
  return MarksFor(boxes.ReadResult(), header.size());
}

std::vector<LineMark> ConvertFullInBoxes(ConversionBoxes& boxes,
                                         FullScratch& scratch) {
  const FullConversion full = ConvertFull(boxes.ReadSource(), scratch);
  boxes.WriteResult(full.text);
  std::vector<LineMark> marks;
  marks.reserve(full.notes.size());
  for (const FullNote& note : full.notes)
    marks.push_back({note.line - 1, Note(note.reason, note.piece)});
  return marks;
}

std::vector<LineMark> MarksFor(std::string_view e_text, std::size_t header_size) {
  const std::vector<Finding> findings = FindUntranslated(e_text, header_size);
  std::vector<LineMark> marks;
  marks.reserve(findings.size());
  for (const Finding& finding : findings) {
    // Findings count lines from 1, as the full notes do; subtracting 1 gives the box's 0-based
    // line.
    marks.push_back({finding.line - 1, Note(finding.reason, finding.piece)});
  }
  return marks;
}

std::string ToEngineLineBreaks(std::string_view box_text) {
  std::string text;
  // The extra sixteenth leaves room for lone CR or LF bytes that each grow to two bytes.
  text.reserve(box_text.size() + box_text.size() / 16);
  for (std::size_t i = 0; i < box_text.size(); ++i) {
    const char c = box_text[i];
    if (c == '\r') {
      // A CR LF pair is consumed as one break, so "a\r\nb" and "a\rb" both give "a\r\nb".
      if (i + 1 < box_text.size() && box_text[i + 1] == '\n') ++i;
      text += "\r\n";
    } else if (c == '\n') {
      text += "\r\n";
    } else if (c == kLineSeparator[0] &&
               (box_text.substr(i, 3) == kLineSeparator ||
                box_text.substr(i, 3) == kParagraphSeparator)) {
      // Both separators are three bytes with the same lead byte. Skipping two here plus the loop's
      // ++i passes the whole sequence. A sequence cut short at the end fails the compare and
      // passes through byte by byte.
      text += "\r\n";
      i += 2;
    } else {
      text += c;
    }
  }
  return text;
}

std::string FromEngineLineBreaks(std::string_view engine_text,
                                 std::string_view line_break) {
  std::string text;
  text.reserve(engine_text.size());
  std::size_t start = 0;
  for (std::size_t at = engine_text.find("\r\n"); at != std::string_view::npos;
       at = engine_text.find("\r\n", start)) {
    text.append(engine_text.substr(start, at - start)).append(line_break);
    start = at + 2;
  }
  // This appends what follows the last CR LF, or the whole text when there is none; an empty input
  // gives an empty result.
  text.append(engine_text.substr(start));
  return text;
}

}  // namespace c2e::app
