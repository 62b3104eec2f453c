// What the full translation knows of C's words: literals in E's notation
// and the library calls that have an E form.
//
// Example: DecimalLiteral("0x1Fu") is "31", DecimalLiteral("1.0f") is "1.0";
// FindLibraryCall("sqrtf") names "求平方根", FindLibraryCall("ceil") is
// "－取整 (－x)", FindLibraryCall("atan2f") the helper subroutine "求反正切2".
#ifndef C2E_ENGINE_FULL_LIBRARY_H_
#define C2E_ENGINE_FULL_LIBRARY_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace c2e::full {

// The kind of value a C expression has, as far as the translation needs it.
enum class ValueKind : unsigned char { kUnknown, kInt, kFloat, kBool, kText };

struct Number {
  std::string text;  // decimal, as E writes it
  ValueKind kind;    // kInt or kFloat
};

// A C number literal in decimal; nothing for forms E cannot take (hex
// floats, malformed numbers). Integer suffixes and "f" are dropped; an octal
// or binary literal is converted; one of C's type unsigned int above 2^31 - 1
// (hexadecimal, or with a "u" suffix, and no "ll") keeps its 32 bits as a
// negative number, as E's 32-bit 整数型 does.
// Example: DecimalLiteral("017") is "15", DecimalLiteral(".5f") is "0.5".
[[nodiscard]] std::optional<Number> DecimalLiteral(std::string_view literal);

// Whether a literal is one to nine decimal digits without a leading zero,
// as most are: an int that is its own decimal text, which DecimalLiteral
// gives without being asked (it made a string at each question).
// Example: IsPlainDecimal("12") is true; "012", "1u" and "1.0" are not.
[[nodiscard]] inline bool IsPlainDecimal(std::string_view literal) {
  if (literal.empty() || literal.size() > 9 || (literal[0] == '0' && literal.size() > 1)) {
    return false;
  }
  for (const char c : literal) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The value of a C character constant such as 'a' or '\n'; nothing for
// forms with more than one character.
// Example: CharacterValue("'\\n'") is 10.
[[nodiscard]] std::optional<long long> CharacterValue(std::string_view literal);

// One C string literal body (without its quotes) appended to out as E
// text: “…” pieces, #引号 and #换行符 and 字符 (n) for the escapes, joined
// with " ＋ ". pieces counts the pieces written so far (callers pass the
// same counter for adjacent literals); "“”" is written only for an empty
// whole. Example: "a\n" gives “a” ＋ #换行符.
void AppendTextLiteral(std::string_view body, std::string& out, int& pieces);

// How a library call is written.
enum class CallForm : unsigned char {
  kPlain,        // E name, the same arguments
  kCeiling,      // －取整 (－x)
  kRound,        // 四舍五入 (x, 0)
  kRandom,       // 取随机数 (0, 32767)
  kTextOutput,   // only with one argument that holds no "%"
  kMessageBox,   // 信息框 (text, 0, caption, )
  kPowerOfTwo,   // 求次方 (2, x)
  kIsNan,        // x ≠ x: only a NaN differs from itself
  kIsInf,        // 取绝对值 (x) ＞ 1.7976931348623157e308: only infinity exceeds DBL_MAX
  kHelper,       // a subroutine of the E text's own, e_name (see HelperSubroutine)
};

struct LibraryCall {
  std::string_view c_name;
  std::string_view e_name;
  int arguments;       // -1: any
  ValueKind result;    // the C result's kind
  CallForm form;
};

// The E form of a C library function, or nullptr.
[[nodiscard]] const LibraryCall* FindLibraryCall(std::string_view c_name);

// The E text of a helper subroutine that stands for a C library function
// with no core command ("atan2", "fmin", "log10", ...), appended once after
// the translated subroutines: its lines, indented by four spaces a level,
// "" for the empty line after the declarations; and the helpers it calls.
// Example: HelperSubroutine("取较小值").lines[0] is ".子程序 取较小值, 双精度小数型",
// the helper of fmin and fminf.
struct Helper {
  std::string_view name;
  std::vector<std::string_view> lines;
  std::vector<std::string_view> calls;
};
[[nodiscard]] const Helper* HelperSubroutine(std::string_view name);
// Every helper, in the order they are appended.
[[nodiscard]] const std::vector<Helper>& HelperSubroutines();

// True for a C library function that has no E form here (printf with
// arguments aside): "cbrt", "memcpy" of other shapes, "malloc", ...
[[nodiscard]] bool IsOtherLibraryFunction(std::string_view c_name);

}  // namespace c2e::full

#endif  // C2E_ENGINE_FULL_LIBRARY_H_
