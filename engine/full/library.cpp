/*
 * Maps C library calls and literals to E text. kCalls gives, per C function name, the E command,
 * the number of arguments, the kind of result and the form of call that the writer uses. Every
 * kHelper row names its E command after one of the subroutines in Helpers, which are written out
 * as E source lines together with the helpers they call. DecimalLiteral, CharacterValue and
 * AppendTextLiteral turn C number, character and string literals into E's decimal text or text
 * expressions. FindLibraryCall, HelperSubroutine and IsOtherLibraryFunction look names up in these
 * tables.
 */
#include "engine/full/library.h"

#include <array>
#include <cstdint>
#include <vector>

#include "engine/diagnostics.h"

namespace c2e::full {
namespace {

using enum ValueKind;
using enum CallForm;

// A "f" variant shares its E command with the double version. Rows with an empty E command (isnan,
// isinf) rely on their call form alone. FindLibraryCall returns the first row of a name, so where
// a name appears twice, row order decides.
constexpr std::array<LibraryCall, 69> kCalls = {{
    {"sqrt", "求平方根", 1, kFloat, kPlain},
    {"sqrtf", "求平方根", 1, kFloat, kPlain},
    {"sin", "求正弦", 1, kFloat, kPlain},
    {"sinf", "求正弦", 1, kFloat, kPlain},
    {"cos", "求余弦", 1, kFloat, kPlain},
    {"cosf", "求余弦", 1, kFloat, kPlain},
    {"tan", "求正切", 1, kFloat, kPlain},
    {"tanf", "求正切", 1, kFloat, kPlain},
    {"atan", "求反正切", 1, kFloat, kPlain},
    {"atanf", "求反正切", 1, kFloat, kPlain},
    {"fabs", "取绝对值", 1, kFloat, kPlain},
    {"fabsf", "取绝对值", 1, kFloat, kPlain},
    {"abs", "取绝对值", 1, kInt, kPlain},
    {"labs", "取绝对值", 1, kInt, kPlain},
    {"pow", "求次方", 2, kFloat, kPlain},
    {"powf", "求次方", 2, kFloat, kPlain},
    {"log", "求自然对数", 1, kFloat, kPlain},
    {"logf", "求自然对数", 1, kFloat, kPlain},
    {"exp", "求反对数", 1, kFloat, kPlain},
    {"expf", "求反对数", 1, kFloat, kPlain},
    {"floor", "取整", 1, kFloat, kPlain},
    {"floorf", "取整", 1, kFloat, kPlain},
    {"ceil", "取整", 1, kFloat, kCeiling},
    {"ceilf", "取整", 1, kFloat, kCeiling},
    {"round", "四舍五入", 1, kFloat, kRound},
    {"roundf", "四舍五入", 1, kFloat, kRound},
    {"trunc", "绝对取整", 1, kFloat, kPlain},
    {"truncf", "绝对取整", 1, kFloat, kPlain},
    {"exp2", "求次方", 1, kFloat, kPowerOfTwo},
    {"exp2f", "求次方", 1, kFloat, kPowerOfTwo},
    {"isnan", "", 1, kBool, kIsNan},
    {"isinf", "", 1, kBool, kIsInf},
    {"fmin", "取较小值", 2, kFloat, kHelper},
    {"fminf", "取较小值", 2, kFloat, kHelper},
    {"fmax", "取较大值", 2, kFloat, kHelper},
    {"fmaxf", "取较大值", 2, kFloat, kHelper},
    {"atan2", "求反正切2", 2, kFloat, kHelper},
    {"atan2f", "求反正切2", 2, kFloat, kHelper},
    {"asin", "求反正弦", 1, kFloat, kHelper},
    {"asinf", "求反正弦", 1, kFloat, kHelper},
    {"acos", "求反余弦", 1, kFloat, kHelper},
    {"acosf", "求反余弦", 1, kFloat, kHelper},
    {"hypot", "求斜边", 2, kFloat, kHelper},
    {"hypotf", "求斜边", 2, kFloat, kHelper},
    {"copysign", "复制符号", 2, kFloat, kHelper},
    {"copysignf", "复制符号", 2, kFloat, kHelper},
    {"log10", "求常用对数", 1, kFloat, kHelper},
    {"log10f", "求常用对数", 1, kFloat, kHelper},
    {"log2", "求二进制对数", 1, kFloat, kHelper},
    {"log2f", "求二进制对数", 1, kFloat, kHelper},
    {"sinh", "求双曲正弦", 1, kFloat, kHelper},
    {"sinhf", "求双曲正弦", 1, kFloat, kHelper},
    {"cosh", "求双曲余弦", 1, kFloat, kHelper},
    {"coshf", "求双曲余弦", 1, kFloat, kHelper},
    {"tanh", "求双曲正切", 1, kFloat, kHelper},
    {"tanhf", "求双曲正切", 1, kFloat, kHelper},
    {"fmod", "求余数", 2, kFloat, kPlain},
    {"fmodf", "求余数", 2, kFloat, kPlain},
    {"rand", "取随机数", 0, kInt, kRandom},
    {"srand", "置随机数种子", 1, kUnknown, kPlain},
    {"atoi", "到整数", 1, kInt, kPlain},
    {"atol", "到整数", 1, kInt, kPlain},
    {"atof", "到数值", 1, kFloat, kPlain},
    {"strlen", "取文本长度", 1, kInt, kPlain},
    {"printf", "输出调试文本", 1, kUnknown, kTextOutput},
    {"puts", "输出调试文本", 1, kUnknown, kPlain},
    {"MessageBox", "信息框", 4, kInt, kMessageBox},
    {"MessageBoxA", "信息框", 4, kInt, kMessageBox},
    {"MessageBoxW", "信息框", 4, kInt, kMessageBox},
}};

// The helper subroutines. Each computes what the C function computes, with
// core commands only, on every double: NaN, infinities and the ends of the
// range take branches of their own where the plain formula would lose them.
// What E cannot see is the sign of a zero: atan2 (-0, x < 0) gives pi where
// C gives -pi, atan2 (±0, -0) gives 0, copysign (x, -0) gives |x|.
const std::vector<Helper>& Helpers() {
  // Built once, on the first call, and kept for the program's life, so the pointers that
  // HelperSubroutine returns stay valid. Each entry holds the subroutine's name, its E lines, and
  // the names of the helpers those lines call: 求反正弦 and 求反余弦 need 求反正切2, and 求双曲正切 needs 求双曲正弦 and
  // 求双曲余弦. In 求斜边, 1.7976931348623157e308 is the largest finite double, so "a ＞" it holds only for
  // an infinity and never for a NaN.
  static const std::vector<Helper> helpers = {
      {"取较小值",
       {".子程序 取较小值, 双精度小数型", ".参数 x, 双精度小数型", ".参数 y, 双精度小数型", "",
        "' A NaN loses to a number, as in C.",
        ".如果真 (y ＜ x 或 x ≠ x)", "    返回 (y)", ".如果真结束", "返回 (x)"},
       {}},
      {"取较大值",
       {".子程序 取较大值, 双精度小数型", ".参数 x, 双精度小数型", ".参数 y, 双精度小数型", "",
        "' A NaN loses to a number, as in C.",
        ".如果真 (y ＞ x 或 x ≠ x)", "    返回 (y)", ".如果真结束", "返回 (x)"},
       {}},
      {"求反正切2",
       {".子程序 求反正切2, 双精度小数型", ".参数 y, 双精度小数型", ".参数 x, 双精度小数型",
        ".局部变量 r, 双精度小数型", "",
        ".如果真 (x ≠ x 或 y ≠ y)", "    返回 (x ＋ y)", ".如果真结束",
        ".如果真 (x ＝ 0)", "    .如果真 (y ＝ 0)", "        返回 (y)", "    .如果真结束",
        "    .如果真 (y ＞ 0)", "        返回 (#pi ÷ 2)", "    .如果真结束",
        "    返回 (－#pi ÷ 2)", ".如果真结束",
        "' The angle in the first quadrant; with both infinite, y ÷ x is no number.",
        ".如果 (取绝对值 (x) ＝ 取绝对值 (y))", "    r ＝ #pi ÷ 4", ".否则",
        "    r ＝ 求反正切 (取绝对值 (y ÷ x))", ".如果结束",
        ".如果真 (x ＜ 0)", "    r ＝ #pi － r", ".如果真结束",
        ".如果真 (y ＜ 0)", "    r ＝ －r", ".如果真结束", "返回 (r)"},
       {}},
      {"求反正弦",
       {".子程序 求反正弦, 双精度小数型", ".参数 x, 双精度小数型", "",
        "' (1 － x) × (1 ＋ x) keeps its digits near 1, where 1 － x × x loses them.",
        "返回 (求反正切2 (x, 求平方根 ((1 － x) × (1 ＋ x))))"},
       {"求反正切2"}},
      {"求反余弦",
       {".子程序 求反余弦, 双精度小数型", ".参数 x, 双精度小数型", "",
        "' (1 － x) × (1 ＋ x) keeps its digits near 1, where 1 － x × x loses them.",
        "返回 (求反正切2 (求平方根 ((1 － x) × (1 ＋ x)), x))"},
       {"求反正切2"}},
      {"求斜边",
       {".子程序 求斜边, 双精度小数型", ".参数 x, 双精度小数型", ".参数 y, 双精度小数型",
        ".局部变量 a, 双精度小数型", ".局部变量 b, 双精度小数型", ".局部变量 t, 双精度小数型", "",
        "a ＝ 取绝对值 (x)", "b ＝ 取绝对值 (y)",
        "' Infinity wins even over a NaN, as in C.",
        ".如果真 (a ＞ 1.7976931348623157e308)", "    返回 (a)", ".如果真结束",
        ".如果真 (b ＞ 1.7976931348623157e308)", "    返回 (b)", ".如果真结束",
        ".如果真 (a ＜ b)", "    t ＝ a", "    a ＝ b", "    b ＝ t", ".如果真结束",
        ".如果真 (a ＝ 0 且 b ＝ 0)", "    返回 (0)", ".如果真结束",
        "' Scaled by the larger one: x × x ＋ y × y would overflow long before the result.",
        "t ＝ b ÷ a", "返回 (a × 求平方根 (1 ＋ t × t))"},
       {}},
      {"复制符号",
       {".子程序 复制符号, 双精度小数型", ".参数 x, 双精度小数型", ".参数 y, 双精度小数型", "",
        ".如果真 (y ＜ 0)", "    返回 (－取绝对值 (x))", ".如果真结束", "返回 (取绝对值 (x))"},
       {}},
      {"求常用对数",
       {".子程序 求常用对数, 双精度小数型", ".参数 x, 双精度小数型", ".局部变量 r, 双精度小数型", "",
        "r ＝ 求自然对数 (x) ÷ 求自然对数 (10)",
        "' A power of ten gives its exponent exactly, as in C.",
        ".如果真 (求次方 (10, 四舍五入 (r, 0)) ＝ x)", "    返回 (四舍五入 (r, 0))", ".如果真结束",
        "返回 (r)"},
       {}},
      {"求二进制对数",
       {".子程序 求二进制对数, 双精度小数型", ".参数 x, 双精度小数型", ".局部变量 r, 双精度小数型", "",
        "r ＝ 求自然对数 (x) ÷ 求自然对数 (2)",
        "' A power of two gives its exponent exactly, as in C.",
        ".如果真 (求次方 (2, 四舍五入 (r, 0)) ＝ x)", "    返回 (四舍五入 (r, 0))", ".如果真结束",
        "返回 (r)"},
       {}},
      {"求双曲正弦",
       {".子程序 求双曲正弦, 双精度小数型", ".参数 x, 双精度小数型", ".局部变量 a, 双精度小数型",
        ".局部变量 r, 双精度小数型", "",
        "a ＝ 取绝对值 (x)",
        ".如果真 (a ＜ 0.5)",
        "    ' The series: the two exponentials would cancel.",
        "    r ＝ x × x",
        "    返回 (x ＋ x × r ÷ 6 × (1 ＋ r ÷ 20 × (1 ＋ r ÷ 42 × (1 ＋ r ÷ 72 × (1 ＋ r ÷ 110 × (1 ＋ r ÷ 156))))))",
        ".如果真结束",
        ".如果真 (a ＜ 709)", "    返回 ((求反对数 (x) － 求反对数 (－x)) ÷ 2)", ".如果真结束",
        "' Where e^a overflows and its half does not.",
        "r ＝ 求反对数 (a － 0.69314718055994531)",
        ".如果真 (x ＜ 0)", "    返回 (－r)", ".如果真结束", "返回 (r)"},
       {}},
      {"求双曲余弦",
       {".子程序 求双曲余弦, 双精度小数型", ".参数 x, 双精度小数型", ".局部变量 a, 双精度小数型", "",
        "a ＝ 取绝对值 (x)",
        ".如果真 (a ＜ 709)", "    返回 ((求反对数 (a) ＋ 求反对数 (－a)) ÷ 2)", ".如果真结束",
        "' Where e^a overflows and its half does not.",
        "返回 (求反对数 (a － 0.69314718055994531))"},
       {}},
      {"求双曲正切",
       {".子程序 求双曲正切, 双精度小数型", ".参数 x, 双精度小数型", "",
        "' Beyond 20 the quotient is 1 to the last digit, and infinity over infinity no number.",
        ".如果真 (取绝对值 (x) ＞ 20)", "    .如果真 (x ＜ 0)", "        返回 (-1)", "    .如果真结束",
        "    返回 (1)", ".如果真结束", "返回 (求双曲正弦 (x) ÷ 求双曲余弦 (x))"},
       {"求双曲正弦", "求双曲余弦"}},
  };
  return helpers;
}

// 99 for any byte that is not a hex digit. This fails every base check below ("d >= base", "< 16")
// without a separate test.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// The escape at the front of text (after its backslash): its value and
// its length. Example: "x41rest" gives 65 and 3.
std::pair<unsigned long long, std::size_t> Escape(std::string_view text) {
  // A backslash at the very end of the body stands for itself and consumes nothing after it.
  if (text.empty()) return {'\\', 0};
  switch (text[0]) {
    case 'n': return {10, 1};
    case 't': return {9, 1};
    case 'r': return {13, 1};
    case 'a': return {7, 1};
    case 'b': return {8, 1};
    case 'f': return {12, 1};
    case 'v': return {11, 1};
    // At most eight hex digits, because the loop stops at i = 9. Example: "x41rest" reads '4'
    // (value 4), then '1' (value 65), and stops at 'r', giving 65 and 3. A bare "x" gives 0 and 1.
    case 'x': {
      unsigned long long value = 0;
      std::size_t i = 1;
      while (i < text.size() && DigitValue(text[i]) < 16 && i < 9) {
        value = value * 16 + static_cast<unsigned long long>(DigitValue(text[i]));
        ++i;
      }
      return {value, i};
    }
    default:
      // At most three octal digits: "101" gives 65 and 3, and "0" gives 0 and 1. "8" and "9" are
      // not octal and fall through to the plain case.
      if (text[0] >= '0' && text[0] <= '7') {
        unsigned long long value = 0;
        std::size_t i = 0;
        while (i < text.size() && i < 3 && text[i] >= '0' && text[i] <= '7') {
          value = value * 8 + static_cast<unsigned long long>(text[i] - '0');
          ++i;
        }
        return {value, i};
      }
      // Every other escape (\\, \', \", \? and unknown ones) has the value of the byte itself,
      // with length 1.
      return {static_cast<unsigned char>(text[0]), 1};
  }
}

// pieces counts the pieces already written to out, possibly across several calls. Every piece but
// the first is preceded by " ＋ ".
void Join(std::string& out, int& pieces) {
  if (pieces++ > 0) out.append(" ＋ ");
}

}  // namespace

// Digit separators are dropped first. A literal counts as a float when it holds ".", "e" or "E"
// and is neither hex nor binary. Any byte the chosen path cannot read gives nullopt rather than a
// guess.
std::optional<Number> DecimalLiteral(std::string_view literal) {
  // Most literals are small decimal integers, asked for again and again
  // (kind, type, text): they are their own decimal text.
  if (IsPlainDecimal(literal)) return Number{std::string(literal), ValueKind::kInt};
  std::string digits;
  digits.reserve(literal.size());
  for (char c : literal) {
    if (c != '\'') digits.push_back(c);
  }
  std::string_view text = digits;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const bool binary = text.size() > 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B');
  const bool is_float = !hex && !binary &&
                        text.find_first_of(".eE") != std::string_view::npos;
  // The f/l suffixes are stripped, then only digits, the point, the exponent letter and a sign
  // directly after it may remain. Examples: ".5f" becomes "0.5", "1." becomes "1.0", and "1.e5"
  // becomes "1.0e5". "1e" and "1e+" give nullopt.
  if (is_float) {
    while (!text.empty() && (text.back() == 'f' || text.back() == 'F' ||
                             text.back() == 'l' || text.back() == 'L')) {
      text.remove_suffix(1);
    }
    std::string out;
    if (text.starts_with(".")) out.push_back('0');
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      const bool ok = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' ||
                      ((c == '+' || c == '-') && i > 0 && (text[i - 1] == 'e' || text[i - 1] == 'E'));
      if (!ok) return std::nullopt;
      out.push_back(c);
      // "1." and "1.e5" take a zero after the point.
      if (c == '.' && (i + 1 == text.size() || text[i + 1] == 'e' || text[i + 1] == 'E')) {
        out.push_back('0');
      }
    }
    if (out.empty() || out.back() == 'e' || out.back() == 'E' ||
        out.back() == '+' || out.back() == '-') {
      return std::nullopt;
    }
    return Number{out, ValueKind::kFloat};
  }
  // Suffixes are stripped from the end one byte at a time. Example: "10ull" sees "ll" before
  // stripping its first 'l', so it is long long, and then reads the 'u'. "10lu" never ends in "ll"
  // while stripping, so it is not long long.
  bool is_unsigned = false, is_long_long = false;
  while (!text.empty() && (text.back() == 'u' || text.back() == 'U' ||
                           text.back() == 'l' || text.back() == 'L')) {
    is_unsigned = is_unsigned || text.back() == 'u' || text.back() == 'U';
    is_long_long = is_long_long || text.ends_with("ll") || text.ends_with("LL");
    text.remove_suffix(1);
  }
  int base = 10;
  if (hex || binary) {
    base = hex ? 16 : 2;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text[0] == '0') {
    base = 8;
    text.remove_prefix(1);
  }
  // Prefix and suffixes only, as in "0xu", leave no digits and give nullopt.
  if (text.empty()) return std::nullopt;
  unsigned long long value = 0;
  for (char c : text) {
    const int d = DigitValue(c);
    if (d >= base) return std::nullopt;
    const unsigned long long next = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    // The bound is the one for base 16, the largest base here, so no step can overflow. A literal
    // whose value before a digit already exceeds 2^64 / 16 gives nullopt, whatever its base.
    if (value > (~0ull) / 16) return std::nullopt;
    value = next;
  }
  // C gives these the type unsigned int (long being 32 bits, as on
  // Windows): E's 整数型 holds the same bits.
  if ((base != 10 || is_unsigned) && !is_long_long && value > 0x7FFFFFFFull &&
      value <= 0xFFFFFFFFull) {
    return Number{std::to_string(static_cast<long long>(value) - 0x100000000ll),
                  ValueKind::kInt};
  }
  return Number{std::to_string(value), ValueKind::kInt};
}

