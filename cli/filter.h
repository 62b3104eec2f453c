// One run of the c2e filter: read the input, check and convert it at the
// edges (filter_io.h), run the engine, write the result.
//
// Example: with input "a.c" and output "a.e", c2e reads a.c whole, refuses it
// if it is binary or not valid in the named encoding, converts it and
// replaces a.e only once all of the result is written; on any failure a.e
// stays as it was and standard error says why.
#ifndef C2E_CLI_FILTER_H_
#define C2E_CLI_FILTER_H_

#include <string>
#include <string_view>
#include <vector>

namespace c2e::cli {

// Exit statuses, as a Unix filter reports them.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // bad input, a file that cannot be read or written
inline constexpr int kExitUsage = 2;    // a command line that makes no sense
inline constexpr int kExitUntranslated = 3;  // with --strict: something was left untranslated

enum class Encoding { kUtf8, kGbk };
enum class LineBreaks { kCrLf, kLf };

struct FilterOptions {
  std::string input;   // a file name; empty or "-" for standard input
  std::string output;  // a file name; empty or "-" for standard output
  Encoding encoding = Encoding::kUtf8;  // of input and output alike
  LineBreaks line_breaks = LineBreaks::kCrLf;  // of the output
  bool quiet = false;   // no notes on what was left untranslated
  bool strict = false;  // exit with kExitUntranslated when there are any
  bool each_function = false;  // the input is a whole C file (batch.h)
  bool full = false;  // the full translation (engine/full/full.h), one .版本 2 head
  // -I: where the full translation looks for the headers of "#include "NAME"",
  // after the folder of the file that includes them (headers.h).
  std::vector<std::string> include_folders;
  bool defer_sync = false;  // see OutputFile::DeferSync
};

// Converts the input into the output and returns the exit status; every
// failure is reported on standard error as "c2e: NAME: what went wrong".
// Then each line of the result that still holds C is noted there, in the
// compilers' form "FILE:LINE: note: REASON 'PIECE': TEXT", followed by one
// summary line; FILE is "-" for standard input, LINE counts result lines.
[[nodiscard]] int RunFilter(const FilterOptions& options);

// Writes text to standard output (on a Windows console, UTF-8 text shown as
// Unicode); a failure is reported as above.
[[nodiscard]] int PrintToStandardOutput(std::string_view text);

// Writes "c2e: message" and a line break to standard error.
void ReportError(std::string_view message);

}  // namespace c2e::cli

#endif  // C2E_CLI_FILTER_H_
