// The writer of the full translation: E lines with their indentation, the
// C comments moved to E comment lines, C text kept as "' C: " lines with a
// note, and the ".版本 2" head with the ".支持库" lines the body needs.
//
// Directive lines are comments to E: "' #if 0" where E misses nothing by
// it, "' C: #define N 4" with a note where it does; the lines of a branch
// that the preprocessor leaves out stay C with a note.
//
// Example: after Line("a ＝ 1") for source line 3, a "// one" comment on
// that line becomes part of it: "a ＝ 1  ' one". A comment on a line of its
// own becomes the line "' one" at the current indentation.
#ifndef C2E_ENGINE_FULL_WRITER_H_
#define C2E_ENGINE_FULL_WRITER_H_

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/full/result.h"
#include "engine/full/lexer.h"

namespace c2e::full {

class Writer {
 public:
  // accounted: the table of written tokens, refilled here; its capacity is
  // reused.
  Writer(std::string_view source, const Tokens& tokens,
         std::vector<std::uint8_t>& accounted);

  // Four spaces per level.
  void Indent() { ++indent_; }
  void Dedent() { --indent_; }

  // A statement line from the source line of token end_token - 1; comments
  // that follow it on that line become its trailing comment.
  void Line(std::string_view text, std::uint32_t end_token);
  // A line that takes no trailing comment: block keywords, declarations.
  void BlockLine(std::string_view text);
  void EmptyLine();
  // Lines written so far.
  [[nodiscard]] std::size_t LineCount() const { return lines_; }

  // Writes the comments that start before the token (or the source end).
  void CommentsBefore(std::uint32_t token);
  // Writes the comments that start before the byte offset, then passes
  // over those that start before end without writing them: they went into
  // other lines.
  void CommentsBeforeOffset(std::uint32_t offset, std::uint32_t end);
  // Passes over the code tokens before token and the comments among them
  // without writing them: the headers read ahead of a whole file.
  void PassOver(std::uint32_t token);
  // The code tokens [first, end) as "' C: " lines, with one note.
  void Kept(std::uint32_t first, std::uint32_t end, std::string_view reason,
            std::string_view piece);
  // A "' C: " line of fixed text and its note.
  void KeptText(std::string_view text, std::string_view reason,
                std::string_view piece);
  // A comment line "' " of fixed text with a note that keeps nothing
  // (FullNote::kept false): what the E around it does differently from the
  // C's shape, exactly.
  void NotedComment(std::string_view text, std::string_view reason,
                    std::string_view piece);

  // The bytes of the code tokens [first, end), from the first byte of the
  // first token to the last byte of the last; for a token of a macro's
  // expansion, from or to the end of the call that the user wrote.
  [[nodiscard]] std::string_view SourceText(std::uint32_t first,
                                            std::uint32_t end) const;
  // True when the tokens [first, end) hold part of a macro call's expansion
  // but not all of it: kept as C, they would show the whole call.
  [[nodiscard]] bool SplitsExpansion(std::uint32_t first, std::uint32_t end) const {
    return !tokens_.expanded_from.empty() &&
           ((first > 0 && SameExpansion(first - 1, first)) ||
            (end < tokens_.code.size() && SameExpansion(end - 1, end)));
  }
  // True when the tokens a and b come from the expansion of one macro call.
  [[nodiscard]] bool SameExpansion(std::uint32_t a, std::uint32_t b) const {
    return !tokens_.expanded_from.empty() && tokens_.expanded_from[a] != Tokens::kNotExpanded &&
           tokens_.expanded_from[a] == tokens_.expanded_from[b];
  }
  // A short piece of source for a note: the first line of the span, cut on a
  // character boundary.
  [[nodiscard]] std::string_view Piece(std::uint32_t first,
                                       std::uint32_t end) const;

  void UseLibrary(std::string_view name) { libraries_.emplace(name); }

  // Marks the code tokens [first, end) as written, translated or kept.
  void Account(std::uint32_t first, std::uint32_t end);
  [[nodiscard]] std::size_t UnaccountedTokens() const;

  // A point to go back to when a statement turns out not to translate.
  struct Mark {
    std::size_t size, lines, notes, comment;
    bool last_is_statement;
    std::uint32_t last_source_line;
    int indent;
  };
  [[nodiscard]] Mark Save() const;
  void Restore(const Mark& mark);

  // A note on a line written as E (FullNote::kept false), once per key
  // until a Restore to before it: a second call with the key adds nothing.
  void NoteOnce(std::string_view key, std::size_t line, std::string_view reason,
                std::string_view piece);
  // The first line written since mark that holds word as a whole word, or 0.
  [[nodiscard]] std::size_t FindWord(const Mark& mark, std::string_view word) const;

  // The whole E text: head, then the body lines.
  [[nodiscard]] FullConversion Finish();

 private:
  void StartLine();
  void EndLine();
  void CommentLines(const Token& comment);
  void DirectiveLines(const Token& directive);
  std::uint32_t UserBegin(std::uint32_t token) const { return full::UserBegin(tokens_, token); }
  std::uint32_t UserEnd(std::uint32_t token) const { return full::UserEnd(tokens_, token); }

  std::string_view source_;
  const Tokens& tokens_;
  std::string body_;
  std::vector<FullNote> notes_;
  // The keys of NoteOnce, each with the index of its note in notes_.
  std::vector<std::pair<std::string, std::size_t>> noted_;
  std::vector<std::uint8_t>& accounted_;
  std::set<std::string, std::less<>> libraries_;
  std::size_t lines_ = 0;
  std::size_t comment_ = 0;  // next comment to write
  int indent_ = 0;
  bool last_is_statement_ = false;
  std::uint32_t last_source_line_ = 0;
};

}  // namespace c2e::full

#endif  // C2E_ENGINE_FULL_WRITER_H_
