#include "engine/statements.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "engine/symbols.h"
#include "engine/text.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace c2e {
namespace {

constexpr std::string_view kFloat = "float ";
constexpr std::string_view kLocal = ".局部变量 ";
// What follows the name of a declaration, its line break included.
constexpr std::string_view kLocalEnd = ",小数型\r\n";

// True when the symbol stage would leave text as it is, for the fixed texts
// this stage writes around the C pieces it keeps.
constexpr bool NeedsNoMapping(std::string_view text) {
  for (const SymbolMapping& row : kSymbolTable) {
    if (text.find(row.c_text) != std::string_view::npos) return false;
  }
  return true;
}
static_assert(NeedsNoMapping(kLocal) && NeedsNoMapping(kLocalEnd),
              "the declarations are written without the symbol mapping");

// The compound assignments in the order they are tested: a line that holds
// "*=" anywhere is never tested for "/=".
struct CompoundOperator {
  char symbol;  // the byte before "="
  std::string_view spelled;
};
constexpr CompoundOperator kCompoundOperators[] = {
    {'*', "*"}, {'/', "/"}, {'+', "+"}, {'-', "-"}};

// TrimSpaces, with the common case of nothing to trim decided inline.
std::string_view TrimmedLine(std::string_view line) {
  const auto may_be_blank = [](char byte, char full_width_byte) {
    return byte == ' ' || byte == '\t' || byte == full_width_byte;
  };
  if (line.empty() || (!may_be_blank(line.front(), kFullWidthSpace.front()) &&
                       !may_be_blank(line.back(), kFullWidthSpace.back()))) {
    return line;
  }
  return TrimSpaces(line);
}

// The declared name of "float name = value", spaces kept as written; for a
// line without "=" the text up to the first "[", trimmed.
std::string_view DeclaredName(std::string_view line) {
  const std::string_view rest = line.substr(kFloat.size());
  // One look at each byte: declarations are short, and a call to memchr for
  // each of "=" and "[" costs more than the look.
  std::size_t bracket = std::string_view::npos;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '=') return rest.substr(0, i);
    if (rest[i] == '[' && bracket == std::string_view::npos) bracket = i;
  }
  return TrimmedLine(rest.substr(0, bracket));
}

// Index of the first "X=" for each compound operator X, found in one scan.
struct CompoundHits {
  std::size_t at[std::size(kCompoundOperators)];
};

// Finds the "X=" pairs of the compound operators in a text, front to back,
// for its lines in their order: one pass over the text, sixteen bytes at a
// time, that goes on from where it last stopped. Most lines hold no pair, and
// for them the question costs one comparison with the next pair found; a
// scan of each line of its own cost a call and the setting up of its blocks
// per line (the statements of 64 KB of the grown sample: 0.42 ns a byte so,
// 0.46 ns a byte line by line; best of 7 rounds of 2,000, 2-core VM).
class PairFinder {
 public:
  explicit PairFinder(std::string_view text)
      : end_(text.data() + text.size()), next_(text.data()) {}

  // The "=" of the first pair whose "=" lies at or after from, which is
  // past the text's first byte; the text's end when there is none. from
  // never goes back from one call to the next.
  const char* Next(const char* from) {
    if (next_ >= from) return next_;
    next_ = Scan(from);
    return next_;
  }

 private:
  static bool IsOperator(char byte) {
    for (const CompoundOperator& op : kCompoundOperators) {
      if (byte == op.symbol) return true;
    }
    return false;
  }

  const char* Scan(const char* at) const {
#if defined(__SSE2__) || defined(_M_X64)
    static_assert(std::size(kCompoundOperators) == 4);
    const auto load = [](const char* from) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    };
    const auto is = [](__m128i block, char byte) {
      return _mm_cmpeq_epi8(block, _mm_set1_epi8(byte));
    };
    for (; end_ - at >= 16; at += 16) {
      const __m128i before = load(at - 1);
      const __m128i operators =
          _mm_or_si128(_mm_or_si128(is(before, kCompoundOperators[0].symbol),
                                    is(before, kCompoundOperators[1].symbol)),
                       _mm_or_si128(is(before, kCompoundOperators[2].symbol),
                                    is(before, kCompoundOperators[3].symbol)));
      const auto pairs = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(operators, is(load(at), '='))));
      if (pairs != 0) return at + std::countr_zero(pairs);
    }
