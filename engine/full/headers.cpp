/*
 * Lexes the earlier texts' "#define" and "#undef" lines together with text, so that text's
 * directives are read with those defines known. It then walks the directives of text alone in
 * source order, adding its defines and undefs to defines and collecting its quoted include names.
 */
#include "engine/full/headers.h"

#include "engine/full/lexer.h"
#include "engine/full/preprocess.h"

namespace c2e {

std::string_view QuotedIncludeName(std::string_view directive) {
  if (full::DirectiveWord(directive) != "include") return {};
  // The 7 skipped after the word's position is the length of "include"; a directive without an
  // opening quote, or with an empty name "", gives an empty result.
  const std::size_t word = directive.find("include");
  const std::size_t open = directive.find_first_not_of(" \t", word + 7);
  if (open == std::string_view::npos || directive[open] != '"') return {};
  const std::size_t close = directive.find('"', open + 1);
  if (close == std::string_view::npos || close == open + 1) return {};
  return directive.substr(open + 1, close - open - 1);
}

std::vector<std::string> QuotedIncludes(std::string_view text) {
  std::string defines;
  return QuotedIncludes(text, defines);
}

std::vector<std::string> QuotedIncludes(std::string_view text, std::string& defines) {
  // Tokens before offset own come from the earlier defines, so take skips them and they are not
  // added twice.
  const std::size_t own = defines.size();
  std::string all = defines;
  all.append(text);
  full::Tokens tokens;
  full::Lex(all, tokens);
  std::vector<std::string> names;
  const auto take = [&](const full::Token& token) {
    if (token.kind != full::TokenKind::kPreprocessor || token.offset < own) return;
    const std::string_view line = full::TokenText(all, token);
    const std::string_view word = full::DirectiveWord(line);
    if (word == "define" || word == "undef") {
      // The CR LF keeps each appended directive a line of its own when defines is prepended to the
      // next text.
      defines.append(line).append("\r\n");
      return;
    }
    const std::string_view name = QuotedIncludeName(line);
    if (!name.empty()) names.emplace_back(name);
  };
  // Top-level directives are code tokens, those inside braces sit with the
  // comments: both, in the order of the text.
  std::size_t c = 0;
  for (const full::Token& token : tokens.code) {
    while (c < tokens.comments.size() && tokens.comments[c].offset < token.offset) take(tokens.comments[c++]);
    take(token);
  }
  while (c < tokens.comments.size()) take(tokens.comments[c++]);
  return names;
}

}  // namespace c2e
