// Per-stage tables: each row is one behaviour of the stage, with the input
// and the exact text it must give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/comments.h"
#include "engine/lines.h"
#include "engine/scratch.h"
#include "engine/signature.h"
#include "engine/statements.h"
#include "engine/subscripts.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace c2e {
namespace {

struct Row {
  std::string_view name, in, want;
};

TEST(TranslateSignature, Table) {
  const Row rows[] = {
      {"sample head",
       "void Rotate_Point3D(float theta, float nx, float ny, float nz, float "
       "(&ptIn)[3], float (&ptOut)[3])\r\n{",
       ".子程序 Rotate_Point3D\r\n.参数 theta, 小数型\r\n.参数 nx, 小数型\r\n"
       ".参数 ny, 小数型\r\n.参数 nz, 小数型\r\n.参数 ptIn, 小数型, 参考 数组\r\n"
       ".参数 ptOut, 小数型, 参考 数组\r\n"},
      {"no void: unchanged, brace included", "int f(int a)\r\n{",
       "int f(int a)\r\n{"},
      {"word before void dropped", "static void f(int a){",
       ".子程序 f\r\n.参数 a, 整数型\r\n"},
      {"array, reference, long, string, short",
       "void g(float b[], int &n, long c, string s, short t){",
       ".子程序 g\r\n.参数 b, 小数型, 数组\r\n.参数 n, 整数型, 参考\r\n"
       ".参数 c, 整数型\r\n.参数 s, 文本型\r\n.参数 t, 短整数型\r\n"},
      {"unknown type passes through untrimmed", "void h(double d, int a){",
       ".子程序 h\r\ndouble d\r\n.参数 a, 整数型\r\n"},
      {"unknown type after a comma keeps its space", "void h(int a, double d){",
       ".子程序 h\r\n.参数 a, 整数型\r\n double d\r\n"},
      {"two spaces between type and name keep the name", "void f(int  a){",
       ".子程序 f\r\n.参数 a, 整数型\r\n"},
      {"parameters over several lines",
       "void f(float a,\r\n       int b)\r\n{",
       ".子程序 f\r\n.参数 a, 小数型\r\n.参数 b, 整数型\r\n"},
      {"empty parameter list gives no extra line", "void f(){",
       ".子程序 f\r\n"},
      {"void parameter list gives no bare mark", "void f(void){",
       ".子程序 f\r\n"},
      {"one-piece parameter passes through", "void f(x){", ".子程序 f\r\nx\r\n"},
      {"no brace after void: the rest of the head", "void f(int a)",
       ".子程序 f\r\n.参数 a, 整数型\r\n"},
      {"inner parentheses survive in the name", "void f(int (&a)){",
       ".子程序 f\r\n.参数 a, 整数型, 参考 数组\r\n"},
      {"Chinese name passes through", "void 旋转(float 角度){",
       ".子程序 旋转\r\n.参数 角度, 小数型\r\n"},
      {"empty head", "", ""},
  };
  ScratchBuffers scratch;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TranslateSignature(row.in, scratch), row.want);
  }
}

TEST(ConvertComments, Table) {
  const Row rows[] = {
      {"sample line",
       "float len = sqrtf(nx); //单位化\r\nx;",
       "float len = sqrtf(nx); '单位化;\r\nx;"},
      {"second // belongs to the first comment", "a//b//c\r\n", "a'b//c;\r\n"},
      {"last line without a break runs to the end", "a; // tail", "a; ' tail;"},
      {"comment at the very end, empty", "a;//", "a;';"},
      {"two comments", "//x\r\n//y\r\n", "'x;\r\n'y;\r\n"},
      {"inside a string literal too", "s = \"http://x\";\r\n",
       "s = \"http:'x\";;\r\n"},
      {"no comment", "a = b / c;\r\n", "a = b / c;\r\n"},
      {"block comment is not a line comment", "/* x */ a;", "/* x */ a;"},
  };
  ScratchBuffers scratch;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ConvertComments(row.in), row.want);
  }
}

