// Everything the filter needs from the operating system, in one place: each
// function and class here has a POSIX and a Windows branch, and the rest of
// cli/ is portable C++.
//
// Text crosses this boundary as UTF-8 on Windows (file names, messages)
// and as the bytes the system uses on POSIX. Failures come back as the
// short reason a user reads after the file's name, e.g. "No such file or
// directory" or "Permission denied"; Windows gives the same reasons for the
// same failures, and its own text for the rest.
#ifndef C2E_CLI_PLATFORM_H_
#define C2E_CLI_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace c2e::cli {

// Called first thing in main. Switches standard input and output to binary
// mode where the C library would otherwise translate line breaks (Windows),
// and gives SIGPIPE its default action where it exists: the parent may have
// left it ignored, and then "c2e big.c | head" would end with a write error
// instead of ending quietly like every other filter.
void PrepareStandardStreams();

#ifdef _WIN32
// The command line as UTF-8, from wmain's arguments.
[[nodiscard]] std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);
#endif

// The files a command-line argument names. cmd.exe leaves "*.c" to the
// program, so on Windows an argument with * or ? lists the files that match
// (in the pattern's folder, sorted by name), and stays as it is when nothing
// matches; POSIX shells expand patterns themselves, so there it is the
// argument alone. Example on Windows: "src\*.c" gives {"src\a.c", "src\b.c"}.
[[nodiscard]] std::vector<std::string> ExpandWildcards(const std::string& argument);

// Whether standard error is a terminal (a console on Windows), where a
// progress line may be drawn.
[[nodiscard]] bool IsStandardErrorTerminal();

// Waits until what was written to the file system that holds folder is on
// disk (after OutputFile::DeferSync); false when that cannot be known.
[[nodiscard]] bool SyncFileSystem(const std::string& folder);

// Whether path names an existing directory.
[[nodiscard]] bool IsDirectory(const std::string& path);

// Whether both names lead to the same existing regular file, through symbolic
// and hard links alike. Example: after "ln -s a.c b.c", IsSameFile("a.c", "b.c").
[[nodiscard]] bool IsSameFile(const std::string& a, const std::string& b);

// Whether standard input reads the existing file at path, as in
// "c2e -o a.c < a.c".
[[nodiscard]] bool IsStandardInputFile(const std::string& path);

// Writes text to standard error as it is; on a Windows console the UTF-8
// text is shown as Unicode, whatever the console's code page.
void WriteToStandardError(std::string_view text);

// A file or standard input, read from the start to the end.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens path, or standard input when path is empty; the reason on failure.
  [[nodiscard]] std::optional<std::string> Open(const std::string& path);
  // The size of a regular file; 0 for a pipe or a terminal, whose end is
  // not known beforehand.
  [[nodiscard]] std::uint64_t ExpectedSize() const;
  // Reads up to size bytes: how many, 0 at the end, nothing on failure
  // (the reason in Error()).
  [[nodiscard]] std::optional<std::size_t> Read(char* data, std::size_t size);
  [[nodiscard]] const std::string& Error() const { return error_; }
  // Whether this is standard input typed at a Windows console. Read gives
  // such input as UTF-8, whatever the console's code page and the input's
  // encoding, and ends it at a line that starts with Ctrl+Z (or Ctrl+D, the
  // key a Unix terminal under Wine has for it), as a Windows user ends
  // typed input with Ctrl+Z and Enter.
  [[nodiscard]] bool IsConsole() const { return console_; }

 private:
  std::intptr_t handle_ = -1;
  bool owned_ = false;
  bool console_ = false;
  std::string error_;
#ifdef _WIN32
  // Reads what the console gives next (a line, or as much of one as fits)
  // into typed_; false on failure.
  bool ReadTyped();

  std::string typed_;              // UTF-8 text typed and not yet read
  std::size_t typed_at_ = 0;       // how much of typed_ has been read
  bool typed_ended_ = false;       // the line that ends the input came
  bool typed_line_start_ = true;   // the next character typed starts a line
  wchar_t typed_high_ = 0;         // a high surrogate awaiting its pair
#endif
};

// Standard output or a file, written in full and then committed.
//
// A regular file (or a new one) is written atomically: into a temporary file
// in the same folder, which replaces it only on Commit, so that on any
// failure the old file stays as it was; destroying an uncommitted OutputFile
// removes the temporary file. A device or a FIFO cannot be replaced that way,
// and renaming over /dev/null would be a disaster, so those are written
// directly.
class OutputFile {
 public:
  OutputFile();
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The reason on failure.
  [[nodiscard]] std::optional<std::string> OpenStandardOutput();
  [[nodiscard]] std::optional<std::string> Open(const std::string& path);
  // Whether this is a Windows console, which takes UTF-8 text (Write
  // shows it as Unicode) rather than the bytes of the output's encoding.
  [[nodiscard]] bool IsConsole() const { return console_; }
  // Writes all of text; false on failure, the reason in Error().
  [[nodiscard]] bool Write(std::string_view text);
  // Makes what was written the file's content; false on failure.
  [[nodiscard]] bool Commit();
  // Lets go of the file that Commit replaced, which the system then frees:
  // for a large file written a moment ago (a re-run over the same output)
  // that takes tens of milliseconds, which a caller with other work left,
  // such as printing notes, can spend on another thread meanwhile. The
  // destructor does it otherwise. POSIX only; on Windows MoveFileEx frees
  // the file itself.
  void ReleaseReplaced();
  // Lets the system drop, ahead of Commit, what it holds in memory of the
  // large file that Commit is to replace, as far as that is on the disk
  // already; the file itself stays as it is until Commit. Its release then
  // has less to free: freeing the pages of a 251 MB result written a
  // moment before took 40 to 70 ms after the rename. A caller with a core
  // to spare while it writes can have that done meanwhile, on another
  // thread: `c2e -q` over its own output from 64 MB of "float x;" took
  // 257.1 ms so, 274.1 ms without (medians of 15 runs taken in turns); with
  // notes 282.2 against 328.4 ms, and 264.0 against 270.5 ms (medians of
  // 11), and on the grown sample 166.8 against 173.1 ms.
  // Linux only (posix_fadvise); elsewhere it does nothing.
  void DropReplacedCache() const;
  // Lets Commit replace the file without first waiting for its content to
  // reach the disk, for a caller that writes many files and then calls
  // SyncFileSystem once: the replacement stays atomic. POSIX only; on
  // Windows every Commit still flushes.
  void DeferSync() { defer_sync_ = true; }
  [[nodiscard]] const std::string& Error() const { return error_; }

 private:
  struct WriteBack;
  void Close();
  // Once a temporary file holds total bytes: the write-back of a large one
  // goes on while it is written (Linux).
  void NoteWritten(std::uint64_t total);
  void StopWriteBack();

  std::intptr_t handle_ = -1;
  std::intptr_t replaced_ = -1;  // the file Commit replaced, until released
  bool owned_ = false;
  bool console_ = false;
  bool defer_sync_ = false;
  std::string target_;     // the file a temporary file replaces on Commit
  std::string temporary_;  // empty when writing directly
  std::string error_;
  std::uint64_t written_ = 0;              // to the temporary file
  std::unique_ptr<WriteBack> write_back_;  // its thread, once started
};

}  // namespace c2e::cli

#endif  // C2E_CLI_PLATFORM_H_
