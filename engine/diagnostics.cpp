#include "engine/diagnostics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/symbols.h"
#include "engine/text.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace c2e {
namespace {

constexpr std::string_view kSubroutineMark = ".子程序";
constexpr std::string_view kParameterMark = ".参数 ";

constexpr bool IsIdentifierKind(PatternKind kind) {
  return kind == PatternKind::kWord || kind == PatternKind::kLeadingWord ||
         kind == PatternKind::kCall;
}

constexpr std::size_t CountRows(bool (*keep)(PatternKind)) {
  return static_cast<std::size_t>(std::count_if(
      std::begin(kRules), std::end(kRules),
      [keep](const DiagnosticRule& row) { return keep(row.kind); }));
}

constexpr bool IsSymbolKind(PatternKind kind) {
  return kind == PatternKind::kSymbol;
}
constexpr bool IsEmptyNameKind(PatternKind kind) {
  return kind == PatternKind::kEmptyName;
}

template <std::size_t N>
constexpr std::array<const DiagnosticRule*, N> RowsOf(
    bool (*keep)(PatternKind)) {
  std::array<const DiagnosticRule*, N> rows{};
  std::size_t n = 0;
  for (const auto& row : kRules) {
    if (keep(row.kind)) rows[n++] = &row;
  }
  return rows;
}

// The identifier rows sorted by pattern, built at compile time, so that a
// word is looked up by binary search and nothing is built at run time.
constexpr auto SortedIdentifierRows() {
  auto rows = RowsOf<CountRows(IsIdentifierKind)>(IsIdentifierKind);
  std::sort(rows.begin(), rows.end(),
            [](const DiagnosticRule* a, const DiagnosticRule* b) {
              return a->pattern < b->pattern;
            });
  return rows;
}
constexpr auto kIdentifierRows = SortedIdentifierRows();
constexpr auto kSymbolRows = RowsOf<CountRows(IsSymbolKind)>(IsSymbolKind);
constexpr auto kEmptyNameRows =
    RowsOf<CountRows(IsEmptyNameKind)>(IsEmptyNameKind);

constexpr bool PatternsAreUnique() {
  for (std::size_t i = 1; i < kIdentifierRows.size(); ++i) {
    if (kIdentifierRows[i - 1]->pattern == kIdentifierRows[i]->pattern) {
      return false;
    }
  }
  return true;
}
static_assert(PatternsAreUnique(), "a word stands in two rows of kRules");

constexpr bool MarksBeginWithADot() {
  for (const auto* row : kEmptyNameRows) {
    if (!row->pattern.starts_with('.')) return false;
  }
  return true;
}
static_assert(MarksBeginWithADot(), "CheckLine looks for a kEmptyName mark only after a \".\"");

// A function the symbol stage translates cannot be left over; listing it
// would only hide a fault of that stage behind a wrong reason.
constexpr bool NoCallHasAnEForm() {
  for (const auto* row : kIdentifierRows) {
    if (row->kind != PatternKind::kCall) continue;
    for (const auto& mapping : kSymbolTable) {
      if (mapping.whole_identifier && mapping.c_text == row->pattern) {
        return false;
      }
    }
  }
  return true;
}
static_assert(NoCallHasAnEForm(),
              "a kCall row names a function that kSymbolTable translates");

// The symbol rows by first byte, in table order, so that a byte is compared
// only with the few rows that begin with it. Each row's pattern is kept as
// a word of up to four bytes too, with a mask of its size, for a look at
// the line's next four bytes at once: a "×" or "+" of an E line, which
// begins some row but seldom one that matches, is then ruled out without
// reading the rows' patterns through their pointers. FindUntranslated on
// the E text of 64 MB of the grown sample: 1,172, 1,191 and 1,165 MB/s so,
// against 1,009, 911 and 997 MB/s with each pattern compared byte by byte
// (c2e_bench, best of 3, the two builds taken in turns).
constexpr std::size_t kMaxRowsPerByte = 4;
constexpr std::size_t kMaxSymbolSize = 4;
struct SymbolRowsOfByte {
  std::array<const DiagnosticRule*, kMaxRowsPerByte> rows{};
  std::array<std::uint32_t, kMaxRowsPerByte> value{};  // the pattern's bytes
  std::array<std::uint32_t, kMaxRowsPerByte> mask{};   // those of its size
  std::size_t count = 0;
};

// A line's last bytes are read into a word padded with zero bytes, which
// no pattern holds: a pattern longer than what is left never matches.
constexpr bool SymbolsFitAWord() {
  for (const auto* row : kSymbolRows) {
    if (row->pattern.empty() || row->pattern.size() > kMaxSymbolSize) return false;
    for (const char byte : row->pattern) {
      if (byte == '\0') return false;
    }
  }
  return true;
}
static_assert(SymbolsFitAWord(), "a symbol row of kRules is empty, too long or holds a NUL");

// Bytes (at most kMaxSymbolSize) as a memcpy of them into a std::uint32_t
// reads them.
constexpr std::uint32_t PackBytes(std::string_view bytes) {
  std::uint32_t word = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const std::size_t shift =
        8 * (std::endian::native == std::endian::little ? k : kMaxSymbolSize - 1 - k);
    word |= std::uint32_t{static_cast<unsigned char>(bytes[k])} << shift;
  }
  return word;
}

