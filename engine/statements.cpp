#include "engine/statements.h"

#include <cstring>

#include "engine/text.h"

namespace c2e {
namespace {

constexpr std::string_view kFloat = "float ";
constexpr std::string_view kLocal = ".局部变量 ";
constexpr std::string_view kLocalSuffix = ",小数型";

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
                      std::string_view rest, std::string& out) {
  out.append(target).append("= ").append(target).append(op).append(rest);
  out.append(kLineBreak);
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

void TranslateLine(std::string_view line, std::string& out, std::string& names) {
  if (line.empty() || line.front() == '\'') {
    out.append(line).append(kLineBreak);
    return;
  }
  if (line.starts_with(kFloat)) {
    PushName(DeclaredName(line), names);
    out.append(line.substr(kFloat.size())).append(kLineBreak);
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
  out.append(line).append(kLineBreak);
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
  out.clear();
  out.reserve(body.size() + body.size() / 4);
  spare.clear();
  std::size_t declarations_size = 0;
  std::size_t begin = 0;
  while (begin < body.size()) {
    // A run of line breaks is a run of empty lines, each kept as it is;
    // copying the run whole keeps a body of nothing but ";" fast.
    std::size_t end = begin;
    while (end + 1 < body.size() && body[end] == '\r' && body[end + 1] == '\n') end += 2;
    if (end != begin) {
      out.append(body.data() + begin, end - begin);
      begin = end;
      continue;
    }
    end = body.find(kLineBreak, begin);
    if (end == std::string_view::npos) end = body.size();
    const std::size_t names_before = spare.size();
    TranslateLine(TrimSpaces(body.substr(begin, end - begin)), out, spare);
    if (spare.size() != names_before) {
      declarations_size += spare.size() - names_before - sizeof(std::size_t) +
                           kLocal.size() + kLocalSuffix.size() + kLineBreak.size();
    }
    begin = end == body.size() ? end : end + kLineBreak.size();
  }
  if (declarations_size == 0) return;

  // The declarations go in front of every statement, the latest first: move
  // the statements back once and write the declarations before them.
  const std::size_t statements_size = out.size();
  out.resize(declarations_size + statements_size);
  std::memmove(out.data() + declarations_size, out.data(), statements_size);
  char* at = out.data();
  const auto put = [&at](std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  for (std::string_view records = spare; !records.empty();) {
    put(kLocal);
    put(PopName(records));
    put(kLocalSuffix);
    put(kLineBreak);
  }
}

}  // namespace c2e