// A body cut anywhere but inside a "//" or a CR LF gives, part by part, the
// text of the whole: the first part leaves a comment open at its end, the
// second closes one it begins inside.
TEST(ConvertComments, InTwoPiecesAtEveryCut) {
  const std::string long_line(40, 'x');
  const std::string_view bodies[] = {
      "a; // b;c\r\nd;//\r\n//e",
      "///a//\r\n\r\n//\r//\n;",
      "//",
      "x",
  };
  std::vector<std::string> inputs(std::begin(bodies), std::end(bodies));
  inputs.push_back("//" + long_line + ";" + long_line);
  inputs.push_back(long_line + "\r\n" + long_line + "//" + long_line);
  for (const std::string& body : inputs) {
    SCOPED_TRACE(body);
    const std::string whole = ConvertComments(body);
    for (std::size_t cut = 0; cut <= body.size(); ++cut) {
      const auto splits = [&](char left, char right) {
        return cut > 0 && cut < body.size() && body[cut - 1] == left && body[cut] == right;
      };
      if (splits('/', '/') || splits('\r', '\n')) continue;
      SCOPED_TRACE(cut);
      const std::string_view view = body;
      const BodyPiece second = IsInLineComment(body, cut) ? BodyPiece::kAfterCutInComment
                                                          : BodyPiece::kWhole;
      EXPECT_EQ(ConvertComments(view.substr(0, cut), BodyPiece::kBeforeCut) +
                    ConvertComments(view.substr(cut), second),
                whole);
    }
  }
}

// Cut after every pair of ";", the three pieces give the whole text: the
// middle one told whether it begins in a comment (EndsInLineComment of the
// first), and the last told so of the first two.
TEST(ConvertComments, ThreePiecesGiveTheWholeText) {
  const std::string_view bodies[] = {
      "a; // b;c;d\r\ne;//;\r\n//f;g",
      "//;;;\r\n;//;\r;\n;",
      ";x;//y;;z",
  };
  for (const std::string_view body : bodies) {
    SCOPED_TRACE(body);
    const std::string whole = ConvertComments(body);
    for (std::size_t one = 1; one < body.size(); ++one) {
      if (body[one - 1] != ';') continue;
      for (std::size_t two = one + 1; two < body.size(); ++two) {
        if (body[two - 1] != ';') continue;
        SCOPED_TRACE(testing::Message() << one << " " << two);
        const std::string_view first = body.substr(0, one);
        const std::string_view middle = body.substr(one, two - one);
        const bool middle_in_comment = EndsInLineComment(first, false);
        const bool last_in_comment = EndsInLineComment(middle, middle_in_comment);
        EXPECT_EQ(middle_in_comment, IsInLineComment(body, one));
        EXPECT_EQ(last_in_comment, IsInLineComment(body, two));
        EXPECT_EQ(ConvertComments(first, BodyPiece::kBeforeCut) +
                      ConvertComments(middle, middle_in_comment
                                                  ? BodyPiece::kBetweenCutsInComment
                                                  : BodyPiece::kBeforeCut) +
                      ConvertComments(body.substr(two), last_in_comment
                                                            ? BodyPiece::kAfterCutInComment
                                                            : BodyPiece::kWhole),
                  whole);
      }
    }
  }
}

TEST(IsInLineComment, LastLineDecides) {
  const std::string far = std::string(100, 'x');
  struct Case {
    std::string name, body;
    std::size_t at;
    bool want;
  };
  const Case cases[] = {
      {"after //", "a;//b;", 5, true},
      {"on the //", "a;//b;", 3, false},
      {"a line break ends it", "//a\r\nb;", 6, false},
      {"a lone LF does not", "//a\nb;", 5, true},
      {"a lone CR does not", "//a\rb;", 5, true},
      {"a // far back on the same line", "//" + far + ";", 103, true},
      {"a line break far back", "//\r\n" + far + ";", 104, false},
      {"no comment on a long line", far + "/" + far, 201, false},
      {"the start of the text", "", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsInLineComment(c.body, c.at), c.want);
  }
}

