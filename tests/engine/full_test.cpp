// The full translation, construct by construct: each row is a C function and
// the E text it must give (after the ".版本 2" head; "\n" stands for CR LF).
#include "engine/full/full.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/full/preprocess.h"
#include "engine/full/translate.h"
#include "engine/sample.h"
#include "tests/engine/read_file.h"

namespace c2e {
namespace {

namespace fs = std::filesystem;

// Every text ConvertFull returns is expected to open with this head. In UTF-8 it is 13 bytes: the
// dot, two 3-byte characters, a blank, the digit and two CR LF pairs. Body strips it before
// comparing.
constexpr std::string_view kHead = ".版本 2\r\n\r\n";

// Turns each CR LF pair into LF by skipping the CR, so the expected texts in the tables can be
// written with "\n". A CR that no LF follows is kept, including one as the last byte: "a\r\nb\r"
// gives "a\nb\r", so a stray CR still shows up in a mismatch.
std::string WithLf(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The i + 1 < size test keeps the look-ahead inside the text, so a CR at the very end is
    // copied as it is.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

// The E text after the head, with LF line breaks.
std::string Body(std::string_view c) {
  // The one-argument form reads no headers ahead, so every type and macro a row uses must come
  // from its own source.
  const FullConversion result = ConvertFull(c);
  std::string_view text = result.text;
  // EXPECT rather than ASSERT: a missing head is reported, and the caller still compares the whole
  // text, so the mismatch shows what came out instead.
  EXPECT_TRUE(text.starts_with(kHead)) << text;
  // Only a text that has the head loses it; any other text is returned whole, and the comparison
  // then fails on its first line.
  if (text.starts_with(kHead)) text.remove_prefix(kHead.size());
  return WithLf(text);
}

// One row of a table: name labels a failure through SCOPED_TRACE, c is the C source, and want is
// the expected body after the head, with LF breaks.
struct Case {
  std::string_view name, c, want;
};

// Every row runs even after one fails, since each comparison is an EXPECT; the trace puts the
// row's name into the failure message.
void Check(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    EXPECT_EQ(Body(c->c), c->want);
  }
}

// Takes the row count N from the array's type, so a table is passed as it stands and adding a row
// changes no count.
template <std::size_t N>
void Check(const Case (&cases)[N]) {
  Check(cases, cases + N);
}

// A row with two functions expects exactly one empty line between their subroutines, and a
// function-like macro or attribute around the head leaves only the type and the name.
TEST(FullHeads, ParametersAndReturnTypes) {
  // Scalar mapping as the rows fix it: char and unsigned char become 字节型, long stays 整数型 and long
  // long is 长整数型. A pointer parameter that is only dereferenced is 参考, and one that is indexed is
  // 参考 数组. In the third row the float sum stored into an int element gets 绝对取整, and v[0] is v [1].
  const Case cases[] = {
      {"void, no parameters", "void f(void) {}", ".子程序 f\n\n"},
      {"every scalar type",
       "double f(char a, unsigned char b, short c, int d, long e, long long g, float h, bool i) { return 0; }",
       ".子程序 f, 双精度小数型\n.参数 a, 字节型\n.参数 b, 字节型\n.参数 c, 短整数型\n.参数 d, 整数型\n"
       ".参数 e, 整数型\n.参数 g, 长整数型\n.参数 h, 小数型\n.参数 i, 逻辑型\n\n返回 (0)\n"},
      {"references, out-pointers and arrays",
       "void f(int &r, int *out, const float a[], float (&m)[3], int *v) { r = 1; *out = 2; v[0] = a[0] + m[0]; }",
       ".子程序 f\n.参数 r, 整数型, 参考\n.参数 out, 整数型, 参考\n.参数 a, 小数型, 参考 数组\n"
       ".参数 m, 小数型, 参考 数组\n.参数 v, 整数型, 参考 数组\n\nr ＝ 1\nout ＝ 2\n"
       "v [1] ＝ 绝对取整 (a [1] ＋ m [1])\n"},
      {"a function pointer parameter is a 子程序指针, passed on as it is",
       "int f(int x, boolean(*done)(line_t*), void (*g)(int, int (*)(int))) { walk(done, x); return x; }",
       ".子程序 f, 整数型\n.参数 x, 整数型\n.参数 done, 子程序指针\n.参数 g, 子程序指针\n\n"
       "walk (done, x)\n返回 (x)\n"},
      {"text parameter and return", "const char *f(const char *s) { return s; }",
       ".子程序 f, 文本型\n.参数 s, 文本型\n\n返回 (s)\n"},
      {"unknown type names taken as written", "Vec3 f(Vec3 v) { return v; }",
       ".子程序 f, Vec3\n.参数 v, Vec3\n\n返回 (v)\n"},
      {"a macro before the type is dropped",
       "RMAPI float f(float a) { return a; }\nRMAPI Vec2 g(Vec2 v) { return v; }",
       ".子程序 f, 小数型\n.参数 a, 小数型\n\n返回 (a)\n\n.子程序 g, Vec2\n.参数 v, Vec2\n\n返回 (v)\n"},
      {"a macro around the return type, one between type and name, attributes",
       "GLOBAL(void)\nf(int a) { }\nLOCAL(unsigned char) g(int x) { return x; }\n"
       "int32_t LV_ATTRIBUTE_FAST_MEM h(int16_t x) { return x; }\n"
       "__attribute__((always_inline)) int k(void) { return 1; }\n"
       "__declspec(naked) int m(void) { return 2; }",
       ".子程序 f\n.参数 a, 整数型\n\n\n"
       ".子程序 g, 字节型\n.参数 x, 整数型\n\n返回 (x)\n\n"
       ".子程序 h, 整数型\n.参数 x, 短整数型\n\n返回 (x)\n\n"
       ".子程序 k, 整数型\n\n返回 (1)\n\n.子程序 m, 整数型\n\n返回 (2)\n"},
      {"what E cannot declare follows the declarations, which a comment would end",
       "Foo *g(int n, ...) { int k = n; }",
       ".子程序 g\n.参数 n, 整数型\n.局部变量 k, 整数型\n\n' C: Foo *\n' C: ...\nk ＝ n\n"},
      {"a typedef of a scalar type of the text is that type wherever it is used",
       "typedef float real;\ntypedef unsigned\n  char byte_t;\n"
       "real Half(real x, float32_t y) { real h = x / 2; byte_t b = (byte_t)h; return h + b + y; }",
       "' typedef float real;\n' typedef unsigned\n'   char byte_t;\n\n"
       ".子程序 Half, 小数型\n.参数 x, 小数型\n.参数 y, 小数型\n.局部变量 h, 小数型\n.局部变量 b, 字节型\n\n"
       "h ＝ x ÷ 2\nb ＝ 绝对取整 (h)\n返回 (h ＋ b ＋ y)\n"},
      {"two functions, one empty line between", "int a() { return 1; }\nint b() { return 2; }",
       ".子程序 a, 整数型\n\n返回 (1)\n\n.子程序 b, 整数型\n\n返回 (2)\n"},
  };
  // Each row is converted alone, so a typedef or struct a row needs is part of that row's own
  // source.
  Check(cases);
}

// A static with a non-zero first value gets a second static flag, n_已赋初值, tested through 取反, so
// the value is set on the first call only. A dimension that is no number is declared as "0", and
// 重定义数组 sizes it where C declares it.
TEST(FullDeclarations, HoistedWithInitialisersInPlace) {
  // Declarations anywhere in the body become .局部变量 lines before the first statement, and only an
  // initialiser stays at its place as a statement. Dimensions are text in the fourth field, "2,4"
  // for c[2][4]. A name declared again in another scope or with another type takes the next suffix
  // that no name of the function uses: with i_2 and i_3 taken, the second i is i_4.
  const Case cases[] = {
      {"several names, arrays, static",
       "void f() { int a = 1, b[3], c[2][4]; static double s; float x = 2.5f; a = b[0]; }",
       ".子程序 f\n.局部变量 a, 整数型\n.局部变量 b, 整数型, , \"3\"\n.局部变量 c, 整数型, , \"2,4\"\n"
       ".局部变量 s, 双精度小数型, 静态\n.局部变量 x, 小数型\n\na ＝ 1\nx ＝ 2.5\na ＝ b [1]\n"},
      {"a named type with a qualifier after it",
       "real f(void) { real const k = 2; return k; }",
       ".子程序 f, real\n.局部变量 k, real\n\nk ＝ 2\n返回 (k)\n"},
      {"array initialiser element by element",
       "void f() { int v[] = {4, 5}; double m[2][2] = {{1, 2}, {3, 4}}; }",
       ".子程序 f\n.局部变量 v, 整数型, , \"2\"\n.局部变量 m, 双精度小数型, , \"2,2\"\n\n"
       "v [1] ＝ 4\nv [2] ＝ 5\nm [1] [1] ＝ 1\nm [1] [2] ＝ 2\nm [2] [1] ＝ 3\nm [2] [2] ＝ 4\n"},
      {"same name in two blocks with two types gets a second name",
       "void f(int n) { if (n) { int t = 1; n = t; } else { double t = 0.5; n = t; } }",
       ".子程序 f\n.参数 n, 整数型\n.局部变量 t, 整数型\n.局部变量 t_2, 双精度小数型\n\n"
       ".如果 (n ≠ 0)\n    t ＝ 1\n    n ＝ t\n.否则\n    t_2 ＝ 0.5\n    n ＝ 绝对取整 (t_2)\n.如果结束\n"},
      {"two statics of one name in two blocks stay two variables",
       "int f(int n) { if (n) { static int c; c += n; return c; } static int c; c -= n; return c; }",
       ".子程序 f, 整数型\n.参数 n, 整数型\n.局部变量 c, 整数型, 静态\n.局部变量 c_2, 整数型, 静态\n\n"
       ".如果真 (n ≠ 0)\n    c ＝ c ＋ n\n    返回 (c)\n.如果真结束\nc_2 ＝ c_2 － n\n返回 (c_2)\n"},
      {"the second name is no other name of the function",
       "int f(int i_2) { int i_3 = 0; { int i = 1; i_3 += i; } { int i = 2; i_3 += i; } return i_3 + i_2; }",
       ".子程序 f, 整数型\n.参数 i_2, 整数型\n.局部变量 i_3, 整数型\n.局部变量 i, 整数型\n"
       ".局部变量 i_4, 整数型\n\ni_3 ＝ 0\ni ＝ 1\ni_3 ＝ i_3 ＋ i\ni_4 ＝ 2\ni_3 ＝ i_3 ＋ i_4\n返回 (i_3 ＋ i_2)\n"},
      {"a shadowing local gets a second name",
       "int f(int x) { int s = x; { int s = 2; x = s; } return s + x; }",
       ".子程序 f, 整数型\n.参数 x, 整数型\n.局部变量 s, 整数型\n.局部变量 s_2, 整数型\n\n"
       "s ＝ x\ns_2 ＝ 2\nx ＝ s_2\n返回 (s ＋ x)\n"},
      {"a variable named as one of E's words gets a second name",
       "int f(int 或, int n) { int 真 = n; return 或 + 真; }",
       ".子程序 f, 整数型\n.参数 或_2, 整数型\n.参数 n, 整数型\n.局部变量 真_2, 整数型\n\n真_2 ＝ n\n返回 (或_2 ＋ 真_2)\n"},
      {"C++'s new and delete are names in C",
       "double f(double x) { double new = 0.5, delete = x; new -= delete; return x / new; }",
       ".子程序 f, 双精度小数型\n.参数 x, 双精度小数型\n.局部变量 new, 双精度小数型\n"
       ".局部变量 delete, 双精度小数型\n\nnew ＝ 0.5\ndelete ＝ x\nnew ＝ new － delete\n返回 (x ÷ new)\n"},
      {"a variable named as a word the translation gives a meaning gets a second name",
       "int f(int NULL) { int true = NULL > 0, M_PI = 2; return true + M_PI; }",
       ".子程序 f, 整数型\n.参数 NULL_2, 整数型\n.局部变量 true_2, 整数型\n.局部变量 M_PI_2, 整数型\n\n"
       ".如果 (NULL_2 ＞ 0)\n    true_2 ＝ 1\n.否则\n    true_2 ＝ 0\n.如果结束\nM_PI_2 ＝ 2\n"
       "返回 (true_2 ＋ M_PI_2)\n"},
      {"static with a value: set once, remembered by a second static",
       "void f() { static int n = 5; n++; }",
       ".子程序 f\n.局部变量 n, 整数型, 静态\n.局部变量 n_已赋初值, 逻辑型, 静态\n\n"
       ".如果真 (取反 (n_已赋初值))\n    n ＝ 5\n    n_已赋初值 ＝ 真\n.如果真结束\nn ＝ n ＋ 1\n"},
      {"dimensions that are no numbers: sized where C declares",
       "void f(int n) { double w[n + 1][N]; w[0][0] = 1; }",
       ".子程序 f\n.参数 n, 整数型\n.局部变量 w, 双精度小数型, , \"0\"\n\n重定义数组 (w, 假, n ＋ 1, N)\n"
       "w [1] [1] ＝ 1\n"},
      {"a struct of the same text: its initialiser list member by member, zeros E holds already",
       "typedef struct { float x, y; } Vec2;\nstruct P { int a; double b; bool c; };\n"
       "double f(int n) { Vec2 v = {0.0f, 1.5f}; struct P p = { n }; return v.y + p.b; }",
       ".数据类型 Vec2\n    .成员 x, 小数型\n    .成员 y, 小数型\n\n"
       ".数据类型 P\n    .成员 a, 整数型\n    .成员 b, 双精度小数型\n    .成员 c, 逻辑型\n\n"
       ".子程序 f, 双精度小数型\n.参数 n, 整数型\n.局部变量 v, Vec2\n.局部变量 p, P\n\n"
       "v.y ＝ 1.5\np.a ＝ n\n返回 (v.y ＋ p.b)\n"},
      {"struct members of sized types as declarations take them: a uint16_t keeps 16 bits",
       "typedef struct { uint16_t n; int8_t s; size_t k; } R;\n"
       "int f(int a) { R r = { a }; return r.n; }",
       ".数据类型 R\n    .成员 n, 整数型\n    .成员 s, 短整数型\n    .成员 k, 整数型\n\n"
       ".子程序 f, 整数型\n.参数 a, 整数型\n.局部变量 r, R\n\n"
       "r.n ＝ 位与 (a, 65535)\n返回 (r.n)\n"},
      {"pointer members hold addresses; the struct's other members translate, a use of a pointer member stays C",
       "struct Node { struct Node *next, *prev; void *user; void (*visit)(struct Node *, int); float *rows[2]; int v; };\n"
       "int f(struct Node *n) { n->v = n->v + 1; return n->v; }",
       ".数据类型 Node\n    .成员 next, 整数型, , , struct Node *\n    .成员 prev, 整数型, , , struct Node *\n"
       "    .成员 user, 整数型, , , void *\n    .成员 visit, 整数型, , , void (*)(...)\n"
       "    .成员 rows, 整数型, , \"2\", float *\n    .成员 v, 整数型\n\n"
       ".子程序 f, 整数型\n.参数 n, Node, 参考\n\nn.v ＝ n.v ＋ 1\n返回 (n.v)\n"},
      {"the fast and least types of stdint.h, at 32-bit Windows' widths",
       "int f(uint_fast8_t a, int_least16_t b, uint_fast32_t c) { return a + b + (int)c; }",
       ".子程序 f, 整数型\n.参数 a, 字节型\n.参数 b, 短整数型\n.参数 c, 整数型\n\n返回 (a ＋ b ＋ c)\n"},
      {"a nested struct is a data type of its own, named after the struct and the member; a member of a "
       "typedef of a function pointer holds an address",
       "typedef void (*Visit)(int);\nstruct Body { float m; struct { struct Body *root; float idle; } sleeping; Visit v; };\n"
       "float f(struct Body *b) { b->sleeping.idle += b->m; return b->sleeping.idle; }",
       ".数据类型 Body_sleeping\n    .成员 root, 整数型, , , struct Body *\n    .成员 idle, 小数型\n\n"
       ".数据类型 Body\n    .成员 m, 小数型\n    .成员 sleeping, Body_sleeping\n    .成员 v, 整数型, , , Visit\n\n"
       "' C: typedef void (*Visit)(int);\n\n"
       ".子程序 f, 小数型\n.参数 b, Body, 参考\n\nb.sleeping.idle ＝ b.sleeping.idle ＋ b.m\n返回 (b.sleeping.idle)\n"},
      {"text local from a char array", "void f() { char s[] = \"hi\"; g(s); }",
       ".子程序 f\n.局部变量 s, 文本型\n\ns ＝ “hi”\ng (s)\n"},
  };
  // Structs of the text come out as .数据类型 blocks ahead of the subroutines. Zero values in an
  // initialiser list write nothing, since E's locals start zeroed. A uint16_t member set from an
  // int gets 位与 (a, 65535), so it keeps its 16 bits. A pointer member is an 整数型 with the C type in
  // its last field.
  Check(cases);
}

// Division takes its form from the operand types. int / int is 绝对取整 (a ÷ b), which drops the
// fraction E's ÷ keeps, while a double on either side leaves a plain ÷. % becomes 求余数 (a, b). A
// number used as a condition is compared with zero, so a && !b reads a ≠ 0 且 b ＝ 0.
TEST(FullExpressions, OperatorsTypesAndPrecedence) {
  // Bit operators become nested calls taken from the left: (a & b) | (a ^ ~b) | a << 2 | b >> 1 is
  // three 位或 deep. A comparison stored into an int becomes a .如果 block that sets 1 or 0.
  const Case cases[] = {
      {"integer division and remainder",
       "int f(int a, int b) { return a / b + a % b; }",
       ".子程序 f, 整数型\n.参数 a, 整数型\n.参数 b, 整数型\n\n返回 (绝对取整 (a ÷ b) ＋ 求余数 (a, b))\n"},
      {"floating division stays ÷", "double f(double a, int b) { return a / b; }",
       ".子程序 f, 双精度小数型\n.参数 a, 双精度小数型\n.参数 b, 整数型\n\n返回 (a ÷ b)\n"},
      {"double stored into an integer is truncated",
       "int f(double d) { int i = d * 2; i += d; return d; }",
       ".子程序 f, 整数型\n.参数 d, 双精度小数型\n.局部变量 i, 整数型\n\n"
       "i ＝ 绝对取整 (d × 2)\ni ＝ 绝对取整 (i ＋ d)\n返回 (绝对取整 (d))\n"},
      {"parentheses kept where C groups otherwise",
       "int f(int a, int b, int c) { return a - (b - c) + (a + b) * c; }",
       ".子程序 f, 整数型\n.参数 a, 整数型\n.参数 b, 整数型\n.参数 c, 整数型\n\n"
       "返回 (a － (b － c) ＋ (a ＋ b) × c)\n"},
      {"comparisons and logic",
       "bool f(int a, int b, bool c) { return a < b && !c || (a == b) != c; }",
       ".子程序 f, 逻辑型\n.参数 a, 整数型\n.参数 b, 整数型\n.参数 c, 逻辑型\n\n"
       "返回 ((a ＜ b 且 取反 (c)) 或 (a ＝ b) ≠ c)\n"},
      {"a number as a condition is compared with zero",
       "int f(int a, int b) { if (a && !b) return 1; return 0; }",
       ".子程序 f, 整数型\n.参数 a, 整数型\n.参数 b, 整数型\n\n.如果真 (a ≠ 0 且 b ＝ 0)\n    返回 (1)\n"
       ".如果真结束\n返回 (0)\n"},
      {"negation", "double f(double x, double a[]) { return -x + -(x * 2) + -a[0] - -1; }",
       ".子程序 f, 双精度小数型\n.参数 x, 双精度小数型\n.参数 a, 双精度小数型, 参考 数组\n\n"
       "返回 (－x ＋ －(x × 2) ＋ －a [1] － -1)\n"},
      {"bit operations",
       "int f(int a, int b) { return (a & b) | (a ^ ~b) | a << 2 | b >> 1; }",
       ".子程序 f, 整数型\n.参数 a, 整数型\n.参数 b, 整数型\n\n"
       "返回 (位或 (位或 (位或 (位与 (a, b), 位异或 (a, 位取反 (b))), 左移 (a, 2)), 右移 (b, 1)))\n"},
      {"increments and compound assignments as statements",
       "void f(int a, double d) { a++; ++a; a--; a *= 3; a -= 2; a %= 5; a <<= 1; d /= 2; }",
       ".子程序 f\n.参数 a, 整数型\n.参数 d, 双精度小数型\n\na ＝ a ＋ 1\na ＝ a ＋ 1\na ＝ a － 1\n"
       "a ＝ a × 3\na ＝ a － 2\na ＝ 求余数 (a, 5)\na ＝ 左移 (a, 1)\nd ＝ d ÷ 2\n"},
      {"increment inside a statement becomes a line of its own",
       "void f(int a[], int n, int v) { a[n++] = v; a[--n] = 0; }",
       ".子程序 f\n.参数 a, 整数型, 参考 数组\n.参数 n, 整数型\n.参数 v, 整数型\n\n"
       "a [n ＋ 1] ＝ v\nn ＝ n ＋ 1\nn ＝ n － 1\na [n ＋ 1] ＝ 0\n"},
      {"?: as the value of an assignment and of a return",
       "int f(int a) { int m = a > 0 ? a : -a; return m > 9 ? 9 : m; }",
       ".子程序 f, 整数型\n.参数 a, 整数型\n.局部变量 m, 整数型\n\n.如果 (a ＞ 0)\n    m ＝ a\n.否则\n"
       "    m ＝ －a\n.如果结束\n.如果 (m ＞ 9)\n    返回 (9)\n.否则\n    返回 (m)\n.如果结束\n"},
      {"a comparison stored as a number",
       "int f(int a) { int b = a > 2; return a == b; }",
       ".子程序 f, 整数型\n.参数 a, 整数型\n.局部变量 b, 整数型\n\n.如果 (a ＞ 2)\n    b ＝ 1\n.否则\n"
       "    b ＝ 0\n.如果结束\n.如果 (a ＝ b)\n    返回 (1)\n.否则\n    返回 (0)\n.如果结束\n"},
      {"unsigned 32-bit: logical shift, ordering, remainder",
       "unsigned f(unsigned a, unsigned b) { if (a < b) return a >> 1; return a % b; }",
       ".子程序 f, 整数型\n.参数 a, 整数型\n.参数 b, 整数型\n\n.如果真 (位异或 (a, -2147483648) ＜ 位异或 (b, -2147483648))\n"
       "    返回 (位与 (右移 (a, 1), 2147483647))\n.如果真结束\n"
       "返回 (求余数 ((位与 (a, 2147483647) ＋ 位与 (右移 (a, 31), 1) × 2147483648), "
       "(位与 (b, 2147483647) ＋ 位与 (右移 (b, 31), 1) × 2147483648)))\n"},
      {"unsigned 32-bit beside long long and double: its whole value; a shifted or masked one as it is",
       "double f(long long w, unsigned h, double d) { w = w / h; d = h; return w < h ? d : (h >> 1) - (h & 7u) * d; }",
       ".子程序 f, 双精度小数型\n.参数 w, 长整数型\n.参数 h, 整数型\n.参数 d, 双精度小数型\n\n"
       "w ＝ 绝对取整 (w ÷ (位与 (h, 2147483647) ＋ 位与 (右移 (h, 31), 1) × 2147483648))\n"
       "d ＝ 位与 (h, 2147483647) ＋ 位与 (右移 (h, 31), 1) × 2147483648\n"
       ".如果 (w ＜ 位与 (h, 2147483647) ＋ 位与 (右移 (h, 31), 1) × 2147483648)\n    返回 (d)\n.否则\n"
       "    返回 (位与 (右移 (h, 1), 2147483647) － 位与 (h, 7) × d)\n.如果结束\n"},
      {"a comparison added to a count",
       "int f(int a[], int n) { int c = 0; for (int i = 0; i < n; i++) c += a[i] > 0; return c; }",
       ".子程序 f, 整数型\n.参数 a, 整数型, 参考 数组\n.参数 n, 整数型\n.局部变量 c, 整数型\n.局部变量 i, 整数型\n\n"
       "c ＝ 0\n.变量循环首 (0, n － 1, 1, i)\n    .如果真 (a [i ＋ 1] ＞ 0)\n        c ＝ c ＋ 1\n    .如果真结束\n"
       ".变量循环尾 ()\n返回 (c)\n"},
      {"a cast to a type name it does not know is taken as written",
       "fix16_t f(int x) { return (fix16_t)x; }",
       ".子程序 f, fix16_t\n.参数 x, 整数型\n\n返回 (x)\n"},
      {"casts", "int f(double d, int i) { return (int)d + (int)i + (int)((double)i / 2); }",
       ".子程序 f, 整数型\n.参数 d, 双精度小数型\n.参数 i, 整数型\n\n"
       "返回 (绝对取整 (d) ＋ i ＋ 绝对取整 (i ÷ 2))\n"},
  };
  // For unsigned operands, XOR with -2147483648 flips the top bit, so a signed ＜ orders the values
  // as unsigned. With a = -1 (0xFFFFFFFF) and b = 1 the operands become 2147483647 and
  // -2147483647, and a ＜ b is false, as 4294967295 < 1 is. The whole value is the low 31 bits plus
  // the top bit times 2147483648: for -1 that is 2147483647 + 2147483648 = 4294967295.
  Check(cases);
}

// A ?: inside a larger expression and a truth value used as a number:
// each computed into a local by a .如果 block before the statement.
TEST(FullExpressions, ValuesComputedBeforeTheStatement) {
  // Temporaries are named 临时值1, 临时值2 and on in the order they are needed, and each one's .如果 block
  // stands right before the statement that reads it. A ?: inside a branch of another is computed
  // inside that branch, so an element named only there is read only when that branch runs.
  const Case cases[] = {
      {"a local struct's member incremented inside a subscript; used twice, it stays C",
       "typedef struct { int n; int v[4]; } S;\nint f(int x) { S s; s.n = 0; s.v[s.n++] = x; s.v[s.n] = s.n++; return s.v[--s.n]; }",
       ".数据类型 S\n    .成员 n, 整数型\n    .成员 v, 整数型, , \"4\"\n\n"
       ".子程序 f, 整数型\n.参数 x, 整数型\n.局部变量 s, S\n\ns.n ＝ 0\ns.v [s.n ＋ 1] ＝ x\ns.n ＝ s.n ＋ 1\n"
       "' C: s.v[s.n] = s.n++;\ns.n ＝ s.n － 1\n返回 (s.v [s.n ＋ 1])\n"},
      {"a truth value added to a count", "int f(int c, int n) { return c + !n; }",
       ".子程序 f, 整数型\n.参数 c, 整数型\n.参数 n, 整数型\n.局部变量 临时值1, 整数型\n\n"
       ".如果 (n ＝ 0)\n    临时值1 ＝ 1\n.否则\n    临时值1 ＝ 0\n.如果结束\n返回 (c ＋ 临时值1)\n"},
      {"two truth values, negated and complemented",
       "void f(int x, int a[]) { a[0] = (x > 0) - (x < 0); a[1] = -(x == 2) + ~(x != 3); }",
       ".子程序 f\n.参数 x, 整数型\n.参数 a, 整数型, 参考 数组\n.局部变量 临时值1, 整数型\n"
       ".局部变量 临时值2, 整数型\n.局部变量 临时值3, 整数型\n.局部变量 临时值4, 整数型\n\n"
       ".如果 (x ＞ 0)\n    临时值1 ＝ 1\n.否则\n    临时值1 ＝ 0\n.如果结束\n"
       ".如果 (x ＜ 0)\n    临时值2 ＝ 1\n.否则\n    临时值2 ＝ 0\n.如果结束\na [1] ＝ 临时值1 － 临时值2\n"
       ".如果 (x ＝ 2)\n    临时值3 ＝ 1\n.否则\n    临时值3 ＝ 0\n.如果结束\n"
       ".如果 (x ≠ 3)\n    临时值4 ＝ 1\n.否则\n    临时值4 ＝ 0\n.如果结束\na [2] ＝ －临时值3 ＋ 位取反 (临时值4)\n"},
      {"?: on both sides of a division, typed as its branches",
       "float f(float x, float y, int s) { float q = (s ? x : y) / (s ? y : x); return q; }",
       ".子程序 f, 小数型\n.参数 x, 小数型\n.参数 y, 小数型\n.参数 s, 整数型\n.局部变量 q, 小数型\n"
       ".局部变量 临时值1, 小数型\n.局部变量 临时值2, 小数型\n\n"
       ".如果 (s ≠ 0)\n    临时值1 ＝ x\n.否则\n    临时值1 ＝ y\n.如果结束\n"
       ".如果 (s ≠ 0)\n    临时值2 ＝ y\n.否则\n    临时值2 ＝ x\n.如果结束\nq ＝ 临时值1 ÷ 临时值2\n返回 (q)\n"},
      {"a ?: inside a branch of a ?: is computed inside that branch",
       "double f(double q, int s) { return s ? (q >= 0 ? 1.0 : -1.0) - q : q; }",
       ".子程序 f, 双精度小数型\n.参数 q, 双精度小数型\n.参数 s, 整数型\n.局部变量 临时值1, 双精度小数型\n\n"
       ".如果 (s ≠ 0)\n    .如果 (q ≥ 0)\n        临时值1 ＝ 1.0\n    .否则\n        临时值1 ＝ -1.0\n"
       "    .如果结束\n    返回 (临时值1 － q)\n.否则\n    返回 (q)\n.如果结束\n"},
      {"?: as an argument and as a subscript; an element read only in its branch",
       "int f(int a[], int i, int k) { return g(k ? a[i] : 0, a[k > 0 ? i : 0]); }",
       ".子程序 f, 整数型\n.参数 a, 整数型, 参考 数组\n.参数 i, 整数型\n.参数 k, 整数型\n"
       ".局部变量 临时值1, 整数型\n.局部变量 临时值2, 整数型\n\n"
       ".如果 (k ≠ 0)\n    临时值1 ＝ a [i ＋ 1]\n.否则\n    临时值1 ＝ 0\n.如果结束\n"
       ".如果 (k ＞ 0)\n    临时值2 ＝ i\n.否则\n    临时值2 ＝ 0\n.如果结束\n返回 (g (临时值1, a [临时值2 ＋ 1]))\n"},
      {"a statement kept as C for another reason declares none; the others count on without a gap",
       "int f(int a, int b, int *p) { int *q = a ? p : p; int r = (a ? 1 : 2) + *q; while (a-- > *q) r++; "
       "while (b-- > 0) r += (a > 0) + 1; return r; }",
       ".子程序 f, 整数型\n.参数 a, 整数型\n.参数 b, 整数型\n.参数 p, 整数型, 参考\n.局部变量 r, 整数型\n"
       ".局部变量 临时值1, 整数型\n.局部变量 循环条件, 逻辑型\n\n"
       "' C: int *q = a ? p : p;\n' C: int r = (a ? 1 : 2) + *q;\n' C: while (a-- > *q) r++;\n"
       ".判断循环首 (真)\n    循环条件 ＝ b ＞ 0\n    b ＝ b － 1\n    .如果真 (取反 (循环条件))\n"
       "        跳出循环 ()\n    .如果真结束\n    .如果 (a ＞ 0)\n        临时值1 ＝ 1\n    .否则\n"
       "        临时值1 ＝ 0\n    .如果结束\n    r ＝ r ＋ (临时值1 ＋ 1)\n.判断循环尾 ()\n返回 (r)\n"},
  };
  // The last row shows that statements kept as C take no temporary number: the later ?: in the
  // while loop still gets 临时值1. A while condition with a side effect is stored in 循环条件 before the
  // decrement, then tested to leave the loop.
  Check(cases);
}

TEST(FullExpressions, SubscriptsCountFromOne) {
  // C's 0-based subscripts become 1-based by adding one, with constants folded into the offset:
  // a[0] is a [1], a[i - 1] is a [i], a[i + 2] is a [i ＋ 3] and a[i - 3] is a [i － 2]. A product
  // with nothing to fold, a[2 * i], takes ＋ 1 at its end.
  const Case cases[] = {
      {"constant, variable, folded offsets, two dimensions",
       "void f(int a[], int m[][3], int i, int j) { a[0] = a[i] + a[i - 1] + a[i + 2] + a[i - 3] + m[i][j] + a[2 * i]; }",
       ".子程序 f\n.参数 a, 整数型, 参考 数组\n.参数 m, 整数型, 参考 数组\n.参数 i, 整数型\n.参数 j, 整数型\n\n"
       "a [1] ＝ a [i ＋ 1] ＋ a [i] ＋ a [i ＋ 3] ＋ a [i － 2] ＋ m [i ＋ 1] [j ＋ 1] ＋ a [2 × i ＋ 1]\n"},
  };
  Check(cases);
}

// A constant between 2^31 and 2^32 bound for a 32-bit place keeps its bits as a negative number:
// 2166136261 − 4294967296 = −2128831035, 4000000000 gives −294967296 and 0x80000000 gives
// −2147483648. A long long or double target keeps the value, so w ＝ 4294967295 and d ＝ 3000000000.
// For unsigned short, storing −1 becomes 位与 (-1, 65535), that is 65535, while 65535 itself needs
// no mask.
TEST(FullExpressions, Literals) {
  // Integer literals of every base come out in decimal: 0x1F is 31, 017 is 15 and 0b11 is 3.
  // Character constants become their codes, 'a' 97 and '\n' 10. Suffixes are dropped, so 10u is 10
  // and 1.0f is 1.0. A decimal with no digit on one side gets one: .5 is 0.5 and 2. is 2.0.
  const Case cases[] = {
      {"numbers", "double f() { return 0x1F + 017 + 0b11 + 10u + 1.0f + .5 + 2. + 1e3 + 'a' + '\\n'; }",
       ".子程序 f, 双精度小数型\n\n返回 (31 ＋ 15 ＋ 3 ＋ 10 ＋ 1.0 ＋ 0.5 ＋ 2.0 ＋ 1e3 ＋ 97 ＋ 10)\n"},
      {"hex above 2^31 keeps its 32 bits", "int f(int x) { return x & 0xFFFFFFFF; }",
       ".子程序 f, 整数型\n.参数 x, 整数型\n\n返回 (位与 (x, -1))\n"},
      {"constants between 2^31 and 2^32: their 32 bits where C keeps 32, else the value",
       "unsigned f(unsigned h) { unsigned a = 2166136261, b = 4000000000u; long long w = 0xFFFFFFFF; "
       "double d = 3000000000; h ^= 2166136261; w = w & 0xFFFFFFFFll; return 0x80000000; }",
       ".子程序 f, 整数型\n.参数 h, 整数型\n.局部变量 a, 整数型\n.局部变量 b, 整数型\n.局部变量 w, 长整数型\n"
       ".局部变量 d, 双精度小数型\n\na ＝ -2128831035\nb ＝ -294967296\nw ＝ 4294967295\nd ＝ 3000000000\n"
       "h ＝ 位异或 (h, -2128831035)\nw ＝ 位与 (w, 4294967295)\n返回 (-2147483648)\n"},
      {"unsigned 16-bit: held in 整数型, every store kept to 0..65535 unless it is in range already",
       "unsigned short f(uint16_t a, int b, unsigned char c) { unsigned short d = -1, e = 65535; a = b; a = c; "
       "a = e; a++; e = a--; a |= b; a &= b; a >>= 2; d += b > 3; return a + d; }",
       ".子程序 f, 整数型\n.参数 a, 整数型\n.参数 b, 整数型\n.参数 c, 字节型\n.局部变量 d, 整数型\n"
       ".局部变量 e, 整数型\n\nd ＝ 位与 (-1, 65535)\ne ＝ 65535\na ＝ 位与 (b, 65535)\na ＝ c\na ＝ e\n"
       "a ＝ 位与 (a ＋ 1, 65535)\ne ＝ a\na ＝ 位与 (a － 1, 65535)\na ＝ 位与 (位或 (a, b), 65535)\n"
       "a ＝ 位与 (a, b)\na ＝ 右移 (a, 2)\n.如果真 (b ＞ 3)\n    d ＝ 位与 (d ＋ 1, 65535)\n.如果真结束\n"
       "返回 (位与 (a ＋ d, 65535))\n"},
      {"a hexadecimal constant above 2^31 - 1 is unsigned",
       "int f(unsigned h) { return h < 0x80000000; }",
       ".子程序 f, 整数型\n.参数 h, 整数型\n\n.如果 (位异或 (h, -2147483648) ＜ 位异或 (-2147483648, -2147483648))\n"
       "    返回 (1)\n.否则\n    返回 (0)\n.如果结束\n"},
      {"strings with escapes",
       "void f() { puts(\"say \\\"hi\\\"\\n\"); puts(\"\"); puts(\"a\\tb\"); }",
       ".子程序 f\n\n输出调试文本 (“say ” ＋ #引号 ＋ “hi” ＋ #引号 ＋ #换行符)\n输出调试文本 (“”)\n"
       "输出调试文本 (“a” ＋ 字符 (9) ＋ “b”)\n"},
      {"the C library's constants as their values, floating ones exact",
       "int f(float x, int n) { if (x < FLT_EPSILON || x > FLT_MAX) return INT_MAX; return n / UINT8_MAX + M_SQRT2 / n; }",
       ".子程序 f, 整数型\n.参数 x, 小数型\n.参数 n, 整数型\n\n"
       ".如果真 (x ＜ 1.1920928955078125e-7 或 x ＞ 3.4028234663852886e38)\n    返回 (2147483647)\n.如果真结束\n"
       "返回 (绝对取整 (绝对取整 (n ÷ 255) ＋ 1.4142135623730951 ÷ n))\n"},
      {"truth values and pi", "bool f(double r) { bool b = true; r = M_PI * r; return false; }",
       ".子程序 f, 逻辑型\n.参数 r, 双精度小数型\n.局部变量 b, 逻辑型\n\nb ＝ 真\nr ＝ #pi × r\n返回 (假)\n"},
  };
  // Library constants are written as their values, the floating ones in full: FLT_EPSILON is
  // 1.1920928955078125e-7 and UINT8_MAX is 255. M_PI alone becomes #pi, and true and false become
  // 真 and 假.
  Check(cases);
}

// An if without else is .如果真 and an if with else is .如果. An else-if chain becomes one .判断开始 block
// whose .默认 stays empty when C has no final else. A && whose right side may be read only after the
// left holds, as a[i] after i < n, becomes nested blocks, and the outer else repeats the else
// body.
TEST(FullStatements, Branches) {
  const Case cases[] = {
      {"if, if-else, else-if chain",
       "int f(int x) { if (x > 0) x = 1; if (x) x = 2; else x = 3; if (x == 1) x = 4; else if (x == 2) x = 5; return x; }",
       ".子程序 f, 整数型\n.参数 x, 整数型\n\n.如果真 (x ＞ 0)\n    x ＝ 1\n.如果真结束\n.如果 (x ≠ 0)\n    x ＝ 2\n"
       ".否则\n    x ＝ 3\n.如果结束\n.判断开始 (x ＝ 1)\n    x ＝ 4\n.判断 (x ＝ 2)\n    x ＝ 5\n.默认\n\n"
       ".判断结束\n返回 (x)\n"},
      {"empty block is one empty line", "void f(int x) { if (x) {} else { x = 1; } }",
       ".子程序 f\n.参数 x, 整数型\n\n.如果 (x ≠ 0)\n\n.否则\n    x ＝ 1\n.如果结束\n"},
      {"a guarded right side becomes nested blocks",
       "int f(int a[], int n, int i) { if (i < n && a[i] > 0) return 1; else return 0; }",
       ".子程序 f, 整数型\n.参数 a, 整数型, 参考 数组\n.参数 n, 整数型\n.参数 i, 整数型\n\n"
       ".如果 (i ＜ n)\n    .如果 (a [i ＋ 1] ＞ 0)\n        返回 (1)\n    .否则\n        返回 (0)\n    .如果结束\n"
       ".否则\n    返回 (0)\n.如果结束\n"},
      {"a condition's assignment before the block, its decrement at the top of both branches",
       "int f(int n, int m) { if ((m = n % 7) > 3) g(m); else if (n-- > 2) g(n); return n; }",
       ".子程序 f, 整数型\n.参数 n, 整数型\n.参数 m, 整数型\n\nm ＝ 求余数 (n, 7)\n.如果 (m ＞ 3)\n    g (m)\n"
       ".否则\n    .如果 (n ＞ 2)\n        n ＝ n － 1\n        g (n)\n    .否则\n        n ＝ n － 1\n    .如果结束\n"
       ".如果结束\n返回 (n)\n"},
      {"not of a guarded condition: the same blocks, branches swapped",
       "int f(int a[], int n, int i) { if (!(i < n && a[i] > 0)) return 1; return 0; }",
       ".子程序 f, 整数型\n.参数 a, 整数型, 参考 数组\n.参数 n, 整数型\n.参数 i, 整数型\n\n"
       ".如果 (i ＜ n)\n    .如果 (a [i ＋ 1] ＞ 0)\n\n    .否则\n        返回 (1)\n    .如果结束\n"
       ".否则\n    返回 (1)\n.如果结束\n返回 (0)\n"},
  };
  // A side effect in a condition is moved out. An assignment goes before the block. For n-- > 2, n
  // is tested first and n ＝ n － 1 is written at the top of both branches, so n falls by one
  // whichever branch runs. Negating a guarded condition keeps the same nesting and swaps the
  // branches.
  Check(cases);
}

// A for loop becomes .变量循环首 only while its counter is not read after the loop and its bound is not
// changed in the body. The bound i < n gives the end n － 1, and i >= 1 stepping by i -= 2 gives
// (n, 1, -2, i). Any other for loop is a .判断循环首, with the step at the end of the body and again
// before each 到循环尾 (), where C's continue still runs the step.
TEST(FullStatements, Loops) {
  const Case cases[] = {
      {"counting loop",
       "int f(int a[], int n) { int s = 0; for (int i = 0; i < n; i++) s += a[i]; return s; }",
       ".子程序 f, 整数型\n.参数 a, 整数型, 参考 数组\n.参数 n, 整数型\n.局部变量 s, 整数型\n.局部变量 i, 整数型\n\n"
       "s ＝ 0\n.变量循环首 (0, n － 1, 1, i)\n    s ＝ s ＋ a [i ＋ 1]\n.变量循环尾 ()\n返回 (s)\n"},
      {"counting down by two, bound inclusive",
       "int f(int n) { int s = 0; for (int i = n; i >= 1; i -= 2) s += i; return s; }",
       ".子程序 f, 整数型\n.参数 n, 整数型\n.局部变量 s, 整数型\n.局部变量 i, 整数型\n\n"
       "s ＝ 0\n.变量循环首 (n, 1, -2, i)\n    s ＝ s ＋ i\n.变量循环尾 ()\n返回 (s)\n"},
      {"counter read after the loop: general form",
       "int f(int n) { int i; for (i = 0; i < n; i++) { if (i * i > n) break; } return i; }",
       ".子程序 f, 整数型\n.参数 n, 整数型\n.局部变量 i, 整数型\n\ni ＝ 0\n.判断循环首 (i ＜ n)\n"
       "    .如果真 (i × i ＞ n)\n        跳出循环 ()\n    .如果真结束\n    i ＝ i ＋ 1\n.判断循环尾 ()\n返回 (i)\n"},
      {"bound changed in the body: general form, step before continue",
       "void f(int n) { for (int i = 0; i < n; i++) { if (i == 2) continue; n--; } }",
       ".子程序 f\n.参数 n, 整数型\n.局部变量 i, 整数型\n\ni ＝ 0\n.判断循环首 (i ＜ n)\n"
       "    .如果真 (i ＝ 2)\n        i ＝ i ＋ 1\n        到循环尾 ()\n    .如果真结束\n    n ＝ n － 1\n"
       "    i ＝ i ＋ 1\n.判断循环尾 ()\n"},
      {"while with a guarded right side, do-while, forever",
       "int f(int a[], int j, int k) { while (j >= 0 && a[j] > k) j--; do j++; while (j < 3); for (;;) break; return j; }",
       ".子程序 f, 整数型\n.参数 a, 整数型, 参考 数组\n.参数 j, 整数型\n.参数 k, 整数型\n\n"
       ".判断循环首 (j ≥ 0)\n    .如果真 (取反 (a [j ＋ 1] ＞ k))\n        跳出循环 ()\n    .如果真结束\n"
       "    j ＝ j － 1\n.判断循环尾 ()\n.循环判断首 ()\n    j ＝ j ＋ 1\n.循环判断尾 (j ＜ 3)\n"
       ".判断循环首 (真)\n    跳出循环 ()\n.判断循环尾 ()\n返回 (j)\n"},
      {"a while condition that counts down: kept in a local at the top of each round",
       "int f(int n, int v[]) { int s = 0; while (n-- > 0) s += v[n]; return n; }",
       ".子程序 f, 整数型\n.参数 n, 整数型\n.参数 v, 整数型, 参考 数组\n.局部变量 s, 整数型\n"
       ".局部变量 循环条件, 逻辑型\n\ns ＝ 0\n.判断循环首 (真)\n    循环条件 ＝ n ＞ 0\n    n ＝ n － 1\n"
       "    .如果真 (取反 (循环条件))\n        跳出循环 ()\n    .如果真结束\n    s ＝ s ＋ v [n ＋ 1]\n"
       ".判断循环尾 ()\n返回 (n)\n"},
      {"a do-while condition that changes its variable: at the end of the body and before 到循环尾 ()",
       "int f(int k, int n) { do { if (k == 2) continue; n += k; } while (--k > 0); do n++; while (k++ < 3); return n; }",
       ".子程序 f, 整数型\n.参数 k, 整数型\n.参数 n, 整数型\n.局部变量 循环条件, 逻辑型\n\n"
       ".循环判断首 ()\n    .如果真 (k ＝ 2)\n        k ＝ k － 1\n        到循环尾 ()\n    .如果真结束\n"
       "    n ＝ n ＋ k\n    k ＝ k － 1\n.循环判断尾 (k ＞ 0)\n.循环判断首 ()\n    n ＝ n ＋ 1\n"
       "    循环条件 ＝ k ＜ 3\n    k ＝ k ＋ 1\n.循环判断尾 (循环条件)\n返回 (n)\n"},
      {"the counter of a second loop is a second local",
       "void f(int a[]) { for (int i = 0; i < 3; i++) a[i] = 0; for (int i = 0; i < 3; i++) a[i] += i; }",
       ".子程序 f\n.参数 a, 整数型, 参考 数组\n.局部变量 i, 整数型\n.局部变量 i_2, 整数型\n\n"
       ".变量循环首 (0, 2, 1, i)\n    a [i ＋ 1] ＝ 0\n"
       ".变量循环尾 ()\n.变量循环首 (0, 2, 1, i_2)\n    a [i_2 ＋ 1] ＝ a [i_2 ＋ 1] ＋ i_2\n.变量循环尾 ()\n"},
  };
  // A do-while whose condition changes its variable moves the change into the body. For --k > 0, k
  // ＝ k － 1 goes at the end and before 到循环尾 (), and the loop tests k ＞ 0. For k++ < 3, k is read
  // into 循环条件 first and then incremented. A second loop over i gets a second local, i_2.
  Check(cases);
}

TEST(FullStatements, Switch) {
  // Cases that share a body are joined with 或, as in m ＝ 4 或 m ＝ 6. The default moves to .默认,
  // last, and the break ending a case is dropped. A case that falls through gets a comment and a
  // copy of the code it runs into, so case 1 adds 10 and then 20.
  const Case cases[] = {
      {"shared bodies, default moved last, break dropped",
       "int f(int m) { int d; switch (m) { default: d = 31; break; case 4: case 6: d = 30; break; case 2: { d = 28; break; } } return d; }",
       ".子程序 f, 整数型\n.参数 m, 整数型\n.局部变量 d, 整数型\n\n.判断开始 (m ＝ 4 或 m ＝ 6)\n    d ＝ 30\n"
       ".判断 (m ＝ 2)\n    d ＝ 28\n.默认\n    d ＝ 31\n.判断结束\n返回 (d)\n"},
      {"fall-through into code: a comment with a note, and the code it runs",
       "int f(int x) { switch (x) { case 1: x += 10; case 2: x += 20; break; } return x; }",
       ".子程序 f, 整数型\n.参数 x, 整数型\n\n.判断开始 (x ＝ 1)\n    x ＝ x ＋ 10\n"
       "    ' falls through into the next case\n    x ＝ x ＋ 20\n.判断 (x ＝ 2)\n    x ＝ x ＋ 20\n"
       ".默认\n\n.判断结束\n返回 (x)\n"},
      {"a computed value: into a local once, before the comparisons",
       "int f(int n) { switch (n / -3 % 5) { case -1: n = 1; break; case 2: n = 2; } return n; }",
       ".子程序 f, 整数型\n.参数 n, 整数型\n.局部变量 判断值, 整数型\n\n"
       "判断值 ＝ 求余数 (绝对取整 (n ÷ -3), 5)\n.判断开始 (判断值 ＝ -1)\n    n ＝ 1\n.判断 (判断值 ＝ 2)\n"
       "    n ＝ 2\n.默认\n\n.判断结束\n返回 (n)\n"},
      {"side effects once; only a default still computes the value; a constant is compared as it is",
       "void f(int k, long long w) { switch (k++) { case 1: k = 0; } switch (w * 2) { default: k = 3; }"
       " switch (g(k)) { default: k = 4; } switch (7) { case 7: k = 5; } }",
       ".子程序 f\n.参数 k, 整数型\n.参数 w, 长整数型\n.局部变量 判断值, 整数型\n.局部变量 判断值2, 整数型\n\n"
       "判断值 ＝ k\nk ＝ k ＋ 1\n.判断开始 (判断值 ＝ 1)\n    k ＝ 0\n.默认\n\n.判断结束\nk ＝ 3\n"
       "判断值2 ＝ g (k)\nk ＝ 4\n.判断开始 (7 ＝ 7)\n    k ＝ 5\n.默认\n\n.判断结束\n"},
  };
  // A switch value with work or a side effect in it is stored once in 判断值, then 判断值2, before the
  // comparisons: for k++, k is stored and then incremented. With only a default, the call g (k) is
  // still made for its side effect, w * 2 is not computed at all, and a constant is compared as
  // written, 7 ＝ 7.
  Check(cases);
}

// What C's initialiser lists set, and no more: E zeroes the locals on entry,
// so a list that runs once writes its values that are no zero; inside a loop
// the rest is zeroed again on every turn.
TEST(FullDeclarations, InitialiserListsAnywhere) {
  // Where the list stands decides what is written. Before any loop, zeros are E's own and write
  // nothing. Inside a loop, an array is reset by 重定义数组 (best, 假, 3, 4) on each turn before its
  // non-zero values, unless the list sets every element, as {i, 1} does for r[2]. Without inner
  // braces, values fill row by row: the fourth value of a[2][3] lands in a [2] [1], and [1][2] = 6
  // moves the place to a [2] [3].
  const Case cases[] = {
      {"zeros before any loop write nothing, of any type",
       "void f() { int best[3][4] = {0}; b2Vec2 v = { 0 }; b2Hull h = {}; int k = 0; }",
       ".子程序 f\n.局部变量 best, 整数型, , \"3,4\"\n.局部变量 v, b2Vec2\n.局部变量 h, b2Hull\n"
       ".局部变量 k, 整数型\n\nk ＝ 0\n"},
      {"values without braces fill row by row; designators move the place",
       "void f() { int a[2][3] = {1, 2, 3, 4, [1][2] = 6}; int b[5] = {[3] = 7, 8}; }",
       ".子程序 f\n.局部变量 a, 整数型, , \"2,3\"\n.局部变量 b, 整数型, , \"5\"\n\n"
       "a [1] [1] ＝ 1\na [1] [2] ＝ 2\na [1] [3] ＝ 3\na [2] [1] ＝ 4\na [2] [3] ＝ 6\n"
       "b [4] ＝ 7\nb [5] ＝ 8\n"},
      {"in a loop: zeroed by 重定义数组, then the values",
       "void f(int n) { for (int i = 0; i < n; i++) { int best[3][4] = {0}; int r[3] = { {1}, 0, 2 }; g(best, r); } }",
       ".子程序 f\n.参数 n, 整数型\n.局部变量 i, 整数型\n.局部变量 best, 整数型, , \"3,4\"\n"
       ".局部变量 r, 整数型, , \"3\"\n\n.变量循环首 (0, n － 1, 1, i)\n    重定义数组 (best, 假, 3, 4)\n"
       "    重定义数组 (r, 假, 3)\n    r [1] ＝ 1\n    r [3] ＝ 2\n    g (best, r)\n.变量循环尾 ()\n"},
      {"a list that sets every element in a loop needs no 重定义数组",
       "void f(int n) { for (int i = 0; i < n; i++) { int r[2] = {i, 1}; g(r); } }",
       ".子程序 f\n.参数 n, 整数型\n.局部变量 i, 整数型\n.局部变量 r, 整数型, , \"2\"\n\n"
       ".变量循环首 (0, n － 1, 1, i)\n    r [1] ＝ i\n    r [2] ＝ 1\n    g (r)\n.变量循环尾 ()\n"},
      {"named members of a struct defined elsewhere",
       "float f(b2Vec2 lo, float r) { b2AABB box = { .lowerBound = lo, .upperBound.y = r }; return r; }",
       ".子程序 f, 小数型\n.参数 lo, b2Vec2\n.参数 r, 小数型\n.局部变量 box, b2AABB\n\n"
       "box.lowerBound ＝ lo\nbox.upperBound.y ＝ r\n返回 (r)\n"},
      {"a struct of the text in a loop: every member each turn",
       "typedef struct { float x, y; } Vec2;\n"
       "float f(int n) { float s = 0; for (int i = 0; i < n; i++) { Vec2 v = { .y = 2.0f }; s += v.x + v.y; } return s; }",
       ".数据类型 Vec2\n    .成员 x, 小数型\n    .成员 y, 小数型\n\n.子程序 f, 小数型\n.参数 n, 整数型\n.局部变量 s, 小数型\n"
       ".局部变量 i, 整数型\n.局部变量 v, Vec2\n\ns ＝ 0\n.变量循环首 (0, n － 1, 1, i)\n    v.x ＝ 0\n    v.y ＝ 2.0\n"
       "    s ＝ s ＋ (v.x ＋ v.y)\n.变量循环尾 ()\n返回 (s)\n"},
      {"memset of a whole array, scalar or struct; memcpy of a whole struct",
       "typedef struct { int a; bool b; } P;\n"
       "void f(edict_t *ent) { double m[2][2]; int k; P p; edict_t e; memset(m, 0, sizeof(m)); memset(&k, 0, sizeof k);"
       " memset(&p, 0, sizeof(P)); memcpy(&e, ent, sizeof(edict_t)); g(m, k, p, e, ent->x); }",
       ".数据类型 P\n    .成员 a, 整数型\n    .成员 b, 逻辑型\n\n.子程序 f\n.参数 ent, edict_t, 参考\n"
       ".局部变量 m, 双精度小数型, , \"2,2\"\n.局部变量 k, 整数型\n.局部变量 p, P\n.局部变量 e, edict_t\n\n"
       "重定义数组 (m, 假, 2, 2)\nk ＝ 0\np.a ＝ 0\np.b ＝ 假\ne ＝ ent\ng (m, k, p, e, ent.x)\n"},
      {"static locals: zeros need no flag; other values are set once",
       "int f(int n) { static int t[3] = {0}; static b2Vec2 v = { 0 }; static int w[2] = {0, 4}; return t[n] + w[1]; }",
       ".子程序 f, 整数型\n.参数 n, 整数型\n.局部变量 t, 整数型, 静态, \"3\"\n.局部变量 v, b2Vec2, 静态\n"
       ".局部变量 w, 整数型, 静态, \"2\"\n.局部变量 w_已赋初值, 逻辑型, 静态\n\n"
       ".如果真 (取反 (w_已赋初值))\n    w [2] ＝ 4\n    w_已赋初值 ＝ 真\n.如果真结束\n返回 (t [n ＋ 1] ＋ w [2])\n"},
      {"memset of a struct defined elsewhere that nothing wrote yet: its zeros are E's",
       "void f() { b2Hull hull; memset(&hull, 0, sizeof(hull)); g(hull); }",
       ".子程序 f\n.局部变量 hull, b2Hull\n\ng (hull)\n"},
  };
  // memset with zero turns into a different line for each kind of target. A whole array gets
  // 重定义数组, a scalar is set to 0, and each member of a struct of the text is set to its zero (假 for
  // bool). memcpy of a whole struct is a single assignment. A static holding only zeros needs no
  // flag, while w[2] = {0, 4} gets w_已赋初值 and sets only w [2] ＝ 4.
  Check(cases);
}

// Compound literals of structs the text defines: set member by member in
// the variable that takes the value, or in a local before the statement.
TEST(FullLiterals, MemberByMemberInTheTargetOrALocal) {
  // A compound literal is built member by member. When its values do not read the target, it is
  // written straight into the variable that takes it. When they do, it goes into a 临时值 local that
  // is copied in afterwards, as q = (V){ q.y, q.x } shows. A returned literal writes every member,
  // x as 0 where the designator leaves it out.
  const Case cases[] = {
      {"returned: built in a local, the members a designator leaves out zero",
       "typedef struct { float x, y; } V;\nV f(float a) { return (V){ .y = a }; }",
       ".数据类型 V\n    .成员 x, 小数型\n    .成员 y, 小数型\n\n.子程序 f, V\n.参数 a, 小数型\n"
       ".局部变量 临时值1, V\n\n临时值1.x ＝ 0\n临时值1.y ＝ a\n返回 (临时值1)\n"},
      {"assigned: set in the target, nested literals and braces member by member",
       "typedef struct { float x, y; } V;\n"
       "typedef struct { V lo, hi; } Box;\n"
       "Box f(V a, float r) { Box b; "
       "b = (Box){ (V){ a.x - r, a.y - r }, { .x = a.x + r } }; return b; }",
       ".数据类型 V\n    .成员 x, 小数型\n    .成员 y, 小数型\n\n.数据类型 Box\n    .成员 lo, V\n"
       "    .成员 hi, V\n\n.子程序 f, Box\n.参数 a, V\n.参数 r, 小数型\n.局部变量 b, Box\n\n"
       "b.lo.x ＝ a.x － r\nb.lo.y ＝ a.y － r\nb.hi.x ＝ a.x ＋ r\nb.hi.y ＝ 0\n返回 (b)\n"},
      {"passed: each literal in a local of its own before the statement",
       "typedef struct { float x, y; } V;\n"
       "float f(float a) { return g((V){ a, 1 }) + g((V){ 2, a }); }",
       ".数据类型 V\n    .成员 x, 小数型\n    .成员 y, 小数型\n\n.子程序 f, 小数型\n.参数 a, 小数型\n"
       ".局部变量 临时值1, V\n.局部变量 临时值2, V\n\n临时值1.x ＝ a\n临时值1.y ＝ 1\n临时值2.x ＝ 2\n"
       "临时值2.y ＝ a\n返回 (g (临时值1) ＋ g (临时值2))\n"},
      {"values that read the target go through a local; a reference parameter's copy is no alias",
       "typedef struct { float x, y; } V;\n"
       "void f(V *p, V q) { *p = (V){ q.y, q.x }; q = (V){ q.y, q.x }; "
       "*p = (V){ p->y, 0 }; }",
       ".数据类型 V\n    .成员 x, 小数型\n    .成员 y, 小数型\n\n.子程序 f\n.参数 p, V, 参考\n.参数 q, V\n"
       ".局部变量 临时值1, V\n.局部变量 临时值2, V\n\np.x ＝ q.y\np.y ＝ q.x\n临时值1.x ＝ q.y\n"
       "临时值1.y ＝ q.x\nq ＝ 临时值1\n临时值2.x ＝ p.y\n临时值2.y ＝ 0\np ＝ 临时值2\n"},
      {"declared: fresh needs only its non-zero members; in a loop every member every turn",
       "typedef struct { float x, y; int n; } V;\n"
       "float f(int k) { float s = 0; V a = (V){ .y = 2 }; for (int i = 0; i < k; "
       "i++) { V v = (V){0}; v.n += i; a = (V){0}; s += v.n + a.y; } return s; }",
       ".数据类型 V\n    .成员 x, 小数型\n    .成员 y, 小数型\n    .成员 n, 整数型\n\n.子程序 f, 小数型\n"
       ".参数 k, 整数型\n.局部变量 s, 小数型\n.局部变量 a, V\n.局部变量 i, 整数型\n.局部变量 v, V\n\ns ＝ 0\n"
       "a.y ＝ 2\n.变量循环首 (0, k － 1, 1, i)\n    v.x ＝ 0\n    v.y ＝ 0\n    v.n ＝ 0\n"
       "    v.n ＝ v.n ＋ i\n    a.x ＝ 0\n    a.y ＝ 0\n    a.n ＝ 0\n"
       "    s ＝ s ＋ (v.n ＋ a.y)\n.变量循环尾 ()\n返回 (s)\n"},
      {"a ?: among the values is computed before them; a whole struct value is copied",
       "typedef struct { float x, y; } V;\n"
       "typedef struct { V p; float w; } W;\n"
       "W f(int c, V v, float a) { W w = { v, c ? a : -a }; return w; }",
       ".数据类型 V\n    .成员 x, 小数型\n    .成员 y, 小数型\n\n.数据类型 W\n    .成员 p, V\n"
       "    .成员 w, 小数型\n\n.子程序 f, W\n.参数 c, 整数型\n.参数 v, V\n.参数 a, 小数型\n.局部变量 w, W\n"
       ".局部变量 临时值1, 小数型\n\nw.p ＝ v\n.如果 (c ≠ 0)\n    临时值1 ＝ a\n.否则\n    临时值1 ＝ －a\n"
       ".如果结束\nw.w ＝ 临时值1\n返回 (w)\n"},
      {"a typedef of a struct's name is that data type; a ?: of its members is computed before",
       "typedef struct { float x, y; } V;\ntypedef V P;\n"
       "float f(P a, P b) { P c = (P){ a.y, 1 }; return (a.x < b.x ? a.x : b.x) + c.x; }",
       ".数据类型 V\n    .成员 x, 小数型\n    .成员 y, 小数型\n\n' typedef V P;\n\n.子程序 f, 小数型\n"
       ".参数 a, V\n.参数 b, V\n.局部变量 c, V\n.局部变量 临时值1, 小数型\n\nc.x ＝ a.y\nc.y ＝ 1\n"
       ".如果 (a.x ＜ b.x)\n    临时值1 ＝ a.x\n.否则\n    临时值1 ＝ b.x\n.如果结束\n"
       "返回 (临时值1 ＋ c.x)\n"},
      {"through a pointer that names an element, values that read the array go through a local",
       "typedef struct { float x, y; } V;\n"
       "float f(int i) { V a[4]; a[1].x = 2; V *q = &a[i]; *q = (V){ a[i].y, a[i].x }; return a[i].x; }",
       ".数据类型 V\n    .成员 x, 小数型\n    .成员 y, 小数型\n\n.子程序 f, 小数型\n.参数 i, 整数型\n"
       ".局部变量 a, V, , \"4\"\n.局部变量 临时值1, V\n\na [2].x ＝ 2\n临时值1.x ＝ a [i ＋ 1].y\n"
       "临时值1.y ＝ a [i ＋ 1].x\na [i ＋ 1] ＝ 临时值1\n返回 (a [i ＋ 1].x)\n"},
      {"a ?: of two structs: computed into a local before the statement",
       "typedef struct { float x, y; } V;\n"
       "float f(int c, V p, V q) { return g(c ? p : q) + (c > 1 ? q : p).y; }",
       ".数据类型 V\n    .成员 x, 小数型\n    .成员 y, 小数型\n\n.子程序 f, 小数型\n.参数 c, 整数型\n"
       ".参数 p, V\n.参数 q, V\n.局部变量 临时值1, V\n.局部变量 临时值2, V\n\n.如果 (c ≠ 0)\n"
       "    临时值1 ＝ p\n.否则\n    临时值1 ＝ q\n.如果结束\n.如果 (c ＞ 1)\n    临时值2 ＝ q\n.否则\n"
       "    临时值2 ＝ p\n.如果结束\n返回 (g (临时值1) ＋ 临时值2.y)\n"},
      {"a zero literal of a struct defined elsewhere, declared once: E's zeros are C's",
       "void f() { b2Vec2 v = (b2Vec2){ 0 }; g(v); }", ".子程序 f\n.局部变量 v, b2Vec2\n\ng (v)\n"},
  };
  // Inside a loop, a local struct of the text is zeroed member by member on every turn. Where it
  // runs once, only its non-zero members are written. A ?: between two structs is computed into a
  // 临时值 of that struct's type. A zero literal of a struct defined elsewhere, declared once, writes
  // nothing.
  Check(cases);
}

TEST(FullStatements, LibraryCalls) {
  // Math calls map to core commands, and float forms such as sinf map the same way as the double
  // ones: sqrt is 求平方根, pow is 求次方 and floor is 取整. ceil has no command of its own and is written
  // as －取整 (－x): for x = 1.2, 取整 (－1.2) is −2, and negated that is 2.
  const Case cases[] = {
      {"math", "double f(double x) { return sqrt(x) + sinf(x) + cos(x) + tan(x) + atan(x) + fabs(x) + pow(x, 3) + log(x) + exp(x) + floor(x) + ceil(x) + fmod(x, 2); }",
       ".子程序 f, 双精度小数型\n.参数 x, 双精度小数型\n\n返回 (求平方根 (x) ＋ 求正弦 (x) ＋ 求余弦 (x) ＋ 求正切 (x) ＋ "
       "求反正切 (x) ＋ 取绝对值 (x) ＋ 求次方 (x, 3) ＋ 求自然对数 (x) ＋ 求反对数 (x) ＋ 取整 (x) ＋ "
       "－取整 (－x) ＋ 求余数 (x, 2))\n"},
      {"core forms: trunc, exp2, isnan, isinf",
       "int f(double x, float y) { return trunc(x) + exp2f(y) > 1 && !isnan(x * 2) || isinf(y); }",
       ".子程序 f, 整数型\n.参数 x, 双精度小数型\n.参数 y, 小数型\n\n"
       ".如果 ((绝对取整 (x) ＋ 求次方 (2, y) ＞ 1 且 取反 (x × 2 ≠ x × 2)) 或 取绝对值 (y) ＞ 1.7976931348623157e308)\n"
       "    返回 (1)\n.否则\n    返回 (0)\n.如果结束\n"},
      {"std:: prefix and integer abs", "int f(int x) { return std::abs(x) / 2; }",
       ".子程序 f, 整数型\n.参数 x, 整数型\n\n返回 (绝对取整 (取绝对值 (x) ÷ 2))\n"},
      {"text and conversion", "int f(const char *s) { printf(\"hi\\n\"); return strlen(s) + atoi(s); }",
       ".子程序 f, 整数型\n.参数 s, 文本型\n\n输出调试文本 (“hi” ＋ #换行符)\n返回 (取文本长度 (s) ＋ 到整数 (s))\n"},
  };
  // isnan(v) becomes v ≠ v, which holds only for a NaN. isinf(y) compares 取绝对值 (y) with
  // 1.7976931348623157e308, the largest double, and exp2f(y) is 求次方 (2, y). printf and puts become
  // 输出调试文本, with \n as #换行符.
  Check(cases);
}

TEST(FullPointers, AliasesAndWalkersAreElements) {
  // A local pointer that names one place (a member, an element or a row's element) is replaced by
  // that place wherever it is used, and no local is declared for it. A pointer that moves keeps a
  // local NAME_偏移 with its offset into the array it walks. &x[1] starts it at 1; *p then reads x
  // [p_偏移 ＋ 1] and p[-1] reads x [p_偏移].
  const Case cases[] = {
      {"an alias of a member through a parameter",
       "void f(Body *b) {\nVec *v = &b->vel;\nv->x = 1;\n}",
       ".子程序 f\n.参数 b, Body, 参考\n\nb.vel.x ＝ 1\n"},
      {"an alias of an element of a member array, indexed further",
       "float f(Poly *p, int k) {\nVec *q = p->points + k;\nreturn q->x + q[1].y;\n}",
       ".子程序 f, 小数型\n.参数 p, Poly, 参考\n.参数 k, 整数型\n\n返回 (p.points [k ＋ 1].x ＋ p.points [k ＋ 2].y)\n"},
      {"an alias of a row's element",
       "double f(double m[3][3], int i) {\ndouble *d = &m[i][i];\n*d += 1;\nreturn d[0];\n}",
       ".子程序 f, 双精度小数型\n.参数 m, 双精度小数型, 参考 数组\n.参数 i, 整数型\n\n"
       "m [i ＋ 1] [i ＋ 1] ＝ m [i ＋ 1] [i ＋ 1] ＋ 1\n返回 (m [i ＋ 1] [i ＋ 1])\n"},
      {"a walking parameter: its offset starts at 0",
       "void f(float *p, int n) {\nfor (int i = 0; i < n; i++) *p++ = i;\n}",
       ".子程序 f\n.参数 p, 小数型, 参考 数组\n.参数 n, 整数型\n.局部变量 i, 整数型\n.局部变量 p_偏移, 整数型\n\n"
       ".变量循环首 (0, n － 1, 1, i)\n    p [p_偏移 ＋ 1] ＝ i\n    p_偏移 ＝ p_偏移 ＋ 1\n.变量循环尾 ()\n"},
      {"steps, sums and subscripts of a walker, literals folded",
       "float f(const float *x, int n) {\nconst float *p = &x[1];\np += n;\nfloat s = p[2] + p[-1] + *p;\n--p;\n"
       "p = p + 2;\np -= n - 1;\nreturn s + *++p;\n}",
       ".子程序 f, 小数型\n.参数 x, 小数型, 参考 数组\n.参数 n, 整数型\n.局部变量 s, 小数型\n.局部变量 p_偏移, 整数型\n\n"
       "p_偏移 ＝ 1\np_偏移 ＝ p_偏移 ＋ n\ns ＝ x [p_偏移 ＋ 3] ＋ x [p_偏移] ＋ x [p_偏移 ＋ 1]\n"
       "p_偏移 ＝ p_偏移 － 1\np_偏移 ＝ p_偏移 ＋ 2\np_偏移 ＝ p_偏移 － (n － 1)\n"
       "p_偏移 ＝ p_偏移 ＋ 1\n返回 (s ＋ x [p_偏移 ＋ 1])\n"},
      {"a walker over a member array",
       "float f(Poly *p, int n) {\nVec *v = p->verts;\nfloat s = 0;\nwhile (n-- > 0) s += (*v++).x;\nreturn s + v[-1].y;\n}",
       ".子程序 f, 小数型\n.参数 p, Poly, 参考\n.参数 n, 整数型\n.局部变量 s, 小数型\n.局部变量 v_偏移, 整数型\n"
       ".局部变量 循环条件, 逻辑型\n\nv_偏移 ＝ 0\ns ＝ 0\n.判断循环首 (真)\n    循环条件 ＝ n ＞ 0\n    n ＝ n － 1\n"
       "    .如果真 (取反 (循环条件))\n        跳出循环 ()\n    .如果真结束\n    s ＝ s ＋ p.verts [v_偏移 ＋ 1].x\n"
       "    v_偏移 ＝ v_偏移 ＋ 1\n.判断循环尾 ()\n返回 (s ＋ p.verts [v_偏移].y)\n"},
      {"an alias whose index changes keeps its element through an offset",
       "void f(S *s, int i) {\nT *q = &s->items[i];\ni++;\nq->x = 1;\n}",
       ".子程序 f\n.参数 s, S, 参考\n.参数 i, 整数型\n.局部变量 q_偏移, 整数型\n\n"
       "q_偏移 ＝ i\ni ＝ i ＋ 1\ns.items [q_偏移 ＋ 1].x ＝ 1\n"},
      {"p->m of an array parameter is its first element's",
       "float f(Vec *p, int i) {\nreturn p->x + p[i].y;\n}",
       ".子程序 f, 小数型\n.参数 p, Vec, 参考 数组\n.参数 i, 整数型\n\n返回 (p [1].x ＋ p [i ＋ 1].y)\n"},
  };
  // When the index an alias was taken with changes later, the alias keeps its element through
  // q_偏移, which is set from i before i changes. For an array parameter, p->x is p [1].x, the
  // member of its first element.
  Check(cases);
}

// The text with what each "' C: " line holds left out: which lines stay C.
std::string KeptLinesBlank(std::string text) {
  // Walks every "' C: " marker and erases what follows it up to the line break, keeping "' C:" and
  // the break itself. The next search starts four bytes on, where the erased text began. On a last
  // line without "\n", find gives npos, and erase then clears to the end of the text.
  for (std::size_t at = text.find("' C: "); at != std::string::npos; at = text.find("' C: ", at + 4)) {
    text.erase(at + 4, text.find('\n', at) - (at + 4));
  }
  return text;
}

// A declaration with a typedef of a pointer is the declaration with the
// "*"s written out, whatever the pointer rules make of it: each row gives the
// same text both ways, and the same lines stay C.
TEST(FullPointers, PointerTypedefsAreTheirPointers) {
  // Typedefs shared by every pair: one typedef built on another (JCOEFPTR over JCOEF), a pointer
  // to a pointer (floatpp), and struct pointers by tag and by typedef name.
  const std::string_view typedefs =
      "typedef short JCOEF;\ntypedef JCOEF *JCOEFPTR;\ntypedef float *floatp;\ntypedef const floatp *floatpp;\n"
      "typedef struct node { int v; float w[4]; } node;\ntypedef struct node *node_ptr;\ntypedef node *NodeRef;\n";
  // name labels the pair. with_typedef uses the typedef names, and written spells out the same
  // function with its "*"s.
  struct Pair {
    std::string_view name, with_typedef, written;
  };
  const Pair pairs[] = {
      {"a parameter that walks, through a typedef of a typedef",
       "void f(JCOEFPTR out, int n) {\nwhile (n-- > 0) *out++ = 7;\n}",
       "void f(short *out, int n) {\nwhile (n-- > 0) *out++ = 7;\n}"},
      {"a local alias and a local walker",
       "float f(float *a, int i) {\nfloatp q = &a[i];\nfloatp w = a;\nw += 2;\nreturn *q + *w;\n}",
       "float f(float *a, int i) {\nfloat *q = &a[i];\nfloat *w = a;\nw += 2;\nreturn *q + *w;\n}"},
      {"struct pointers, by tag and by typedef name, and a walker over a member array",
       "float f(node_ptr a, NodeRef b) {\nfloatp p = a->w;\na->v = b->v;\np++;\nreturn *p;\n}",
       "float f(struct node *a, node *b) {\nfloat *p = a->w;\na->v = b->v;\np++;\nreturn *p;\n}"},
      {"a pointer to pointers stays C as written out",
       "float f(floatpp rows, int i) {\nfloatp r = rows[i];\nreturn r[1];\n}",
       "float f(float **rows, int i) {\nfloat *r = rows[i];\nreturn r[1];\n}"},
      {"a return type, a cast and sizeof",
       "floatp f(float x) {\nint n = sizeof(floatp);\nJCOEFPTR b = (JCOEFPTR)&x;\nreturn 0;\n}",
       "float *f(float x) {\nint n = sizeof(float *);\nshort *b = (short *)&x;\nreturn 0;\n}"},
  };
  // Kept lines show the source as written, with the typedef name or with the "*", so the two
  // bodies are compared with kept text blanked: only which lines stay C has to agree.
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    const std::string with_typedef = Body(std::string(typedefs) + std::string(p.with_typedef));
    EXPECT_EQ(KeptLinesBlank(with_typedef), KeptLinesBlank(Body(std::string(typedefs) + std::string(p.written))));
    // The typedef itself is understood: none is kept as C.
    EXPECT_EQ(with_typedef.find("' C: typedef"), std::string::npos) << with_typedef;
  }
  // A member of one holds an address, as one with its "*" written out does.
  const std::string with_member = Body(std::string(typedefs) +
                                       "typedef struct { floatp data; JCOEFPTR coef[2]; int n; } Row;\n"
                                       "float f(Row *r) {\nr->n = 1;\nreturn r->data[0];\n}");
  // A member declared with a pointer typedef is an 整数型 with the typedef name in its last field,
  // and the array of two keeps its "2".
  EXPECT_NE(with_member.find(".数据类型 Row\n    .成员 data, 整数型, , , floatp\n"
                             "    .成员 coef, 整数型, , \"2\", JCOEFPTR\n    .成员 n, 整数型\n"),
            std::string::npos)
      << with_member;
  // r->n is translated, while reading through the pointer member keeps that return as C.
  EXPECT_NE(with_member.find("r.n ＝ 1\n' C: return r->data[0];\n"), std::string::npos) << with_member;
  // The walking parameter, in full.
  EXPECT_EQ(Body(std::string(typedefs) + std::string(pairs[0].with_typedef)),
            ".数据类型 node\n    .成员 v, 整数型\n    .成员 w, 小数型, , \"4\"\n\n' typedef short JCOEF;\n"
            "' typedef JCOEF *JCOEFPTR;\n' typedef float *floatp;\n' typedef const floatp *floatpp;\n"
            "' typedef struct node *node_ptr;\n' typedef node *NodeRef;\n\n.子程序 f\n"
            ".参数 out, 短整数型, 参考 数组\n.参数 n, 整数型\n.局部变量 out_偏移, 整数型\n.局部变量 循环条件, 逻辑型\n\n"
            ".判断循环首 (真)\n    循环条件 ＝ n ＞ 0\n    n ＝ n － 1\n    .如果真 (取反 (循环条件))\n        跳出循环 ()\n"
            "    .如果真结束\n    out [out_偏移 ＋ 1] ＝ 7\n    out_偏移 ＝ out_偏移 ＋ 1\n.判断循环尾 ()\n");
}

// What a plan does not cover stays C, with the reason of its first note.
TEST(FullPointers, OtherPointersStayC) {
  // name labels the row. line is the whole E line expected in the result, marker included, and
  // reason is that of the first note with kept set.
  struct KeptCase {
    std::string_view name, c, line, reason;
  };
  const KeptCase cases[] = {
      {"a conditional alias", "int f(int *a, int c) {\nint b = 0;\nint *s = c ? &a[0] : &b;\n*s = 1;\nreturn b; }",
       "' C: int *s = c ? &a[0] : &b;", "pointer variable"},
      {"a pointer returned by a call", "void f() {\nint *p = get();\n*p = 1;\n}", "' C: int *p = get();",
       "pointer variable"},
      {"a NULL test", "int f(int *a) {\nint *p = a;\nif (p) return *p;\nreturn 0; }", "' C: int *p = a;",
       "pointer variable"},
      {"a comparison of pointers", "void f(int *a, int n) {\nint *end = a + n;\nwhile (a < end) *a++ = 0;\n}",
       "' C: int *end = a + n;", "pointer variable"},
      {"malloc and free", "void f(int n) {\nfloat *b = malloc(n * sizeof(float));\nb[0] = 1;\nfree(b);\n}",
       "' C: float *b = malloc(n * sizeof(float));", "pointer variable"},
      {"a cast between pointer types", "int f(float x) {\nunsigned char *b = (unsigned char *)&x;\nreturn b[0]; }",
       "' C: unsigned char *b = (unsigned char *)&x;", "pointer variable"},
      {"an element of a member array that is assigned",
       "void f(S *s, int i) {\nT *q = &s->items[i];\ns->items = 0;\nq->x = 1;\n}", "' C: T *q = &s->items[i];",
       "pointer variable"},
      {"a walker passed to a call", "void f(float *p, int n) {\np += n;\ng(p);\n}", "' C: p += n;",
       "pointer assignment"},
      {"a walker over an array that is itself assigned",
       "void f(int *a, int *b) {\nint *p = a;\na = b;\n*p++ = 1;\n}", "' C: int *p = a;", "pointer variable"},
  };
  for (const KeptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Besides the conversion, TranslateSource counts the source tokens that reached no part of the
    // text; every row expects that count to be zero.
    const full::Translation t = full::TranslateSource(c.c);
    EXPECT_EQ(t.unaccounted_tokens, 0u);
    const std::string text = WithLf(t.conversion.text);
    // Picks the first note that keeps C text. Notes that keep nothing, such as one for a
    // subroutine defined elsewhere, are passed over.
    const auto kept = std::find_if(t.conversion.notes.begin(), t.conversion.notes.end(),
                                   [](const FullNote& n) { return n.kept; });
    ASSERT_NE(kept, t.conversion.notes.end()) << text;
    EXPECT_EQ(kept->reason, c.reason) << text;
    // The line is matched with its "\n", so its end must be the end of an E line and not the start
    // of a longer one.
    EXPECT_NE(text.find(std::string(c.line) + "\n"), std::string::npos) << text;
  }
}

// A library function without a core command is a helper subroutine of the
// text: appended once, after the text's own subroutines, with the helpers it
// calls; none for a call in a statement kept as C.
TEST(FullStatements, HelperSubroutinesOnceAtTheEnd) {
  // f calls atan2 and asinf, which have no core command. g calls atan2 again, and hypot on a line
  // kept as C because of the pointer p.
  const std::string text = Body(
      "double f(double x, double y) { return atan2(y, x) + asinf(x); }\n"
      "double g(double x) { int *p = 0; *p = hypot(x, x); return atan2(x, 1); }\n");
  // Counts the occurrences of what, stepping one byte on after each find, so overlapping
  // occurrences count too.
  const auto count = [&](std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // The helper for atan2 appears once though two functions call it, and its parameters come in C's
  // order, y then x.
  EXPECT_EQ(count(".子程序 求反正切2, 双精度小数型\n.参数 y, 双精度小数型\n.参数 x, 双精度小数型\n"), 1u) << text;
  EXPECT_EQ(count(".子程序 求反正弦, 双精度小数型\n"), 1u) << text;
  EXPECT_EQ(count("求斜边"), 0u) << text;  // hypot is in a line kept as C only
  EXPECT_EQ(count("hypot"), 1u) << text;
  // Helpers follow every subroutine of the text, in the order f calls them: 求反正切2, then 求反正弦.
  EXPECT_LT(text.find(".子程序 g"), text.find(".子程序 求反正切2")) << text;
  EXPECT_LT(text.find(".子程序 求反正切2"), text.find(".子程序 求反正弦")) << text;
  EXPECT_NE(text.find("返回 (求反正切2 (y, x) ＋ 求反正弦 (x))"), std::string::npos) << text;
}

// // becomes ', and a trailing comment stays on its line after two blanks. Each line of a block
// comment becomes its own comment, without the leading *.
TEST(FullComments, LinesAndTrailing) {
  const Case cases[] = {
      {"line, trailing and block comments",
       "// doc\nint f(int a) {\n  // first\n  a = 1; // one\n  /* two\n   * lines */\n  return a; /* end */\n}",
       "' doc\n.子程序 f, 整数型\n.参数 a, 整数型\n\n' first\na ＝ 1  ' one\n' two\n' lines\n返回 (a)  ' end\n"},
  };
  Check(cases);
}

// Each row gives the reason and the piece of the first note that keeps C, and the whole E line at
// that note's line, indent included: a kept statement inside a loop carries the loop's four
// blanks.
TEST(FullKept, UntranslatableCodeIsKeptWithANote) {
  struct KeptCase {
    std::string_view name, c, line, reason, piece;
  };
  // The piece can be part of the kept line, as *(p + n) is of x = *(p + n);. A macro call spread
  // over lines is named by its first line, AT(p,.
  const KeptCase cases[] = {
      {"pointer arithmetic", "int f(int *p, int n) { int x = 0;\nx = *(p + n);\nreturn x; }",
       "' C: x = *(p + n);", "pointer arithmetic", "*(p + n)"},
      {"goto", "void f() {\ngoto done;\ndone: ;\n}", "' C: goto done;", "goto", "goto done;"},
      {"pointer cast", "void f(void *v) {\nint *p;\nx = (char *)v;\n}", "' C: int *p;",
       "pointer variable", "int *p;"},
      {"a call through a function pointer parameter", "int f(int (*g)(int), int x) {\nreturn g(x);\n}",
       "' C: return g(x);", "call through a pointer", "g(x)"},
      {"an increment left of && whose variable the right side reads",
       "int f(int x, int n) {\nif (x++ > 0 && x < 5) n = 1;\nreturn n; }",
       "' C: if (x++ > 0 && x < 5) n = 1;", "order of side effects", "x++ > 0 && x < 5"},
      {"an undeclared name that is one of E's words", "int f(int n) {\nreturn n + 且;\n}",
       "' C: return n + 且;", "name that is a word of E", "且"},
      {"side effect in a condition", "void f(void) {\nif (total--) g();\n}",
       "' C: if (total--) g();", "side effect in a condition", "total--"},
      {"a macro whose argument is a type", "void f(int x) {\nFOO(int, x);\n}", "' C: FOO(int, x);",
       "unexpected word", "FOO(int, x);"},
      {"a macro with a block after it", "void f(int x) {\nEACH(x) { x++; }\n}",
       "' C: EACH(x) { x++; }", "missing \";\"", "EACH(x) { x++; }"},
      {"syntax error recovers at the next ;", "void f(int a) {\na = = 2;\na = 3;\n}",
       "' C: a = = 2;", "unexpected symbol", "a = = 2;"},
      {"text outside a function", "#include \"local.h\"\nint f() { return 1; }",
       "' C: #include \"local.h\"", "preprocessor line", "#include \"local.h\""},
      {"a name with a character E takes in no name", "int f(int a) {\nint a$b = 1, c\u2192d = 2;\nreturn a; }",
       "' C: int a$b = 1, c\u2192d = 2;", "declaration without \";\"", "int a$b = 1, c\u2192d = 2;"},
      {"a function that does not parse is kept whole", "int f( { return 1; }",
       "' C: int f( { return 1; }", "function not understood", "int f( { return 1; }"},
      {"a union before the functions, kept whole with its name",
       "typedef union {\n  float f; int i;\n} Bits;\nint f() { return 1; }",
       "' C: typedef union {", "type definition", "typedef union {"},
      {"a word C uses for values where a type stands: no data type named false",
       "int g(int a) {\nfalse b = a;\nreturn a; }", "' C: false b = a;", "no type", "false b = a;"},
      {"a struct with a union nested in it, kept whole with its nested struct",
       "struct Bad { struct { int a; } x; union { int i; float f; } u; };\nint f() { return 1; }",
       "' C: struct Bad { struct { int a; } x; union { int i; float f; } u; };", "type definition",
       "struct Bad { struct { int a; } x; union { int i; float f; } "},
      {"a pointer member, which its data type holds as an address",
       "struct Node { struct Node *next; int v; };\nvoid f(struct Node *n) {\nvisit(n->next);\n}",
       "' C: visit(n->next);", "pointer member", "n->next"},
      {"a pointer member read through a local struct",
       "struct Node { float *data; int v; };\nfloat f(int i) {\nstruct Node n;\nreturn n.data[i];\n}",
       "' C: return n.data[i];", "pointer member", "n.data"},
      {"a macro call whose expansion does not translate, as the user wrote it",
       "#define AT(p, i) (*((p) + (i)))\nint f(int *p) {\nreturn AT(p,\n 2);\n}",
       "' C: return AT(p,", "pointer arithmetic", "AT(p,"},
      {"a macro whose parameters are no names", "#define SQ(1) 1\nint f() { return 1; }",
       "' C: #define SQ(1) 1", "preprocessor line", "#define SQ(1) 1"},
      {"a struct definition with a variable", "struct P { int a; } origin = { 0 };\nint f() { return 1; }",
       "' C: struct P { int a; } origin = { 0 };", "type definition", "struct P { int a; } origin = { 0 };"},
      {"a type definition inside a function", "int f(int a) {\nenum { LOW, HIGH } level;\nreturn a; }",
       "' C: enum { LOW, HIGH } level;", "type definition", "enum { LOW, HIGH } level;"},
      {"a typedef inside a function, up to its name",
       "int f(int a) {\ntypedef struct { int z; } T;\nreturn a; }",
       "' C: typedef struct { int z; } T;", "type definition", "typedef struct { int z; } T;"},
      {"?: whose branch has a side effect", "int f(int a) {\nint x = (a ? g(a) : 0) + 1;\nreturn x; }",
       "' C: int x = (a ? g(a) : 0) + 1;", "conditional expression", "a ? g(a) : 0"},
      {"truth value as a number in a condition", "int f(int a, int b) {\nif ((a < b) + a) a = 2;\nreturn a; }",
       "' C: if ((a < b) + a) a = 2;", "truth value used as a number", "a < b"},
      {"values by position for a struct defined elsewhere", "Vector2 f() {\nVector2 r = { 1, 2 };\nreturn r; }",
       "' C: Vector2 r = { 1, 2 };", "initialiser list", "{ 1, 2 }"},
      {"zeros in a loop for a struct defined elsewhere",
       "int f(int n) { int k = 0;\nwhile (n--) {\nVector2 r = { 0 };\nk += g(&r); }\nreturn k; }",
       "    ' C: Vector2 r = { 0 };", "zeroing a struct of unknown members", "{ 0 }"},
      {"memset of a struct defined elsewhere, written before",
       "void f(Vector2 v) {\nVector2 r;\nr = v;\nmemset(&r, 0, sizeof r);\n}",
       "' C: memset(&r, 0, sizeof r);", "zeroing a struct of unknown members", "memset(&r, 0, sizeof r)"},
      {"memset of part of an array", "void f(int n) {\nint a[8];\nmemset(a, 0, n * sizeof(int));\n}",
       "' C: memset(a, 0, n * sizeof(int));", "C library call", "memset(a, 0, n * sizeof(int))"},
      {"library call without an E form", "double f(double x) {\nreturn cbrt(x);\n}",
       "' C: return cbrt(x);", "C library call", "cbrt(x)"},
      {"a compound literal of a struct the text does not define", "Vec f(float a) {\nreturn (Vec){ a, 1 };\n}",
       "' C: return (Vec){ a, 1 };", "compound literal of an unknown type", "(Vec){ a, 1 }"},
      {"a compound literal of a union", "int f(union U u) {\nu = (union U){ .i = 1 };\nreturn 0; }",
       "' C: u = (union U){ .i = 1 };", "compound literal of a union", "(union U){ .i = 1 }"},
      {"a compound literal in a loop's condition, where no line can go before it",
       "typedef struct { float x, y; } V;\nvoid f(float x) {\nwhile (g((V){ x, 1 }) > 0) x = x - 1;\n}",
       "' C: while (g((V){ x, 1 }) > 0) x = x - 1;", "compound literal in a condition", "(V){ x, 1 }"},
      {"calls among a literal's values beside another call: C leaves the order open",
       "typedef struct { float x, y; } V;\nfloat f(float a) {\nreturn h((V){ g(a), 1 });\n}",
       "' C: return h((V){ g(a), 1 });", "order of side effects", "(V){ g(a), 1 }"},
      {"a literal that would set an array member",
       "typedef struct { int n; float v[3]; } A;\nvoid f(A a) {\na = (A){ 1 };\n}",
       "' C: a = (A){ 1 };", "array member in a literal", "{ 1 }"},
  };
  for (const KeptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows are translated one at a time, each with no token unaccounted.
    const full::Translation t = full::TranslateSource(c.c);
    EXPECT_EQ(t.unaccounted_tokens, 0u);
    const std::string text = WithLf(t.conversion.text);
    // The note that keeps C (a data type defined elsewhere has one on E).
    const auto kept = std::find_if(t.conversion.notes.begin(), t.conversion.notes.end(),
                                   [](const FullNote& n) { return n.kept; });
    ASSERT_NE(kept, t.conversion.notes.end()) << text;
    const FullNote& note = *kept;
    EXPECT_EQ(note.reason, c.reason) << text;
    EXPECT_EQ(note.piece, c.piece) << text;
    // The note names the line that holds the kept text.
    std::size_t line = 1, at = 0;
    while (line < note.line && at != std::string::npos) {
      at = text.find('\n', at) + 1;
      ++line;
    }
    // The note's line must hold exactly the expected E line, from its first byte to its line
    // break.
    EXPECT_EQ(text.substr(at, text.find('\n', at) - at), c.line) << text;
  }
}

// The macros of the text are expanded before the parse, as the C
// preprocessor expands them; their #define lines become plain comments.
TEST(FullMacros, ExpandedAsThePreprocessorWould) {
  // TWICE(g(a, 1)) expands to ((g(a, 1)) + (g(a, 1))) * K, which comes out as (g (a, 1) ＋ g (a,
  // 1)) × #K. A #define of a plain number becomes a .常量 used as #K, while a function-like macro's
  // #define is only a comment.
  const Case cases[] = {
      {"arguments with brackets and commas; a macro in another's body and argument; a constant inside",
       "#define SUM2(a, b) ((a) + (b))\n#define K 2\n#define TWICE(x) SUM2(x, x) * K\n"
       "int f(int a) {\nreturn TWICE(g(a, 1)) - SUM2(TWICE(a), (a));\n}",
       ".常量 K, 2\n\n' #define SUM2(a, b) ((a) + (b))\n' #define TWICE(x) SUM2(x, x) * K\n\n"
       ".子程序 f, 整数型\n.参数 a, 整数型\n\n返回 ((g (a, 1) ＋ g (a, 1)) × #K － ((a ＋ a) × #K ＋ a))\n"},
      {"a name without \"(\" and a macro inside its own expansion stay names; a name that ends an "
       "expansion takes the \"(\" after the call",
       "#define f(x) (x + f)\n#define g(x) g(x + 1)\n#define h g\nint k(int f) {\nreturn f(1) + f + h(2);\n}",
       "' #define f(x) (x + f)\n' #define g(x) g(x + 1)\n' #define h g\n\n"
       ".子程序 k, 整数型\n.参数 f, 整数型\n\n返回 (1 ＋ f ＋ f ＋ g (2 ＋ 1))\n"},
      {"\"#\" makes a string (blanks made one, quotes and backslashes escaped), \"##\" a name",
       "#define NAME(x) #x\n#define VAR(p, n) p##n\nvoid f() {\nconst char *s = NAME(a   \"b\\\\\" + 1);\n"
       "int VAR(x, 2) = 3;\nx2++;\n}",
       "' #define NAME(x) #x\n' #define VAR(p, n) p##n\n\n.子程序 f\n.局部变量 s, 文本型\n.局部变量 x2, 整数型\n\n"
       "s ＝ “a ” ＋ #引号 ＋ “b\\\\” ＋ #引号 ＋ “ + 1”\nx2 ＝ 3\nx2 ＝ x2 ＋ 1\n"},
      {"\"...\" and __VA_ARGS__, with none and with several",
       "#define CALL(f, ...) f(__VA_ARGS__)\nint f(int a) {\nreturn CALL(abs, a) + CALL(g, a, (a + 2), 3) + CALL(h);\n}",
       "' #define CALL(f, ...) f(__VA_ARGS__)\n\n.子程序 f, 整数型\n.参数 a, 整数型\n\n"
       "返回 (取绝对值 (a) ＋ g (a, a ＋ 2, 3) ＋ h ())\n"},
      {"object-like: a list and an expression of variables are expanded, a constant stays a name",
       "#define ORIGIN {0, 1, 2}\n#define BASE (v[0] + 1)\n#define N 4\nint f(int *v) {\nint o[3] = ORIGIN;\n"
       "return o[1] + BASE + N;\n}",
       ".常量 N, 4\n\n' #define ORIGIN {0, 1, 2}\n' #define BASE (v[0] + 1)\n\n.子程序 f, 整数型\n"
       ".参数 v, 整数型, 参考 数组\n.局部变量 o, 整数型, , \"3\"\n\no [2] ＝ 1\no [3] ＝ 2\n返回 (o [2] ＋ (v [1] ＋ 1) ＋ #N)\n"},
      {"do { } while (0) runs its body once, unless a break or continue leaves it",
       "#define INC(x) do { x++; } while (0)\n#define STEP(x) do { x++; if (x > 9) break; } while (0)\n"
       "void f(int x) {\nINC(x);\nSTEP(x);\n}",
       "' #define INC(x) do { x++; } while (0)\n' #define STEP(x) do { x++; if (x > 9) break; } while (0)\n\n"
       ".子程序 f\n.参数 x, 整数型\n\nx ＝ x ＋ 1\n.循环判断首 ()\n    x ＝ x ＋ 1\n    .如果真 (x ＞ 9)\n"
       "        跳出循环 ()\n    .如果真结束\n.循环判断尾 (0 ≠ 0)\n"},
      {"a call over two lines keeps its line's trailing comment",
       "#define ADD(a, b) a += b\nvoid f(int x) {\nADD(x,\n    2); // two\n}",
       "' #define ADD(a, b) a += b\n\n.子程序 f\n.参数 x, 整数型\n\nx ＝ x ＋ 2  ' two\n"},
      {"a call that expands to nothing is a comment where it stood",
       "#define TRACE(x)\nvoid f(int x) {\n    TRACE(x);\n    x = 1; TRACE(\"a\");\n    if (x) TRACE(x); else x = 2;\n}\n",
       "' #define TRACE(x)\n\n.子程序 f\n.参数 x, 整数型\n\n' TRACE(x)\nx ＝ 1  ' TRACE(\"a\")\n.如果 (x ≠ 0)\n"
       "    ' TRACE(x)\n.否则\n    x ＝ 2\n.如果结束\n"},
      {"a macro of a type is that type in members, parameters, locals, casts and sizeof, through a "
       "typedef too; one of nothing is a comment where it stood",
       "#define FAST_FLOAT float\n#define BYTE unsigned char\n#define REAL_T real\n#define SHIFT_TEMPS\n"
       "#define FAR\ntypedef double real;\ntypedef struct { FAST_FLOAT w; BYTE tag[2]; } Cell;\n"
       "FAST_FLOAT scale(FAST_FLOAT x, BYTE FAR *b, int n) {\nSHIFT_TEMPS\nREAL_T acc = (FAST_FLOAT) n;\n"
       "BYTE k = b[1];\nreturn acc * x + sizeof(FAST_FLOAT) + k;\n}",
       ".数据类型 Cell\n    .成员 w, 小数型\n    .成员 tag, 字节型, , \"2\"\n\n' #define FAST_FLOAT float\n"
       "' #define BYTE unsigned char\n' #define REAL_T real\n' #define SHIFT_TEMPS\n' #define FAR\n"
       "' typedef double real;\n\n.子程序 scale, 小数型\n.参数 x, 小数型\n.参数 b, 字节型, 参考 数组\n"
       ".参数 n, 整数型\n.局部变量 acc, 双精度小数型\n.局部变量 k, 字节型\n\n' FAR\n' SHIFT_TEMPS\nacc ＝ n\n"
       "k ＝ b [2]\n返回 (acc × x ＋ 4 ＋ k)\n"},
      {"#undef ends a macro; a call whose paste gives no token is kept as C",
       "#define A(x) (x)\n#define P(x) x ## +\nint f(int a) {\nint b = A(a);\n#undef A\nreturn A(b) + A + P(a);\n}",
       "' #define A(x) (x)\n' #define P(x) x ## +\n\n.子程序 f, 整数型\n.参数 a, 整数型\n.局部变量 b, 整数型\n\n"
       "b ＝ a\n' #undef A\n' C: return A(b) + A + P(a);\n"},
  };
  // A do { } while (0) with no break or continue inside is written as its body alone. With a break
  // it stays a .循环判断首 loop whose end test is 0 ≠ 0, so it runs once. A macro of nothing leaves its
  // call as a comment where it stood, and a macro naming a type is that type, sizeof(FAST_FLOAT)
  // giving 4.
  Check(cases);
}

// A statement whose expansion does not translate is kept as the call the
// user wrote, never as its expansion, with its note on that line; the
// statements of one call are translated or kept together.
TEST(FullMacros, KeptAsTheCallTheUserWrote) {
  // CLEAR_AT expands to pointer arithmetic and TWO to a goto, and done: is a label. Each must be
  // kept as the call in the source: CLEAR_AT over its two lines, with the trailing comment on the
  // last one.
  const std::string_view c =
      "#define CLEAR_AT(p, i) do { n++; *((p) + (i)) = 0; } while (0)\n"
      "#define TWO(a) a = 1; goto done\n"
      "int f(int *p, int n) {\n"
      "    n = 1;\n"
      "    CLEAR_AT(p,\n"
      "             n); // cleared\n"
      "    while (n < 3) { TWO(n); }\n"
      "done:\n"
      "    return n;\n"
      "}\n";
  const full::Translation t = full::TranslateSource(c);
  EXPECT_EQ(t.unaccounted_tokens, 0u);
  const std::string text = WithLf(t.conversion.text);
  // The min with size turns a missing "n ＝ 1" into an empty tail, so the comparison fails instead
  // of substr throwing on npos.
  EXPECT_EQ(text.substr(std::min(text.find("n ＝ 1"), text.size())),
            "n ＝ 1\n' C: CLEAR_AT(p,\n' C: n);  ' cleared\n.判断循环首 (n ＜ 3)\n    ' C: TWO(n);\n"
            ".判断循环尾 ()\n' C: done:\n返回 (n)\n");
  struct Want {
    std::size_t line;
    std::string_view reason, piece;
  };
  // The notes come in source order. line counts lines of the E text from 1, and the piece is the
  // call as written, not its expansion.
  const Want want[] = {{11, "pointer arithmetic", "CLEAR_AT(p,"}, {14, "goto", "TWO(n);"}, {16, "label", "done:"}};
  ASSERT_EQ(t.conversion.notes.size(), std::size(want)) << text;
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(t.conversion.notes[i].line, want[i].line) << text;
    EXPECT_EQ(t.conversion.notes[i].reason, want[i].reason);
    EXPECT_EQ(t.conversion.notes[i].piece, want[i].piece);
    // All three notes keep C, unlike the notes for calls of subroutines defined elsewhere.
    EXPECT_TRUE(t.conversion.notes[i].kept);
  }
}

// The macros of the headers read ahead of a whole file expand in it too; a
// statement kept as C still shows the file's call, on the file's line.
TEST(FullMacros, FromTheHeaders) {
  // The first member lists the headers read ahead, here one named v.h with its text; the other two
  // members are left empty.
  const FullHeaders headers{{{"v.h",
                              "typedef struct { float x, y; } V;\r\n#define DOT(a, b) ((a).x * (b).x + (a).y * (b).y)\r\n"
                              "#define AT(p, i) (*((p) + (i)))\r\n#define NAME(x) v_##x\r\n"}},
                            {},
                            {}};
  FullScratch scratch;
  // The three-argument form: the source, the headers read ahead, and a FullScratch whose buffers
  // the conversion uses.
  const FullConversion out = ConvertFull(
      "#include \"v.h\"\r\nfloat NAME(dot)(V a, V b) {\r\n  return DOT(a, b);\r\n}\r\n"
      "float g(float *p) {\r\n  return AT(p, 1);\r\n}\r\n",
      headers, scratch);
  const std::string text = WithLf(out.text);
  // NAME(dot) pastes to v_dot and DOT expands from the header, so the first function is translated
  // whole.
  EXPECT_NE(text.find(".子程序 v_dot, 小数型\n.参数 a, V\n.参数 b, V\n\n返回 (a.x × b.x ＋ a.y × b.y)\n"),
            std::string::npos)
      << text;
  // Only AT(p, 1) fails, as pointer arithmetic. V comes from the header, so no note calls it
  // defined elsewhere.
  ASSERT_EQ(out.notes.size(), 1u) << text;
  EXPECT_EQ(out.notes[0].piece, "AT(p, 1)");
  // The same walk as in the kept rows: at ends on the first byte of the note's line.
  std::size_t line = 1, at = 0;
  while (line < out.notes[0].line && at != std::string::npos) {
    at = text.find('\n', at) + 1;
    ++line;
  }
  EXPECT_EQ(text.substr(at, text.find('\n', at) - at), "' C: return AT(p, 1);") << text;
}

// Expansions that would grow without bound, or nest without end, stay the
// calls that were written: the work stays linear in the text.
TEST(FullMacros, BlowUpAndEndlessNestingStayCalls) {
  // D0(a) is two a's, and each Dk doubles D(k-1), so Dk(a) holds 2^(k+1) of them. D2 gives 8, as
  // the expected return shows, and D40 would give 2^41, about 2.2 trillion.
  std::string doubling = "#define D0(x) x + x\n";
  for (int k = 1; k <= 40; ++k) {
    doubling += "#define D" + std::to_string(k) + "(x) D" + std::to_string(k - 1) + "(x) + D" +
                std::to_string(k - 1) + "(x)\n";
  }
  const full::Translation blown =
      full::TranslateSource(doubling + "void f(int a) {\nD40(a);\n}\nint g(int a) {\nreturn D2(a);\n}\n");
  EXPECT_EQ(blown.unaccounted_tokens, 0u);
  const std::string text = WithLf(blown.conversion.text);
  // D40 stays the call as written, and the whole text stays under 20000 bytes.
  EXPECT_NE(text.find("' C: D40(a);\n"), std::string::npos) << text;
  EXPECT_NE(text.find("返回 (a ＋ a ＋ a ＋ a ＋ a ＋ a ＋ a ＋ a)\n"), std::string::npos) << text;
  EXPECT_LT(text.size(), 20000u);
  // C0 calls C1 and so on up to C199, whose body calls C200, which nothing defines. That is two
  // hundred levels of nesting, and the expected text keeps the return as C.
  std::string chain;
  for (int k = 0; k < 200; ++k) chain += "#define C" + std::to_string(k) + "(x) C" + std::to_string(k + 1) + "(x)\n";
  const full::Translation deep = full::TranslateSource(chain + "int f(int a) {\nreturn C0(a);\n}\n");
  EXPECT_EQ(deep.unaccounted_tokens, 0u);
  EXPECT_NE(WithLf(deep.conversion.text).find("' C: return C0(a);\n"), std::string::npos) << deep.conversion.text;
}

// Resolved as a compiler with no options would: no macro is defined. The
// directive lines become plain comments; the lines left out stay C.
TEST(FullKept, PreprocessorBranchesLeftOutStayC) {
  // A name nothing defines counts as 0, so #ifdef FAST is left out and #ifndef A is taken. A
  // left-out line is written after "' C: ", while the directive itself is a plain comment. In the
  // #elif row VERSION is 0, so the first test fails, and (1 << 4) / 8 == 2, that is 16 / 8 = 2,
  // holds.
  const Case cases[] = {
      {"#if 0 and its #else; #ifndef taken, its #else left out; nested #if skipped whole",
       "int f(int x) {\n#if 0\nx = 1;\n#if 1\nx = 9;\n#endif\n#else\nx = 2;\n#endif\n"
       "#ifndef A\nx = 3;\n#else\nx = 4;\n#endif\nreturn x;\n}",
       ".子程序 f, 整数型\n.参数 x, 整数型\n\n' #if 0\n' C: x = 1;\n' C: #if 1\n' C: x = 9;\n"
       "' C: #endif\n' #else\nx ＝ 2\n' #endif\n' #ifndef A\nx ＝ 3\n' #else\n' C: x = 4;\n"
       "' #endif\n返回 (x)\n"},
      {"#ifdef: a switch turned on elsewhere, so left out",
       "void f(int x) {\n#ifdef FAST\nx = 1;\n#endif\nx = 2;\n}",
       ".子程序 f\n.参数 x, 整数型\n\n' #ifdef FAST\n' C: x = 1;\n' #endif\nx ＝ 2\n"},
      {"#elif chain: names are 0, the first condition that holds is taken, the rest left out",
       "void f(int x) {\n  #if VERSION >= 2 || defined(FAST)\nx = 1;\n#elif (1 << 4) / 8 == 2 /* two */\n"
       "x = 2;\n#elif 1\nx = 3;\n#else\nx = 4;\n#endif\n}",
       ".子程序 f\n.参数 x, 整数型\n\n' #if VERSION >= 2 || defined(FAST)\n' C: x = 1;\n"
       "' #elif (1 << 4) / 8 == 2 /* two */\nx ＝ 2\n' #elif 1\n' C: x = 3;\n' #else\n' C: x = 4;\n' #endif\n"},
      {"a branch left out inside an expression does not break the statement",
       "int f(int a, int b) {\nreturn a\n#ifdef WITH_B\n + b\n#endif\n;\n}",
       ".子程序 f, 整数型\n.参数 a, 整数型\n.参数 b, 整数型\n\n返回 (a)\n' #ifdef WITH_B\n' C: + b\n' #endif\n"},
      {"a taken branch inside an if stays its body",
       "void f(int x) {\nif (x > 0)\n#if 1\nx = 1;\n#endif\nx = 2;\n}",
       ".子程序 f\n.参数 x, 整数型\n\n.如果真 (x ＞ 0)\n    ' #if 1\n    x ＝ 1\n.如果真结束\n' #endif\nx ＝ 2\n"},
      {"#pragma and #undef are plain comments; #define and #error stay C",
       "void f(int x) {\n#pragma unroll\n#undef N\n#define N 4\n#error no\nx = 2;\n}",
       ".子程序 f\n.参数 x, 整数型\n\n' #pragma unroll\n' #undef N\n' C: #define N 4\n' C: #error no\nx ＝ 2\n"},
      {"between functions too: a function left out stays C",
       "#if 0\nint g() { return 2; }\n#endif\n#ifndef X\nint f() { return 1; }\n#endif\n",
       "' #if 0\n' C: int g() { return 2; }\n' #endif\n' #ifndef X\n\n.子程序 f, 整数型\n\n返回 (1)\n' #endif\n"},
      {"the text's own #define and #undef count, as a compiler sees them",
       "#define FAST\n#define ONE 1\n#define LEVEL 2 + ONE\nvoid f(int x) {\n#ifdef FAST\nx = 1;\n#endif\n"
       "#if LEVEL == 3 && defined(ONE)\nx = 2;\n#endif\n#undef FAST\n#ifndef FAST\nx = 3;\n#endif\n}",
       ".常量 ONE, 1\n.常量 LEVEL, 3\n\n' #define FAST\n\n.子程序 f\n.参数 x, 整数型\n\n' #ifdef FAST\nx ＝ 1\n"
       "' #endif\n' #if LEVEL == 3 && defined(ONE)\nx ＝ 2\n' #endif\n' #undef FAST\n' #ifndef FAST\nx ＝ 3\n' #endif\n"},
      {"an #else without its #if: the text began inside the branch that was taken",
       "void f(int x) {\nx = 1;\n#else\nx = 2;\n#endif\n}",
       ".子程序 f\n.参数 x, 整数型\n\nx ＝ 1\n' #else\n' C: x = 2;\n' #endif\n"},
  };
  // The text's own #define counts from its line on. LEVEL is 2 + ONE, written as .常量 LEVEL, 3, so
  // LEVEL == 3 holds. After #undef FAST, #ifndef FAST is taken.
  Check(cases);
}

TEST(FullKept, PreprocessorConditionValues) {
  // 0x10 + 010 + 0b11 + 2u + 3L is 16 + 8 + 3 + 2 + 3 = 32. (2 + 3) * 4 > 19 is 20 > 19, so the ?:
  // gives 7. ~0 & 0xF keeps the low four bits, 15. 5 % 3 != 2 is 2 != 2, so 0. nullopt marks a
  // condition with no value: a call, a division by zero, an unclosed bracket, an empty text, a
  // dangling operator or two numbers side by side.
  const struct {
    std::string_view condition;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"0", 0}, {"1", 1}, {"0x10 + 010 + 0b11 + 2u + 3L", 16 + 8 + 3 + 2 + 3}, {"UNKNOWN", 0},
      {"defined(X) || defined Y", 0}, {"!defined(X) && -1 < 0", 1}, {"(2 + 3) * 4 > 19 ? 7 : 8", 7},
      {"~0 & 0xF", 15}, {"1 << 3 >> 1", 4}, {"'A' == 65", 1}, {"5 % 3 != 2", 0}, {"1 // comment", 1},
      {"VERSION(2)", std::nullopt}, {"1 / 0", std::nullopt}, {"(1", std::nullopt}, {"", std::nullopt},
      {"1 +", std::nullopt}, {"1 2", std::nullopt},
  };
  // Nesting without bound is refused, not recursed into.
  std::string deep;
  // 100000 nested ?:. The brackets and ! below nest 100000 deep as well, and each is expected to
  // give no value.
  for (int i = 0; i < 100000; ++i) deep += "1 ? ";
  EXPECT_EQ(full::ConditionValue(deep + "1"), std::nullopt);
  EXPECT_EQ(full::ConditionValue(std::string(100000, '(') + "1" + std::string(100000, ')')), std::nullopt);
  EXPECT_EQ(full::ConditionValue(std::string(100000, '!') + "0"), std::nullopt);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition);
    EXPECT_EQ(full::ConditionValue(c.condition), c.value);
  }
  // With macros: a name is its value, a macro naming itself or with
  // parameters has none.
  const full::Macros macros = {{"A", "B * 2"}, {"B", "3"}, {"SELF", "SELF + 1"}, {"EMPTY", ""},
                               {"F", std::string(1, '\0')}};
  // A expands to B * 2 and B to 3, so A == 6 holds. defined only asks whether a macro has the
  // name, so EMPTY and F count even though EMPTY alone has no value.
  EXPECT_EQ(full::ConditionValue("A == 6 && defined(EMPTY) && defined F", &macros), 1);
  // SELF expands to SELF + 1, so it has no value.
  EXPECT_EQ(full::ConditionValue("SELF", &macros), std::nullopt);
  EXPECT_EQ(full::ConditionValue("EMPTY", &macros), std::nullopt);
  EXPECT_EQ(full::ConditionValue("F(1)", &macros), std::nullopt);
}