#endif
    for (; at < end_; ++at) {
      if (*at == '=' && IsOperator(at[-1])) return at;
    }
    return end_;
  }

  const char* end_;
  const char* next_;  // the pair found last; at or before the text's start at first
};

// The first "X=" in line for each compound operator X.
CompoundHits FindCompoundOperators(std::string_view line, PairFinder& pairs) {
  CompoundHits hits;
  for (auto& at : hits.at) at = std::string_view::npos;
  const char* const end = line.data() + line.size();
  for (const char* eq = pairs.Next(line.data() + 1); eq < end; eq = pairs.Next(eq + 1)) {
    const auto op = static_cast<std::size_t>(eq - 1 - line.data());
    for (std::size_t k = 0; k < std::size(kCompoundOperators); ++k) {
      if (line[op] == kCompoundOperators[k].symbol && hits.at[k] == std::string_view::npos) {
        hits.at[k] = op;
      }
    }
  }
  return hits;
}

// Writes what it is given with the symbols mapped, for a line too long to
// go through the small buffer of TranslateLines. The line's pieces begin
// and end next to a line break, a blank, "=" or an operator sign, so mapping
// them one by one maps the whole line.
class MappingWriter {
 public:
  explicit MappingWriter(TextAppender& out) : out_(out) {}
  void Append(std::string_view piece) { AppendMappedSymbols(piece, out_); }

 private:
  TextAppender& out_;
};

// "target= target<op><rest>"
template <typename Writer>
void AppendSpelledOut(std::string_view target, std::string_view op,
                      std::string_view rest, Writer& out) {
  out.Append(target);
  out.Append("= ");
  out.Append(target);
  out.Append(op);
  out.Append(rest);
  out.Append(kLineBreak);
}

// line, then CR LF. text_end is the end of the text that line views.
template <typename Writer>
void AppendLine(std::string_view line, const char* /*text_end*/, Writer& out) {
  out.Append(line);
  out.Append(kLineBreak);
}

// The same into a buffer, where a short line is copied as 32 bytes when the
// text holds them: most lines are short, and a call to memcpy per line costs
// more than the copy. The bytes beyond the line break are written over next.
void AppendLine(std::string_view line, const char* text_end, TextAppender& out) {
  constexpr std::size_t kCopy = 32;
  if (line.size() + kLineBreak.size() <= kCopy &&
      text_end - line.data() >= static_cast<std::ptrdiff_t>(kCopy)) {
    char* const at = out.Reserve(kCopy);
    std::memcpy(at, line.data(), kCopy);
    std::memcpy(at + line.size(), kLineBreak.data(), kLineBreak.size());
    out.Advance(line.size() + kLineBreak.size());
    return;
  }
  out.Append(line);
  out.Append(kLineBreak);
}

// The declared names wait in spare as records of the name's bytes followed
// by its length, so that they can be read back from the last to the first.
// A length below 255 is one byte; a longer one is the byte 255 after the
// whole std::size_t. Names are short, and a body of nothing but
// declarations would otherwise keep eight bytes per name of one byte.
constexpr unsigned char kLongName = 255;

// With kMapSymbols the name is kept with its symbols mapped: it is written
// out in a declaration, which does not pass through the mapping. The name
// stands between a blank and a "," there, so mapping it alone is the same.
// Returns the size of the name as kept. text_end is the end of the text
// that name views: a short name that needs no mapping is copied as sixteen
// bytes where the text holds them, its size written over what follows, with
// no call at all (most names are a few bytes long). With the short lines
// of AppendLine, 64 MB of "float x;" converts in 188 ms instead of 212 ms
// (CPU time, 2-core VM, reused result, best of 7).
template <bool kMapSymbols>
std::size_t PushName(std::string_view name, const char* text_end,
                     TextAppender& spare) {
  if (name.size() < 16 && text_end - name.data() >= 16 &&
      !(kMapSymbols && MayMapSymbols(name))) {
    char* const at = spare.Reserve(16 + 1);
    std::memcpy(at, name.data(), 16);
    at[name.size()] = static_cast<char>(name.size());
    spare.Advance(name.size() + 1);
    return name.size();
  }
  const std::size_t before = spare.Size();
  if (kMapSymbols && MayMapSymbols(name)) {
    AppendMappedSymbols(name, spare);
  } else {
    spare.Append(name);
  }
  const std::size_t size = spare.Size() - before;
  if (size < kLongName) {
    spare.Append(static_cast<char>(size));
    return size;
  }
  std::memcpy(spare.Reserve(sizeof size), &size, sizeof size);
  spare.Advance(sizeof size);
  spare.Append(static_cast<char>(kLongName));
  return size;
}