TEST(RebaseSubscripts, Table) {
  const Row rows[] = {
      {"zero and positive", "ptOut[0] = ptIn[2];", "ptOut[1] = ptIn[3];"},
      {"declaration sizes", "float bug1[5][8]; string bug2[1];",
       "float bug1[6][9]; string bug2[2];"},
      {"longer number does not skip the next", "a[9] + b[1]", "a[10] + b[2]"},
      {"leading zeros dropped", "x[005][1]", "x[6][2]"},
      {"every spelling of zero", "a[0] b[ 0 ] c[00]", "a[1] b[1] c[1]"},
      {"spaces around a number", "a[ 1 ]", "a[2]"},
      {"sign", "a[+4]", "a[5]"},
      {"huge number", "a[99999999999999999999]", "a[100000000000000000000]"},
      {"names, expressions, negatives and empty stay",
       "a[i] a[k+1] a[-1] a[] a[2*i] a[\t1]",
       "a[i] a[k+1] a[-1] a[] a[2*i] a[\t1]"},
      {"nested subscripts, inside out", "a[idx[0]]", "a[idx[1]]"},
      {"two nested in one", "a[b[1]+c[2]]", "a[b[2]+c[3]]"},
      {"open bracket without close ends the pass", "a[1] b[2 c", "a[2] b[2 c"},
      {"close without open", "x] a[1]", "x] a[2]"},
      {"brackets in comments count", "'see [0];", "'see [1];"},
      {"multi-byte text around", "数组[0]=\u3000[3]", "数组[1]=\u3000[4]"},
      {"dense small subscripts across blocks", "[0][1][2][3][4][5][8][9][10][19][29]",
       "[1][2][3][4][5][6][9][10][11][20][30]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RebaseSubscripts(row.in), row.want);
  }
}

// A "]" reaches back no further than the "]" before it, so a text cut just
// after each "]" rebases piece by piece as it does whole. The pieces are
// short and go byte by byte; the whole text goes in blocks of sixteen,
// where one-digit subscripts are raised a block at a time.
TEST(RebaseSubscripts, InBlocksAsPieceByPiece) {
  const std::string_view bytes = "[[[]]]]0189 a-+";
  std::uint32_t state = 7;
  const auto random = [&state](std::size_t n) {
    state = state * 1103515245u + 12345u;
    return static_cast<std::size_t>(state >> 8) % n;
  };
  const std::string_view shapes[] = {"[0]", "[8]", "[9]", "[1]", "[10]", "a[", "]", " "};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const std::size_t size = random(70);
    while (text.size() < size) {
      if (random(2) == 0) {
        text += shapes[random(std::size(shapes))];
      } else {
        text += bytes[random(bytes.size())];
      }
    }
    std::string pieces;
    for (std::size_t begin = 0; begin < text.size();) {
      const std::size_t close = text.find(']', begin);
      const std::size_t end = close == std::string::npos ? text.size() : close + 1;
      pieces += RebaseSubscripts(std::string_view(text).substr(begin, end - begin));
      begin = end;
    }
    SCOPED_TRACE(text);
    ASSERT_EQ(RebaseSubscripts(text), pieces);
  }
}