// A whole file with its headers: what they define and the file names is
// written first; a header that does not end (an open comment, brace or
// #if) is dropped with a note rather than taking the file with it.
TEST(FullHeaders, UsedDefinitionsOnlyAndBrokenHeadersDropped) {
  const std::string source =
      "#include \"v.h\"\r\nfloat Len(Vec v) { return v.x * K; }\r\n";
  FullScratch scratch;
  FullHeaders headers;
  // Besides Vec and K, the header defines Unused, UNUSED and Helper, none of which the source
  // names.
  headers.read.push_back({"v.h", "typedef struct { float x; } Vec;\r\ntypedef struct { int n; } Unused;\r\n"
                                 "#define K 2\r\n#define UNUSED 3\r\nint Helper(void) { return 1; }\r\n"});
  const FullConversion read = ConvertFull(source, headers, scratch);
  // Only Vec and K come out, ahead of the file's own text: the data type, then the constant, then
  // the include line as a comment, then the subroutine.
  EXPECT_EQ(read.text,
            ".版本 2\r\n\r\n.数据类型 Vec\r\n    .成员 x, 小数型\r\n\r\n.常量 K, 2\r\n\r\n"
            "' #include \"v.h\"\r\n\r\n.子程序 Len, 小数型\r\n.参数 v, Vec\r\n\r\n返回 (v.x × #K)\r\n");
  EXPECT_TRUE(read.notes.empty());

  // A struct that the file names only through a typedef of a pointer to it,
  // or through a chain of them, is used too.
  headers.read.push_back({"p.h", "typedef struct node { int v; } Node;\r\ntypedef struct node *NodePtr;\r\n"
                                 "typedef NodePtr *NodeRows;\r\ntypedef struct { int w; } Cell;\r\n"
                                 "typedef Cell *CellPtr;\r\n"});
  // Get reaches node through NodePtr, and Count through NodeRows, a typedef of NodePtr. Both pull
  // in the data type Node and give a parameter of type Node, 参考. Cell is reached only through
  // CellPtr, which no function uses, so it stays out.
  for (const std::string_view function :
       {"int Get(NodePtr n) { return n->v; }", "int Count(NodeRows rows, int n) { return n; }"}) {
    SCOPED_TRACE(function);
    const FullConversion through =
        ConvertFull("#include \"v.h\"\r\n#include \"p.h\"\r\n" + std::string(function) + "\r\n", headers, scratch);
    EXPECT_NE(through.text.find(".数据类型 Node\r\n    .成员 v, 整数型\r\n"), std::string::npos) << through.text;
    EXPECT_NE(through.text.find(", Node, 参考\r\n"), std::string::npos) << through.text;
    EXPECT_EQ(through.text.find(".数据类型 Cell"), std::string::npos) << through.text;
    EXPECT_TRUE(through.notes.empty()) << through.text;
  }

  // Each broken header leaves something open at its end: a comment, a struct's brace or an #if.
  for (const std::string broken : {"/* open", "struct Vec {", "#if 1"}) {
    SCOPED_TRACE(broken);
    FullHeaders bad;
    bad.read.push_back({"v.h", broken});
    const FullConversion dropped = ConvertFull(source, bad, scratch);
    EXPECT_NE(dropped.text.find(".子程序 Len, 小数型"), std::string::npos) << dropped.text;
    // Two notes: one for the header not read, and one calling Vec, which the function still uses,
    // a data type defined elsewhere. The function itself is still translated.
    ASSERT_EQ(dropped.notes.size(), 2u);
    EXPECT_EQ(dropped.notes[0].reason, "header not read");
    EXPECT_EQ(dropped.notes[0].piece, "v.h");
    EXPECT_EQ(dropped.notes[1].reason, "data type defined elsewhere");
    EXPECT_EQ(dropped.notes[1].piece, "Vec");
  }
  // Only includes in quotes count, and only in branches that are taken: b.h sits under #if 0 and
  // c.h is in angle brackets. Blanks after # and a trailing comment do not hide d/e.h.
  EXPECT_EQ(QuotedIncludes("#include \"a.h\"\r\n#if 0\r\n#include \"b.h\"\r\n#endif\r\n"
                           "# include <c.h>\r\n#  include \"d/e.h\" // x\r\n"),
            (std::vector<std::string>{"a.h", "d/e.h"}));
}

