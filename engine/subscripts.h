// Subscripts: C counts array elements from 0, E from 1, so every literal
// subscript that is a whole non-negative number is raised by one.
//
// Example: "ptOut[0] = ptIn[2] + a[idx[0]] + b[i]" becomes
//          "ptOut[1] = ptIn[3] + a[idx[1]] + b[i]".
//
// A subscript is the text between a "]" and the nearest "[" before it, so
// nested subscripts are seen from the inside out. Names, expressions and
// negative numbers stay. Runs on the body after the comment stage; brackets
// in comments and string literals are raised like any others, and so are the
// sizes in declarations.
#ifndef C2E_ENGINE_SUBSCRIPTS_H_
#define C2E_ENGINE_SUBSCRIPTS_H_

#include <string>
#include <string_view>

namespace c2e {

[[nodiscard]] std::string RebaseSubscripts(std::string_view body);
// The same, written into out (content replaced, capacity reused); out must not
// hold the memory that body views.
void RebaseSubscripts(std::string_view body, std::string& out);

}  // namespace c2e

#endif  // C2E_ENGINE_SUBSCRIPTS_H_
