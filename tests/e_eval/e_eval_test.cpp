// The evaluator itself, on hand-written E: what its parser refuses, how its
// expressions group, and what the blocks, arrays, parameters and data types
// compute.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/e_eval/e_interpreter.h"
#include "tests/e_eval/e_parser.h"

namespace c2e::e_eval {
namespace {

// One subroutine 试验 with the declarations every row may use, and `body`.
std::string Program(std::string_view result_type, std::string_view body) {
  // The header line `.版本 2` comes first, and the parser refuses a text without it. An empty
  // result_type leaves 试验 with no result type, which the StopsAtFaults rows rely on to get "has no
  // result type". Every line ends in \r\n.
  std::string text = ".版本 2\r\n\r\n.子程序 试验";
  if (!result_type.empty()) text.append(", ").append(result_type);
  // These are the names each row may use. `a` and `b` receive RunTrial's arguments. `arr` has 3
  // cells, `m` is 2 by 3, and `动态` is declared with dimension 0, so it holds no cells until 重定义数组
  // sizes it.
  text +=
      "\r\n.参数 a, 整数型\r\n.参数 b, 双精度小数型\r\n.局部变量 i, 整数型\r\n"
      ".局部变量 n, 整数型\r\n.局部变量 arr, 整数型, , \"3\"\r\n.局部变量 m, 整数型, , \"2,3\"\r\n"
      ".局部变量 c, 字节型\r\n.局部变量 s, 短整数型\r\n.局部变量 f, 小数型\r\n.局部变量 t, 文本型\r\n"
      ".局部变量 动态, 整数型, , \"0\"\r\n\r\n";
  // The body follows the declarations and a blank line, and the final \r\n ends its last line like
  // the others.
  text.append(body);
  text += "\r\n";
  return text;
}

// Each error becomes "line: message" on its own line, so an empty result means the text parsed
// cleanly, and tests can search the whole list for one expected message.
std::string Errors(const ParseResult& r) {
  std::string all;
  for (const ParseError& e : r.errors) all += std::to_string(e.line) + ": " + e.message + "\n";
  return all;
}

// Runs 试验 (a, b) of `text`, which must parse.
Outcome RunTrial(const std::string& text, int a = 1, double b = 1.0) {
  // EXPECT rather than ASSERT: the trial still runs, and the failure message shows every parse
  // error.
  const ParseResult parsed = ParseE(text);
  EXPECT_EQ(Errors(parsed), "");
  Interpreter run(parsed.module);
  // The limit makes the endless-loop row stop quickly with "the loop does not end". Step counts
  // every statement and every loop iteration.
  run.SetStepLimit(100'000);
  // The arguments match 试验's parameters a (整数型) and b (双精度小数型). Neither is 参考, so 试验 works on
  // copies of them.
  std::vector<Argument> args = {Argument::Scalar(Value::Int(a)), Argument::Scalar(Value::Double(b))};
  return run.Call("试验", args);
}

// Each row's body goes inside Program's subroutine. The row only needs its expected text to appear
// somewhere in the error list, so other errors on the same text do not fail it.
TEST(EParser, RefusesWhatIsNotE) {
  struct Row {
    std::string_view name, body, error;
  };
  const Row rows[] = {
      {"C equality", "i ＝ 1\r\n.如果真 (a == 1)\r\n    i ＝ 2\r\n.如果真结束", "C operator =="},
      {"C and", ".如果真 (a ＞ 1 && a ＜ 3)\r\n.如果真结束", "C operator &&"},
      {"C or", ".如果真 (a ＞ 1 || a ＜ 3)\r\n.如果真结束", "C operator ||"},
      {"increment", "i++", "C operator ++"},
      {"compound assignment", "i += 2", "C operator +="},
      {"shift", "i ＝ a << 2", "C operator <<"},
      {"conditional operator", "i ＝ a ＞ 1 ? 1 : 2", "C token ?"},
      {"semicolon", "i ＝ 1;", "C token ;"},
      {"brace", "{", "C token {"},
      {"C comment", "i ＝ 1 // one", "C token //"},
      {"logical not", ".如果真 (!(a ＞ 1))\r\n.如果真结束", "C operator !"},
      {"hex literal", "i ＝ 0x10", "not an E number"},
      {"float suffix", "b ＝ 1.0f", "not an E number"},
      {"C return", "return (a)", "C word return"},
      {"C library call", "b ＝ sqrt (b)", "C library call sqrt"},
      {"C constant", "b ＝ M_PI", "C word M_PI"},
      {"C declaration", "int k ＝ 1", "C word int"},
      {"unknown keyword", ".循环 (a)\r\n.循环尾 ()", "unknown keyword .循环"},
      {"unknown constant", "b ＝ #圆周率", "unknown constant #圆周率"},
      {"block left open", ".如果真 (a ＞ 1)\r\n    i ＝ 1", "not followed by .如果真结束"},
      {"if without 否则", ".如果 (a ＞ 1)\r\n    i ＝ 1\r\n.如果结束", "not followed by .否则"},
      {"switch without 默认", ".判断开始 (a ＞ 1)\r\n    i ＝ 1\r\n.判断结束", "not followed by .默认"},
      {"closing line alone", "i ＝ 1\r\n.如果结束", ".如果结束 without the block"},
      {"loop tail without ()", ".判断循环首 (a ＞ 1)\r\n    a ＝ a － 1\r\n.判断循环尾", "needs (…)"},
      {"closing line with a value", ".如果真 (a ＞ 1)\r\n.如果真结束 (a)", "unexpected text"},
      {"body not indented", ".如果真 (a ＞ 1)\r\ni ＝ 1\r\n.如果真结束", "indented 0 spaces, not 4"},
      {"statement indented", "    i ＝ 1", "indented 4 spaces, not 0"},
      {"undeclared variable", "k ＝ 1", "undeclared name k"},
      {"not a statement", "i ＋ 1", "not an E statement"},
      {"expression cut short", "i ＝ a ＋", "expression ends too early"},
      {"unclosed parenthesis", "i ＝ (a ＋ 1", "expected )"},
      {"unclosed text", "t ＝ “ab", "unclosed “"},
      {"declaration in the body", "i ＝ 1\r\n.局部变量 k, 整数型", "declaration after the first statement"},
      {"loop variable not a name", ".变量循环首 (1, 3, 1, arr [1])\r\n.变量循环尾 ()", "counts in a variable"},
      {"too few loop values", ".变量循环首 (1, 3, i)\r\n.变量循环尾 ()", "takes 4 values, not 3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Program("") gives 试验 no result type, so only the body's own fault can produce the expected
    // message.
    const ParseResult r = ParseE(Program("", row.body));
    EXPECT_NE(Errors(r).find(row.error), std::string::npos) << Errors(r);
  }

  // These rows test declaration lines and the module header. Each text brings its own subroutine
  // rather than using Program's, because some rows are about the declarations themselves.
  struct Declaration {
    std::string_view name, text, error;
  };
  const Declaration declarations[] = {
      {"C type", ".子程序 f\r\n.局部变量 k, int", "C word int"},
      {"dimension as a name", ".子程序 f\r\n.局部变量 k, 整数型, , \"N\"", "dimension is not a number"},
      {"trailing empty field", ".子程序 f\r\n.局部变量 k, 整数型, ", "trailing empty field"},
      {"flags out of order", ".子程序 f\r\n.参数 k, 整数型, 数组 参考", "out of order"},
      {"unknown flag", ".子程序 f\r\n.参数 k, 整数型, 指针", "unknown parameter flag"},
      {"same name twice", ".子程序 f\r\n.参数 k, 整数型\r\n.局部变量 k, 整数型", "second declaration of k"},
      {"parameter after a local", ".子程序 f\r\n.局部变量 k, 整数型\r\n.参数 j, 整数型", ".参数 after .局部变量"},
      {"name starts with a digit", ".子程序 1f", "not an E name"},
      {"no type", ".子程序 f\r\n.参数 k", "no type"},
      {"statement outside", "i ＝ 1", "outside a subroutine"},
  };
  for (const Declaration& row : declarations) {
    SCOPED_TRACE(row.name);
    // Only the header is prepended here, so a row such as "statement outside" has no subroutine
    // around it.
    const ParseResult r = ParseE(std::string(".版本 2\r\n\r\n").append(row.text).append("\r\n"));
    EXPECT_NE(Errors(r).find(row.error), std::string::npos) << Errors(r);
  }
  // The same kind of text, but without the `.版本 2` header, which must be the first thing the
  // parser checks.
  EXPECT_NE(Errors(ParseE(".子程序 f\r\n")).find("does not start with .版本 2"), std::string::npos);
}

TEST(EParser, TakesTheFormsEWrites) {
  // The text mixes full-width and ASCII operators, comment lines, end-of-line comments, empty
  // blocks, omitted arguments and constants, and it must parse with no errors at all.
  const std::string text =
      ".版本 2\r\n.支持库 spec\r\n\r\n"
      "' C: #include <math.h>\r\n"
      ".子程序 全部, 双精度小数型, 公开, 每种块一次\r\n"
      ".参数 表, 双精度小数型, 参考 可空 数组\r\n"
      ".参数 个数, 整数型\r\n"
      ".局部变量 i, 整数型\r\n"
      ".局部变量 和, 双精度小数型, 静态\r\n"
      ".局部变量 格, 整数型, , \"2,3\", 注释\r\n"
      ".局部变量 点, 点坐标\r\n.局部变量 exp, 整数型\r\n"
      ".局部变量 点组, 点坐标, , \"3\"\r\n\r\n"
      "' 注释行\r\n"
      "点组 [1].x ＝ 点组 [i ＋ 1].pos.y ＋ 点.x ＋ 点组 [2].m [1].z\r\n"
      ".如果真 (个数 ≤ 0 或 个数 ＞ 100 且 取反 (个数 ≠ 5))\r\n"
      "    返回 (0)\r\n"
      ".如果真结束\r\n"
      ".如果 (个数 >= 2 且 个数 = 3)\r\n"
      "\r\n"
      ".否则\r\n"
      "    和 = -1.5e3 + 表 [1] * 2 / 3 - -1\r\n"
      ".如果结束\r\n"
      ".判断开始 (个数 ＝ 1)\r\n"
      "    i ＝ 1  ' 行尾注释\r\n"
      ".判断 (个数 <> 2)\r\n"
      "    .判断循环首 (i ＜ 个数)\r\n"
      "        i ＝ i ＋ 1\r\n"
      "        .如果真 (i ＞ 3)\r\n"
      "            跳出循环 ()\r\n"
      "        .如果真结束\r\n"
      "    .判断循环尾 ()\r\n"
      ".默认\r\n"
      "\r\n"
      ".判断结束\r\n"
      ".循环判断首 ()\r\n"
      "    到循环尾 ()\r\n"
      ".循环判断尾 (i ＜ 0)\r\n"
      ".变量循环首 (个数, 1, -1, i)\r\n"
      "    格 [1] [i] ＝ 位与 (i, 3)\r\n"
      ".变量循环尾 ()\r\n"
      ".计次循环首 (个数, )\r\n"
      "    输出调试文本 (“a” ＋ #引号 ＋ #换行符 ＋ 到文本 (#pi))\r\n"
      ".计次循环尾 ()\r\n"
      "点.横 ＝ 1\r\n"
      "信息框 (“完”, 0, , )\r\n"
      "返回 (和 × 取绝对值 (表 [个数]))\r\n"
      "\r\n"
      ".子程序 空\r\n"
      "返回 ()\r\n";
  const ParseResult r = ParseE(text);
  EXPECT_EQ(Errors(r), "");
  // The two subroutines are 全部 and the empty 空, which has only 返回 ().
  ASSERT_EQ(r.module.subroutines.size(), 2u);
  const Subroutine& sub = r.module.subroutines[0];
  EXPECT_EQ(r.module.libraries, std::vector<std::string>{"spec"});
  EXPECT_EQ(sub.result, Type::kDouble);
  ASSERT_EQ(sub.params.size(), 2u);
  EXPECT_TRUE(sub.params[0].by_reference && sub.params[0].optional && sub.params[0].array);
  ASSERT_EQ(sub.locals.size(), 6u);  // `exp` is a name, only a call of it is C
  EXPECT_TRUE(sub.locals[1].is_static);
  // The dimension text "2,3" becomes one size per dimension, in the order written.
  EXPECT_EQ(sub.locals[2].dims, (std::vector<std::size_t>{2, 3}));
  // 点坐标 is not defined anywhere, yet parsing accepts it as a data-type name. Only creating its
  // zero value at run time needs the definition.
  EXPECT_EQ(sub.locals[3].type, Type::kOther);
  // Comment lines do not count, so the top-level statements are: the member assignment, 如果真, 如果,
  // 判断开始, 循环判断首, 变量循环首, 计次循环首, 点.横, 信息框 and 返回, which makes 10.
  EXPECT_EQ(sub.body.size(), 10u);
  // 点组 [1].x ＝ 点组 [i ＋ 1].pos.y ＋ 点.x: members after a subscript.
  const Stmt& members = sub.body[0];
  EXPECT_EQ(members.target.member, "x");
  ASSERT_EQ(members.exprs.size(), 1u);
  // ＋ groups to the left, so items[0] is the sum of the first two terms, and its items[0] is the
  // first term. Its member holds the dotted names after the subscript.
  EXPECT_EQ(members.exprs[0].items[0].items[0].member, "pos.y");
  EXPECT_EQ(members.exprs[0].items[1].member, "m.z");
  // The third term keeps both of its subscripts, [2] and [1], as its items, and the names after
  // them are joined as "m.z".
  EXPECT_EQ(members.exprs[0].items[1].items.size(), 2u);
}

// Each expression must parse on its own and then run as 返回 (expr). The row's result type then
// converts the value on return: 2147483647 ＋ 1 computes the 长整数型 2147483648, which a 整数型 result
// wraps to -2147483648. Likewise 65536 × 65536 ＋ 5 = 4294967301 keeps only its low 32 bits, giving
// 5.
TEST(EInterpreter, Expressions) {
  struct Row {
    std::string_view type, expr, want;
  };
  const Row rows[] = {
      {"整数型", "1 ＋ 2 × 3", "7"},
      {"整数型", "(1 ＋ 2) × 3", "9"},
      {"整数型", "10 - 2 * 3", "4"},
      {"整数型", "-5 － -3", "-2"},
      {"整数型", "－(2 ＋ 3) × 2", "-10"},
      {"双精度小数型", "7 ÷ 2", "3.5"},
      {"双精度小数型", "7 / 2", "3.5"},
      {"整数型", "绝对取整 (-7 ÷ 2)", "-3"},
      {"整数型", "取整 (-7.8)", "-8"},
      {"整数型", "绝对取整 (-7.8)", "-7"},
      {"整数型", "求余数 (-7, 2)", "-1"},
      {"整数型", "求余数 (7, -2)", "1"},
      {"整数型", "-7 % 2", "-1"},
      {"双精度小数型", "求余数 (-7.5, 2)", "-1.5"},
      {"整数型", "2147483647 ＋ 1", "-2147483648"},
      {"整数型", "65536 × 65536 ＋ 5", "5"},
      {"长整数型", "2147483647 ＋ 1", "2147483648"},
      {"整数型", "位与 (12, 10)", "8"},
      {"整数型", "位或 (12, 10, 1)", "15"},
      {"整数型", "位异或 (12, 10)", "6"},
      {"整数型", "位取反 (0)", "-1"},
      {"整数型", "左移 (1, 31)", "-2147483648"},
      {"整数型", "右移 (-8, 1)", "-4"},
      {"双精度小数型", "求次方 (2, 10)", "1024"},
      {"逻辑型", "求平方根 (2) × 求平方根 (2) － 2 ＜ 0.000001", "真"},
      {"双精度小数型", "四舍五入 (2.5, 0)", "3"},
      {"双精度小数型", "四舍五入 (-1.2345, 2)", "-1.23"},
      {"双精度小数型", "取绝对值 (-3)", "3"},
      {"整数型", "到整数 (-2.9)", "-2"},
      {"双精度小数型", "到数值 (“1.25”)", "1.25"},
      {"整数型", "取文本长度 (“ab” ＋ #引号 ＋ 到文本 (12))", "5"},
      {"逻辑型", "1 ＋ 1 ＝ 2", "真"},
      {"逻辑型", "1 ＜ 2 或 2 ＜ 1 且 假", "真"},
      {"逻辑型", "(1 ＜ 2 或 2 ＜ 1) 且 假", "假"},
      {"逻辑型", "取反 (3 ≥ 3) 或 3 <> 3 或 3 != 3", "假"},
      {"逻辑型", "3 >= 3 且 2 <= 3 且 2 ≤ 2 且 “a” ＜ “b”", "真"},
      {"逻辑型", "#pi ＞ 3.14159 且 #pi ＜ 3.1416", "真"},
      {"逻辑型", "1e3 ＝ 1000 且 2.5E-1 ＝ 0.25", "真"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expr);
    Expr e;
    std::string error;
    EXPECT_TRUE(ParseExpression(row.expr, e, error)) << error;
    // The row's type becomes 试验's result type, so the answer passes through the same conversion as
    // any 返回.
    const Outcome o = RunTrial(Program(row.type, std::string("返回 (").append(row.expr).append(")")));
    ASSERT_TRUE(o.ok) << o.error;
    // Show prints integers in decimal and doubles with %.17g, so 3.5 prints as "3.5" and 1024.0 as
    // "1024".
    EXPECT_EQ(Show(o.value), row.want);
  }
}

// Several rows check worked values. The downward loop adds 10, 7, 4 and 1 to get 22. The 计次 row
// skips even i and breaks at i = 9, adding 1+3+5+7 = 16. In the do-while row n counts i from 5 to
// 10, which is 6, and i ends at 10, so 610.
TEST(EInterpreter, Statements) {
  struct Row {
    std::string_view name, body;
    int a;
    std::string_view want;
  };
  const Row rows[] = {
      {"while, 1-based array", "arr [1] ＝ 5\r\narr [3] ＝ 7\r\ni ＝ 1\r\n.判断循环首 (i ≤ 3)\r\n"
       "    n ＝ n ＋ arr [i]\r\n    i ＝ i ＋ 1\r\n.判断循环尾 ()\r\n返回 (n)", 0, "12"},
      {"two dimensions, row after row", "m [2] [1] ＝ 4\r\nm [1] [3] ＝ 3\r\n返回 (m [2] [1] × 10 ＋ m [1] [3])", 0, "43"},
      {"counting loop keeps its own counter",
       ".变量循环首 (1, 3, 1, i)\r\n    n ＝ n ＋ 1\r\n    i ＝ 10\r\n.变量循环尾 ()\r\n返回 (n)", 0, "3"},
      {"counting loop downwards", ".变量循环首 (10, 1, -3, i)\r\n    n ＝ n ＋ i\r\n.变量循环尾 ()\r\n返回 (n)", 0, "22"},
      {"counting loop not entered", ".变量循环首 (a, 0, 1, i)\r\n    n ＝ 99\r\n.变量循环尾 ()\r\n返回 (n)", 1, "0"},
      {"计次, 到循环尾 and 跳出循环",
       ".计次循环首 (10, i)\r\n    .如果真 (求余数 (i, 2) ＝ 0)\r\n        到循环尾 ()\r\n    .如果真结束\r\n"
       "    .如果真 (i ＞ 7)\r\n        跳出循环 ()\r\n    .如果真结束\r\n    n ＝ n ＋ i\r\n.计次循环尾 ()\r\n返回 (n)",
       0, "16"},
      {"到循环尾 in do-while checks the condition",
       ".循环判断首 ()\r\n    i ＝ i ＋ 1\r\n    .如果真 (i ＜ 5)\r\n        到循环尾 ()\r\n    .如果真结束\r\n"
       "    n ＝ n ＋ 1\r\n.循环判断尾 (i ＜ 10)\r\n返回 (n × 100 ＋ i)", 0, "610"},
      {"do-while runs once", ".循环判断首 ()\r\n    n ＝ n ＋ 1\r\n.循环判断尾 (假)\r\n返回 (n)", 0, "1"},
      {"only the first true 判断 runs",
       ".判断开始 (a ＜ 0)\r\n    n ＝ 1\r\n.判断 (a ＜ 10)\r\n    n ＝ 2\r\n.判断 (a ＜ 100)\r\n    n ＝ 3\r\n"
       ".默认\r\n    n ＝ 4\r\n.判断结束\r\n返回 (n)", 5, "2"},
      {"判断 falls to 默认",
       ".判断开始 (a ＜ 0)\r\n    n ＝ 1\r\n.默认\r\n    n ＝ 4\r\n.判断结束\r\n返回 (n)", 5, "4"},
      {"如果 takes 否则", ".如果 (a ＞ 1)\r\n    返回 (1)\r\n.否则\r\n    返回 (2)\r\n.如果结束", 0, "2"},
      {"break leaves the inner loop only",
       ".计次循环首 (3, i)\r\n    .判断循环首 (真)\r\n        n ＝ n ＋ 1\r\n        跳出循环 ()\r\n    .判断循环尾 ()\r\n"
       ".计次循环尾 ()\r\n返回 (n)", 0, "3"},
      {"字节型 is unsigned 8 bits", "c ＝ 255\r\nc ＝ c ＋ 1\r\nn ＝ c\r\nc ＝ -1\r\n返回 (n ＋ c)", 0, "255"},
      {"短整数型 wraps at 16 bits", "s ＝ 32767\r\ns ＝ s ＋ 1\r\n返回 (s)", 0, "-32768"},
      {"小数型 keeps float precision", "f ＝ 0.1\r\n返回 (f ＝ 0.1)", 0, "假"},
      {"text joins", "t ＝ “a” ＋ “b”\r\n返回 (t ＝ “ab”)", 0, "真"},
      {"falling off the end gives zero", "n ＝ 5", 0, "0"},
      {"dynamic array", "重定义数组 (动态, 假, a ＋ 1)\r\n动态 [a ＋ 1] ＝ 7\r\n重定义数组 (动态, 真, 4)\r\n"
       "返回 (动态 [3] × 10 ＋ 取数组成员数 (动态))", 2, "74"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows whose answer is 真 or 假 need a 逻辑型 result type. All others return 整数型.
    const bool logical = row.want == "真" || row.want == "假";
    const Outcome o = RunTrial(Program(logical ? "逻辑型" : "整数型", row.body), row.a);
    // On failure the message also gives the interpreter's line of the fault.
    ASSERT_TRUE(o.ok) << o.error << " on line " << o.line;
    EXPECT_EQ(Show(o.value), row.want);
  }
}

// What E leaves undefined or refuses stops the run at its line.
TEST(EInterpreter, StopsAtFaults) {
  struct Row {
    std::string_view name, body, error;
  };
  const Row rows[] = {
      {"index 0", "arr [0] ＝ 1", "index 0 out of bounds 1..3 of arr"},
      {"index past the end", "i ＝ arr [a ＋ 3]", "index 4 out of bounds"},
      {"dynamic array before 重定义数组", "动态 [1] ＝ 1", "index 1 out of bounds 1..0 of 动态"},
      {"second dimension", "i ＝ m [1] [4]", "index 4 out of bounds 1..3 of m"},
      {"too few indices", "i ＝ m [1]", "has 2 dimensions, indexed with 1"},
      {"array without index", "i ＝ arr", "used without an index"},
      {"fraction into an integer", "i ＝ b ÷ 3", "not a whole number"},
      {"number as condition", ".如果真 (a)\r\n.如果真结束", "not 逻辑型"},
      {"且 of numbers", ".如果真 (a 且 1)\r\n.如果真结束", "且/或 of"},
      {"number into text", "t ＝ 1", "stored into a 文本型"},
      {"endless loop", ".判断循环首 (真)\r\n.判断循环尾 ()", "the loop does not end"},
      {"跳出循环 outside a loop", "跳出循环 ()", "outside a loop"},
      {"remainder by zero", "i ＝ 求余数 (a, 0)", "by zero"},
      {"unknown command", "求最大值 (a)", "unknown command 求最大值"},
      {"result into a subroutine without one", "返回 (1)", "has no result type"},
      {"取整 beyond 整数型", "i ＝ 取整 (1e12)", "does not fit 整数型"},
      {"shift too far", "i ＝ 左移 (1, 32)", "左移 by 32"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // a = 1 and b = 1.0, so `b ÷ 3` is a fraction and `arr [a ＋ 3]` indexes 4.
    const Outcome o = RunTrial(Program("", row.body), 1, 1.0);
    ASSERT_FALSE(o.ok);
    EXPECT_NE(o.error.find(row.error), std::string::npos) << o.error;
    // RunOne records a statement's line before evaluating it, so every run-time fault carries a
    // line above 0.
    EXPECT_GT(o.line, 0);
  }
}

// In 填, 表 becomes 2, 4, 6 by 加倍. Then k and j swap to 2 and 1, and 表 [1] and 表 [2] swap to 4 and
// 2. The first call returns 1×100 + 2×10 + 1 = 121.
TEST(EInterpreter, ParametersAndCalls) {
  const std::string text =
      ".版本 2\r\n\r\n"
      ".子程序 交换\r\n.参数 x, 整数型, 参考\r\n.参数 y, 整数型, 参考\r\n.局部变量 t, 整数型\r\n\r\n"
      "t ＝ x\r\nx ＝ y\r\ny ＝ t\r\n\r\n"
      ".子程序 加倍, 整数型\r\n.参数 x, 整数型\r\n\r\nx ＝ x × 2\r\n返回 (x)\r\n\r\n"
      ".子程序 填, 整数型\r\n.参数 表, 整数型, 参考 数组\r\n.参数 抄本, 整数型, 数组\r\n"
      ".局部变量 次, 整数型, 静态\r\n.局部变量 k, 整数型\r\n.局部变量 j, 整数型\r\n\r\n"
      "次 ＝ 次 ＋ 1\r\n"
      "抄本 [1] ＝ 100\r\n"
      ".计次循环首 (取数组成员数 (表), k)\r\n    表 [k] ＝ 加倍 (k)\r\n.计次循环尾 ()\r\n"
      "k ＝ 1\r\nj ＝ 2\r\n交换 (k, j)\r\n交换 (表 [1], 表 [2])\r\n"
      "返回 (次 × 100 ＋ k × 10 ＋ j)\r\n";
  const ParseResult parsed = ParseE(text);
  ASSERT_EQ(Errors(parsed), "");
  Interpreter run(parsed.module);
  // Builds a list of 整数型 cells from plain ints.
  auto ints = [](std::vector<int> v) {
    std::vector<Value> cells;
    for (int x : v) cells.push_back(Value::Int(x));
    return cells;
  };
  // The first argument is a 3-cell array bound to 参考 数组 表. The second is a 2-cell array that 抄本
  // receives as a copy.
  std::vector<Argument> args = {Argument::Array(Type::kInt, {3}, ints({0, 0, 0})),
                                Argument::Array(Type::kInt, {2}, ints({7, 8}))};
  Outcome o = run.Call("填", args);
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.value.i, 121);
  EXPECT_EQ(args[0].slot.cells[0].i, 4);  // 参考 数组: swapped 2 and 4 ...
  EXPECT_EQ(args[0].slot.cells[1].i, 2);
  EXPECT_EQ(args[0].slot.cells[2].i, 6);
  EXPECT_EQ(args[1].slot.cells[0].i, 7);  // ... 数组 alone: a copy
  o = run.Call("填", args);
  EXPECT_EQ(o.value.i, 221);  // 静态 kept its count

  // 加倍 doubles its own copy of x. The caller's cell keeps 21.
  std::vector<Argument> by_value = {Argument::Scalar(Value::Int(21))};
  o = run.Call("加倍", by_value);
  EXPECT_EQ(o.value.i, 42);
  EXPECT_EQ(by_value[0].slot.cells[0].i, 21);

  // A 双精度小数型 slot fails SameType against the 整数型 参考 x, before any statement runs.
  std::vector<Argument> wrong = {Argument::Scalar(Value::Double(1)), Argument::Scalar(Value::Int(2))};
  o = run.Call("交换", wrong);
  EXPECT_NE(o.error.find("双精度小数型 variable passed for 参考 x"), std::string::npos) << o.error;
  // y is neither given nor 可空, so the call fails while binding parameters.
  std::vector<Argument> missing = {Argument::Scalar(Value::Int(1))};
  o = run.Call("交换", missing);
  EXPECT_NE(o.error.find("no value for parameter y"), std::string::npos) << o.error;
}

// Data types: members through chains, copies against 参考, arrays of them, a
// returned value, and zero members. Each line's effect shows in the result.
const std::string kWorld =
    ".版本 2\r\n\r\n"
    ".数据类型 Vec2\r\n    .成员 x, 双精度小数型\r\n    .成员 y, 双精度小数型\r\n\r\n"
    ".数据类型 Body\r\n    .成员 pos, Vec2\r\n    .成员 vel, Vec2\r\n    .成员 m, 整数型, , \"2,3\"\r\n"
    "    .成员 name, 文本型\r\n\r\n"
    ".全局变量 全局, Body\r\n\r\n"
    ".子程序 推\r\n.参数 v, Vec2, 参考\r\n\r\nv.x ＝ v.x ＋ 1\r\n\r\n"
    ".子程序 移动\r\n.参数 b, Body, 参考\r\n\r\n推 (b.pos)\r\n\r\n"
    ".子程序 移动副本\r\n.参数 b, Body\r\n\r\nb.pos.x ＝ 99\r\n推 (b.pos)\r\n\r\n"
    ".子程序 相加, Vec2\r\n.参数 a, Vec2\r\n.参数 c, Vec2\r\n.局部变量 r, Vec2\r\n\r\n"
    "r.x ＝ a.x ＋ c.x\r\nr.y ＝ a.y ＋ c.y\r\n返回 (r)\r\n\r\n"
    ".子程序 试验, 双精度小数型\r\n.参数 a, 整数型\r\n.局部变量 世界, Body, , \"3\"\r\n"
    ".局部变量 一, Body\r\n.局部变量 二, Body\r\n.局部变量 n, 整数型\r\n\r\n";

// The body is appended after 试验's declarations in kWorld, and it runs with a as the only argument.
Outcome RunWorld(std::string_view body, int a = 1) {
  const ParseResult parsed = ParseE(kWorld + std::string(body) + "\r\n");
  EXPECT_EQ(Errors(parsed), "");
  Interpreter run(parsed.module);
  run.SetStepLimit(100'000);
  std::vector<Argument> args = {Argument::Scalar(Value::Int(a))};
  return run.Call("试验", args);
}

TEST(EInterpreter, DataTypes) {
  // a [i].m [j].x: each subscript stays with the name it follows.
  Expr chain;
  std::string error;
  ASSERT_TRUE(ParseExpression("a [i].m [j] [2].x", chain, error)) << error;
  ASSERT_EQ(chain.chain.size(), 3u);
  EXPECT_EQ(chain.chain[0].name, "a");
  EXPECT_EQ(chain.chain[0].subscripts, 1u);
  EXPECT_EQ(chain.chain[1].name, "m");
  EXPECT_EQ(chain.chain[1].subscripts, 2u);
  EXPECT_EQ(chain.chain[2].name, "x");
  EXPECT_EQ(chain.chain[2].subscripts, 0u);

  struct Row {
    std::string_view name, body, want;
  };
  // Worked rows: "＝ copies" gives 3×1000 + 6×100 + 7×10 + 8 = 3678. The 参考 row adds 1 twice to 世界
  // [1].pos.x and once to 一.pos.x, giving 21. In the returned-value row, 相加 (vel, vel) is (4, -2),
  // so pos becomes (5.5, -2) and 55 − 2 = 53. The size row is 6 cells of m plus 3 elements of 世界 =
  // 9.
  const Row rows[] = {
      {"an element's member chain", "世界 [a ＋ 1].pos.x ＝ 2\r\n返回 (世界 [2].pos.x ＋ 世界 [1].pos.x)", "2"},
      {"a member array in an element", "世界 [3].m [2] [3] ＝ 5\r\n世界 [3].m [1] [3] ＝ 4\r\n"
       "返回 (世界 [3].m [2] [3] × 10 ＋ 世界 [3].m [1] [3] ＋ 世界 [3].m [2] [2])", "54"},
      {"＝ copies every member, and only once",
       "世界 [2].pos.x ＝ 3\r\n世界 [2].m [1] [1] ＝ 6\r\n一 ＝ 世界 [2]\r\n一.pos.x ＝ 7\r\n一.m [1] [1] ＝ 8\r\n"
       "返回 (世界 [2].pos.x × 1000 ＋ 世界 [2].m [1] [1] × 100 ＋ 一.pos.x × 10 ＋ 一.m [1] [1])", "3678"},
      {"参考 works on the caller's element, member by 参考 in turn",
       "移动 (世界 [a])\r\n移动 (世界 [a])\r\n推 (一.pos)\r\n返回 (世界 [1].pos.x × 10 ＋ 一.pos.x)", "21"},
      {"without 参考 the callee's changes stay its own",
       "一.pos.x ＝ 5\r\n移动副本 (一)\r\n返回 (一.pos.x)", "5"},
      {"a returned value, assigned to a member",
       "一.pos.x ＝ 1.5\r\n一.vel.x ＝ 2\r\n一.vel.y ＝ -1\r\n一.pos ＝ 相加 (一.pos, 相加 (一.vel, 一.vel))\r\n"
       "返回 (一.pos.x × 10 ＋ 一.pos.y)", "53"},
      {"members start at zero", "返回 (二.pos.x ＋ 二.vel.y ＋ 二.m [2] [3] ＋ 取文本长度 (二.name))", "0"},
      {"a member array's size", "返回 (取数组成员数 (一.m) ＋ 取数组成员数 (世界))", "9"},
      {"a global keeps its members between calls", "移动 (全局)\r\n返回 (全局.pos.x)", "1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome o = RunWorld(row.body);
    ASSERT_TRUE(o.ok) << o.error << " on line " << o.line;
    EXPECT_EQ(Show(o.value), row.want);
  }

  // A global data type outlives the call; a local one starts at zero again.
  const ParseResult parsed = ParseE(kWorld + "移动 (全局)\r\n移动 (一)\r\n返回 (全局.pos.x × 10 ＋ 一.pos.x)\r\n");
  ASSERT_EQ(Errors(parsed), "");
  Interpreter run(parsed.module);
  std::vector<Argument> args = {Argument::Scalar(Value::Int(1))};
  EXPECT_EQ(Show(run.Call("试验", args).value), "11");
  EXPECT_EQ(Show(run.Call("试验", args).value), "21");
}

TEST(EInterpreter, DataTypesStopAtFaults) {
  struct Row {
    std::string_view name, body, error;
  };
  const Row rows[] = {
      {"a member that does not exist", "一.pos.z ＝ 1", "data type Vec2 has no member z (一.pos)"},
      {"a member of a number", "n ＝ n.x", "n is a 整数型, it has no member x"},
      {"a data type where a number belongs", "n ＝ 一.pos", "Vec2 {0, 0} stored into a 整数型"},
      {"a number where a data type belongs", "一.pos ＝ 1", "1 stored into a Vec2"},
      {"arithmetic on a data type", "返回 (一.pos.x ＋ 一.vel)", "arithmetic on"},
      {"assigning another data type", "一.pos ＝ 二", "a Body value stored into a Vec2"},
      {"参考 of another data type", "移动 (一.pos)", "a Vec2 variable passed for 参考 b, a Body"},
      {"a copy of another data type", "移动副本 (世界 [1].vel)", "a Vec2 value stored into a Body"},
      {"an array of data types without an index", "世界.pos.x ＝ 1", "array 世界 used without an index"},
      {"a subscript on a member that is no array", "一.pos [1].x ＝ 1", "一.pos is not an array"},
      {"a member array out of bounds", "n ＝ 世界 [3].m [3] [1]", "index 3 out of bounds 1..2 of 世界 [3].m"},
      {"a member array without its indices", "n ＝ 一.m", "array 一.m used without an index"},
      {"an element past the end", "世界 [a ＋ 3].pos.x ＝ 1", "index 4 out of bounds 1..3 of 世界"},
      {"a comparison of data types", ".如果真 (一 ＝ 二)\r\n.如果真结束", "comparison of"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome o = RunWorld(row.body);
    ASSERT_FALSE(o.ok);
    EXPECT_NE(o.error.find(row.error), std::string::npos) << o.error;
    EXPECT_GT(o.line, 0);
  }

  // A type that the text names but never defines has no zero to start from.
  const ParseResult parsed = ParseE(".版本 2\r\n\r\n.子程序 f\r\n.局部变量 v, 未定义\r\n\r\n返回 ()\r\n");
  Interpreter run(parsed.module);
  std::vector<Argument> none;
  const Outcome o = run.Call("f", none);
  EXPECT_FALSE(o.ok);
  // The message is compared in full, because it comes from DataTypeNamed with nothing added around
  // it.
  EXPECT_EQ(o.error, "no data type 未定义");
}

}  // namespace
}  // namespace c2e::e_eval