// E takes one subroutine of a name: a second definition (a variant for
// another target) gets a name of its own, with a note that keeps nothing.
TEST(FullHeads, SecondDefinitionOfANameIsRenamed) {
  // f_2 is already the name of one of the text's own functions, so the second and third f become
  // f_3 and f_4.
  const FullConversion out = ConvertFull("int f() { return 1; }\nint f() { return 2; }\nint f_2() { return 9; }\nint f() { return 3; }");
  const std::string text = WithLf(out.text);
  EXPECT_NE(text.find(".子程序 f, 整数型\n\n返回 (1)"), std::string::npos) << text;
  EXPECT_NE(text.find(".子程序 f_3, 整数型\n\n返回 (2)"), std::string::npos) << text;
  EXPECT_NE(text.find(".子程序 f_4, 整数型\n\n返回 (3)"), std::string::npos) << text;
  std::vector<std::size_t> lines;
  for (const FullNote& note : out.notes) {
    if (note.reason == "function defined twice") {
      EXPECT_FALSE(note.kept);
      EXPECT_EQ(note.piece, "f");
      lines.push_back(note.line);
    }
  }
  EXPECT_EQ(lines, (std::vector<std::size_t>{7, 15})) << text;
}

// A call of a subroutine the text does not define is written as E, with one
// note per name that keeps nothing.
TEST(FullKept, CallsOfSubroutinesDefinedElsewhere) {
  // Twice is defined in the text, so its calls need no note. ASSERT, Log and UNUSED are not, and
  // each gets one note at the first E line that calls it: Log at 13, and not again at 15.
  const FullConversion out = ConvertFull(
      "int Twice(int n) { return n * 2; }\n"
      "void f(int x) {\nASSERT(x > 0);\nif (x > 1)\n  Log(Twice(x));\nLog(x);\nUNUSED(x);\n}");
  const std::string text = WithLf(out.text);
  EXPECT_EQ(text.substr(std::min(text.find("ASSERT ("), text.size())),
            "ASSERT (x ＞ 0)\n.如果真 (x ＞ 1)\n    Log (Twice (x))\n.如果真结束\nLog (x)\nUNUSED (x)\n")
      << out.text;
  struct Want {
    std::size_t line;
    std::string_view piece;
  };
  const Want want[] = {{11, "ASSERT"}, {13, "Log"}, {16, "UNUSED"}};
  ASSERT_EQ(out.notes.size(), std::size(want)) << out.text;
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(out.notes[i].line, want[i].line);
    EXPECT_EQ(out.notes[i].reason, "subroutine defined elsewhere");
    EXPECT_EQ(out.notes[i].piece, want[i].piece);
    EXPECT_FALSE(out.notes[i].kept);
  }
}