// The literal must have both quotes and at least one byte between them. "'\n'" gives 10 and
// "'\x41'" gives 65. The escape's length plus its backslash must cover the whole body, so "'\nx'"
// gives nullopt. A plain body must be exactly one byte, so "'ab'" and a multi-byte UTF-8 character
// give nullopt.
std::optional<long long> CharacterValue(std::string_view literal) {
  if (literal.size() < 3 || literal.front() != '\'' || literal.back() != '\'') {
    return std::nullopt;
  }
  std::string_view body = literal.substr(1, literal.size() - 2);
  if (body[0] == '\\') {
    const auto [value, length] = Escape(body.substr(1));
    if (length + 1 != body.size()) return std::nullopt;
    return static_cast<long long>(value);
  }
  if (body.size() != 1) return std::nullopt;
  return static_cast<unsigned char>(body[0]);
}

// Turns the body of a C string literal, without its quotes, into E text pieces. Runs of plain
// bytes, and the escapes \\, \' and \?, go inside one “…” piece. \" becomes #引号, \n becomes #换行符,
// and any other escape becomes 字符 (value). Example: a\tb gives “a” ＋ 字符 (9) ＋ “b”.
void AppendTextLiteral(std::string_view body, std::string& out, int& pieces) {
  std::size_t i = 0;
  bool open = false;  // inside a “…” piece
  auto close = [&] {
    if (open) out.append("”");
    open = false;
  };
  while (i < body.size()) {
    if (body[i] != '\\') {
      if (!open) {
        Join(out, pieces);
        out.append("“");
        open = true;
      }
      out.push_back(body[i++]);
      continue;
    }
    const auto [value, length] = Escape(body.substr(i + 1));
    i += 1 + length;
    if (value == '\\' || value == '\'' || value == '?') {
      if (!open) {
        Join(out, pieces);
        out.append("“");
        open = true;
      }
      out.push_back(static_cast<char>(value));
      continue;
    }
    close();
    Join(out, pieces);
    if (value == '"') {
      out.append("#引号");
    } else if (value == '\n' || (value == '\r' && body.substr(i).starts_with("\\n"))) {
      if (value == '\r') i += 2;
      out.append("#换行符");
    } else {
      out.append("字符 (").append(std::to_string(value)).append(")");
    }
  }
  close();
}

