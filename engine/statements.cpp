#include "engine/statements.h"

#include <cstring>

#include "engine/text.h"

namespace c2e {
namespace {

constexpr std::string_view kFloat = "float ";
constexpr std::string_view kLocal = ".局部变量 ";
// What follows the name of a declaration, its line break included.
constexpr std::string_view kLocalEnd = ",小数型\r\n";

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

CompoundHits FindCompoundOperators(std::string_view line) {
  CompoundHits hits;
  for (auto& at : hits.at) at = std::string_view::npos;
  ForEachOf<'='>(line, [&](std::size_t eq) {
    if (eq == 0) return eq + 1;
    for (std::size_t k = 0; k < std::size(kCompoundOperators); ++k) {
      if (line[eq - 1] == kCompoundOperators[k].symbol &&
          hits.at[k] == std::string_view::npos) {
        hits.at[k] = eq - 1;
      }
    }
    return eq + 1;
  });
  return hits;
}

// "target= target<op><rest>"
void AppendSpelledOut(std::string_view target, std::string_view op,
                      std::string_view rest, TextAppender& out) {
  out.Append(target);
  out.Append("= ");
  out.Append(target);
  out.Append(op);
  out.Append(rest);
  out.Append(kLineBreak);
}

void AppendLine(std::string_view line, TextAppender& out) {
  out.Append(line);
  out.Append(kLineBreak);
}

// The declared names wait in spare as records of the name's bytes followed
// by its length, so that they can be read back from the last to the first.
// A length below 255 is one byte; a longer one is the byte 255 after the
// whole std::size_t. Names are short, and a body of nothing but
// declarations would otherwise keep eight bytes per name of one byte.
constexpr unsigned char kLongName = 255;

void PushName(std::string_view name, TextAppender& spare) {
  const std::size_t size = name.size();
  spare.Append(name);
  if (size < kLongName) {
    spare.Append(static_cast<char>(size));
    return;
  }
  std::memcpy(spare.Reserve(sizeof size), &size, sizeof size);
  spare.Advance(sizeof size);
  spare.Append(static_cast<char>(kLongName));
}

// The size of the name whose record is record_size bytes long.
std::size_t DeclaredNameSize(std::size_t record_size) {
  return record_size - (record_size - 1 < kLongName ? 1 : 1 + sizeof(std::size_t));
}

std::string_view PopName(std::string_view& records) {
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

void TranslateLine(std::string_view line, TextAppender& out, TextAppender& names) {
  if (line.empty() || line.front() == '\'') {
    AppendLine(line, out);
    return;
  }
  if (line.starts_with(kFloat)) {
    PushName(DeclaredName(line), names);
    AppendLine(line.substr(kFloat.size()), out);
    return;
  }
  const CompoundHits hits = FindCompoundOperators(line);
  for (std::size_t k = 0; k < std::size(kCompoundOperators); ++k) {
    if (hits.at[k] == std::string_view::npos) continue;
    AppendSpelledOut(line.substr(0, hits.at[k]), kCompoundOperators[k].spelled,
                     line.substr(hits.at[k] + 2), out);
    return;
  }
  for (const std::string_view step : {std::string_view("++"), std::string_view("--")}) {
    if (!line.ends_with(step)) continue;
    const std::string_view target = line.substr(0, line.find(step));
    // "x = y++" would write "x = y" twice; such a line is left as it is.
    if (target.find('=') != std::string_view::npos) break;
    AppendSpelledOut(target, step == "++" ? "+1" : "-1", {}, out);
    return;
  }
  AppendLine(line, out);
}

// Every line's translation, written into out; the declared names collect in
// names. Returns the size that the declarations will take.
std::size_t TranslateLines(std::string_view body, std::string& out,
                           std::string& names) {
  TextAppender to(out, body.size() + body.size() / 4);
  TextAppender names_to(names, body.size() / 16);
  std::size_t declarations_size = 0;
  const auto translate = [&](std::size_t begin, std::size_t end) {
    const std::size_t names_before = names_to.Size();
    TranslateLine(TrimmedLine(body.substr(begin, end - begin)), to, names_to);
    if (names_to.Size() != names_before) {
      declarations_size += DeclaredNameSize(names_to.Size() - names_before) +
                           kLocal.size() + kLocalEnd.size();
    }
  };
  const char* const data = body.data();
  const std::size_t size = body.size();
  std::size_t begin = 0;  // where the current line begins
  ForEachOf<'\r'>(body, [&](std::size_t at) {
    if (at + 1 == size || data[at + 1] != '\n') return at + 1;  // a lone CR
    if (at == begin) {
      // A run of line breaks is a run of empty lines, each kept as it is;
      // copying the run whole keeps a body of nothing but ";" fast.
      std::size_t end = at + 2;
      while (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n') end += 2;
      to.AppendSlice(body, begin, end);
      begin = end;
      return end;
    }
    translate(begin, at);
    begin = at + kLineBreak.size();
    return begin;
  });
  if (begin < size) translate(begin, size);
  return declarations_size;
}

}  // namespace

std::string TranslateStatements(std::string_view body) {
  std::string out;
  std::string spare;
  TranslateStatements(body, out, spare);
  return out;
}

void TranslateStatements(std::string_view body, std::string& out,
                         std::string& spare) {
  const std::size_t declarations_size = TranslateLines(body, out, spare);
  if (declarations_size == 0) return;

  // The declarations go in front of every statement, the latest first: move
  // the statements back once and write the declarations before them.
  const std::size_t statements_size = out.size();
  ReserveText(out, declarations_size + statements_size);
  out.resize(declarations_size + statements_size);
  char* const begin = out.data();
  std::memmove(begin + declarations_size, begin, statements_size);
  char* at = begin;
  char* const end = begin + declarations_size;
  const char* const names_end = spare.data() + spare.size();
  for (std::string_view records = spare; !records.empty();) {
    const std::string_view name = PopName(records);
    std::memcpy(at, kLocal.data(), kLocal.size());
    at += kLocal.size();
    // A short name is copied as sixteen bytes where both sides have them:
    // the bytes beyond it lie in the declarations and are written later, and
    // a million declarations would otherwise cost a million memcpy calls.
    if (name.size() <= 16 && end - at >= 16 && names_end - name.data() >= 16) {
      std::memcpy(at, name.data(), 16);
    } else {
      std::memcpy(at, name.data(), name.size());
    }
    at += name.size();
    std::memcpy(at, kLocalEnd.data(), kLocalEnd.size());
    at += kLocalEnd.size();
  }
}

}  // namespace c2e