constexpr std::array<SymbolRowsOfByte, 256> SymbolRowsByFirstByte() {
  std::array<SymbolRowsOfByte, 256> table{};
  for (const auto* row : kSymbolRows) {
    auto& entry = table[static_cast<unsigned char>(row->pattern.front())];
    if (entry.count < kMaxRowsPerByte && row->pattern.size() <= kMaxSymbolSize) {
      entry.rows[entry.count] = row;
      entry.value[entry.count] = PackBytes(row->pattern);
      entry.mask[entry.count] =
          PackBytes(std::string_view("\xFF\xFF\xFF\xFF", row->pattern.size()));
    }
    ++entry.count;  // checked below: more than kMaxRowsPerByte fails
  }
  return table;
}
constexpr std::array<SymbolRowsOfByte, 256> kSymbolRowsByFirstByte =
    SymbolRowsByFirstByte();

constexpr bool FewRowsPerByte() {
  for (const auto& entry : kSymbolRowsByFirstByte) {
    if (entry.count > kMaxRowsPerByte) return false;
  }
  return true;
}
static_assert(FewRowsPerByte(), "raise kMaxRowsPerByte");

// What a byte may begin, for the scan of a line.
enum class ByteClass : unsigned char { kOther, kIdentifier, kQuote, kSymbol };
constexpr std::array<ByteClass, 256> ByteClasses() {
  std::array<ByteClass, 256> classes{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    if (IsIdentifierByte(c)) {
      classes[byte] = ByteClass::kIdentifier;
    } else if (c == '"') {
      classes[byte] = ByteClass::kQuote;
    } else if (kSymbolRowsByFirstByte[byte].count > 0) {
      classes[byte] = ByteClass::kSymbol;
    }
  }
  return classes;
}
constexpr std::array<ByteClass, 256> kByteClasses = ByteClasses();
static_assert(kByteClasses[static_cast<unsigned char>('=')] == ByteClass::kSymbol);

// The end of the declarations that the statement stage writes.
constexpr std::string_view kDeclarationEnd = ",小数型";

// CheckLine lets ScanLine begin after a kEmptyName mark and end before
// kDeclarationEnd.
constexpr bool HoldsNothingToScan(std::string_view text) {
  for (const char byte : text) {
    if (kByteClasses[static_cast<unsigned char>(byte)] != ByteClass::kOther) return false;
  }
  return true;
}
constexpr bool MarksHoldNothingToScan() {
  for (const auto* row : kEmptyNameRows) {
    if (!HoldsNothingToScan(row->pattern)) return false;
  }
  return true;
}
static_assert(MarksHoldNothingToScan(), "a kEmptyName mark holds a byte that ScanLine looks at");
static_assert(HoldsNothingToScan(kDeclarationEnd) && kDeclarationEnd.front() == ',',
              "ScanLine must read the end of a declaration");

// For each first byte, the lengths (below 32) of the identifier patterns
// that begin with it: most words of a line are ruled out by this alone,
// without a search.
constexpr std::array<std::uint32_t, 256> PatternLengths() {
  std::array<std::uint32_t, 256> lengths{};
  for (const auto* row : kIdentifierRows) {
    lengths[static_cast<unsigned char>(row->pattern.front())] |=
        std::uint32_t{1} << row->pattern.size();
  }
  return lengths;
}
constexpr std::array<std::uint32_t, 256> kPatternLengths = PatternLengths();