TEST(FullKept, NoteFormat) {
  // A note reads file:line: note: reason 'piece': followed by the E line that holds it.
  EXPECT_EQ(FormatFullNote("a.c", {7, "goto", "goto done;"}, "' C: goto done;"),
            "a.c:7: note: goto 'goto done;': ' C: goto done;");
}

// Every code token ends up in the E text, translated or kept.
TEST(FullKept, EveryTokenAccountedFor) {
  // Inputs broken in many ways: unbalanced braces, a statement before the first case, two
  // defaults, #if lines that cut a function apart, and an #elif with no condition.
  const std::string_view sources[] = {
      "",
      "}}}{{{",
      "int f( {",
      "void f() { if (x) { y = 1; else z; } q(); }",
      "void f() { switch (x) { y; case 1: break; } }",
      "int h() { switch (m) { ; } }",
      "void f(int n) { switch (n) { default: k; default: } }",
      "void f(int n) { int m[][n]; }",
      "void f(int x) { switch (x) { case 1: x = 2; break; ; default: ; } }",
      "struct S { int a; }; int g; int f(int); void h() { for (int i = 0; i < 2; i++) ; }",
      "void f() { a[i][j]++ ; *p++ = 0; x = y ? z : w ? 1 : 2; (void)x; }",
      "void f() { #if X\n a = 1;\n#endif\n }",
      "void f() {\n#if 0\n a = 1;\n#elif\n }\n#else\n b(;\n#endif\n }\n#endif\n#else\n",
  };
  for (std::string_view source : sources) {
    SCOPED_TRACE(source);
    // Even so, each must leave no token out of the text.
    EXPECT_EQ(full::TranslateSource(source).unaccounted_tokens, 0u);
  }
}

