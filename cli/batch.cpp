/*
 * Runs the converter over several files and formats the notes of the function-by-function
 * conversion. RunBatch calls RunFilter once per input, each time with a copy of the options whose
 * input and output are replaced. It leaves waiting for the disk to one SyncFileSystem over the
 * folder at the end, while Progress redraws a counter on standard error. OutputPathFor maps each
 * input to DIR/NAME.e, so CheckFolderInputs must pass first, or two inputs could overwrite one
 * result.
 */
#include "cli/batch.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "cli/platform.h"
#include "engine/each_function.h"
#include "engine/scratch.h"

namespace c2e::cli {
namespace {

// Counted(3, "line", "lines") is "3 lines"; only exactly 1 takes the singular, so 0 gives "0
// lines".
std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
  std::string text = std::to_string(count);
  text.append(" ").append(count == 1 ? one : many);
  return text;
}

// On Windows a drive letter's colon also ends the folder part, so "C:a.c" has the file name "a.c".
bool IsSeparator(char byte) {
#ifdef _WIN32
  return byte == '/' || byte == '\\' || byte == ':';
#else
  return byte == '/';
#endif
}

// NAME of "src/rotate.c" is "rotate"; a name that only starts with a dot,
// ".profile", keeps it.
std::string_view NameWithoutExtension(std::string_view path) {
  // Walks back from the end to just after the last separator; a path with none is all name.
  std::size_t begin = path.size();
  while (begin > 0 && !IsSeparator(path[begin - 1])) --begin;
  std::string_view name = path.substr(begin);
  const std::size_t dot = name.rfind('.');
  // dot > 0 keeps a name that only starts with a dot whole, and "a.tar.gz" loses only ".gz".
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

// Two names that the file system may take for one: Windows ignores the case
// of ASCII letters.
std::string NameKey(std::string_view name) {
  std::string key(name);
#ifdef _WIN32
  for (char& byte : key) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
#endif
  return key;
}

// "c2e: 12/1000 files" on standard error, redrawn in place. The cursor is
// left at the start of the line, so that a message written meanwhile
// overwrites it, and the line is wiped at the end.
class Progress {
 public:
  // Drawn only for more than one file, and only when standard error is a terminal.
  Progress(std::size_t total) : total_(total), shown_(total > 1 && IsStandardErrorTerminal()) {}

  ~Progress() {
    if (drawn_ > 0) WriteToStandardError(std::string(drawn_, ' ') + "\r");
  }

  void Done(std::size_t done) {
    if (!shown_) return;
    const auto now = Clock::now();
    // Nothing is drawn in the first second, and after it at most one redraw every 100 ms.
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(100)) {
      return;
    }
    last_ = now;
    const std::string line =
        "c2e: " + std::to_string(done) + "/" + std::to_string(total_) + " files";
    // drawn_ never shrinks, so the spaces after a shorter line wipe what a longer one left on
    // screen.
    drawn_ = std::max(drawn_, line.size());
    WriteToStandardError(line + std::string(drawn_ - line.size(), ' ') + "\r");
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::size_t total_;
  bool shown_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_ = start_;
  std::size_t drawn_ = 0;  // the width of the line on screen
};

}  // namespace

NotedConversion ConvertEachFunctionNoted(std::string_view source, std::string_view file,
                                         bool quiet) {
  ScratchBuffers scratch;
  FileConversion conversion = ConvertEachFunction(source, scratch);
  // noted counts every note even under quiet, so a caller can still act on it.
  NotedConversion result{std::move(conversion.e_text), {}, conversion.notes.size()};
  if (quiet || conversion.notes.empty()) return result;
  for (const FileNote& note : conversion.notes) {
    result.notes.append(FormatFileNote(file, note)).push_back('\n');
  }
  std::vector<std::string> parts;
  if (conversion.untranslated > 0) {
    parts.push_back(Counted(conversion.untranslated, "line", "lines") + " left untranslated");
  }
  if (conversion.not_functions > 0) {
    parts.push_back(Counted(conversion.not_functions, "piece that is not a function",
                            "pieces that are not functions") +
                    " kept as comments");
  }
  if (conversion.unbalanced) parts.emplace_back("unbalanced braces");
  // With 2 untranslated lines and unbalanced braces this gives "c2e: a.c: 2 lines left
  // untranslated, unbalanced braces".
  result.notes.append("c2e: ").append(file).append(": ");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    result.notes.append(i > 0 ? ", " : "").append(parts[i]);
  }
  result.notes.push_back('\n');
  return result;
}

std::string OutputPathFor(std::string_view directory, std::string_view input) {
  std::string path(directory);
  // A separator is added only when missing, so "out/" gives "out/rotate.e"; an empty directory
  // gives "rotate.e".
  if (!path.empty() && !IsSeparator(path.back())) path.push_back('/');
  path.append(NameWithoutExtension(input)).append(".e");
  return path;
}

std::optional<std::string> CheckFolderInputs(const std::vector<std::string>& inputs) {
  std::map<std::string, const std::string*> seen;
  for (const std::string& input : inputs) {
    if (input == "-") return "standard input (\"-\") cannot be converted into a folder";
    const std::string name = std::string(NameWithoutExtension(input)) + ".e";
    // On Windows the key folds case, so "A.c" and "a.c" collide there only; the message names the
    // earlier input first.
    const auto [at, added] = seen.emplace(NameKey(name), &input);
    if (!added) return *at->second + " and " + input + " would both be written to " + name;
  }
  return std::nullopt;
}

int RunBatch(const std::vector<std::string>& inputs, const std::string& directory,
             const FilterOptions& options) {
  bool failed = false;
  bool untranslated = false;
  Progress progress(inputs.size());
  FilterOptions one = options;
  // In a folder run each file's wait for the disk is left to the one SyncFileSystem after the
  // loop.
  one.defer_sync = !directory.empty();
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    one.input = inputs[i];
    // An empty output means standard output, so the results follow one another there.
    one.output = directory.empty() ? std::string() : OutputPathFor(directory, inputs[i]);
    const int status = RunFilter(one);
    // A failed file does not stop the loop; the later files are still converted.
    failed = failed || status == kExitFailure;
    untranslated = untranslated || status == kExitUntranslated;
    progress.Done(i + 1);
  }
  if (!directory.empty() && !SyncFileSystem(directory)) {
    ReportError(directory + ": cannot make sure the results are on disk");
    failed = true;
  }
  // Failure outranks untranslated lines, which outrank success.
  if (failed) return kExitFailure;
  return untranslated ? kExitUntranslated : kExitSuccess;
}

}  // namespace c2e::cli