// The same by last byte: with both, a word such as "ptIn" or "theta", whose
// first byte and length fit some pattern, is still ruled out at once.
constexpr std::array<std::uint32_t, 256> PatternLengthsByLastByte() {
  std::array<std::uint32_t, 256> lengths{};
  for (const auto* row : kIdentifierRows) {
    lengths[static_cast<unsigned char>(row->pattern.back())] |=
        std::uint32_t{1} << row->pattern.size();
  }
  return lengths;
}
constexpr std::array<std::uint32_t, 256> kPatternLengthsByLastByte =
    PatternLengthsByLastByte();

constexpr bool PatternsAreShort() {
  for (const auto* row : kIdentifierRows) {
    if (row->pattern.empty() || row->pattern.size() >= 32) return false;
  }
  return true;
}
static_assert(PatternsAreShort(), "an identifier pattern of kRules is empty or too long");

// The identifier rows in an open-addressing hash table built at compile
// time: a word that passes the masks above is found with one or two probes
// and a byte-by-byte comparison, instead of a binary search whose
// comparisons each call memcmp.
constexpr std::size_t kWordSlots = 512;
static_assert(kIdentifierRows.size() < kWordSlots / 2, "raise kWordSlots");

constexpr std::size_t WordHash(std::string_view word) {
  const auto byte = [&word](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(word[at]));
  };
  return (word.size() * 97 + byte(0) * 31 + byte(word.size() - 1) * 7 +
          byte(word.size() / 2)) % kWordSlots;
}

// Slot contents: 0 for an empty slot, else 1 + the row's index in
// kIdentifierRows (indices rather than pointers, which a sanitizer build
// cannot compare while evaluating constants).
constexpr std::array<std::uint16_t, kWordSlots> WordTable() {
  std::array<std::uint16_t, kWordSlots> table{};
  for (std::size_t i = 0; i < kIdentifierRows.size(); ++i) {
    std::size_t slot = WordHash(kIdentifierRows[i]->pattern);
    while (table[slot] != 0) slot = (slot + 1) % kWordSlots;
    table[slot] = static_cast<std::uint16_t>(i + 1);
  }
  return table;
}
constexpr std::array<std::uint16_t, kWordSlots> kWordTable = WordTable();

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

const DiagnosticRule* FindIdentifierRow(std::string_view word) {
  if (word.size() >= 32) return nullptr;
  const std::uint32_t length = std::uint32_t{1} << word.size();
  if ((kPatternLengths[static_cast<unsigned char>(word.front())] &
       kPatternLengthsByLastByte[static_cast<unsigned char>(word.back())] &
       length) == 0) {
    return nullptr;
  }
  for (std::size_t slot = WordHash(word); kWordTable[slot] != 0;
       slot = (slot + 1) % kWordSlots) {
    const DiagnosticRule* row = kIdentifierRows[kWordTable[slot] - 1];
    if (SameWord(row->pattern, word)) return row;
  }
  return nullptr;
}

// Bytes of the half-width space, tab or full-width space at `at`; 0 for any
// other text.
std::size_t BlankLengthAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == ' ' || text[at] == '\t') return 1;
  if (text.substr(at).starts_with(kFullWidthSpace))
    return kFullWidthSpace.size();
  return 0;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (const std::size_t n = BlankLengthAt(text, at)) at += n;
  return at;
}

struct Hit {
  std::string_view piece;
  std::string_view reason;
};

// The first word of a head leftover, as the signature stage splits it.
std::string_view FirstWord(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && BlankLengthAt(text, end) == 0) ++end;
  return text.substr(0, end);
}

// rest begins with row's mark.
std::optional<Hit> MatchEmptyName(std::string_view rest, const DiagnosticRule& row) {
  const std::string_view after = rest.substr(row.pattern.size());
  // ".参数x" is some other word, not the mark.
  if (!after.empty() && after.front() != ',' && BlankLengthAt(after, 0) == 0) {
    return std::nullopt;
  }
  // Empty when only blanks stand before the first ",", if any: found
  // without a search for the "," and a trim, on every declaration line.
  const std::size_t name = SkipBlanks(after, 0);
  if (name == after.size() || after[name] == ',') {
    return Hit{rest.substr(0, row.pattern.size()), row.reason};
  }
  return std::nullopt;
}