// Brackets nest the parser; chains of operators, subscripts, calls and
// commas nest the tree to the left without any bracket, and the translation
// walks the tree by recursion.
TEST(FullKept, DeepNestingIsKeptNotOverflowed) {
  // Builds the text of piece repeated n times.
  const auto repeat = [](std::string_view piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text.append(piece);
    return text;
  };
  // Six shapes 3000 to 5000 levels deep: brackets, and left-nested chains of +, of * and -, of
  // subscripts, of calls and of commas.
  const std::string cases[] = {
      "int f() { return " + std::string(5000, '(') + "1" + std::string(5000, ')') + "; }",
      "int f(int a) { return a" + repeat(" + a", 5000) + "; }",
      "int f(int a) { a = a" + repeat(" * a - a", 3000) + "; return a; }",
      "int f(int a[]) { return a" + repeat("[0]", 5000) + "; }",
      "int f(int a) { g" + repeat("(a)", 5000) + "; return a; }",
      "int f(int a) { a" + repeat(", a", 5000) + "; return a; }",
  };
  for (const std::string& deep : cases) {
    SCOPED_TRACE(deep.substr(0, 40));
    const full::Translation t = full::TranslateSource(deep);
    EXPECT_EQ(t.unaccounted_tokens, 0u);
    // Each must give at least one note, and its first note must be nested too deeply, with no
    // token lost.
    ASSERT_FALSE(t.conversion.notes.empty());
    EXPECT_EQ(t.conversion.notes.front().reason, "nested too deeply");
  }
}

