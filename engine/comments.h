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

// Where a piece of a body stands, when the body is converted in two parts
// cut at any byte: a line comment may run across the cut.
enum class BodyPiece {
  kWhole,                   // the whole body
  kBeforeCut,               // the part before the cut: a comment still
                            // open at its end goes on in the next part
  kAfterCutInComment,       // the part after a cut inside a line comment:
                            // its text up to the first line break ends it
};

[[nodiscard]] std::string ConvertComments(std::string_view body,
                                          BodyPiece piece = BodyPiece::kWhole);
// The same, written into out (content replaced, capacity reused); out must not
// hold the memory that body views.
void ConvertComments(std::string_view body, std::string& out,
                     BodyPiece piece = BodyPiece::kWhole);

// Whether the text of a body before `at` ends inside a line comment: a "//"
// stands after its last line break. Linear in the length of that last line.
// Example: IsInLineComment("x; // a;b", 8) is true, IsInLineComment("x; // a\r\nb;", 10) false.
[[nodiscard]] bool IsInLineComment(std::string_view body, std::size_t at);

}  // namespace c2e

#endif  // C2E_ENGINE_COMMENTS_H_