// PopName, DeclarationSize and WriteDeclaration are marked inline so that
// -O2 builds inline them into the loops that make declarations, as -O3
// does: called, they made 64 MB of "float x;" into a fresh result take
// 270 ms instead of 190 ms in a RelWithDebInfo build.
inline std::string_view PopName(std::string_view& records) {
  std::size_t size = static_cast<unsigned char>(records.back());
  records.remove_suffix(1);
  if (size == kLongName) {
    std::memcpy(&size, records.data() + records.size() - sizeof size, sizeof size);
    records.remove_suffix(sizeof size);
  }
  const std::string_view name = records.substr(records.size() - size);
  records.remove_suffix(size);
  return name;
}

constexpr std::size_t kNoDeclaration = std::string_view::npos;

// The translation of a line that begins with kFloat, as TranslateLine.
template <bool kMapSymbols, typename Writer>
std::size_t TranslateDeclaration(std::string_view line, const char* text_end,
                                 Writer& out, TextAppender& names) {
  AppendLine(line.substr(kFloat.size()), text_end, out);
  return PushName<kMapSymbols>(DeclaredName(line), text_end, names);
}

// TranslateDeclaration for the usual declaration line, short and with a
// plain name ("float x", "float len = 1"), in one look at its bytes and two
// copies of fixed size; kNoDeclaration, having written nothing, for any
// other line that begins with kFloat. A body of nothing but declarations
// spends most of its time on these lines: the whole conversion of 4 MB of
// "float x;" takes 166 M instructions with this and 193 M without; the
// grown sample gives 2 % more, for its declarations that this passes on.
template <bool kMapSymbols>
std::size_t TranslateShortDeclaration(std::string_view line, const char* text_end,
                                      TextAppender& out, TextAppender& names) {
  constexpr std::size_t kCopy = 32;
  const std::string_view rest = line.substr(kFloat.size());
  if (rest.size() + kLineBreak.size() > kCopy ||
      text_end - rest.data() < static_cast<std::ptrdiff_t>(kCopy)) {
    return kNoDeclaration;
  }
  // The name runs up to "=" as written; a line without "=" is taken here
  // only when its name needs no trimming and has no "[" after it.
  std::size_t name_size = rest.size();
  bool plain = true;  // no byte that trimming or a "[" would cut off
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char byte = rest[i];
    if (byte == '=') {
      name_size = i;
      plain = true;
      break;
    }
    if (kMapSymbols && (byte == '/' || byte == '*' || byte == 'f')) {
      return kNoDeclaration;  // the name would need the mapping
    }
    if (byte == '[' || byte == ' ' || byte == '\t' ||
        static_cast<unsigned char>(byte) >= 0x80) {
      plain = false;
    }
  }
  if (!plain) return kNoDeclaration;
  char* const line_at = out.Reserve(kCopy);
  std::memcpy(line_at, rest.data(), kCopy);
  std::memcpy(line_at + rest.size(), kLineBreak.data(), kLineBreak.size());
  out.Advance(rest.size() + kLineBreak.size());
  char* const name_at = names.Reserve(kCopy);
  std::memcpy(name_at, rest.data(), kCopy);
  name_at[name_size] = static_cast<char>(name_size);
  names.Advance(name_size + 1);
  return name_size;
}