TEST(BreakAtSemicolons, Table) {
  const Row rows[] = {
      {"statements over lines", "a = 1;\r\nb = 2 +\r\n  c;", "a = 1\r\nb = 2 +  c\r\n"},
      {"runs of both", ";;\r\n\r\n;x;;", "\r\n\r\n\r\nx\r\n\r\n"},
      {"a break the deletion brings together stays", "a\r\r\n\nb", "a\r\nb"},
      {"lone CR and LF stay", "a\rb\nc\r", "a\rb\nc\r"},
      {"CR before a semicolon", "a\r;b", "a\r\r\nb"},
      {"across sixteen-byte blocks",
       "0123456789abcd;\r\n0123456789abcdef;;\r", "0123456789abcd\r\n0123456789abcdef\r\n\r\n\r"},
      {"a semicolon that ends its line, then a run or the end",
       "a;\r\nb;\r\n;c;\r\n\r\nd;\r\n\re;\r\n", "a\r\nb\r\n\r\nc\r\nd\r\n\re\r\n"},
      {"nothing to do", "\u3000x = 1", "\u3000x = 1"},
      {"empty", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(BreakAtSemicolons(row.in), row.want);
  }
  // Long runs go out in pieces; every piece must land.
  EXPECT_EQ(BreakAtSemicolons(std::string(10000, ';')), [] {
    std::string want;
    for (int i = 0; i < 10000; ++i) want += "\r\n";
    return want;
  }());
}

// Long mixed texts give what the two replacements give one after the other:
// every CR LF deleted, then every ";" made a line break. They cross the
// sixteen-byte blocks and the places where room is made at every offset.
TEST(BreakAtSemicolons, LongTextsAsTwoReplacements) {
  constexpr std::string_view kTokens[] = {";", "\r\n", "\r", "\n", "x", "a = b + c",
                                          ";\r\n", ";;", "0123456789abcdefghij", "\u3000"};
  std::uint32_t state = 12345;
  for (int text = 0; text < 20; ++text) {
    SCOPED_TRACE(text);
    std::string in;
    while (in.size() < 20000) {
      state = state * 1103515245u + 12345u;
      in += kTokens[(state >> 16) % std::size(kTokens)];
    }
    const std::string want = ReplaceAll(ReplaceAll(in, "\r\n", ""), ";", "\r\n");
    const std::string got = BreakAtSemicolons(in);
    const auto differ = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    EXPECT_TRUE(got == want) << "first difference at byte " << (differ.first - got.begin());
  }
}

// Kept as names and written out in pieces of any size, the declarations are
// the text that the joined translation puts between prefix and statements:
// long names and mapped ones too, the latest first.
TEST(TranslateStatementsKeepingNames, DeclarationsInPiecesAsJoined) {
  std::string body = "float a;\r\nx *= 2\r\nfloat b = 1\r\nfloat ";
  body.append(300, 'n');
  body += " = 2\r\nfloat c*d\r\n' note\r\nfloat 甲\r\n";
  std::string joined;
  std::string spare;
  const Declarations joined_declarations =
      TranslateStatementsMappingSymbols(body, joined, spare, "H\r\n");
  std::string statements;
  std::string names;
  const Declarations kept = TranslateStatementsKeepingNames(body, statements, names, "H\r\n");
  EXPECT_EQ(kept.size, joined_declarations.size);
  EXPECT_EQ(kept.count, 5u);
  EXPECT_EQ(joined_declarations.count, 5u);
  for (const std::size_t about : {1, 20, 40, 1000, 1 << 20}) {
    SCOPED_TRACE(about);
    std::string text = "H\r\n";
    std::string piece = "old";
    std::string_view rest = names;
    while (!rest.empty()) {
      const std::string_view declarations = NextDeclarations(rest, piece, about);
      ASSERT_FALSE(declarations.empty());
      text.append(declarations);
    }
    text.append(std::string_view(statements).substr(3));
    EXPECT_EQ(text, joined);
  }
}

TEST(TranslateStatements, Table) {
  const Row rows[] = {
      {"float declaration moves to the top",
       "float len = sqrtf(nx)\r\nx = 1\r\nfloat s = 1",
       ".局部变量 s ,小数型\r\n.局部变量 len ,小数型\r\n"
       "len = sqrtf(nx)\r\nx = 1\r\ns = 1\r\n"},
      {"float without = declares the name before [",
       "float bug1[6][9]\r\nfloat x",
       ".局部变量 x,小数型\r\n.局部变量 bug1,小数型\r\nbug1[6][9]\r\nx\r\n"},
      {"cast keeps its float", "float a = (float )b",
       ".局部变量 a ,小数型\r\na = (float )b\r\n"},
      {"compound operators", "x*=2\r\nnx /= len\r\nny += len\r\nk -= 1",
       "x= x*2\r\nnx = nx / len\r\nny = ny + len\r\nk = k - 1\r\n"},
      {"*= wins over an earlier /=", "a /= b *= c", "a /= b = a /= b * c\r\n"},
      {"second piece is all after the first operator", "a *= b *= c",
       "a = a * b *= c\r\n"},
      {"operator at the end", "x *=", "x = x *\r\n"},
      {"operators in comments and declarations before", "' a *= b\r\nfloat c /= d\r\nx += 1",
       ".局部变量 c /,小数型\r\n' a *= b\r\nc /= d\r\nx = x + 1\r\n"},
      {"operators past sixteen bytes and at a block's edge",
       "0123456789abcdefghij -= 1\r\n0123456789abcde*=1\r\nlong_target_name_x/=2\r\ny=1+=2",
       "0123456789abcdefghij = 0123456789abcdefghij - 1\r\n0123456789abcde= 0123456789abcde*1\r\n"
       "long_target_name_x= long_target_name_x/2\r\ny=1= y=1+2\r\n"},
      {"increments and decrements", "i++\r\nnz ++\r\nj--",
       "i= i+1\r\nnz = nz +1\r\nj= j-1\r\n"},
      {"only a final ++ counts", "++i\r\nk++)", "++i\r\nk++)\r\n"},
      {"target holding = passes through", "x = y++\r\nx = y--",
       "x = y++\r\nx = y--\r\n"},
      {"other declarations stay", "int k = 0\r\nstring s\r\nconst float x = 1",
       "int k = 0\r\nstring s\r\nconst float x = 1\r\n"},
      {"trailing full-width space trimmed", "x = 1\u3000\r\ny", "x = 1\r\ny\r\n"},
      {"every line trimmed, blank lines stay empty",
       " \u3000 a = b \t\r\n   \r\n\r\nc",
       "a = b\r\n\r\n\r\nc\r\n"},
      {"E comments pass untouched", "' uses C++\r\n' x /= 2\r\n'float y",
       "' uses C++\r\n' x /= 2\r\n'float y\r\n"},
      {"empty body", "", ""},
      {"runs of empty lines around statements", "\r\n\r\ni++\r\n\r\n",
       "\r\n\r\ni= i+1\r\n\r\n"},
      {"trailing line break gives no extra line", "a\r\n", "a\r\n"},
      {"short declarations with text after them, which may be read ahead",
       "float x\r\nfloat  y\r\nfloat z [2]\r\nfloat w = 1\r\nfloat u=2\r\n"
       "k = 0 and some more text after the declarations",
       ".局部变量 u,小数型\r\n.局部变量 w ,小数型\r\n.局部变量 z,小数型\r\n"
       ".局部变量 y,小数型\r\n.局部变量 x,小数型\r\n"
       "x\r\n y\r\nz [2]\r\nw = 1\r\nu=2\r\n"
       "k = 0 and some more text after the declarations\r\n"},
  };
  std::string roomy;  // has room for every row's text
  std::string spare;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TranslateStatements(row.in), row.want);
    roomy.reserve(4096);
    TranslateStatements(row.in, roomy, spare);
    EXPECT_EQ(roomy, row.want);
  }
  // Many declarations, more than are written in one piece, into a fresh
  // buffer and into one with room for them.
  std::string body;
  std::string declarations;
  std::string statements;
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
  // a literal joined to a temporary string.
  std::vector<std::string> lines;
  for (int i = 0; i < 5000; ++i) {
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'n');
    body.append("float ").append(name).append("\r\n");
    lines.push_back(std::string(".局部变量 ").append(name).append(",小数型\r\n"));
    statements.append(name).append("\r\n");
  }
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) declarations += *line;
  EXPECT_EQ(TranslateStatements(body), declarations + statements);
  roomy.reserve(2 * (declarations.size() + statements.size()));
  TranslateStatements(body, roomy, spare);
  EXPECT_EQ(roomy, declarations + statements);
  // Names of every length wait for the top, around the sizes that are
  // copied in one piece and around the one-byte lengths.
  for (const std::size_t size : {std::size_t{15}, std::size_t{16}, std::size_t{30},
                                 std::size_t{31}, std::size_t{254}, std::size_t{255},
                                 std::size_t{300}}) {
    SCOPED_TRACE(size);
    const std::string name(size, 'n');
    EXPECT_EQ(TranslateStatements("float a\r\nfloat " + name + "\r\nfloat b"),
              ".局部变量 b,小数型\r\n.局部变量 " + name + ",小数型\r\n"
              ".局部变量 a,小数型\r\na\r\n" + name + "\r\nb\r\n");
  }
}