// The table is built on the first call and points into kCalls, so the pointers returned stay
// valid. Each group keeps table order. Example: "sqrt" is (115 × 31 + 116 × 7 + 4) % 1024 = 4381 %
// 1024 = 285.
const LibraryCall* FindLibraryCall(std::string_view c_name) {
  // Asked for every call, and again for its kind, its precedence and its
  // type: the rows grouped by first and last byte and length leave one name
  // to compare, most of the time. The first row of a name wins, as in the
  // table.
  constexpr std::size_t kGroups = 1024;
  const auto group_of = [](std::string_view name) {
    return (static_cast<unsigned char>(name.front()) * 31 +
            static_cast<unsigned char>(name.back()) * 7 + name.size()) % kGroups;
  };
  static const auto groups = [&] {
    std::array<std::vector<const LibraryCall*>, kGroups> table;
    for (const LibraryCall& call : kCalls) table[group_of(call.c_name)].push_back(&call);
    return table;
  }();
  // Checked before group_of, which reads front() and back() and must not see an empty name.
  if (c_name.empty()) return nullptr;
  for (const LibraryCall* call : groups[group_of(c_name)]) {
    if (call->c_name == c_name) return call;
  }
  return nullptr;
}

// A linear search; the returned pointer lives as long as the static vector in Helpers.
const Helper* HelperSubroutine(std::string_view name) {
  for (const Helper& helper : Helpers()) {
    if (helper.name == name) return &helper;
  }
  return nullptr;
}

const std::vector<Helper>& HelperSubroutines() { return Helpers(); }

// True for a name that a kCall rule of kRules matches exactly, or for one of the names in kMore.
// Any name matching no row of kCalls and none of these gives false.
bool IsOtherLibraryFunction(std::string_view c_name) {
  for (const DiagnosticRule& rule : kRules) {
    if (rule.kind == PatternKind::kCall && rule.pattern == c_name) return true;
  }
  // Beyond the table of diagnostics: classification and C99 math.
  constexpr std::array<std::string_view, 8> kMore = {
      "isfinite", "signbit", "cbrt", "cbrtf", "fminl", "fmaxl", "lround", "lroundf"};
  for (std::string_view name : kMore) {
    if (name == c_name) return true;
  }
  return false;
}

}  // namespace c2e::full