// Writes line's translation; a declared name goes to names. Returns the size
// of that name as kept, or kNoDeclaration. text_end is as for AppendLine;
// pairs finds the compound operators in the text that line lies in.
template <bool kMapSymbols, typename Writer>
std::size_t TranslateLine(std::string_view line, const char* text_end, PairFinder& pairs,
                          Writer& out, TextAppender& names) {
  if (line.empty() || line.front() == '\'') {
    AppendLine(line, text_end, out);
    return kNoDeclaration;
  }
  if (line.starts_with(kFloat)) {
    return TranslateDeclaration<kMapSymbols>(line, text_end, out, names);
  }
  // Most lines hold no compound operator and end in no step: both are ruled
  // out here without a call.
  if (pairs.Next(line.data() + 1) < line.data() + line.size()) {
    const CompoundHits hits = FindCompoundOperators(line, pairs);
    for (std::size_t k = 0; k < std::size(kCompoundOperators); ++k) {
      if (hits.at[k] == std::string_view::npos) continue;
      AppendSpelledOut(line.substr(0, hits.at[k]), kCompoundOperators[k].spelled,
                       line.substr(hits.at[k] + 2), out);
      return kNoDeclaration;
    }
  }
  if (line.back() != '+' && line.back() != '-') {
    AppendLine(line, text_end, out);
    return kNoDeclaration;
  }
  for (const std::string_view step : {std::string_view("++"), std::string_view("--")}) {
    if (!line.ends_with(step)) continue;
    const std::string_view target = line.substr(0, line.find(step));
    // "x = y++" would write "x = y" twice; such a line is left as it is.
    if (target.find('=') != std::string_view::npos) break;
    AppendSpelledOut(target, step == "++" ? "+1" : "-1", {}, out);
    return kNoDeclaration;
  }
  AppendLine(line, text_end, out);
  return kNoDeclaration;
}

constexpr std::size_t kCarriageReturnBatch = 64;

// The indices of up to kCarriageReturnBatch CRs of text, the first at or
// after from, into crs; returns how many. from is moved to where the search
// goes on.
std::size_t FindCarriageReturns(std::string_view text, std::size_t& from,
                                std::size_t (&crs)[kCarriageReturnBatch]) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t count = 0;
  std::size_t at = from;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i cr = _mm_set1_epi8('\r');
  for (; size - at >= 16; at += 16) {
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), cr)));
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t hit = at + static_cast<std::size_t>(std::countr_zero(mask));
      if (count == kCarriageReturnBatch) {
        from = hit;
        return count;
      }
      crs[count++] = hit;
    }
  }
#endif
  for (; at < size; ++at) {
    if (data[at] != '\r') continue;
    if (count == kCarriageReturnBatch) {
      from = at;
      return count;
    }
    crs[count++] = at;
  }
  from = size;
  return count;
}

// Every line's translation, appended to out after prefix; the declared
// names are appended to names. Returns the size that the declarations will
// take, and their number.
//
// With kMapSymbols the lines are written into a small buffer first, which
// goes through the symbol mapping into out whenever it holds kChunk bytes or
// more; it is cut only after a line break, so no name is cut. A line as long
// as the buffer goes straight into out, mapped piece by piece. The statement
// text then makes no round trip through memory between the two stages. On
// 64 MB of the grown sample this took 57 ms against 59 ms for the two stages
// one after the other; on 64 MB of "float x;", 155 ms against 180 ms (CPU
// time, 2-core VM, warm buffers, best of 20).
template <bool kMapSymbols>
Declarations TranslateLines(std::string_view body, TextAppender& to, TextAppender& names_to,
                            ReadAhead ahead = {}) {
  constexpr std::size_t kChunk = std::size_t{16} << 10;
  std::string chunk;
  std::optional<TextAppender> chunk_to;
  if constexpr (kMapSymbols) chunk_to.emplace(chunk, std::min(body.size(), 2 * kChunk));
  TextAppender& lines = kMapSymbols ? *chunk_to : to;
  const auto flush = [&] {
    AppendMappedSymbols(lines.Written(), to);
    lines.Clear();
  };
  Declarations declarations;
  const char* const data = body.data();
  const std::size_t size = body.size();
  const char* const body_end = data + size;
  PairFinder pairs(body);
  const auto translate = [&](std::size_t begin, std::size_t end) {
    ahead.Reach(end);
    const std::string_view line = TrimmedLine(std::string_view(data + begin, end - begin));
    std::size_t name_size;
    if (line.starts_with(kFloat) &&
        (name_size = TranslateShortDeclaration<kMapSymbols>(
             line, body_end, lines, names_to)) != kNoDeclaration) {
    } else if (kMapSymbols && line.size() >= kChunk) {
      // Not through the small buffer, which would grow to the line's size.
      flush();
      MappingWriter mapped(to);
      name_size = TranslateLine<kMapSymbols>(line, body_end, pairs, mapped, names_to);
    } else {
      name_size = TranslateLine<kMapSymbols>(line, body_end, pairs, lines, names_to);
    }
    if (name_size != kNoDeclaration) {
      declarations.size += name_size + kLocal.size() + kLocalEnd.size();
      ++declarations.count;
    }
    if (kMapSymbols && lines.Size() >= kChunk) flush();
  };
  std::size_t begin = 0;  // where the current line begins
  // The CRs are found a batch at a time, and the lines then translated from
  // the batch: with the translation inside the search, the search kept its
  // state in memory across each line (ConvertSource into a reused result,
  // medians of runs taken in turns: 64 MB of "float x;" in 203.7 ms so, in
  // 211.4 ms that way; the grown sample in 84.2 ms, 92.2 ms).
  std::size_t crs[kCarriageReturnBatch];
  for (std::size_t searched = 0; searched < size;) {
    const std::size_t count = FindCarriageReturns(body, searched, crs);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = crs[i];
      if (at < begin) continue;  // in a run of empty lines, copied already
      if (at + 1 == size || data[at + 1] != '\n') continue;  // a lone CR
      if (at == begin) {
        // A run of line breaks is a run of empty lines, each kept as it is;
        // copying the run whole keeps a body of nothing but ";" fast. It
        // needs no mapping: with kMapSymbols it goes straight to out.
        std::size_t end = at + 2;
        while (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n') end += 2;
        if (kMapSymbols) flush();
        to.AppendSlice(body, begin, end);
        begin = end;
        continue;
      }
      translate(begin, at);
      begin = at + kLineBreak.size();
    }
    searched = std::max(searched, begin);
  }
  if (begin < size) translate(begin, size);
  if (kMapSymbols) flush();
  return declarations;
}