// The identifier rows and the symbol rows, in one left-to-right pass that
// steps over "..." literals; `start` is where the line's text begins after
// its leading blanks, `from` (at or after start) where the pass begins.
std::optional<Hit> ScanLine(std::string_view line, std::size_t start,
                            std::size_t from) {
  const auto class_at = [&line](std::size_t at) {
    return kByteClasses[static_cast<unsigned char>(line[at])];
  };
  std::size_t i = from;
  while (i < line.size()) {
    const char byte = line[i];
    switch (class_at(i)) {
      case ByteClass::kOther:
        // Blanks, brackets and Chinese text come in runs: step over a run
        // here rather than through the switch byte by byte.
        do {
          ++i;
        } while (i < line.size() && class_at(i) == ByteClass::kOther);
        break;
      case ByteClass::kQuote:
        // An unclosed literal runs to the end of the line.
        for (++i; i < line.size() && line[i] != '"'; ++i) {
          if (line[i] == '\\') ++i;
        }
        ++i;
        break;
      case ByteClass::kIdentifier: {
        // Whole runs only, so a word found here never has an identifier
        // byte on either side.
        std::size_t end = i + 1;
        while (end < line.size() && class_at(end) == ByteClass::kIdentifier) ++end;
        const std::string_view word = line.substr(i, end - i);
        if (const DiagnosticRule* row = FindIdentifierRow(word)) {
          const bool hit =
              row->kind == PatternKind::kWord ||
              (row->kind == PatternKind::kLeadingWord && i == start) ||
              (row->kind == PatternKind::kCall &&
               SkipBlanks(line, end) < line.size() &&
               line[SkipBlanks(line, end)] == '(');
          if (hit) return Hit{word, row->reason};
        }
        i = end;
        break;
      }
      case ByteClass::kSymbol: {
        const auto& entry = kSymbolRowsByFirstByte[static_cast<unsigned char>(byte)];
        std::uint32_t next = 0;
        if (line.size() - i >= kMaxSymbolSize) {
          std::memcpy(&next, line.data() + i, kMaxSymbolSize);
        } else {
          std::array<char, kMaxSymbolSize> last{};
          std::copy(line.begin() + static_cast<std::ptrdiff_t>(i), line.end(), last.begin());
          std::memcpy(&next, last.data(), kMaxSymbolSize);
        }
        for (std::size_t k = 0; k < entry.count; ++k) {
          if ((next & entry.mask[k]) == entry.value[k]) {
            const DiagnosticRule* row = entry.rows[k];
            return Hit{line.substr(i, row->pattern.size()), row->reason};
          }
        }
        ++i;
        break;
      }
    }
  }
  return std::nullopt;
}

std::optional<Hit> CheckLine(std::string_view line, bool from_translated_head) {
  const std::size_t start = SkipBlanks(line, 0);
  const std::string_view rest = line.substr(start);
  if (rest.starts_with('\'')) return std::nullopt;  // an E comment
  if (from_translated_head && !rest.empty() &&
      !rest.starts_with(kSubroutineMark) && !rest.starts_with(kParameterMark)) {
    return Hit{FirstWord(rest), kParameterReason};
  }
  // Both marks begin the line, left of anything ScanLine could find; both
  // begin with ".", which most lines do not.
  if (rest.starts_with('.')) {
    for (const auto* row : kEmptyNameRows) {
      if (!rest.starts_with(row->pattern)) continue;
      if (auto hit = MatchEmptyName(rest, *row)) return hit;
      // A mark holds nothing that ScanLine could find, and no identifier
      // that leads the line: the pass may begin after it. Nor does the type
      // that ends a declaration, nor could a piece run on into it: the pass
      // may end before it. The statement stage writes such a line for each
      // declaration, so a body of declarations is mostly marks and types
      // (4 MB of "float x;": 251 M instructions to note before these
      // shortcuts, 202 M with them).
      const std::string_view scanned =
          line.ends_with(kDeclarationEnd)
              ? line.substr(0, line.size() - kDeclarationEnd.size())
              : line;
      return ScanLine(scanned, start, std::min(start + row->pattern.size(), scanned.size()));
    }
  }
  return ScanLine(line, start, start);
}

bool StartsWithLineBreak(std::string_view text, std::size_t at) {
  return text.size() - at >= kLineBreak.size() && text[at] == '\r' &&
         text[at + 1] == '\n';
}

