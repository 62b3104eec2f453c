// Whole files and many files: the --each-function conversion with its notes,
// and runs over several FILEs, into a folder (-d DIR) or one after another
// to standard output.
//
// Example: "c2e -m -d out a.c lib/b.c" converts every function of a.c into
// out/a.e and of lib/b.c into out/b.e, each file replaced only once it is
// written in full; a file that cannot be read or converted is reported and
// skipped, and the exit status is the worst of all files.
#ifndef C2E_CLI_BATCH_H_
#define C2E_CLI_BATCH_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/filter.h"

namespace c2e::cli {

// The result of one --each-function conversion, with its notes as lines for
// standard error (each "FILE:LINE: note: ...", then one summary line).
struct NotedConversion {
  std::string e_text;
  std::string notes;      // empty under quiet or when nothing was noted
  std::size_t noted = 0;  // how many notes there were, quiet or not
};

// Converts source (UTF-8, CR LF) function by function (ConvertEachFunction)
// and notes it under the name file.
// Example: ConvertEachFunctionNoted(text, "a.c", false).notes might be
//   "a.c:1: note: not a function: int counter;\n"
//   "c2e: a.c: 1 piece that is not a function kept as comments\n".
[[nodiscard]] NotedConversion ConvertEachFunctionNoted(std::string_view source,
                                                       std::string_view file, bool quiet);

// Where -d DIR puts the result of input: DIR/NAME.e, NAME being the file
// name of input without its extension.
// Example: OutputPathFor("out", "src/rotate.c") is "out/rotate.e".
[[nodiscard]] std::string OutputPathFor(std::string_view directory, std::string_view input);

// Why the inputs cannot go into one folder, or nothing: an input of "-", or
// two inputs with the same NAME.
// Example: {"a.c", "lib/a.c"} gives "a.c and lib/a.c would both be written
// to a.e".
[[nodiscard]] std::optional<std::string> CheckFolderInputs(const std::vector<std::string>& inputs);

// Converts each input with options (their input and output ignored): into
// OutputPathFor(directory, input) when directory is not empty, else to
// standard output one after another. The inputs have passed
// CheckFolderInputs when directory is not empty. Returns the worst exit
// status: kExitFailure when any file failed, else kExitUntranslated when
// --strict applied to any, else kExitSuccess. Shows "c2e: N/M files" on
// standard error while it runs longer than a second, when that is a terminal.
[[nodiscard]] int RunBatch(const std::vector<std::string>& inputs, const std::string& directory,
                           const FilterOptions& options);

}  // namespace c2e::cli

#endif  // C2E_CLI_BATCH_H_
