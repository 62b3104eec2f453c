#include "engine/subscripts.h"

#include <cstring>

#include "engine/text.h"

namespace c2e {

std::string RebaseSubscripts(std::string_view body) {
  std::string out;
  RebaseSubscripts(body, out);
  return out;
}

void RebaseSubscripts(std::string_view body, std::string& out) {
  out.clear();
  out.reserve(body.size() + body.size() / 16);
  std::size_t copied = 0;   // body[0, copied) is in out
  std::size_t segment = 0;  // start of the text after the previous "]"
  const char* const data = body.data();
  for (;;) {
    const void* hit = std::memchr(data + segment, ']', body.size() - segment);
    if (hit == nullptr) break;
    const auto close = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    // The nearest "[" before this "]". One beyond the previous "]" would put
    // that "]" inside the subscript, which then is no number: skip it.
    std::size_t open = close;
    while (open > segment && data[open - 1] != '[') --open;
    if (open > segment) {
      const std::string_view inner = body.substr(open, close - open);
      const auto number = ParseDecimal(inner);
      if (number && !(number->negative && number->digits.find_first_not_of('0') !=
                                              std::string_view::npos)) {
        out.append(body.substr(copied, open - copied));
        out.append(IncrementDigits(number->digits));
        copied = close;
      }
    }
    segment = close + 1;
  }
  out.append(body.substr(copied));
}

}  // namespace c2e
