/*
 * Builds the E text of one conversion in the single string body_, which already holds the head;
 * each line gets indent_ times four spaces, ends in CR LF and is counted in lines_. Comment tokens
 * are taken in source order through the index comment_, which only Restore moves back. Each
 * comment is written as its own lines, merged into the statement line before it, or passed over.
 * Notes record the body line they refer to. Save and Restore undo the lines, notes and cursors of
 * a statement that fails, and Finish splices the library lines into the head and shifts the notes
 * past it.
 */
#include "engine/full/writer.h"

#include "engine/full/preprocess.h"
#include "engine/full/workspace.h"
#include "engine/text.h"

#include <algorithm>

namespace c2e::full {
namespace {

constexpr std::string_view kCrLf = "\r\n";
// Two lines, the second empty, which is why Finish starts head_lines at 2; library lines go in
// before the final CR LF, between them.
constexpr std::string_view kHead = ".版本 2\r\n\r\n";
// A byte cap for note pieces; CutOnCharacter may shorten a piece further to keep a UTF-8 sequence
// whole.
constexpr std::size_t kMaxPiece = 60;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

// Without leading and trailing blanks, full-width spaces included.
std::string_view Trim(std::string_view text) {
  // Loops so that a mixed run of ASCII blanks and full-width spaces is removed whatever its order.
  while (true) {
    if (!text.empty() && IsBlank(text.front())) {
      text.remove_prefix(1);
    } else if (text.starts_with("\xE3\x80\x80")) {
      text.remove_prefix(3);
    } else {
      break;
    }
  }
  while (true) {
    if (!text.empty() && IsBlank(text.back())) {
      text.remove_suffix(1);
    } else if (text.ends_with("\xE3\x80\x80")) {
      text.remove_suffix(3);
    } else {
      break;
    }
  }
  return text;
}

// Calls f with each line of text, the line breaks being CR LF, LF or CR.
template <typename F>
void ForEachLine(std::string_view text, F f) {
  std::size_t begin = 0;
  // The <= lets an empty text, or one ending in a break, give a final empty line: "a\n" calls
  // f("a") then f(""). Callers trim and skip empty lines. For "a\r\nb" the CR LF pair is stepped
  // over at once, giving "a" then "b".
  while (begin <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = text.size();
    f(text.substr(begin, end - begin));
    if (end == text.size()) break;
    begin = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
}

// At most max bytes, not cutting a UTF-8 sequence.
std::string_view CutOnCharacter(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text;
  std::size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

}  // namespace

Writer::Writer(std::string_view source, const Tokens& tokens,
               std::vector<std::uint8_t>& accounted)
    : source_(source), tokens_(tokens), accounted_(accounted) {
  ReserveText(body_, source.size() * 2 + 64);
  // Every code token starts unaccounted; UnaccountedTokens later counts the zeros that remain.
  FillPool(accounted_, tokens.code.size(), std::uint8_t{0});
  // The head is counted neither in lines_ nor in note lines until Finish adds head_lines.
  body_.append(kHead);
}

void Writer::StartLine() { body_.append(static_cast<std::size_t>(indent_) * 4, ' '); }

void Writer::EndLine() {
  body_.append(kCrLf);
  ++lines_;
}

void Writer::Line(std::string_view text, std::uint32_t end_token) {
  StartLine();
  body_.append(text);
  EndLine();
  last_is_statement_ = true;
  last_source_line_ = end_token > 0 ? tokens_.code[end_token - 1].line : 0;
}

void Writer::BlockLine(std::string_view text) {
  StartLine();
  body_.append(text);
  EndLine();
  last_is_statement_ = false;
}

void Writer::EmptyLine() {
  EndLine();
  last_is_statement_ = false;
}

void Writer::DirectiveLines(const Token& directive) {
  const std::string_view text = TokenText(source_, directive);
  const bool left_out = directive.kind == TokenKind::kLeftOut;
  const bool kept = left_out || ClassifyDirective(DirectiveWord(text)) == DirectiveKind::kKept;
  // The number the first written line will get; if every line trims to empty, lines_ stays below
  // it and no note is made.
  const std::size_t first_line = lines_ + 1;
  ForEachLine(text, [this, kept](std::string_view line) {
    line = Trim(line);
    if (line.empty()) return;
    StartLine();
    // Kept directives get the "' C: " prefix, which marks text the E does not carry out; the
    // others become plain comments.
    body_.append(kept ? "' C: " : "' ").append(line);
    EndLine();
  });
  if (kept && lines_ >= first_line) {
    const std::string_view first = text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
    notes_.push_back({first_line, left_out ? "left out by the preprocessor" : "preprocessor line",
                      std::string(CutOnCharacter(Trim(first), kMaxPiece))});
  }
  last_is_statement_ = false;
}

void Writer::CommentLines(const Token& comment) {
  if (comment.kind != TokenKind::kComment) {
    // The comment list also holds directives and left-out lines, which take their own path.
    DirectiveLines(comment);
    return;
  }
  std::string_view text = TokenText(source_, comment);
  const bool block = text.starts_with("/*");
  if (block) {
    text.remove_prefix(2);
    if (text.ends_with("*/")) text.remove_suffix(2);
  } else {
    while (text.starts_with("/")) text.remove_prefix(1);
  }
  // A block comment on one line is handled like a line comment.
  if (!block || text.find_first_of("\r\n") == std::string_view::npos) {
    text = Trim(text);
    // Merging needs a comment that does not begin its source line, a statement as the last output
    // line, and that statement ending on the comment's line. last_is_statement_ stays true
    // afterwards, so a second comment on the line joins too: "a ＝ 1  ' one  ' two".
    if (!comment.first_on_line && last_is_statement_ &&
        comment.line == last_source_line_ && lines_ > 0) {
      // Drops the CR LF of the statement line; lines_ is unchanged because no line is added.
      body_.resize(body_.size() - kCrLf.size());
      body_.append("  '");
      if (!text.empty()) body_.append(" ").append(text);
      body_.append(kCrLf);
      return;
    }
    StartLine();
    body_.append("'");
    if (!text.empty()) body_.append(" ").append(text);
    EndLine();
    last_is_statement_ = false;
    return;
  }
  // A block comment over several lines: one E comment line per line that
  // has text, a leading "*" of the decoration dropped.
  ForEachLine(text, [this](std::string_view line) {
    line = Trim(line);
    // Drops one leading decoration star, so " * text" becomes "text".
    if (line.starts_with("*")) line = Trim(line.substr(1));
    if (line.empty()) return;
    StartLine();
    body_.append("' ").append(line);
    EndLine();
  });
  last_is_statement_ = false;
}

void Writer::CommentsBefore(std::uint32_t token) {
  const std::uint32_t offset = UserBegin(token);
  while (comment_ < tokens_.comments.size() &&
         tokens_.comments[comment_].offset < offset) {
    CommentLines(tokens_.comments[comment_++]);
  }
}

void Writer::CommentsBeforeOffset(std::uint32_t offset, std::uint32_t end) {
  while (comment_ < tokens_.comments.size() && tokens_.comments[comment_].offset < offset) {
    CommentLines(tokens_.comments[comment_++]);
  }
  while (comment_ < tokens_.comments.size() && tokens_.comments[comment_].offset < end) ++comment_;
}

void Writer::PassOver(std::uint32_t token) {
  // Every code token before token counts as accounted.
  Account(0, token);
  const std::uint32_t offset = UserBegin(token);
  while (comment_ < tokens_.comments.size() && tokens_.comments[comment_].offset < offset) {
    ++comment_;
  }
}

std::string_view Writer::SourceText(std::uint32_t first, std::uint32_t end) const {
  if (first >= end) return {};
  const std::uint32_t begin = UserBegin(first);
  // UserBegin and UserEnd widen a macro expansion's tokens to the call the user wrote.
  return source_.substr(begin, UserEnd(end - 1) - begin);
}

std::string_view Writer::Piece(std::uint32_t first, std::uint32_t end) const {
  std::string_view text = SourceText(first, end);
  text = text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
  return CutOnCharacter(Trim(text), kMaxPiece);
}

void Writer::Kept(std::uint32_t first, std::uint32_t end, std::string_view reason,
                  std::string_view piece) {
  if (first >= end) return;
  Account(first, end);
  // The comments inside the span are part of the kept text.
  const std::uint32_t stop = UserEnd(end - 1);
  while (comment_ < tokens_.comments.size() &&
         tokens_.comments[comment_].offset < stop) {
    ++comment_;
  }
  const std::size_t first_line = lines_ + 1;
  ForEachLine(SourceText(first, end), [this](std::string_view line) {
    line = Trim(line);
    if (line.empty()) return;
    StartLine();
    body_.append("' C: ").append(line);
    EndLine();
  });
  notes_.push_back({first_line, std::string(reason), std::string(piece)});
  // Lets a comment that trails the span's last source line join the last "' C: " line.
  last_is_statement_ = true;
  last_source_line_ = tokens_.code[end - 1].line;
}

void Writer::KeptText(std::string_view text, std::string_view reason,
                      std::string_view piece) {
  StartLine();
  body_.append("' C: ").append(text);
  EndLine();
  // lines_ has already been raised by EndLine, so the note points at the line just written.
  notes_.push_back({lines_, std::string(reason), std::string(piece)});
  last_is_statement_ = false;
}

void Writer::NotedComment(std::string_view text, std::string_view reason,
                          std::string_view piece) {
  StartLine();
  body_.append("' ").append(text);
  EndLine();
  // The false is FullNote::kept: the note keeps no C.
  notes_.push_back({lines_, std::string(reason), std::string(piece), false});
  last_is_statement_ = false;
}

void Writer::Account(std::uint32_t first, std::uint32_t end) {
  // An end past the table is clamped, and a first at or beyond it marks nothing.
  end = std::min<std::uint32_t>(end, static_cast<std::uint32_t>(accounted_.size()));
  if (first < end) std::fill(accounted_.begin() + first, accounted_.begin() + end, std::uint8_t{1});
}

std::size_t Writer::UnaccountedTokens() const {
  // The last token is the end mark, which holds no text.
  return static_cast<std::size_t>(
      std::count(accounted_.begin(), accounted_.end() - 1, std::uint8_t{0}));
}

Writer::Mark Writer::Save() const {
  // libraries_ and accounted_ are not in the mark, so a Restore keeps libraries and accounted
  // tokens.
  return {body_.size(), lines_, notes_.size(), comment_, last_is_statement_,
          last_source_line_, indent_};
}

void Writer::Restore(const Mark& mark) {
  body_.resize(mark.size);
  lines_ = mark.lines;
  notes_.resize(mark.notes);
  while (!noted_.empty() && noted_.back().second >= mark.notes) noted_.pop_back();
  comment_ = mark.comment;
  last_is_statement_ = mark.last_is_statement;
  last_source_line_ = mark.last_source_line;
  indent_ = mark.indent;
}

void Writer::NoteOnce(std::string_view key, std::size_t line, std::string_view reason,
                      std::string_view piece) {
  for (const auto& noted : noted_) {
    if (noted.first == key) return;
  }
  noted_.emplace_back(std::string(key), notes_.size());
  notes_.push_back({line, std::string(reason), std::string(piece), false});
}

std::size_t Writer::FindWord(const Mark& mark, std::string_view word) const {
  const auto is_word_byte = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  const std::string_view body(body_);
  // A match only counts when the bytes around it are not ASCII word bytes; bytes of 0x80 and above
  // count as boundaries.
  for (std::size_t at = body.find(word, mark.size); at != std::string_view::npos;
       at = body.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at > 0 && is_word_byte(body[at - 1])) || (end < body.size() && is_word_byte(body[end]))) {
      continue;
    }
    const auto breaks = std::count(body.begin() + static_cast<std::ptrdiff_t>(mark.size),
                                   body.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    return mark.lines + 1 + static_cast<std::size_t>(breaks);
  }
  return 0;
}

FullConversion Writer::Finish() {
  // The head is in place from the start; .支持库 lines go after its first
  // line, the one insertion into the text.
  std::string libraries;
  std::size_t head_lines = 2;
  for (const std::string& library : libraries_) {
    libraries.append(".支持库 ").append(library).append(kCrLf);
    ++head_lines;
  }
  // libraries_ is a std::set, so the names come sorted and each appears once.
  if (!libraries.empty()) body_.insert(kHead.size() - kCrLf.size(), libraries);
  FullConversion result;
  result.text = std::move(body_);
  result.notes = std::move(notes_);
  // A note on a statement's first line is made once the statement is
  // whole, after those of the statements inside it.
  std::stable_sort(result.notes.begin(), result.notes.end(),
                   [](const FullNote& a, const FullNote& b) { return a.line < b.line; });
  for (FullNote& note : result.notes) note.line += head_lines;
  return result;
}

}  // namespace c2e::full
