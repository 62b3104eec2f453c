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

// The declared name of "float name = value", spaces kept as written; for a
// line without "=" the text up to the first "[", trimmed.
std::string_view DeclaredName(std::string_view line) {
  const std::string_view rest = line.substr(kFloat.size());
  const std::size_t equals = rest.find('=');
  if (equals != std::string_view::npos) return rest.substr(0, equals);
  return TrimSpaces(rest.substr(0, rest.find('[')));
}

// Index of the first "X=" for each compound operator X, found in one scan.
struct CompoundHits {
  std::size_t at[std::size(kCompoundOperators)];
};

CompoundHits FindCompoundOperators(std::string_view line) {
  CompoundHits hits;
  for (auto& at : hits.at) at = std::string_view::npos;
  for (std::size_t eq = line.find('=', 1); eq != std::string_view::npos;
       eq = line.find('=', eq + 1)) {
    for (std::size_t k = 0; k < std::size(kCompoundOperators); ++k) {
      if (line[eq - 1] == kCompoundOperators[k].symbol &&
          hits.at[k] == std::string_view::npos) {
        hits.at[k] = eq - 1;
      }
    }
  }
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
void PushName(std::string_view name, std::string& spare) {
  const std::size_t size = name.size();
  spare.append(name);
  spare.append(reinterpret_cast<const char*>(&size), sizeof size);
}

std::string_view PopName(std::string_view& records) {
  std::size_t size;
  std::memcpy(&size, records.data() + records.size() - sizeof size, sizeof size);
  records.remove_suffix(sizeof size);
  const std::string_view name = records.substr(records.size() - size);
  records.remove_suffix(size);
  return name;
}

void TranslateLine(std::string_view line, TextAppender& out, std::string& names) {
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
  std::size_t declarations_size = 0;
  std::size_t begin = 0;
  while (begin < body.size()) {
    // A run of line breaks is a run of empty lines, each kept as it is;
    // copying the run whole keeps a body of nothing but ";" fast.
    std::size_t end = begin;
    while (end + 1 < body.size() && body[end] == '\r' && body[end + 1] == '\n') end += 2;
    if (end != begin) {
      to.AppendSlice(body, begin, end);
      begin = end;
      continue;
    }
    end = body.find(kLineBreak, begin);
    if (end == std::string_view::npos) end = body.size();
    const std::size_t names_before = names.size();
    TranslateLine(TrimSpaces(body.substr(begin, end - begin)), to, names);
    if (names.size() != names_before) {
      declarations_size += names.size() - names_before - sizeof(std::size_t) +
                           kLocal.size() + kLocalEnd.size();
    }
    begin = end == body.size() ? end : end + kLineBreak.size();
  }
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
  spare.clear();
  // Room for the names of a body of declarations; pages are mapped only as
  // names fill them.
  ReserveText(spare, body.size() / 2);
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
