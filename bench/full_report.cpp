// Figures of the full translation on a folder of real C functions: the share
// of output lines that come out as E rather than as "' C: " comments (goal at
// least 90 %), and the share of output lines that parse as E under the
// evaluator's parser (goal 100 %). Then what keeps the figures down: the
// reasons of the notes, the parse errors with their lines, and the functions
// they fall in. For comparison, the default mode on the same files: the lines
// its own diagnostics do not flag, and the lines that parse as E.
//
// Usage: c2e_full_report [FOLDER]   (every *.c in FOLDER, default
// bench/full_corpus; bench/full_corpus/README.md names the sources)
//
// Example output (the summary lines):
//   total                     59 functions   1251 lines   E   1144 ( 91.4 %)   parse   1251 (100.0 %) ...
//   default mode, same files  59 functions    805 lines   E    401 ( 49.8 %)   parse    187 ( 23.2 %) ...
//   goal E >= 90 %: met; goal parse 100 %: met
//
// c2e_full_report --files ROOT: the whole files of ROOT/PROJECT/, with the
// headers they include found through ROOT/PROJECT.args ("-I DIR ...").
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/headers.h"
#include "engine/each_function.h"
#include "engine/full/full.h"
#include "engine/scratch.h"
#include "tests/e_eval/e_parser.h"

namespace {

std::string ReadWithCrLf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string out;
  out.reserve(raw.size() + raw.size() / 16);
  for (char c : raw) {
    if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
    out += c;
  }
  return out;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return line;
}

struct Counts {
  int functions = 0, lines = 0, e_lines = 0, parsed = 0, named = 0;
  void Add(const Counts& o) {
    functions += o.functions;
    lines += o.lines;
    e_lines += o.e_lines;
    parsed += o.parsed;
    named += o.named;
  }
};

double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 100.0; }


void PrintRow(const std::string& name, const Counts& c) {
  std::printf("%-28s %4d functions %6d lines   E %6d (%5.1f %%)   parse %6d (%5.1f %%)   declared %5.1f %%\n",
              name.c_str(), c.functions, c.lines, c.e_lines, Percent(c.e_lines, c.lines), c.parsed,
              Percent(c.parsed, c.lines), Percent(c.named, c.lines));
}

// The -I folders of a PROJECT.args file: "-I DIR -I DIR".
std::vector<std::string> IncludeFolders(const std::filesystem::path& args) {
  std::ifstream in(args);
  std::vector<std::string> folders;
  std::string word;
  bool next_is_folder = false;
  while (in >> word) {
    if (next_is_folder) folders.push_back(word);
    next_is_folder = word == "-I";
  }
  return folders;
}

std::optional<std::string> ReadBytes(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data types that declaration lines name and the text does not define.
std::vector<std::string> UndefinedTypes(const std::vector<std::string_view>& lines) {
  static const std::set<std::string_view> kBuiltIn = {
      "整数型", "小数型", "双精度小数型", "字节型", "短整数型", "长整数型", "逻辑型",
      "文本型", "字节集", "日期时间型", "子程序指针", "通用型"};
  std::set<std::string_view> defined;
  for (std::string_view line : lines) {
    // ".数据类型 NAME" or ".数据类型 NAME, , / comment".
    if (line.starts_with(".数据类型 ")) {
      const std::string_view rest = line.substr(std::string_view(".数据类型 ").size());
      defined.insert(rest.substr(0, rest.find(',')));
    }
  }
  std::vector<std::string> undefined;
  for (std::string_view line : lines) {
    line = Trimmed(line);
    if (!line.starts_with(".参数 ") && !line.starts_with(".局部变量 ") && !line.starts_with(".成员 ") &&
        !line.starts_with(".全局变量 ")) {
      continue;
    }
    const std::size_t comma = line.find(", ");
    if (comma == std::string_view::npos) continue;
    std::string_view type = line.substr(comma + 2);
    type = type.substr(0, type.find(','));
    if (!type.empty() && !kBuiltIn.count(type) && !defined.count(type)) undefined.emplace_back(type);
  }
  return undefined;
}

}  // namespace