// The pipeline's single pass must give what the two stages give one after
// the other, including at the places where it hands a piece of its text to
// the mapping and in the declarations, which skip the mapping.
TEST(TranslateStatementsMappingSymbols, EqualsBothStages) {
  std::string long_line;
  while (long_line.size() < 40000) long_line += "a*sinf(b)/cosf ";
  const std::string long_lines = "x *= " + long_line + "\r\nfloat " + long_line +
                                 "= 1\r\n" + long_line + "k++\r\nsqrtf(y)";
  std::string long_body;
  for (int i = 0; long_body.size() < 70000; ++i) {
    long_body += i % 3 == 0 ? "float s" + std::to_string(i) + "*cosf = sinf(x)/2;" : "";
    long_body += "a *= sqrtf(b)\r\n\r\nc/=d\r\nk++\r\n' x*y\r\n";
  }
  const Row rows[] = {
      {"signs and names in every kind of line",
       "float len = sqrtf(nx * nx)\r\nx *= cosf(t)/2\r\nk++\r\n' a/b\r\nfloat *p", ""},
      {"declared names with symbols", "float f\r\nfloat sinf\r\nfloat a/b = 1", ""},
      {"declared names with and without symbols, text after them",
       "float f\r\nfloat x\r\nfloat sinf = 1\r\nfloat a*b\r\nfloat y = f\r\n"
       "k = 0 and some more text after the declarations", ""},
      {"spelled-out signs", "x*=2\r\nnx /= len\r\na /= b *= c", ""},
      {"empty lines between", "\r\n\r\nsinf(x)\r\n\r\n", ""},
      {"nothing", "", ""},
      {"past several pieces", long_body, ""},
      {"lines longer than a piece", long_lines, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string out;
    std::string spare;
    TranslateStatementsMappingSymbols(row.in, out, spare, "H\r\n");
    EXPECT_EQ(out, "H\r\n" + MapSymbols(TranslateStatements(row.in)));
  }
}

TEST(MapSymbols, Table) {
  const Row rows[] = {
      {"operators", "nx * nx / len", "nx × nx ÷ len"},
      {"sqrtf", "sqrtf(nx * nx + ny * ny)", "求平方根(nx × nx + ny × ny)"},
      {"cosf and sinf", "cosf(theta) sinf(theta)", "求余弦(theta) 求正弦 (theta)"},
      {"identifiers that contain a name stay",
       "mysinf sinf2 cosf_x _sqrtf sqrtfcosf", "mysinf sinf2 cosf_x _sqrtf sqrtfcosf"},
      {"names without f stay", "sqrt(x) cos(x) sin(x)", "sqrt(x) cos(x) sin(x)"},
      {"at both ends of the text", "sinf", "求正弦 "},
      {"next to non-ASCII text", "值sinf(x)", "值求正弦 (x)"},
      {"next to mapped signs", "a/sinf*b", "a÷求正弦 ×b"},
      {"signs map everywhere", "' a/b \"x*y\"", "' a÷b \"x×y\""},
      {"names across eight-byte windows", "1234567sqrtf 123456 sinf(x)\u3000\u3000*/",
       "1234567sqrtf 123456 求正弦 (x)\u3000\u3000×÷"},
      {"long text with nothing to map", "\u3000局部变量 xyz,小数型\r\n",
       "\u3000局部变量 xyz,小数型\r\n"},
      {"a separated name across windows", "abcdefg(cosf)", "abcdefg(求余弦)"},
      {"name ending where a sixteen-byte block ends", "0123456789a cosf*", "0123456789a 求余弦×"},
      {"f that ends no name", "if f() xf cosff osf f", "if f() xf cosff osf f"},
      {"name at the very start", "sqrtf", "求平方根"},
  };
  ScratchBuffers scratch;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MapSymbols(row.in), row.want);
  }
}

// Long texts, so that the names fall on the places where the mapping makes
// room for more output: a name found at its "f" is taken back from what went
// out before, which may be before the room was made. Runs without a hit of
// every length up to 40 stand before the names, so that the mapping's
// sixteen-byte steps end anywhere in them.
TEST(MapSymbols, NamesWhereverRoomIsMade) {
  std::string in;
  std::string want;
  for (int i = 0; i < 4000; ++i) {
    const std::string run(static_cast<std::size_t>(i * 7 % 41), 'g');
    in += run + " sqrtf;a*sinf(t)/cosf ";
    want += run + " 求平方根;a×求正弦 (t)÷求余弦 ";
  }
  const std::string got = MapSymbols(in);
  const auto differ = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << "first difference at byte " << (differ.first - got.begin());
}

}  // namespace
}  // namespace c2e
