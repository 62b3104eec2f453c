// The function finder on whole files: each row names the functions it must
// find, the lines of the glue pieces that hold code, and where brace
// matching fails. Every row runs with LF and with CR LF line breaks, and
// every result is checked for what holds of all of them: the pieces give the
// file back, and their lines are where their texts start.
#include "engine/function_finder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace c2e {
namespace {

// Expected function piece. CheckPieces compares its text with the piece after WithCrLf in the CR
// LF run, and requires both piece.line and piece.code_line to equal line.
struct Function {
  std::string_view name;
  std::size_t line;
  std::string_view text;  // with LF line breaks
};

// One table case. glue_code_lines lists the code_line of each glue piece that has code, in source
// order. unbalanced_line is the code_line of the kUnbalanced piece. Rows that leave it out get 0
// from the default.
struct Row {
  std::string_view name;
  std::string_view source;  // with LF line breaks
  std::vector<Function> functions;
  std::vector<std::size_t> glue_code_lines;
  std::size_t unbalanced_line = 0;  // 0: the braces match
};

// Puts a CR before every LF, so "a\nb\n" becomes "a\r\nb\r\n". The number of LFs stays the same,
// so the line numbers in a row hold for both runs.
std::string WithCrLf(std::string_view text) {
  std::string out;
  for (const char byte : text) {
    if (byte == '\n') out.push_back('\r');
    out.push_back(byte);
  }
  return out;
}

std::size_t LineAt(std::string_view source, const char* at) {
  const auto before = source.substr(0, static_cast<std::size_t>(at - source.data()));
  std::size_t line = 1;
  for (const char byte : before) line += byte == '\n' ? 1 : 0;
  return line;
}

// Uses joined.size() as the running offset, so every piece must start exactly where the previous
// one ended. Together with the final equality, this means the pieces cover the source with no gap
// or overlap. Function pieces are matched to row.functions in order through next_function.
void CheckPieces(std::string_view source, bool crlf, const Row& row) {
  const std::vector<SourcePiece> pieces = FindFunctions(source);
  std::string joined;
  std::vector<std::size_t> glue_code_lines;
  std::size_t unbalanced_line = 0;
  std::size_t next_function = 0;
  for (const SourcePiece& piece : pieces) {
    SCOPED_TRACE(testing::Message() << "piece at line " << piece.line << ": ‹"
                                    << piece.text << "›");
    // Compares pointers rather than text: the piece must be a view into source itself, not a copy
    // with equal bytes.
    EXPECT_EQ(piece.text.data(), source.data() + joined.size());
    EXPECT_EQ(piece.line, LineAt(source, piece.text.data()));
    // Once the unbalanced piece has been seen, no further piece may follow it.
    EXPECT_EQ(unbalanced_line, 0u) << "a piece after the unbalanced one";
    joined.append(piece.text);
    // A code_line of 0 means the piece holds no code. Otherwise its code is a view of a single
    // line, without the LF or the CR before it.
    if (piece.code_line != 0) {
      EXPECT_EQ(piece.code_line, LineAt(source, piece.code.data()));
      EXPECT_EQ(piece.code.find('\n'), std::string_view::npos);
      EXPECT_FALSE(piece.code.ends_with('\r'));
    }
    switch (piece.kind) {
      case PieceKind::kFunction: {
        // ASSERT leaves CheckPieces here, so the index below cannot run past row.functions.
        ASSERT_LT(next_function, row.functions.size()) << "an extra function";
        const Function& want = row.functions[next_function++];
        EXPECT_EQ(piece.name, want.name);
        EXPECT_EQ(piece.line, want.line);
        EXPECT_EQ(piece.code_line, want.line);
        EXPECT_EQ(piece.text, crlf ? WithCrLf(want.text) : std::string(want.text));
        break;
      }
      case PieceKind::kGlue:
        // Only glue pieces that carry code are recorded; glue made only of comments or blank lines
        // leaves nothing in the list.
        if (piece.code_line != 0) glue_code_lines.push_back(piece.code_line);
        EXPECT_NE(piece.text, "");
        break;
      case PieceKind::kUnbalanced:
        // The code_line of this piece is where brace matching failed, and the piece must carry a
        // name.
        unbalanced_line = piece.code_line;
        EXPECT_FALSE(piece.name.empty());
        break;
    }
  }
  // The concatenated pieces must give the source back byte for byte.
  EXPECT_EQ(joined, source);
  EXPECT_EQ(next_function, row.functions.size()) << "functions missing";
  EXPECT_EQ(glue_code_lines, row.glue_code_lines);
  EXPECT_EQ(unbalanced_line, row.unbalanced_line);
}

TEST(FindFunctions, Table) {
  const Row rows[] = {
      {"ANSI head",
       "int Add(int a, int b)\n{\n  return a + b;\n}\n",
       {{"Add", 1, "int Add(int a, int b)\n{\n  return a + b;\n}"}},
       {}},
      {"K&R head with its declarations",
       "int Max(a, b)\nint a;\nint b;\n{\n  return a > b ? a : b;\n}\n",
       {{"Max", 1, "int Max(a, b)\nint a;\nint b;\n{\n  return a > b ? a : b;\n}"}},
       {}},
      {"K&R look-alike: a macro without ';' before declarations and a head",
       "DEFINE_LOCK(a)\nstatic int n;\nint Get(void) { return n; }\n",
       {{"Get", 3, "int Get(void) { return n; }"}},
       {1}},
      {"K&R look-alike ended by an initialiser",
       "FOO(a)\nint n = 2;\nvoid G(void) {}\n",
       {{"G", 3, "void G(void) {}"}},
       {1}},
      {"static inline and __attribute__ heads",
       "static inline int Twice(int x) { return 2 * x; }\n"
       "__attribute__((noinline)) void Slow(void)\n{\n}\n"
       "void Cold(void) __attribute__((cold));\n",
       {{"Twice", 1, "static inline int Twice(int x) { return 2 * x; }"},
        {"Slow", 2, "__attribute__((noinline)) void Slow(void)\n{\n}"}},
       {5}},
      {"macros before the head",
       "#define API extern\n#include <math.h>\nAPI void Run(float (&v)[3])\n{\n"
       "  v[0] = 1;\n}\n",
       {{"Run", 3, "API void Run(float (&v)[3])\n{\n  v[0] = 1;\n}"}},
       {1, 2}},
      {"a preprocessor line with continuations and braces",
       "#define BLOCK { \\\n  }  \\\n  {\nvoid F(void) {}\n",
       {{"F", 4, "void F(void) {}"}},
       {1}},
      {"braces in comments, strings and character literals",
       "// } {\n/* { */\nvoid F(void)\n{\n  char c = '}';\n"
       "  const char *s = \"{{\\\"}\";  // }\n  /* } */\n}\nint after;\n",
       {{"F", 3,
         "void F(void)\n{\n  char c = '}';\n  const char *s = \"{{\\\"}\";  // }\n"
         "  /* } */\n}"}},
       {9}},
      {"an apostrophe in #error ends with its line",
       "#error don't\nvoid F(void) {}\n",
       {{"F", 2, "void F(void) {}"}},
       {1}},
      {"#if 0 up to #else is a comment",
       "#if 0\nvoid Old(void) {\n#else\nvoid New(void) {\n#endif\n  Work();\n}\n",
       {{"New", 4, "void New(void) {\n#endif\n  Work();\n}"}},
       {}},
      {"#if 0 with nested groups and stray braces",
       "#if 0 /* off */\n#ifdef X\n}\n#endif\n}\n#endif\nvoid G(void) {}\n",
       {{"G", 7, "void G(void) {}"}},
       {}},
      {"#else of #if 1 is a comment",
       "#if 1\nvoid A(void) {\n#else\nvoid B(void) {\n#endif\n}\n",
       {{"A", 2, "void A(void) {\n#else\nvoid B(void) {\n#endif\n}"}},
       {1}},
      {"struct, enum, typedef and initialiser braces",
       "struct P { int x; };\nenum E { A, B };\nint t[] = { 1, 2 };\n"
       "typedef struct { int y; } Q;\nstruct P o = (struct P){ 1 };\n"
       "struct P Make(void) { struct P p = { 1 }; return p; }\n",
       {{"Make", 6, "struct P Make(void) { struct P p = { 1 }; return p; }"}},
       {1, 2, 3, 4, 5}},
      {"prototypes",
       "void F(void);\nint G(int a,\n      int b);\nint H();\nvoid F(void) {}\n",
       {{"F", 5, "void F(void) {}"}},
       {1, 2, 4}},
      {"extern \"C\" wrapper is searched inside",
       "#ifdef __cplusplus\nextern \"C\" {\n#endif\nvoid F(void) {}\n"
       "#ifdef __cplusplus\n}\n#endif\n",
       {{"F", 4, "void F(void) {}"}},
       {1, 2, 3, 5, 6, 7}},
      {"comments and blank lines before a head are glue",
       "int x; // the x\n\n// Twice.\n/* more */\nvoid T(void) {}\n",
       {{"T", 5, "void T(void) {}"}},
       {1}},
      {"a function returning a function pointer",
       "void (*Signal(int n, void (*f)(int)))(int)\n{\n  return f;\n}\n",
       {{"Signal", 1, "void (*Signal(int n, void (*f)(int)))(int)\n{\n  return f;\n}"}},
       {}},
      {"C++ member with a qualifier",
       "void Box::Clear() const\n{\n}\n",
       {{"Clear", 1, "void Box::Clear() const\n{\n}"}},
       {}},
      {"missing final brace: the functions before it are found",
       "void A(void) {}\nvoid B(void) {\n  if (x) {\n  }\n",
       {{"A", 1, "void A(void) {}"}},
       {},
       2},
      {"a brace that closes nothing",
       "void A(void) {}\n}\nvoid B(void) {}\n",
       {{"A", 1, "void A(void) {}"}},
       {},
       2},
      {"#if branches that each open a brace",
       "#ifdef W\nvoid F(int a) {\n#else\nvoid F(long a) {\n#endif\n}\n",
       {},
       {1},
       2},
      {"an extern \"C\" wrapper that is never closed",
       "extern \"C\" {\nvoid F(void) {}\n",
       {{"F", 2, "void F(void) {}"}},
       {1},
       1},
      {"no function at all",
       "#include <stdio.h>\nint x = 1;\n/* end */\nint y\n",
       {},
       {1, 2, 4}},
      {"only a comment", "/* { */\n", {}, {}},
      {"empty file", "", {}, {}},
  };
  // Each row runs as LF text and then as CR LF text, checked against the same expectations.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      SCOPED_TRACE("LF");
      CheckPieces(row.source, false, row);
    }
    {
      SCOPED_TRACE("CR LF");
      // crlf outlives CheckPieces, which holds views into it.
      const std::string crlf = WithCrLf(row.source);
      CheckPieces(crlf, true, row);
    }
  }
}

