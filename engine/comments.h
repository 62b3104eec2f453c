// Comments: each C line comment of the body becomes an E comment.
//
// Example: "x = 1; //单位化\r\n" becomes "x = 1; '单位化;\r\n".
//
// Runs first on the body, while it still has its own line breaks. The ";"
// that closes each converted comment later gives it a line of its own, when
// the pipeline re-breaks the body at every ";". A comment on the last line,
// with no line break after it, runs to the end of the body.
#ifndef C2E_ENGINE_COMMENTS_H_
#define C2E_ENGINE_COMMENTS_H_

#include <string>
#include <string_view>

namespace c2e {

[[nodiscard]] std::string ConvertComments(std::string_view body);
// The same, written into out (content replaced, capacity reused); out must not
// hold the memory that body views.
void ConvertComments(std::string_view body, std::string& out);

}  // namespace c2e

#endif  // C2E_ENGINE_COMMENTS_H_