// Lists each line number where want and got differ, showing both lines. Lines are paired by
// number, so one added or lost line makes every later line differ.
std::string Diff(const std::string& want, const std::string& got) {
  std::string out;
  std::size_t a = 0, b = 0, line = 1;
  while (a < want.size() || b < got.size()) {
    // On a last line without "\n", find gives npos, and min turns it into the end of the text.
    const std::size_t ea = std::min(want.find('\n', a), want.size());
    const std::size_t eb = std::min(got.find('\n', b), got.size());
    if (want.compare(a, ea - a, got, b, eb - b) != 0) {
      out += "line " + std::to_string(line) + ":\n  want: " + want.substr(a, ea - a) +
             "\n  got:  " + got.substr(b, eb - b) + "\n";
    }
    // Both positions step past their line breaks to the start of the next line.
    a = ea + 1;
    b = eb + 1;
    ++line;
  }
  return out;
}

// Every tests/golden/full/NAME.c converts to NAME.e byte for byte; the
// built-in sample converts to sample.e. To regenerate after an intended
// change: build/dev/cli/c2e --full -q tests/golden/full/NAME.c -o tests/golden/full/NAME.e
// (for the sample: tests/golden/sample.c), then review the difference in git.
TEST(FullGolden, EveryFixtureConvertsByteForByte) {
  // The fixture named sample has no .c file; its source is kSampleSource.
  const fs::path dir = fs::path(C2E_GOLDEN_DIR) / "full";
  int fixtures = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".e") continue;
    fs::path source = entry.path();
    source.replace_extension(".c");
    SCOPED_TRACE(entry.path().filename().string());
    const std::string c = entry.path().stem() == "sample" ? std::string(kSampleSource)
                                                         : ReadFile(source);
    ASSERT_FALSE(c.empty()) << source << " is missing";
    const std::string want = ReadFile(entry.path());
    const full::Translation t = full::TranslateSource(c);
    // On a mismatch, the Diff of the two texts in LF form goes with the failure.
    EXPECT_EQ(t.conversion.text, want) << Diff(WithLf(want), WithLf(t.conversion.text));
    EXPECT_EQ(t.unaccounted_tokens, 0u);
    ++fixtures;
  }
  // More than one fixture is required, since sample alone would leave the directory's own fixtures
  // untested.
  EXPECT_GT(fixtures, 1) << "no fixtures found in " << dir;
}

