#include "engine/each_function.h"

#include "engine/diagnostics.h"
#include "engine/function_finder.h"
#include "engine/pipeline.h"
#include "engine/text.h"

namespace c2e {
namespace {

constexpr std::string_view kCommentMark = "'";

std::string_view TrimTrailingSpaces(std::string_view text) {
  const std::string_view trimmed = TrimSpaces(text);
  if (trimmed.empty()) return trimmed;
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) +
                            trimmed.size());
}

// Builds the E text block by block, with one empty line between blocks,
// and counts its lines.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  // The line the next block starts at.
  std::size_t NextBlockLine() const { return lines_ + (lines_ > 0 ? 2 : 1); }

  // Starts a block; its text follows through Append.
  void BeginBlock() {
    if (lines_ > 0) {
      out_.append(kLineBreak);
      ++lines_;
    }
  }
  void Append(std::string_view text) {
    out_.append(text);
    lines_ += CountLineBreaks(text);
  }
  // Ends the block's last line if it is still open.
  void EndBlock() {
    if (!out_.ends_with(kLineBreak)) Append(kLineBreak);
  }

  std::string& text() { return out_; }

 private:
  std::string& out_;
  std::size_t lines_ = 0;  // complete lines written
};

// A stretch of the file between functions as E comment lines; nothing when
// it holds only blank lines. Its first line may be the end of a line whose
// start belongs to a function, so that line is taken without its indent.
void WriteComments(std::string_view text, bool starts_line, Writer& writer) {
  std::vector<std::string_view> lines;
  ForEachPiece(text, kLineBreak, [&lines](std::string_view line) {
    lines.push_back(TrimTrailingSpaces(line));
  });
  if (!starts_line && !lines.empty()) lines.front() = TrimSpaces(lines.front());
  std::size_t first = 0;
  std::size_t last = lines.size();
  while (first < last && lines[first].empty()) ++first;
  while (last > first && lines[last - 1].empty()) --last;
  if (first == last) return;
  writer.BeginBlock();
  for (std::size_t i = first; i < last; ++i) {
    if (lines[i].empty()) {
      writer.Append(kCommentMark);
    } else {
      writer.Append(kCommentMark);
      writer.Append(" ");
      writer.Append(lines[i]);
    }
    writer.Append(kLineBreak);
  }
}

std::string NoteText(std::string_view lead, std::string_view code) {
  std::string text;
  text.reserve(lead.size() + code.size());
  text.append(lead).append(TrimTrailingSpaces(code));
  return text;
}

}  // namespace

FileConversion ConvertEachFunction(std::string_view source,
                                   ScratchBuffers& scratch) {
  FileConversion result;
  const std::vector<SourcePiece> pieces = FindFunctions(source);
  Writer writer(result.e_text);
  ConvertedSource converted;
  // The stretch of glue pieces not yet written.
  std::size_t glue_begin = 0;
  std::size_t glue_end = 0;
  const auto flush_glue = [&] {
    if (glue_begin == glue_end) return;
    const bool starts_line = glue_begin == 0 || source[glue_begin - 1] == '\n';
    WriteComments(source.substr(glue_begin, glue_end - glue_begin),
                  starts_line, writer);
    glue_begin = glue_end;
  };

  for (const SourcePiece& piece : pieces) {
    const auto begin = static_cast<std::size_t>(piece.text.data() - source.data());
    if (piece.kind != PieceKind::kFunction) {
      if (glue_begin == glue_end) glue_begin = begin;
      glue_end = begin + piece.text.size();
      if (piece.kind == PieceKind::kGlue && piece.code_line != 0) {
        result.notes.push_back({piece.code_line, FileNote::kNotAFunction,
                                NoteText("not a function: ", piece.code)});
        ++result.not_functions;
      } else if (piece.kind == PieceKind::kUnbalanced) {
        std::string lead = "unbalanced braces: ";
        lead.append(piece.name).append(", so the rest is kept as comments: ");
        result.notes.push_back(
            {piece.code_line, FileNote::kUnbalanced, NoteText(lead, TrimSpaces(piece.code))});
        result.unbalanced = true;
      }
      continue;
    }
    flush_glue();
    glue_begin = glue_end = begin + piece.text.size();

    ConvertSource(piece.text, scratch, converted);
    const std::size_t first_line = writer.NextBlockLine();
    writer.BeginBlock();
    const std::size_t block_begin = writer.text().size();
    writer.Append(converted.header);
    writer.Append(converted.body);
    writer.EndBlock();
    ++result.functions;

    // The findings view the E text, so each is formatted before it grows.
    const std::string_view block = std::string_view(writer.text()).substr(block_begin);
    std::string lead = "in function '";
    lead.append(piece.name.empty() ? std::string_view("?") : piece.name).append("': ");
    for (const Finding& finding : FindUntranslated(block, converted.header.size())) {
      std::string text = lead;
      text.append(finding.reason).append(" '").append(finding.piece).append("': ");
      text.append(finding.text);
      result.notes.push_back(
          {first_line + finding.line - 1, FileNote::kUntranslated, std::move(text)});
      ++result.untranslated;
    }
  }
  flush_glue();
  return result;
}

std::string FormatFileNote(std::string_view file, const FileNote& note) {
  const std::string line = std::to_string(note.line);
  std::string formatted;
  formatted.reserve(file.size() + line.size() + note.text.size() + 10);
  formatted.append(file).append(":").append(line).append(": note: ");
  formatted.append(note.text);
  return formatted;
}

}  // namespace c2e
