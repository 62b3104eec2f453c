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

// Where a piece of a body stands, when the body is converted in parts cut
// at any byte: a line comment may run across a cut.
enum class BodyPiece {
  kWhole,                   // the whole body
  kBeforeCut,               // a part with a cut at its end: a comment still
                            // open there goes on in the next part
  kAfterCutInComment,       // the part after a cut inside a line comment:
                            // its text up to the first line break ends it
  kBetweenCutsInComment,    // both: a part that begins inside a line
                            // comment and has a cut at its end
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

// Whether a piece of a body ends inside a line comment, given whether it
// begins inside one; the piece begins just after a ";" or where the body
// does, so no "//" or line break runs across its start. Linear in the
// piece's last line, so a body cut into many pieces is read once.
// Example: EndsInLineComment("a;b", true) is true, EndsInLineComment("a\r\nb", true) false.
[[nodiscard]] bool EndsInLineComment(std::string_view piece, bool begins_in_comment);

}  // namespace c2e

#endif  // C2E_ENGINE_COMMENTS_H_
