#include "engine/diagnostics.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "engine/symbols.h"
#include "engine/text.h"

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

constexpr std::array<bool, 256> SymbolFirstBytes() {
  std::array<bool, 256> first{};
  for (const auto* row : kSymbolRows) {
    first[static_cast<unsigned char>(row->pattern.front())] = true;
  }
  return first;
}
constexpr std::array<bool, 256> kSymbolFirstBytes = SymbolFirstBytes();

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

constexpr bool PatternsAreShort() {
  for (const auto* row : kIdentifierRows) {
    if (row->pattern.empty() || row->pattern.size() >= 32) return false;
  }
  return true;
}
static_assert(PatternsAreShort(), "an identifier pattern of kRules is empty or too long");

const DiagnosticRule* FindIdentifierRow(std::string_view word) {
  if (word.size() >= 32 ||
      (kPatternLengths[static_cast<unsigned char>(word.front())] &
       (std::uint32_t{1} << word.size())) == 0) {
    return nullptr;
  }
  const auto it =
      std::lower_bound(kIdentifierRows.begin(), kIdentifierRows.end(), word,
                       [](const DiagnosticRule* row, std::string_view w) {
                         return row->pattern < w;
                       });
  if (it == kIdentifierRows.end() || (*it)->pattern != word) return nullptr;
  return *it;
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

std::optional<Hit> MatchEmptyName(std::string_view rest) {
  for (const auto* row : kEmptyNameRows) {
    if (!rest.starts_with(row->pattern)) continue;
    const std::string_view after = rest.substr(row->pattern.size());
    // ".参数x" is some other word, not the mark.
    if (!after.empty() && after.front() != ',' &&
        BlankLengthAt(after, 0) == 0) {
      continue;
    }
    if (TrimSpaces(after.substr(0, after.find(','))).empty()) {
      return Hit{rest.substr(0, row->pattern.size()), row->reason};
    }
  }
  return std::nullopt;
}

// The identifier rows and the symbol rows, in one left-to-right pass that
// steps over "..." literals; `start` is where the line's text begins after
// its leading blanks.
std::optional<Hit> ScanLine(std::string_view line, std::size_t start) {
  std::size_t i = start;
  while (i < line.size()) {
    const char byte = line[i];
    if (byte == '"') {
      // An unclosed literal runs to the end of the line.
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\') ++i;
      }
      ++i;
      continue;
    }
    if (IsIdentifierByte(byte)) {
      // Whole runs only, so a word found here never has an identifier byte
      // on either side.
      std::size_t end = i;
      while (end < line.size() && IsIdentifierByte(line[end])) ++end;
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
      continue;
    }
    if (kSymbolFirstBytes[static_cast<unsigned char>(byte)]) {
      for (const auto* row : kSymbolRows) {
        if (line.compare(i, row->pattern.size(), row->pattern) == 0) {
          return Hit{line.substr(i, row->pattern.size()), row->reason};
        }
      }
    }
    ++i;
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
  // Both marks begin the line, left of anything ScanLine could find.
  if (auto hit = MatchEmptyName(rest)) return hit;
  return ScanLine(line, start);
}

}  // namespace

std::vector<Finding> FindUntranslated(std::string_view e_text,
                                      std::size_t header_size) {
  header_size = std::min(header_size, e_text.size());
  // The signature stage ends every line it writes with CR LF, and leaves a
  // head without "void" as it came, which ends with its "{". Such a head is
  // C text, judged by the rules for any line.
  const bool head_translated =
      e_text.substr(0, header_size).ends_with(kLineBreak);
  std::vector<Finding> findings;
  std::size_t line_number = 0;
  std::size_t begin = 0;
  while (begin < e_text.size()) {
    std::size_t end = e_text.find(kLineBreak, begin);
    if (end == std::string_view::npos) end = e_text.size();
    const std::string_view line = e_text.substr(begin, end - begin);
    ++line_number;
    if (const auto hit =
            CheckLine(line, head_translated && begin < header_size)) {
      findings.push_back({line_number, hit->piece, hit->reason, line});
    }
    begin = end + kLineBreak.size();
  }
  return findings;
}

std::string FormatFinding(std::string_view file, const Finding& finding) {
  const std::string line = std::to_string(finding.line);
  std::string note;
  note.reserve(file.size() + line.size() + finding.reason.size() +
               finding.piece.size() + finding.text.size() + 16);
  note.append(file).append(":").append(line).append(": note: ");
  note.append(finding.reason).append(" '").append(finding.piece).append("': ");
  note.append(finding.text);
  return note;
}

}  // namespace c2e
