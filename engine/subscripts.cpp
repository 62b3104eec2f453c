#include "engine/subscripts.h"

#include "engine/text.h"

namespace c2e {
namespace {

// The digits of a plain subscript such as "7" or "41": no sign, no blanks,
// no leading zero, not ending in 9. Raising it changes its last digit only.
bool IsPlainSubscript(std::string_view inner) {
  if (inner.empty() || (inner.size() > 1 && inner.front() == '0')) return false;
  for (const char byte : inner) {
    if (byte < '0' || byte > '9') return false;
  }
  return inner.back() != '9';
}

}  // namespace

std::string RebaseSubscripts(std::string_view body) {
  std::string out;
  RebaseSubscripts(body, out);
  return out;
}

void RebaseSubscripts(std::string_view body, std::string& out) {
  TextAppender to(out, body.size() + body.size() / 16);
  std::size_t copied = 0;   // body[0, copied) is in out
  std::size_t segment = 0;  // start of the text after the previous "]"
  const char* const data = body.data();
  ForEachOf<']'>(body, [&](std::size_t close) {
    const std::size_t segment_begin = segment;
    segment = close + 1;
    // The nearest "[" before this "]". One beyond the previous "]" would put
    // that "]" inside the subscript, which then is no number: skip it.
    std::size_t open = close;
    while (open > segment_begin && data[open - 1] != '[') --open;
    if (open == segment_begin) return close + 1;
    const std::string_view inner = body.substr(open, close - open);
    // Most subscripts are small numbers: "[0]" becomes "[1]" by one byte,
    // without building the number's text.
    if (IsPlainSubscript(inner)) {
      to.AppendSlice(body, copied, close - 1);
      to.Append(static_cast<char>(data[close - 1] + 1));
      copied = close;
      return close + 1;
    }
    const auto number = ParseDecimal(inner);
    if (number && !(number->negative && number->digits.find_first_not_of('0') !=
                                            std::string_view::npos)) {
      to.AppendSlice(body, copied, open);
      to.Append(IncrementDigits(number->digits));
      copied = close;
    }
    return close + 1;
  });
  to.Append(body.substr(copied));
}

}  // namespace c2e