// One FullScratch through conversions of every size, larger and smaller
// than the one before, and sources the parser gives up on: each result is
// what a fresh conversion gives, so nothing of an earlier one leaks in.
TEST(FullScratch, ReusedBuffersGiveWhatFreshOnesGive) {
  // Sizes vary: the built-in sample, an empty text, a source that does not parse, a one-line
  // function, every golden source, and last the sample joined to the final source, the largest of
  // all.
  std::vector<std::string> sources = {std::string(kSampleSource), "",
                                      "int f( { x = ; }", "int One() { return 1; }"};
  for (const auto& entry : fs::directory_iterator(fs::path(C2E_GOLDEN_DIR) / "full")) {
    if (entry.path().extension() == ".c") sources.push_back(ReadFile(entry.path()));
  }
  sources.push_back(sources.front() + "\r\n" + sources.back());
  FullScratch scratch;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& c : sources) {
      SCOPED_TRACE(c.substr(0, 40));
      // A conversion with buffers of its own is the reference for each source.
      const FullConversion fresh = ConvertFull(c);
      const FullConversion reused = ConvertFull(c, scratch);
      EXPECT_EQ(reused.text, fresh.text);
      ASSERT_EQ(reused.notes.size(), fresh.notes.size());
      for (std::size_t i = 0; i < fresh.notes.size(); ++i) {
        EXPECT_EQ(reused.notes[i].line, fresh.notes[i].line);
        EXPECT_EQ(reused.notes[i].reason, fresh.notes[i].reason);
        EXPECT_EQ(reused.notes[i].piece, fresh.notes[i].piece);
      }
    }
    // The second round runs the list backwards, so each source follows a different neighbour than
    // in the first round.
    std::reverse(sources.begin(), sources.end());
  }
}

