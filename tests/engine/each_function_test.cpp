// Whole files converted function by function: the golden fixture, the
// promise that each function's result is exactly its own conversion, and
// the layout of the text between functions.
#include "engine/each_function.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/function_finder.h"
#include "engine/pipeline.h"
#include "engine/text.h"
#include "tests/engine/read_file.h"

namespace c2e {
namespace {

namespace fs = std::filesystem;

const fs::path kFiles = fs::path(C2E_GOLDEN_DIR) / "files";

std::string FormatNotes(const FileConversion& result) {
  std::string notes;
  for (const FileNote& note : result.notes) {
    notes.append(FormatFileNote("-", note)).push_back('\n');
  }
  return notes;
}

// tests/golden/files/NAME.c converts to NAME.e with the notes of NAME.notes
// (standard input's name "-"). To regenerate after an intended change, run
//   cd tests/golden/files
//   c2e -m < NAME.c 2>&1 > NAME.e | grep -v '^c2e: ' > NAME.notes
// with the c2e just built, and review the difference in git.
TEST(EachFunction, GoldenFiles) {
  ScratchBuffers scratch;
  int fixtures = 0;
  for (const auto& entry : fs::directory_iterator(kFiles)) {
    if (entry.path().extension() != ".c") continue;
    SCOPED_TRACE(entry.path().filename().string());
    fs::path expected = entry.path();
    const FileConversion result =
        ConvertEachFunction(ReadFile(entry.path()), scratch);
    EXPECT_EQ(result.e_text, ReadFile(expected.replace_extension(".e")));
    EXPECT_EQ(FormatNotes(result), ReadFile(expected.replace_extension(".notes")));
    ++fixtures;
  }
  EXPECT_GT(fixtures, 0);
}

// The fixture holds several functions with includes, globals, prototypes
// and comments and strings holding braces between them. Its result holds
// each function's own conversion, in order and byte for byte, and every
// line of the rest as an E comment, in order; every piece of the rest that
// is code is noted at its line.
TEST(EachFunction, EachFunctionIsItsOwnConversionAndNothingVanishes) {
  const std::string source = ReadFile(kFiles / "whole.c");
  ScratchBuffers scratch;
  const FileConversion result = ConvertEachFunction(source, scratch);
  std::vector<std::size_t> noted_lines;
  for (const FileNote& note : result.notes) {
    if (note.kind == FileNote::kNotAFunction) noted_lines.push_back(note.line);
  }

  std::size_t at = 0;
  std::size_t functions = 0;
  std::vector<std::size_t> code_lines;
  for (const SourcePiece& piece : FindFunctions(source)) {
    SCOPED_TRACE(testing::Message() << "piece at line " << piece.line);
    ASSERT_NE(piece.kind, PieceKind::kUnbalanced);
    if (piece.kind == PieceKind::kFunction) {
      const ConvertedSource own = ConvertSource(piece.text, scratch);
      const std::size_t found = result.e_text.find(own.header + own.body, at);
      ASSERT_NE(found, std::string::npos) << piece.name << " is not in the result";
      at = found + own.header.size() + own.body.size();
      ++functions;
      continue;
    }
    if (piece.code_line != 0) code_lines.push_back(piece.code_line);
    ForEachPiece(piece.text, kLineBreak, [&](std::string_view line) {
      line = TrimSpaces(line);
      if (line.empty()) return;
      const std::size_t found = result.e_text.find(line, at);
      ASSERT_NE(found, std::string::npos) << "‹" << line << "› is not kept";
      const std::size_t line_break = result.e_text.rfind(kLineBreak, found);
      const std::size_t line_begin =
          line_break == std::string::npos ? 0 : line_break + kLineBreak.size();
      EXPECT_EQ(result.e_text.substr(line_begin, 2), "' ")
          << "‹" << line << "› is not an E comment";
      at = found + line.size();
    });
  }
  EXPECT_EQ(functions, 3u);
  EXPECT_EQ(result.functions, 3u);
  EXPECT_EQ(noted_lines, code_lines);
  EXPECT_EQ(result.not_functions, code_lines.size());
  EXPECT_GE(code_lines.size(), 6u);
}

struct LayoutRow {
  std::string_view name, source, want, notes;
};

TEST(EachFunction, Layout) {
  const LayoutRow rows[] = {
      {"empty file", "", "", ""},
      {"only comments and blank lines: comments without notes",
       "\r\n// one\r\n\r\n/* two */\r\n\r\n", "' // one\r\n'\r\n' /* two */\r\n", ""},
      {"no function: the code is noted",
       "int x;   \r\n  int y;\r\n", "' int x;\r\n'   int y;\r\n",
       "-:1: note: not a function: int x;\n-:2: note: not a function: int y;\n"},
      {"functions with only blank lines between: one empty line",
       "void A(){a = 1;}\r\n\r\n\r\nvoid B(){b = 2;}",
       ".子程序 A\r\na = 1\r\n\r\n.子程序 B\r\nb = 2\r\n", ""},
      {"a comment after '}' on its line loses its indent",
       "void A(){a = 1;}   // end of A\r\nvoid B(){}",
       ".子程序 A\r\na = 1\r\n\r\n' // end of A\r\n\r\n.子程序 B\r\n", ""},
      {"untranslated lines name their function and count result lines",
       "int g;\r\nvoid A(){\r\nx == 1;\r\n}\r\n",
       "' int g;\r\n\r\n.子程序 A\r\nx == 1\r\n",
       "-:1: note: not a function: int g;\n"
       "-:4: note: in function 'A': C operator '==': x == 1\n"},
      {"unbalanced: the functions before it, the rest as comments",
       "void A(){}\r\nvoid B(){\r\n  if (x) {\r\n",
       ".子程序 A\r\n\r\n' void B(){\r\n'   if (x) {\r\n",
       "-:2: note: unbalanced braces: this '{' is not closed by the end of the "
       "file, so the rest is kept as comments: void B(){\n"},
  };
  ScratchBuffers scratch;
  for (const LayoutRow& row : rows) {
    SCOPED_TRACE(row.name);
    const FileConversion result = ConvertEachFunction(row.source, scratch);
    EXPECT_EQ(result.e_text, row.want);
    EXPECT_EQ(FormatNotes(result), row.notes);
  }
}

}  // namespace
}  // namespace c2e
