// Runs a program as a child process and collects what it did, for tests that
// check c2e from the outside, as a shell would see it. posix_spawn on POSIX,
// CreateProcessW on Windows (also under Wine), so that the same tests run
// against c2e and c2e.exe.
#ifndef C2E_TESTS_CLI_PROCESS_H_
#define C2E_TESTS_CLI_PROCESS_H_

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace c2e::cli::testing {

struct RunResult {
  int exit_code = -1;  // the exit status, or the signal when killed_by_signal
  bool killed_by_signal = false;
  std::string out;  // standard output, unless redirected to a file
  std::string err;  // standard error
};

struct RunOptions {
  std::filesystem::path working_directory;  // empty: the test's own
  std::filesystem::path stdin_file;         // read instead of the input bytes
  std::filesystem::path stdout_file;        // written instead of collected
};

// "exit 1, stderr: ..." for failure messages.
std::string Describe(const RunResult& result);
void PrintTo(const RunResult& result, std::ostream* out);

// Runs program with args (argv[0] is added), feeding input on standard input
// and then closing it, and waits for it to end; fails the current test when
// it cannot start.
RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::string& input = {}, const RunOptions& options = {});

// The same for the c2e under test.
RunResult RunC2e(const std::vector<std::string>& args, const std::string& input = {},
                 const RunOptions& options = {});

// Whole-file helpers; they fail the current test on error.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// A path as a UTF-8 argument.
std::string Utf8(const std::filesystem::path& path);

}  // namespace c2e::cli::testing

#endif  // C2E_TESTS_CLI_PROCESS_H_
