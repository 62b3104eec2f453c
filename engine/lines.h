// Lines: the body's own line breaks are deleted and every ";" becomes one, so
// that each statement (and each converted comment) stands on a line of its
// own.
//
// Example: "a = 1;\r\nb++; c" becomes "a = 1\r\nb++\r\n c".
//
// The same as deleting every CR LF and then replacing every ";" by CR LF,
// done in one pass: a CR LF that the deletion brings together ("\r\r\n\n"
// gives "\r\n") stays, as it would.
#ifndef C2E_ENGINE_LINES_H_
#define C2E_ENGINE_LINES_H_

#include <string>
#include <string_view>

namespace c2e {

[[nodiscard]] std::string BreakAtSemicolons(std::string_view body);
// The same, written into out (content replaced, capacity reused); out must not
// hold the memory that body views.
void BreakAtSemicolons(std::string_view body, std::string& out);

}  // namespace c2e

#endif  // C2E_ENGINE_LINES_H_
