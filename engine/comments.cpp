#include "engine/comments.h"

#include "engine/text.h"

namespace c2e {

std::string ConvertComments(std::string_view body) {
  std::string out;
  ConvertComments(body, out);
  return out;
}

void ConvertComments(std::string_view body, std::string& work) {
  work.clear();
  ReserveText(work, body.size());
  std::size_t copied = 0;
  for (;;) {
    const std::size_t open = body.find("//", copied);
    if (open == std::string_view::npos) break;
    std::size_t end = body.find(kLineBreak, open + 2);
    if (end == std::string_view::npos) end = body.size();
    // "'" + text + ";" is as long as "//" + text: the body keeps its size.
    work.append(body.substr(copied, open - copied));
    work.push_back('\'');
    work.append(body.substr(open + 2, end - open - 2));
    work.push_back(';');
    copied = end;
  }
  work.append(body.substr(copied));
}

}  // namespace c2e