// Moves scan past the run of empty lines at scan.next, eight at a time
// where it can.
void SkipEmptyLines(std::string_view text, UntranslatedScan& scan) {
  constexpr char kEightEmptyLines[] = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
  constexpr std::size_t kBlock = sizeof kEightEmptyLines - 1;
  while (text.size() - scan.next >= kBlock &&
         std::memcmp(text.data() + scan.next, kEightEmptyLines, kBlock) == 0) {
    scan.next += kBlock;
    scan.line += kBlock / kLineBreak.size();
  }
  while (StartsWithLineBreak(text, scan.next)) {
    scan.next += kLineBreak.size();
    ++scan.line;
  }
}

// Where the line that begins at begin ends: its CR LF, or the end of text.
// Lines are short: a look at sixteen bytes at once finds most ends in the
// first block, without the call that a search would cost.
std::size_t LineEnd(std::string_view text, std::size_t begin) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t at = begin;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i cr = _mm_set1_epi8('\r');
  for (; size - at >= 16; at += 16) {
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), cr)));
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t hit = at + static_cast<std::size_t>(std::countr_zero(mask));
      if (hit + 1 < size && data[hit + 1] == '\n') return hit;
    }
  }
#endif
  const std::size_t end = text.find(kLineBreak, at);
  return end == std::string_view::npos ? size : end;
}

// The start of a declaration as the statement stage writes it, the mark and
// one blank before the name.
constexpr std::string_view kDeclarationStart = ".局部变量 ";
// And its end, after the name, with the line break.
constexpr std::string_view kDeclarationLineEnd = ",小数型\r\n";
static_assert(kDeclarationStart.starts_with(kEmptyNameRows[1]->pattern) &&
                  kDeclarationStart.size() == kEmptyNameRows[1]->pattern.size() + 1 &&
                  kDeclarationStart.back() == ' ',
              "a declaration's mark is not the kEmptyName row it is checked against");
static_assert(kDeclarationLineEnd.starts_with(kDeclarationEnd));

// Moves scan past the run of declarations at scan.next whose name is a
// plain identifier that no rule notes, such as ".局部变量 x,小数型" or
// ".局部变量 x ,小数型": for such a line CheckLine finds a name that is not
// empty, and ScanLine only the name and blanks, a word that is noted only
// where it is a kWord row (it neither leads the line nor has a "(" after
// it). 226 MB of ".局部变量 x,小数型" lines took 27 ms to read so, 203 ms
// line by line (best of 5, 2-core VM).
void SkipPlainDeclarations(std::string_view text, UntranslatedScan& scan) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t at = scan.next;
  std::size_t lines = 0;
  while (size - at > kDeclarationStart.size() + kDeclarationLineEnd.size() &&
         std::memcmp(data + at, kDeclarationStart.data(), kDeclarationStart.size()) == 0) {
    const std::size_t name = at + kDeclarationStart.size();
    std::size_t end = name;
    while (end < size && IsIdentifierByte(data[end])) ++end;
    const std::size_t name_end = end;
    // "float x = 1;" declares "x " and the like.
    while (end < size && (data[end] == ' ' || data[end] == '\t')) ++end;
    if (name_end == name || size - end < kDeclarationLineEnd.size() ||
        std::memcmp(data + end, kDeclarationLineEnd.data(), kDeclarationLineEnd.size()) != 0) {
      break;
    }
    const DiagnosticRule* row = FindIdentifierRow(text.substr(name, name_end - name));
    if (row != nullptr && row->kind == PatternKind::kWord) break;
    at = end + kDeclarationLineEnd.size();
    ++lines;
  }
  scan.next = at;
  scan.line += lines;
}

}  // namespace

std::optional<Finding> FindNextUntranslatedInDeclarations(std::string_view e_text,
                                                          UntranslatedScan& scan) {
  while (scan.next < e_text.size()) {
    SkipPlainDeclarations(e_text, scan);
    if (scan.next >= e_text.size()) break;
    // Any other line is read as FindNextUntranslated reads it, alone.
    const std::size_t end = LineEnd(e_text, scan.next);
    const std::size_t line_end = std::min(end + kLineBreak.size(), e_text.size());
    if (auto finding = FindNextUntranslated(e_text.substr(0, line_end), 0, scan)) {
      return finding;
    }
  }
  return std::nullopt;
}