// The comments of a definition go into the comment fields of its lines,
// where the E IDE shows them, not after all the blocks; none is lost.
TEST(FullDefinitions, CommentsGoWithWhatTheyDescribe) {
  // Comments sit before a typedef, after a member, on a line of their own and after the closing
  // brace. A line comment comes before a #define and another trails it, and a struct has an #if
  // inside.
  const std::string source =
      "/* A point. */\r\ntypedef struct {\r\n  float x; /* across, in pixels */\r\n  // up\r\n  float y;\r\n"
      "} P; // trailing\r\n\r\n// rows\r\n#define N 4 // of the table\r\n"
      "static int table[N]; /* a table */\r\n"
      "struct Q {\r\n#if 1\r\n  int a; // kept where it is\r\n#endif\r\n};\r\n";
  const FullConversion out = ConvertFull(source);
  // The comments land in the last field of the line they describe. Those of y, from the line above
  // and after the }, are merged as "up trailing". The comma in "across, in pixels" is written as
  // the full-width ，, since commas separate the fields of that line.
  EXPECT_EQ(out.text,
            ".版本 2\r\n\r\n.数据类型 P, , A point.\r\n    .成员 x, 小数型, , , across， in pixels\r\n"
            "    .成员 y, 小数型, , , up trailing\r\n\r\n.数据类型 Q\r\n    .成员 a, 整数型\r\n\r\n"
            ".常量 N, 4, , rows of the table\r\n\r\n.全局变量 table, 整数型, , \"4\", a table\r\n\r\n"
            // With a directive inside, the comments stay where the definition stood.
            "' #if 1\r\n' kept where it is\r\n' #endif\r\n");
}

// A member of a struct a function of the text returns is read through a
// local set before the statement; in a condition, where no line can come
// before each test, the statement stays C.
TEST(FullDefinitions, MemberOfAReturnedStructThroughALocal) {
  // Half returns a struct of the text, and F reads members of its result in a declaration, in an
  // expression, twice in one statement and in a while condition.
  const std::string source =
      "typedef struct { float x, y; } V;\r\nV Half(V a) { a.x /= 2; a.y /= 2; return a; }\r\n"
      "float F(V a) {\r\n  float s = Half(Half(a)).x;\r\n  s = s * 2 + Half(a).y;\r\n"
      "  s = Half(a).x + Half(a).y;\r\n  while (Half(a).x > 1) a = Half(a);\r\n  return s;\r\n}\r\n";
  const std::string text = WithLf(ConvertFull(source).text);
  // One local per call that is read once, declared in order: 临时值1, then 临时值2.
  EXPECT_NE(text.find(".局部变量 临时值1, V\n.局部变量 临时值2, V\n"), std::string::npos) << text;
  EXPECT_NE(text.find("临时值1 ＝ Half (Half (a))\ns ＝ 临时值1.x\n临时值2 ＝ Half (a)\ns ＝ s × 2 ＋ 临时值2.y\n"),
            std::string::npos) << text;
  // Two calls in one statement: which runs first is the C compiler's choice.
  EXPECT_NE(text.find("' C: s = Half(a).x + Half(a).y;\n"), std::string::npos) << text;
  // A while condition has no line before each test where a local could be set, so the loop stays
  // C.
  EXPECT_NE(text.find("' C: while (Half(a).x > 1) a = Half(a);\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace c2e
