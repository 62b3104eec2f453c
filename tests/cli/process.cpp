/*
 * Test helpers that start a program as a child process, feed it standard input, collect its
 * standard output and error, and report how it ended, plus whole-file byte I/O and a UTF-8 view of
 * paths. On POSIX, RunProgram spawns with posix_spawn and serves all three pipes from one thread
 * with poll. On Windows it builds a quoted command line for CreateProcessW; a writer thread and an
 * error-reader thread run while the calling thread reads standard output. RunOptions can swap
 * stdin or stdout for a file and set the child's directory. Start and file errors go through
 * ADD_FAILURE, so the test carries on with an empty or default result.
 */
#include "process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>

#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

// Passed to posix_spawn so the child gets the test's own environment.
extern char** environ;
#endif

namespace c2e::cli::testing {

std::string Describe(const RunResult& result) {
  // When killed_by_signal is set, exit_code holds the signal number, so the same field is printed
  // either way.
  std::string text = result.killed_by_signal ? "killed by signal " : "exit ";
  text += std::to_string(result.exit_code);
  text += ", stderr: \"" + result.err + "\"";
  return text;
}

void PrintTo(const RunResult& result, std::ostream* out) { *out << Describe(result); }

// Copying the char8_t bytes keeps the path as UTF-8 whatever the platform's narrow encoding is.
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

RunResult RunC2e(const std::vector<std::string>& args, const std::string& input,
                 const RunOptions& options) {
  return RunProgram(std::filesystem::u8path(C2E_PATH), args, input, options);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Returns an empty string after recording the failure, so the caller's comparison fails too
  // rather than crashing.
  if (!in) {
    ADD_FAILURE() << "cannot read " << Utf8(path);
    return {};
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffer, so a failed write of the last bytes also shows in the stream
  // state checked next.
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << Utf8(path);
}

#ifndef _WIN32

namespace {

// Both ends carry O_CLOEXEC, so no pipe end leaks into the child; only the dup2 copies on
// descriptors 0 to 2 survive exec. If pipe2 fails both stay -1.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
};

// Setting fd to -1 makes a second call do nothing and drops the end out of the poll loop below.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::string& input, const RunOptions& options) {
  RunResult result;
  Pipe in;
  Pipe out;
  Pipe err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.stdin_file.empty()) {
    posix_spawn_file_actions_adddup2(&actions, in.read, 0);
  } else {
    // File actions run in the order added, so this open comes before the chdir below: a relative
    // stdin_file or stdout_file is resolved against the test's directory, not working_directory.
    posix_spawn_file_actions_addopen(&actions, 0, options.stdin_file.c_str(), O_RDONLY, 0);
  }
  if (options.stdout_file.empty()) {
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, options.stdout_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  // Standard error always goes through a pipe; there is no file option for it.
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  if (!options.working_directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());
  }
  // The test ignores SIGPIPE (see below); the child must not inherit that.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  // argv points into argv_strings' buffers, so that vector must outlive the posix_spawn call.
  std::vector<std::string> argv_strings{program.string()};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent drops the child's ends; while it held out.write, reads on out.read would never
  // reach end of file.
  CloseFd(in.read);
  CloseFd(out.write);
  CloseFd(err.write);
  if (spawned != 0) {
    ADD_FAILURE() << program.string() << " did not start: " << std::strerror(spawned);
    CloseFd(in.write);
    CloseFd(out.read);
    CloseFd(err.read);
    return result;
  }
  // A child that stops reading early must not end the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  // With no input, or input from a file, the child sees end of file on the pipe at once.
  if (!options.stdin_file.empty() || input.empty()) CloseFd(in.write);

