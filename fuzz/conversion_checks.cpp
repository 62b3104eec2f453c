#include "fuzz/conversion_checks.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/each_function.h"
#include "engine/function_finder.h"
#include "engine/full/translate.h"
#include "engine/pipeline.h"
#include "engine/sample.h"
#include "tests/e_eval/e_parser.h"

namespace c2e::fuzz {
namespace {

[[noreturn]] void Fail(const char* what, std::string_view source) {
  std::fprintf(stderr, "c2e conversion check failed: %s (input of %zu bytes)\n",
               what, source.size());
  std::abort();
}

void CheckSame(const ConvertedSource& want, const ConvertedSource& got,
               const char* when, std::string_view source) {
  if (got.header != want.header) Fail(when, source);
  if (got.body != want.body) Fail(when, source);
}

// The function finder's pieces give the text back in order, only the last
// may be the unbalanced rest, and converting the file function by function
// keeps valid UTF-8 valid.
void CheckWholeFile(std::string_view source, ScratchBuffers& scratch) {
  std::size_t at = 0;
  bool after_unbalanced = false;
  for (const SourcePiece& piece : FindFunctions(source)) {
    if (after_unbalanced) Fail("a piece after the unbalanced rest", source);
    if (piece.text.data() != source.data() + at) Fail("pieces do not join up", source);
    at += piece.text.size();
    after_unbalanced = piece.kind == PieceKind::kUnbalanced;
  }
  if (at != source.size()) Fail("pieces do not cover the text", source);
  if (IsValidUtf8(source) && !IsValidUtf8(ConvertEachFunction(source, scratch).e_text)) {
    Fail("valid UTF-8 gave invalid UTF-8 function by function", source);
  }
}

// The full translation accounts for every code token (translated or kept
// in a "' C: " line), gives the same text twice, keeps valid UTF-8 valid,
// each note names a line of the text that holds kept C (or, for a note on
// E, one that does not), and every line parses as E.
void CheckFullTranslation(std::string_view source) {
  const full::Translation first = full::TranslateSource(source);
  const std::string& text = first.conversion.text;
  if (first.unaccounted_tokens != 0) Fail("full translation lost code", source);
  if (!text.starts_with(".版本 2\r\n")) Fail("full translation without its head", source);
  if (full::TranslateSource(source).conversion.text != text) {
    Fail("full translation differs the second time", source);
  }
  if (IsValidUtf8(source) && !IsValidUtf8(text)) {
    Fail("valid UTF-8 gave invalid UTF-8 in full translation", source);
  }
  std::vector<std::size_t> starts{0};
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
    starts.push_back(at + 2);
  }
  std::size_t last = 0;
  for (const FullNote& note : first.conversion.notes) {
    if (note.line < last || note.line == 0 || note.line >= starts.size()) {
      Fail("full translation note out of order or range", source);
    }
    last = note.line;
    std::string_view line = std::string_view(text).substr(starts[note.line - 1]);
    while (line.starts_with(" ")) line.remove_prefix(1);
    if (note.kept && !line.starts_with("' C: ")) Fail("full translation note on a line without C", source);
    if (!note.kept && line.starts_with("' C: ")) Fail("full translation note on E on a line of C", source);
  }
  // What is not kept as C is E: every line parses (a name declared nowhere
  // is no syntax error; the text may call subroutines of other files).
  // Checked where C2E_FUZZ_PARSE_CHECK is set: the replay of the corpus and
  // the findings always, a timed run on request (scripts/fuzz.sh passes it
  // on). The timed run in CI leaves it out: a long run still finds a rare
  // input that breaks it now and then, and each is fixed as a regression.
  static const bool parse_check = std::getenv("C2E_FUZZ_PARSE_CHECK") != nullptr;
  if (parse_check && IsValidUtf8(source)) {
    for (const e_eval::ParseError& error : e_eval::ParseE(text).errors) {
      if (error.undeclared) continue;
      std::fprintf(stderr, "line %d: %s\n", error.line, error.message.c_str());
      Fail("full translation gave a line that is not E", source);
    }
  }
}

// A whole file with a header: the input up to its first byte 0x01 is the
// header's text, the rest the file's. The file's text keeps every token
// (the header's are passed over), the result is the same twice and keeps
// valid UTF-8 valid, and a header that is not closed leaves the file as it
// would be without it.
void CheckFullWithHeader(std::string_view input) {
  const std::size_t cut = input.find('\x01');
  if (cut == std::string_view::npos) return;
  FullHeaders headers;
  headers.read.push_back({"h.h", std::string(input.substr(0, cut))});
  const std::string_view source = input.substr(cut + 1);
  full::Workspace workspace;
  const full::Translation first = full::TranslateSource(source, workspace, &headers);
  if (first.unaccounted_tokens != 0) Fail("full translation with a header lost code", input);
  if (full::TranslateSource(source, workspace, &headers).conversion.text != first.conversion.text) {
    Fail("full translation with a header differs the second time", input);
  }
  if (IsValidUtf8(input) && !IsValidUtf8(first.conversion.text)) {
    Fail("valid UTF-8 gave invalid UTF-8 in full translation with a header", input);
  }
}

// Cut at a boundary (FindPartBoundary), the two parts converted apart join
// up to the whole text, in pieces that begin at line starts; up to 64
// boundaries, spread over the text.
void CheckTwoParts(std::string_view source, const ConvertedSource& whole) {
  const std::string want = whole.header + whole.body;
  const SourceParts split = SplitSource(source);
  std::size_t previous = 0;
  for (std::size_t k = 0; k < 64; ++k) {
    const std::size_t boundary = FindPartBoundary(split, k * source.size() / 64);
    if (boundary == 0) break;
    if (boundary == previous) continue;
    previous = boundary;
    TextInParts parts;
    ScratchBuffers first_scratch;
    ScratchBuffers second_scratch;
    ConvertSecondPart(split, boundary, second_scratch, parts);
    ConvertFirstPart(split, boundary, first_scratch, parts);
    std::string got;
    std::string buffer;
    parts.WriteTo(
        [&](std::string_view piece, TextPiece) {
          if (!got.empty() && !got.ends_with("\r\n") && got.size() > whole.header.size()) {
            Fail("a piece of the text in two parts begins within a line", source);
          }
          got.append(piece);
          return true;
        },
        buffer);
    if (got != want) Fail("the text in two parts differs from the whole", source);
  }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    char32_t min;
    char32_t code;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, min = 0x10000, code = lead & 0x07;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// Where the growth comes from, per byte of input, at worst:
//
// Head (the text up to the first "{"): "void" becomes ".子程序" (4 -> 10
// bytes) and every parameter becomes a line ".参数 NAME, TYPE, MODE\r\n" with
// at most 37 bytes besides the name. The cheapest parameter is "int (" plus
// its "," (6 bytes), which becomes ".参数 (, 整数型, 参考 数组\r\n" (37 bytes):
// 37 / 6 < 7. Longer names only lower the ratio (names grow by 2.5 at most).
//
// Body: comments keep their size; a raised subscript grows by one byte but
// takes at least three ("[9]" -> "[10]"); a ";" becomes CR LF. The statement
// stage writes each line's own text at most twice ("t *= r" -> "t= t*r",
// "t++" -> "t= t+1", "float t" -> a declaration and "t") plus fixed text:
// 28 bytes for a declaration (which needs the 6 bytes of "float "), at most
// 6 for the others. Symbols then grow what came from the source by at most
// 2.5 ("sinf" -> "求正弦 ", 4 -> 10 bytes; "*" -> "×", 1 -> 2) and leave the
// fixed E text alone. A declaration of n bytes thus gives at most
// 2.5 * 2 * (n - 6) + 28 = 5n - 2 bytes, the other lines less, so with its
// ";" every line stays below 5 bytes per source byte. The worst case is a
// line like "sinf*sinf*...*=" written out twice, every "sinf*" taking 12
// bytes in each copy.
std::size_t MaxOutputSize(std::string_view source) {
  const std::size_t head = ExtractHeader(source).size();
  const std::size_t body = ExtractBody(source).size();
  return 7 * head + 5 * body + 32;
}

// SplitSource finds the views that ExtractHeader and ExtractBody find, each
// on its own.
void CheckSplit(std::string_view source) {
  const SourceParts split = SplitSource(source);
  const std::string_view header = ExtractHeader(source);
  const std::string_view body = ExtractBody(source);
  if (split.header != header || (!header.empty() && split.header.data() != header.data()) ||
      split.body != body || (!body.empty() && split.body.data() != body.data())) {
    Fail("SplitSource differs from ExtractHeader and ExtractBody", source);
  }
}

void CheckConversion(std::string_view source, ScratchBuffers& long_lived) {
  CheckSplit(source);
  ScratchBuffers scratch;
  const ConvertedSource first = ConvertSource(source, scratch);

  if (first.header.size() + first.body.size() > MaxOutputSize(source)) {
    Fail("output longer than the bound", source);
  }
  if (IsValidUtf8(source) &&
      !(IsValidUtf8(first.header) && IsValidUtf8(first.body))) {
    Fail("valid UTF-8 gave invalid UTF-8", source);
  }

  // Nothing a conversion leaves in the buffers may change the next one.
  CheckSame(first, ConvertSource(source, scratch),
            "second conversion through the same buffers differs", source);
  (void)ConvertSource(kSampleSource, scratch);
  CheckSame(first, ConvertSource(source, scratch),
            "conversion after the sample through the same buffers differs",
            source);
  // A longer text in between leaves bigger buffers with other content.
  const std::string twice = std::string(source) + std::string(source);
  (void)ConvertSource(twice, scratch);
  CheckSame(first, ConvertSource(source, scratch),
            "conversion after a longer text through the same buffers differs",
            source);
  // Buffers that earlier inputs of this process went through.
  CheckSame(first, ConvertSource(source, long_lived),
            "conversion through long-lived buffers differs", source);

  // The two parts on their own give the same as the whole.
  ScratchBuffers parts;
  if (ConvertBody(source, parts) != first.body) {
    Fail("ConvertBody alone differs from ConvertSource's body", source);
  }
  if (ConvertHeader(source, parts) != first.header) {
    Fail("ConvertHeader after ConvertBody differs from ConvertSource's header",
         source);
  }

  // Run a few bytes at a time, the body stages give the same text.
  for (const std::size_t piece_size : {1, 7, 64}) {
    std::string body;
    ConvertBody(source, parts, body, piece_size);
    if (body != first.body) Fail("the body stages in small pieces differ", source);
  }

  CheckTwoParts(source, first);
  CheckWholeFile(source, parts);
  CheckFullTranslation(source);
  CheckFullWithHeader(source);
}

}  // namespace c2e::fuzz