// Piece 0's text stops after the ';', but its code runs on to the end of that line: "int x = 1; //
// one", with the leading spaces skipped and the CR left out. The comment and line break after the
// item then form a glue piece with no code.
TEST(FindFunctions, GlueCodeIsTheRestOfItsLine) {
  const std::string_view source = "/* c */\r\n  int x = 1; // one\r\nvoid F() {}";
  const std::vector<SourcePiece> pieces = FindFunctions(source);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].text, "/* c */\r\n  int x = 1;");
  EXPECT_EQ(pieces[0].line, 1u);
  EXPECT_EQ(pieces[0].code_line, 2u);
  EXPECT_EQ(pieces[0].code, "int x = 1; // one");
  EXPECT_EQ(pieces[1].text, " // one\r\n");
  EXPECT_EQ(pieces[1].code_line, 0u);
  EXPECT_EQ(pieces[2].text, "void F() {}");
}

// Where items share a line, each keeps its own text; what follows an item on
// its line up to the next code stays with it.
TEST(FindFunctions, GlueCodeOfItemsOnOneLine) {
  // Local type that hides the table Row above for this test only.
  struct Row {
    std::string_view name, source;
    std::vector<std::string_view> codes;  // of the pieces with code, in order
  };
  const Row rows[] = {
      {"two items", "int a; int b;\r\n", {"int a;", "int b;"}},
      {"one long line", "float x;float x;float x;", {"float x;", "float x;", "float x;"}},
      {"a comment between", "int a; /* c */ int b;", {"int a;", "int b;"}},
      {"a comment after the last", "int a; int b; /* c */\r\n",
       {"int a;", "int b; /* c */"}},
      {"a comment that runs on", "int a; /* c\r\n d */ int b;", {"int a; /* c", "int b;"}},
      {"an item over lines", "struct P {\r\n int a; }; int b;", {"struct P {", "int b;"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string_view> codes;
    // Pieces with a code_line of 0 hold no code and are skipped.
    for (const SourcePiece& piece : FindFunctions(row.source)) {
      if (piece.code_line != 0) codes.push_back(piece.code);
    }
    EXPECT_EQ(codes, row.codes);
  }
}

}  // namespace
}  // namespace c2e