  std::size_t written = 0;
  char buffer[65536];
  // Runs until all three parent ends are closed; a closed end is -1, which poll skips with revents
  // 0.
  while (in.write >= 0 || out.read >= 0 || err.read >= 0) {
    pollfd fds[3] = {{in.write, POLLOUT, 0}, {out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event, including POLLHUP or POLLERR, triggers a write of at most 64 KiB. A failed write,
    // such as EPIPE once the child has closed its stdin, or the last byte written, closes the
    // pipe.
    if (fds[0].revents != 0) {
      const ssize_t n = ::write(in.write, input.data() + written,
                                std::min<std::size_t>(input.size() - written, sizeof buffer));
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == input.size()) CloseFd(in.write);
    }
    // index is the pollfd slot. A read of 0 (end of file) or an error closes that end.
    for (auto [index, fd, text] : {std::tuple{1, &out.read, &result.out},
                                   std::tuple{2, &err.read, &result.err}}) {
      if (fds[index].revents == 0) continue;
      const ssize_t n = ::read(*fd, buffer, sizeof buffer);
      if (n > 0) {
        text->append(buffer, static_cast<std::size_t>(n));
      } else {
        CloseFd(*fd);
      }
    }
  }
  int status = 0;
  // Retried on EINTR; the wait also reaps the child.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.killed_by_signal = WIFSIGNALED(status);
  // WEXITSTATUS gives only the low 8 bits of the child's exit value.
  result.exit_code = result.killed_by_signal ? WTERMSIG(status) : WEXITSTATUS(status);
  return result;
}

#else  // _WIN32

namespace {

std::wstring Wide(const std::string& utf8) {
  return std::filesystem::u8path(utf8).wstring();
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring Quote(const std::wstring& arg) {
  // An empty argument must become "" or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: a run before " is doubled plus one to escape it. So
    // a"b becomes "a\"b", while a\b stays a\b inside the quotes.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

// The pipes are created without inheritance; only the child's ends are made inheritable, so the
// child cannot hold the parent's ends open.
HANDLE Inheritable(HANDLE handle) {
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

// Stops when ReadFile fails, as it does once every write end is closed, or returns nothing.
void ReadAllFrom(HANDLE pipe, std::string& text) {
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
}

HANDLE OpenFile(const std::filesystem::path& path, bool write) {
  // Inheritable, so the handle can be passed as a std handle; for writing, CREATE_ALWAYS truncates
  // or creates.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.wstring().c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::string& input, const RunOptions& options) {
  RunResult result;
  std::wstring command_line = Quote(program.wstring());
  for (const std::string& arg : args) command_line += L" " + Quote(Wide(arg));

  HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr,
         err_read = nullptr, err_write = nullptr;
  CreatePipe(&in_read, &in_write, nullptr, 0);
  CreatePipe(&out_read, &out_write, nullptr, 0);
  CreatePipe(&err_read, &err_write, nullptr, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput =
      options.stdin_file.empty() ? Inheritable(in_read) : OpenFile(options.stdin_file, false);
  startup.hStdOutput =
      options.stdout_file.empty() ? Inheritable(out_write) : OpenFile(options.stdout_file, true);
  startup.hStdError = Inheritable(err_write);
  PROCESS_INFORMATION process{};
  const std::wstring directory = options.working_directory.wstring();
  // bInheritHandles is TRUE so the std handles reach the child; with no application name, the
  // program is taken from the first token of the command line, which is why it is quoted too.
  const BOOL started = CreateProcessW(
      nullptr, command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
      directory.empty() ? nullptr : directory.c_str(), &startup, &process);
  // Read at once, before the CloseHandle calls below can change it.
  const DWORD start_error = GetLastError();
  if (!options.stdin_file.empty()) CloseHandle(startup.hStdInput);
  if (!options.stdout_file.empty()) CloseHandle(startup.hStdOutput);
  CloseHandle(in_read);
  CloseHandle(out_write);
  CloseHandle(err_write);
  if (!started) {
    ADD_FAILURE() << "could not start " << Utf8(program) << ": error " << start_error;
    CloseHandle(in_write);
    CloseHandle(out_read);
    CloseHandle(err_read);
    return result;
  }
  // Writing on its own thread keeps a child that fills its output pipe before reading all its
  // input from deadlocking against this thread. Input goes in 1 MiB pieces; a failed WriteFile
  // ends the loop, and in_write is closed either way so the child sees end of file.
  std::thread writer([&] {
    DWORD written = 0;
    for (std::size_t at = 0; at < input.size() && options.stdin_file.empty(); at += written) {
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(input.size() - at, 1 << 20));
      if (!WriteFile(in_write, input.data() + at, piece, &written, nullptr)) break;
    }
    CloseHandle(in_write);
  });
  // Standard error is drained at the same time as standard output, so neither pipe can fill and
  // block the child.
  std::thread error_reader([&] { ReadAllFrom(err_read, result.err); });
  ReadAllFrom(out_read, result.out);
  error_reader.join();
  writer.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  // killed_by_signal stays false on Windows; only the exit code is reported.
  result.exit_code = static_cast<int>(code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(out_read);
  CloseHandle(err_read);
  return result;
}

#endif  // _WIN32

}  // namespace c2e::cli::testing