// The size of the declaration of name.
inline std::size_t DeclarationSize(std::string_view name) {
  return kLocal.size() + name.size() + kLocalEnd.size();
}

// Writes the declaration of name at `at` and returns its end; end - at is
// at least its size. A short name is copied as sixteen bytes where both
// sides have them (names_end is where the memory that holds name ends): the
// bytes beyond it lie in the declarations and are written later, and a
// million declarations would otherwise cost a million memcpy calls.
inline char* WriteDeclaration(std::string_view name, const char* names_end, char* at,
                       const char* end) {
  std::memcpy(at, kLocal.data(), kLocal.size());
  at += kLocal.size();
  if (name.size() <= 16 && end - at >= 16 && names_end - name.data() >= 16) {
    std::memcpy(at, name.data(), 16);
  } else {
    std::memcpy(at, name.data(), name.size());
  }
  at += name.size();
  std::memcpy(at, kLocalEnd.data(), kLocalEnd.size());
  return at + kLocalEnd.size();
}

// Writes the declarations of the names in records, the latest first, from
// at up to end (end - at is the size they take).
void WriteDeclarations(std::string_view records, char* at, char* const end) {
  const char* const names_end = records.data() + records.size();
  while (!records.empty()) at = WriteDeclaration(PopName(records), names_end, at, end);
}

}  // namespace

// The declarations go in front of every statement, the latest first. When
// out has room for them, the statements move back once and the
// declarations are written before them, after the prefix. When it has not,
// the whole text is put together once in a buffer of its final size: out
// would move to such a buffer anyway, and the statements would then be
// copied twice, and the room for the declarations set to zero before it is
// written. With many declarations that room is most of the text: 64 MB of
// "float x;" converted into a fresh result (ConvertSource returning it) at
// 322 MB/s with this and the names' room reserved at once, 207 MB/s before
// (c2e_bench, best of 5, busy 2-core VM).
void PutDeclarations(std::string_view names, const Declarations& declarations,
                     std::size_t prefix_size, std::string& out) {
  const std::size_t declarations_size = declarations.size;
  if (declarations_size == 0) return;
  const std::string_view prefix = std::string_view(out).substr(0, prefix_size);
  const std::size_t statements_size = out.size() - prefix.size();
  const std::size_t size = out.size() + declarations_size;
  if (size > out.capacity()) {
    // The declarations are made a piece at a time in a small buffer and
    // appended from there: room made for them in joined would be set to
    // zero before they were written (64 MB of "float x;" converted into a
    // fresh result in 194 ms so, in 206 ms that way; best of 5, runs taken
    // in turns).
    std::string joined;
    ReserveText(joined, size);
    joined.append(prefix);
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    std::string piece;
    for (std::string_view records = names; !records.empty();) {
      joined.append(NextDeclarations(records, piece, kPiece));
    }
    joined.append(std::string_view(out).substr(prefix.size()));
    out.swap(joined);
    return;
  }
  out.resize(size);
  char* const begin = out.data() + prefix.size();
  std::memmove(begin + declarations_size, begin, statements_size);
  WriteDeclarations(names, begin, begin + declarations_size);
}

