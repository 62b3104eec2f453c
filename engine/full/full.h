// The full translation: C function definitions into E source text as the E
// IDE puts it on the clipboard, every construct translated that E can say.
// What E cannot say is kept as an E comment line starting with "' C: " and
// reported as a note.
//
// Example: the source
//   int Gcd(int a, int b) { while (b != 0) { int t = a % b; a = b; b = t; } return a; }
// converts to
//   .版本 2 / (empty) / .子程序 Gcd, 整数型 / .参数 a, 整数型 / .参数 b, 整数型 /
//   .局部变量 t, 整数型 / (empty) / .判断循环首 (b ≠ 0) / 
//       t ＝ 求余数 (a, b) / ... / .判断循环尾 () / 返回 (a)
// (lines shown separated by "/"; each line ends with CR LF).
#ifndef C2E_ENGINE_FULL_FULL_H_
#define C2E_ENGINE_FULL_FULL_H_

#include <memory>
#include <string>
#include <string_view>

#include "engine/full/headers.h"
#include "engine/full/result.h"

namespace c2e {

namespace full {
struct Workspace;
}  // namespace full

// The buffers of the full translation, for a caller that converts again and
// again (a batch of files, a benchmark): created once and handed to
// every conversion, as ScratchBuffers is in the default mode. A conversion
// refills them from the start, so no result depends on an earlier one; they
// keep the capacity of the largest conversion so far, about 20 bytes per
// byte of its source.
class FullScratch {
 public:
  FullScratch();
  ~FullScratch();
  FullScratch(FullScratch&&) noexcept;
  FullScratch& operator=(FullScratch&&) noexcept;

 private:
  friend struct FullFacade;
  std::unique_ptr<full::Workspace> workspace_;
};

// source: UTF-8, CR LF line breaks; one or more C function definitions (top-level
// text that is not a function definition is kept as "' C: " comment lines with a note).
// Linear in the size of source.
//
// Example: ConvertFull("int One() { return 1; }").text is
//   ".版本 2\r\n\r\n.子程序 One, 整数型\r\n\r\n返回 (1)\r\n"
[[nodiscard]] FullConversion ConvertFull(std::string_view source);
// The same, in the buffers of scratch. Example: FullScratch scratch; then
// ConvertFull(a, scratch) and ConvertFull(b, scratch) reuse one set of buffers.
[[nodiscard]] FullConversion ConvertFull(std::string_view source, FullScratch& scratch);
// A whole file with the headers it includes (headers.h): what they define
// that the file uses is written before its subroutines, each "#include" of
// them is a comment line, and each missing one is named in a note.
// Example: ConvertFull(text_of_a_c, {{{"v.h", text_of_v_h}}, {}}, scratch).
[[nodiscard]] FullConversion ConvertFull(std::string_view source, const FullHeaders& headers,
                                         FullScratch& scratch);

// One note as a compiler-style line without a line break:
// "FILE:LINE: note: REASON 'PIECE': TEXT", TEXT being the E line it refers to.
// Example: "-:7: note: goto 'goto done': ' C: goto done;".
[[nodiscard]] std::string FormatFullNote(std::string_view file,
                                         const FullNote& note,
                                         std::string_view e_text_line);

}  // namespace c2e

#endif  // C2E_ENGINE_FULL_FULL_H_