std::optional<Finding> FindNextUntranslated(std::string_view e_text,
                                            std::size_t header_size,
                                            UntranslatedScan& scan) {
  header_size = std::min(header_size, e_text.size());
  // The signature stage ends every line it writes with CR LF, and leaves a
  // head without "void" as it came, which ends with its "{". Such a head is
  // C text, judged by the rules for any line.
  const bool head_translated =
      e_text.substr(0, header_size).ends_with(kLineBreak);
  while (scan.next < e_text.size()) {
    const std::size_t begin = scan.next;
    if (StartsWithLineBreak(e_text, begin)) {
      // An empty line holds nothing to note: a body of ";" gives nothing
      // else, and 64 MB of it took 437 ms to read line by line, against
      // 52 ms for the grown sample (CPU time, 2-core VM).
      SkipEmptyLines(e_text, scan);
      continue;
    }
    const std::size_t end = LineEnd(e_text, begin);
    const std::string_view line = e_text.substr(begin, end - begin);
    ++scan.line;
    scan.next = end + kLineBreak.size();
    if (const auto hit =
            CheckLine(line, head_translated && begin < header_size)) {
      return Finding{scan.line, hit->piece, hit->reason, line};
    }
  }
  return std::nullopt;
}

std::vector<Finding> FindUntranslated(std::string_view e_text,
                                      std::size_t header_size) {
  std::vector<Finding> findings;
  // Room for a finding per 128 bytes up front, more than C code of any
  // size tends to give (the sample grown to 64 MB gives one per 188), so that
  // a large list is usually allocated once; only touched pages cost memory.
  findings.reserve(e_text.size() / 128);
  AdviseHugePages(findings.data(), findings.capacity() * sizeof(Finding));
  UntranslatedScan scan;
  while (auto finding = FindNextUntranslated(e_text, header_size, scan)) {
    if (findings.size() == findings.capacity()) {
      // A large text gives a list of megabytes: grown here so that it can
      // sit in huge pages, which the vector's own growth would not ask for.
      // The advice must come before the copy touches the new memory.
      std::vector<Finding> larger;
      larger.reserve(std::max<std::size_t>(1024, 2 * findings.capacity()));
      AdviseHugePages(larger.data(), larger.capacity() * sizeof(Finding));
      larger.assign(findings.begin(), findings.end());
      findings.swap(larger);
    }
    findings.push_back(*finding);
  }
  return findings;
}

std::string FormatFinding(std::string_view file, const Finding& finding) {
  std::string note;
  AppendFinding(file, finding, note);
  return note;
}

namespace {

constexpr std::string_view kNote = ": note: ";
constexpr std::string_view kQuoteOpen = " '";
constexpr std::string_view kQuoteClose = "': ";

// The decimal digits of a line number.
struct LineDigits {
  explicit LineDigits(std::size_t line) {
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), line);
    (void)error;  // 24 digits hold any std::size_t
    size = static_cast<std::size_t>(end - digits);
  }
  [[nodiscard]] std::string_view View() const { return {digits, size}; }
  char digits[24];
  std::size_t size;
};

std::size_t NoteSize(std::string_view file, const LineDigits& line, const Finding& finding) {
  return file.size() + 1 + line.size + kNote.size() + finding.reason.size() +
         kQuoteOpen.size() + finding.piece.size() + kQuoteClose.size() + finding.text.size();
}

char* WriteNote(std::string_view file, const LineDigits& line, const Finding& finding, char* at) {
  const auto put = [&at](std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  put(file);
  *at++ = ':';
  put(line.View());
  put(kNote);
  put(finding.reason);
  put(kQuoteOpen);
  put(finding.piece);
  put(kQuoteClose);
  put(finding.text);
  return at;
}

}  // namespace

std::size_t FindingSize(std::string_view file, const Finding& finding) {
  return NoteSize(file, LineDigits(finding.line), finding);
}

char* WriteFinding(std::string_view file, const Finding& finding, char* at) {
  return WriteNote(file, LineDigits(finding.line), finding, at);
}

void AppendFinding(std::string_view file, const Finding& finding,
                   std::string& out) {
  const LineDigits line(finding.line);
  const std::size_t size = NoteSize(file, line, finding);
  // One resize and plain copies: appending piece by piece would check the
  // capacity eight times per note, and a large file has a note every few lines.
  const std::size_t used = out.size();
  if (out.capacity() - used < size) {
    ReserveText(out, std::max(used + size, 2 * out.capacity()));
  }
  out.resize(used + size);
  WriteNote(file, line, finding, out.data() + used);
}

}  // namespace c2e