int main(int argc, char** argv) {
  // "--files ROOT": the whole files under ROOT/PROJECT/ with the headers
  // they include, looked up in the folders of ROOT/PROJECT.args as c2e
  // --full -I does; else every *.c of FOLDER, each on its own.
  const bool whole_files = argc > 2 && std::string_view(argv[1]) == "--files";
  const std::filesystem::path folder = whole_files ? argv[2] : argc > 1 ? argv[1] : C2E_FULL_CORPUS_DIR;
  std::vector<std::filesystem::path> files;
  std::map<std::filesystem::path, std::vector<std::string>> folders_of;
  if (whole_files) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".args") continue;
      const std::filesystem::path project = folder / entry.path().stem();
      const std::vector<std::string> folders = IncludeFolders(entry.path());
      for (const auto& file : std::filesystem::recursive_directory_iterator(project)) {
        if (file.path().extension() != ".c") continue;
        files.push_back(file.path());
        folders_of[file.path()] = folders;
      }
    }
  } else {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".c") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no .c files in %s\n", folder.string().c_str());
    return 1;
  }
  std::map<std::string, int> undefined_types;  // data type -> declarations naming it

  Counts total;
  Counts before;  // the default mode on the same files, for comparison
  c2e::ScratchBuffers scratch;
  c2e::FullScratch full_scratch;
  std::map<std::string, int> reasons;                  // note reason -> "' C: " lines
  std::map<std::string, int> other_notes;              // notes on lines that are E
  std::map<std::string, std::vector<std::string>> errors;  // message -> "file:line: text"
  std::map<std::string, std::map<std::string, int>> by_function;  // "file: function" -> reason -> lines
  std::printf("Lines counted: every non-empty output line but .版本 and .支持库.\n"
              "E: not a \"' C: \" line. parse: no syntax error on the line. declared: also no undeclared name.\n\n");
  for (const auto& path : files) {
    const std::string source = ReadWithCrLf(path);
    const std::string name =
        whole_files ? std::filesystem::relative(path, folder).generic_string() : path.filename().string();
    c2e::FullHeaders headers;
    if (whole_files) {
      headers = c2e::cli::ReadHeaders(source, path.string(), folders_of[path], c2e::cli::Encoding::kUtf8,
                                      ReadBytes);
    }
    const c2e::FullConversion out = c2e::ConvertFull(source, headers, full_scratch);
    const c2e::e_eval::ParseResult parsed = c2e::e_eval::ParseE(out.text);
    std::set<int> syntax, undeclared;
    for (const auto& e : parsed.errors) (e.undeclared ? undeclared : syntax).insert(e.line);
    const auto lines = Lines(out.text);
    Counts c;
    c.functions = static_cast<int>(parsed.module.subroutines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const std::string_view t = Trimmed(lines[k]);
      if (t.empty() || t.starts_with(".版本") || t.starts_with(".支持库")) continue;
      const int number = static_cast<int>(k + 1);
      ++c.lines;
      c.e_lines += !t.starts_with("' C:");
      c.parsed += !syntax.count(number);
      c.named += !syntax.count(number) && !undeclared.count(number);
    }
    for (const auto& e : parsed.errors) {
      const std::string text = e.line >= 1 && static_cast<std::size_t>(e.line) <= lines.size()
                                   ? std::string(Trimmed(lines[e.line - 1]))
                                   : std::string();
      std::string key = e.message;
      if (e.undeclared) key = "undeclared name";
      errors[key].push_back(name + ":" + std::to_string(e.line) + ": " +
                            (e.undeclared ? e.message + " in " : std::string()) + text);
    }
    // The function a line belongs to: the last .子程序 above it, or the head
    // of a function kept whole as comments.
    auto function_of = [&](std::size_t line, const std::string& piece, const std::string& reason) {
      if (reason == "function not understood") return piece.substr(0, piece.find('('));
      std::string name = "(outside a function)";
      for (std::size_t k = 0; k < line && k < lines.size(); ++k) {
        if (lines[k].starts_with(".子程序 ")) {
          const std::string_view rest = lines[k].substr(std::string_view(".子程序 ").size());
          name = std::string(rest.substr(0, rest.find(',')));
        }
      }
      return name;
    };
    // Each "' C: " line goes to the note on it, or else to the note that
    // opened its run of such lines: a statement kept whole is one note over
    // all of its lines.
    std::map<std::size_t, const std::string*> reason_at;
    for (const auto& note : out.notes) reason_at.emplace(note.line, &note.reason);
    const std::string unattributed = "(no note)";
    const std::string* run_reason = &unattributed;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const std::string_view t = Trimmed(lines[k]);
      const auto at = reason_at.find(k + 1);
      if (!t.starts_with("' C:")) {
        if (at != reason_at.end()) ++other_notes[*at->second];
        run_reason = &unattributed;
        continue;
      }
      if (at != reason_at.end()) run_reason = at->second;
      ++reasons[*run_reason];
    }
    for (const auto& note : out.notes) {
      ++by_function[name + ": " + function_of(note.line, note.piece, note.reason)][note.reason];
    }
    for (const auto& e : parsed.errors) {
      if (e.undeclared) continue;
      ++by_function[name + ": " + function_of(static_cast<std::size_t>(e.line), "", "")]
                   ["not E: " + e.message];
    }
    PrintRow(name, c);
    total.Add(c);
    for (const std::string& type : UndefinedTypes(lines)) ++undefined_types[type];

    // The default mode marks no line as C; its own diagnostics find the
    // lines that still hold C, one finding a line.
    const c2e::FileConversion old = c2e::ConvertEachFunction(source, scratch);
    const std::string old_text = ".版本 2\r\n\r\n" + old.e_text;
    const c2e::e_eval::ParseResult old_parsed = c2e::e_eval::ParseE(old_text);
    std::set<int> old_syntax;
    for (const auto& e : old_parsed.errors) {
      if (!e.undeclared) old_syntax.insert(e.line);
    }
    const auto old_lines = Lines(old_text);
    Counts b;
    b.functions = static_cast<int>(old.functions);
    for (std::size_t k = 0; k < old_lines.size(); ++k) {
      const std::string_view t = Trimmed(old_lines[k]);
      if (t.empty() || t.starts_with(".版本")) continue;
      ++b.lines;
      b.parsed += !old_syntax.count(static_cast<int>(k + 1));
    }
    b.e_lines = b.lines - static_cast<int>(old.untranslated);
    b.named = b.parsed;
    before.Add(b);
  }
  std::printf("\n");
  PrintRow("total", total);
  const double e_share = Percent(total.e_lines, total.lines);
  const double parse_share = Percent(total.parsed, total.lines);
  PrintRow("default mode, same files", before);
  std::printf("(default mode: E = lines its own diagnostics do not flag as C)\n");
  // Whole files hold more that E has no words for (their headers' macros,
  // pointers between their functions) than functions on their own.
  const double e_goal = whole_files ? 85.0 : 90.0;
  std::printf("goal E >= %.0f %%: %s; goal parse 100 %%: %s\n", e_goal, e_share >= e_goal ? "met" : "NOT met",
              total.parsed == total.lines ? "met" : "NOT met");
  (void)parse_share;
  int undefined = 0;
  for (const auto& [type, n] : undefined_types) undefined += n;
  std::printf("declarations of a data type the output does not define: %d", undefined);
  // The most frequent first: the next thing to define.
  std::vector<std::pair<int, std::string>> types_by_count;
  for (const auto& [type, n] : undefined_types) types_by_count.emplace_back(-n, type);
  std::sort(types_by_count.begin(), types_by_count.end());
  int shown = 0;
  for (const auto& [n, type] : types_by_count) {
    if (shown++ < 16) std::printf("%s %s (%d)", shown == 1 ? ":" : ",", type.c_str(), -n);
  }
  std::printf("%s\n", types_by_count.size() > 16 ? ", ..." : "");

  // Lines of branches that a compiler leaves out stay C on purpose; the
  // share without them is the translation's reach on compiled code.
  const int left_out = reasons.count("left out by the preprocessor") > 0 ? reasons["left out by the preprocessor"] : 0;
  std::printf("E share of the lines a compiler compiles (without the %d lines of branches left out by the "
              "preprocessor): %.1f %%\n",
              left_out, Percent(total.e_lines, total.lines - left_out));
  const int kept = total.lines - total.e_lines;
  std::printf("\nLines kept as \"' C: \" (%d), by the reason of their note, with its share of them:\n", kept);
  std::vector<std::pair<int, std::string>> by_count;
  for (const auto& [reason, n] : reasons) by_count.emplace_back(n, reason);
  std::sort(by_count.rbegin(), by_count.rend());
  for (const auto& [n, reason] : by_count) std::printf("%6d  %5.1f %%  %s\n", n, Percent(n, kept), reason.c_str());
  // What the translation keeps C by its own rules, E having nothing that
  // does the same: branches a compiler leaves out, pointers compared,
  // tested, cast, returned or called through, pointer members, goto and
  // labels. The E share cannot pass the ceiling these leave.
  static constexpr std::string_view kByRule[] = {
      "left out by the preprocessor", "pointer comparison", "pointer test", "pointer cast", "pointer member",
      "pointer return type",         "call through a pointer", "goto",     "label"};
  int by_rule = 0;
  for (const std::string_view reason : kByRule) {
    const auto it = reasons.find(std::string(reason));
    if (it != reasons.end()) by_rule += it->second;
  }
  std::printf("of them kept C by the translation's rules (");
  for (std::size_t k = 0; k < std::size(kByRule); ++k) std::printf("%s%s", k ? ", " : "", kByRule[k].data());
  std::printf("): %d; the E share with every other line E: %.1f %%\n", by_rule,
              Percent(total.lines - by_rule, total.lines));
  if (!other_notes.empty()) {
    std::printf("\nNotes on lines that are E (a name the E program must have, ...):\n");
    for (const auto& [reason, n] : other_notes) std::printf("%6d  %s\n", n, reason.c_str());
  }

  std::printf("\nLines that are not E, by parse error (up to 5 examples each):\n");
  for (const auto& [message, where] : errors) {
    std::printf("%6zu  %s\n", where.size(), message.c_str());
    for (std::size_t k = 0; k < where.size() && k < 5; ++k) std::printf("          %s\n", where[k].c_str());
  }

  std::printf("\nFunctions with lines kept as C or not E (%zu):\n", by_function.size());
  for (const auto& [function, why] : by_function) {
    std::string list;
    for (const auto& [reason, n] : why) list += (list.empty() ? "" : ", ") + reason + " (" + std::to_string(n) + ")";
    std::printf("  %s: %s\n", function.c_str(), list.c_str());
  }
  return 0;
}