bool PutDeclarationsInRoom(std::string_view names, const Declarations& declarations,
                           std::size_t prefix_size, TextAppender& out) {
  const std::size_t declarations_size = declarations.size;
  if (declarations_size == 0) return true;
  if (out.Room() < declarations_size) return false;
  const std::size_t statements_size = out.Size() - prefix_size;
  char* const begin = out.Reserve(declarations_size) - statements_size;
  std::memmove(begin + declarations_size, begin, statements_size);
  WriteDeclarations(names, begin, begin + declarations_size);
  out.Advance(declarations_size);
  return true;
}

namespace {

// TranslateLines into out after prefix, and into names, both replaced.
template <bool kMapSymbols>
Declarations TranslateLines(std::string_view body, std::string_view prefix,
                            std::string& out, std::string& names) {
  TextAppender to(out, prefix.size() + StatementsRoom(body));
  to.Append(prefix);
  TextAppender names_to(names, NamesRoom(body));
  return TranslateLines<kMapSymbols>(body, to, names_to);
}

template <bool kMapSymbols>
Declarations WriteStatements(std::string_view body, std::string_view prefix,
                             std::string& out, std::string& spare) {
  const Declarations declarations = TranslateLines<kMapSymbols>(body, prefix, out, spare);
  PutDeclarations(spare, declarations, prefix.size(), out);
  return declarations;
}

}  // namespace

// The statements are about as long as the body (a ninth longer for the
// grown sample, where "*" and "/" become two-byte signs).
std::size_t StatementsRoom(std::string_view body) { return body.size() + body.size() / 4; }

// A name's record is at most a quarter of its line ("float x" and its
// CR LF give two bytes), and the few bytes more are the room that names are
// copied into in fixed sizes of up to 32 bytes: so the names never outgrow
// this, and room that is never written costs no memory. Grown step by step
// from a piece's worth, a new buffer copied what it held at each step, each
// time into fresh memory: 64 MB of "float x;" converted in 162 ms so, in
// 186 to 199 ms that way, and in 172 ms with room for exactly a quarter,
// which its last names outgrew (ConvertSource into a reused result, whose
// names' buffer is new each time; best of 5, runs taken in turns); `c2e
// -q` on it took 286.8 ms against 298.6 ms (medians of 11).
std::size_t NamesRoom(std::string_view body) { return body.size() / 4 + 64; }

std::string TranslateStatements(std::string_view body) {
  std::string out;
  std::string spare;
  TranslateStatements(body, out, spare);
  return out;
}

void TranslateStatements(std::string_view body, std::string& out,
                         std::string& spare) {
  WriteStatements<false>(body, {}, out, spare);
}

Declarations TranslateStatementsMappingSymbols(std::string_view body, std::string& out,
                                               std::string& spare, std::string_view prefix) {
  return WriteStatements<true>(body, prefix, out, spare);
}

Declarations TranslateStatementsKeepingNames(std::string_view body, std::string& out,
                                             std::string& names, std::string_view prefix) {
  return TranslateLines<true>(body, prefix, out, names);
}

Declarations AppendStatementsKeepingNames(std::string_view body, TextAppender& out,
                                          TextAppender& names, std::string_view ahead) {
  return TranslateLines<true>(body, out, names, ReadAhead(ahead, body.size()));
}

std::string_view NextDeclarations(std::string_view& names, std::string& piece,
                                  std::size_t about) {
  const char* const names_end = names.data() + names.size();
  // Written in one pass, into room that is made once and then reused: a
  // caller that writes all the declarations a piece at a time sets no
  // memory to zero after the first piece.
  if (piece.size() < about) piece.resize(about);
  std::size_t size = 0;
  while (!names.empty() && size < about) {
    std::string_view rest = names;
    const std::string_view name = PopName(rest);
    const std::size_t end = size + DeclarationSize(name);
    if (end > piece.size()) piece.resize(end);  // a long name
    char* const begin = piece.data();
    size = static_cast<std::size_t>(
        WriteDeclaration(name, names_end, begin + size, begin + piece.size()) - begin);
    names = rest;
  }
  return std::string_view(piece).substr(0, size);
}

}  // namespace c2e
