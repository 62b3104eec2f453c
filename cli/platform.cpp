#include "cli/platform.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#endif

#if defined(__linux__)
#include <sys/mman.h>

#include <new>
#endif

namespace c2e::cli {

// The thread that starts the write-back of a temporary file while it is
// being written, and what it is told.
struct OutputFile::WriteBack {
  std::mutex mutex;
  std::condition_variable wake;
  std::uint64_t written = 0;  // bytes of the file written so far
  bool stop = false;
  std::thread thread;
};

OutputFile::OutputFile() = default;

#ifndef _WIN32

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

bool StatPath(const std::string& path, struct stat& info) {
  return ::stat(path.c_str(), &info) == 0;
}

bool SameIdentity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

// The permissions a new file gets: 0666 less the process's umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void PrepareStandardStreams() { std::signal(SIGPIPE, SIG_DFL); }

std::vector<std::string> ExpandWildcards(const std::string& argument) { return {argument}; }

bool IsStandardErrorTerminal() { return ::isatty(2) == 1; }

bool SyncFileSystem(const std::string& folder) {
#ifdef __linux__
  // One flush of the file system instead of one per file written.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
  }
#else
  (void)folder;
#endif
  ::sync();
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return StatPath(path, info) && S_ISDIR(info.st_mode);
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat info_a;
  struct stat info_b;
  // Only a regular file can be lost by overwriting it; "/dev/stdin" and
  // "/dev/stdout" may well lead to the same terminal.
  return StatPath(a, info_a) && StatPath(b, info_b) && S_ISREG(info_a.st_mode) &&
         SameIdentity(info_a, info_b);
}

bool IsStandardInputFile(const std::string& path) {
  struct stat input;
  struct stat file;
  return ::fstat(0, &input) == 0 && S_ISREG(input.st_mode) && StatPath(path, file) &&
         SameIdentity(input, file);
}

void WriteToStandardError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

InputFile::~InputFile() {
  if (owned_) ::close(Fd(handle_));
}

std::optional<std::string> InputFile::Open(const std::string& path) {
  if (path.empty()) {
    handle_ = 0;
    return std::nullopt;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrorText(errno);
  handle_ = fd;
  owned_ = true;
  return std::nullopt;
}

std::uint64_t InputFile::ExpectedSize() const {
  struct stat info;
  if (::fstat(Fd(handle_), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::size_t> InputFile::Read(char* data, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(Fd(handle_), data, std::min<std::size_t>(size, SSIZE_MAX));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) {
      error_ = ErrorText(errno);
      return std::nullopt;
    }
  }
}

OutputFile::~OutputFile() {
  Close();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  ReleaseReplaced();
}

// ext4 writes out a file renamed over another at the rename, before it
// returns: for a result of 251 MB (64 MB of "float x;") that took 20 to 48
// ms of the rename, after all the writing. From 16 MB on, a thread starts
// the write-back of each further 4 MB as soon as it is written, so that
// little is left for the rename (0.1 ms): `c2e -q` on that input took 0.27
// s so, 0.30 s before; on the 64 MB of the grown sample, whose rename took
// 2 to 4 ms, 0.18 s with notes either way (medians of 15 runs taken in
// turns with the old program, 2-core VM). The write-back is only started
// earlier than the system would: nothing waits for it, and a failure shows
// when the file is written out, as it would without it.
void OutputFile::NoteWritten(std::uint64_t total) {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
  constexpr std::uint64_t kFrom = std::uint64_t{16} << 20;
  constexpr std::uint64_t kStep = std::uint64_t{4} << 20;
  if (temporary_.empty() || total < kFrom) return;
  if (write_back_ != nullptr) {
    {
      const std::lock_guard lock(write_back_->mutex);
      write_back_->written = total;
    }
    write_back_->wake.notify_one();
    return;
  }
  auto write_back = std::make_unique<WriteBack>();
  write_back->written = total;
  WriteBack& state = *write_back;
  const int fd = Fd(handle_);
  try {
    state.thread = std::thread([&state, fd] {
      std::uint64_t started = 0;
      std::unique_lock lock(state.mutex);
      for (;;) {
        state.wake.wait(lock, [&] { return state.stop || state.written - started >= kStep; });
        if (state.stop) return;
        const std::uint64_t upto = state.written;
        lock.unlock();
        (void)::sync_file_range(fd, static_cast<off_t>(started),
                                static_cast<off_t>(upto - started), SYNC_FILE_RANGE_WRITE);
        started = upto;
        lock.lock();
      }
    });
  } catch (const std::system_error&) {
    return;  // no thread: the rename does all of it, as it would anyway
  }
  write_back_ = std::move(write_back);
#else
  (void)total;
#endif
}

void OutputFile::StopWriteBack() {
  if (write_back_ == nullptr) return;
  {
    const std::lock_guard lock(write_back_->mutex);
    write_back_->stop = true;
  }
  write_back_->wake.notify_one();
  write_back_->thread.join();
  write_back_.reset();
}

void OutputFile::ReleaseReplaced() {
  if (replaced_ >= 0) ::close(Fd(replaced_));
  replaced_ = -1;
}

void OutputFile::Close() {
  StopWriteBack();
  if (owned_) ::close(Fd(handle_));
  owned_ = false;
}

std::optional<std::string> OutputFile::OpenStandardOutput() {
  handle_ = 1;
  return std::nullopt;
}

std::optional<std::string> OutputFile::Open(const std::string& path) {
  struct stat info;
  const bool exists = StatPath(path, info);
  if (exists && !S_ISREG(info.st_mode)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return ErrorText(errno);
    handle_ = fd;
    owned_ = true;
    return std::nullopt;
  }
  // A symbolic link stays a link: its target is what gets replaced.
  target_ = path;
  if (exists) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  const std::size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string temporary = folder + "." + name + ".c2e-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return ErrorText(errno);
  handle_ = fd;
  owned_ = true;
  temporary_ = temporary;
  // mkstemp makes the file private; the result gets the permissions the old
  // file had, or those of any new file.
  if (::fchmod(fd, exists ? info.st_mode & 07777 : NewFileMode()) != 0) return ErrorText(errno);
  return std::nullopt;
}

bool OutputFile::Write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written =
        ::write(Fd(handle_), text.data(), std::min<std::size_t>(text.size(), SSIZE_MAX));
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = ErrorText(errno);
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
    written_ += static_cast<std::uint64_t>(written);
  }
  NoteWritten(written_);
  return true;
}

void OutputFile::DropReplacedCache() const {
#if defined(__linux__) && defined(POSIX_FADV_DONTNEED)
  // Below this the release takes a few milliseconds at most.
  constexpr off_t kFrom = off_t{16} << 20;
  if (temporary_.empty()) return;  // written directly: nothing is replaced
  // Not blocking, in case a FIFO took the file's place since Open.
  const int fd = ::open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;  // a new file, or one this user may not read
  struct stat info;
  // Pages not yet on the disk stay (their write-out is started, as the
  // system would start it anyway): only the ones that can be read back
  // from the disk go.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= kFrom) {
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  }
  ::close(fd);
#endif
}

bool OutputFile::Commit() {
  StopWriteBack();
  if (temporary_.empty()) {
    if (owned_ && ::close(Fd(handle_)) != 0) {
      owned_ = false;
      error_ = ErrorText(errno);
      return false;
    }
    owned_ = false;
    return true;
  }
  // On disk before the rename, so that a crash leaves the old file or the
  // new one, never an empty one.
  const bool written =
      (defer_sync_ || ::fsync(Fd(handle_)) == 0) && ::close(Fd(handle_)) == 0;
  owned_ = false;
  // A reference to the file being replaced keeps the rename from freeing
  // its pages: ReleaseReplaced does that, when it suits the caller.
  int replaced = -1;
#ifdef O_PATH
  if (written) replaced = ::open(target_.c_str(), O_PATH | O_CLOEXEC);
#endif
  if (!written || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error_ = ErrorText(errno);
    if (replaced >= 0) ::close(replaced);
    return false;  // the destructor removes the temporary file
  }
  replaced_ = replaced;
  temporary_.clear();
  return true;
}

#else  // _WIN32

namespace {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  std::wstring wide(utf8.size(), L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(std::max(length, 0)));
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  std::string utf8(wide.size() * 3, '\0');
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                          static_cast<int>(utf8.size()), nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(std::max(length, 0)));
  return utf8;
}

// The reasons a POSIX system gives for the failures both systems share, so
// that messages and the tests that read them are the same everywhere; the
// system's own English text for the rest.
std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return "Permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return "Broken pipe";
    case ERROR_DIRECTORY:
      return "Not a directory";
    default:
      break;
  }
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? Utf8(std::wstring_view(text, length)) : std::string();
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' ')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(error) : message;
}

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t Stored(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

bool IsConsoleHandle(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Writes UTF-8 text to a console as UTF-16, in pieces the console takes.
bool WriteConsoleText(HANDLE console, std::string_view utf8) {
  const std::wstring wide = Wide(utf8);
  constexpr std::size_t kPiece = 8192;
  for (std::size_t at = 0; at < wide.size();) {
    const DWORD piece = static_cast<DWORD>(std::min(kPiece, wide.size() - at));
    DWORD written = 0;
    if (!WriteConsoleW(console, wide.data() + at, piece, &written, nullptr) || written == 0) {
      return false;
    }
    at += written;
  }
  return true;
}

bool WriteBytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(handle, bytes.data(), piece, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool FileIdentity(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileInformationByHandle(handle, &info) != 0;
}

bool PathIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE handle = CreateFileW(Wide(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = FileIdentity(handle, info);
  CloseHandle(handle);
  return known;
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

void PrepareStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
  return arguments;
}

std::vector<std::string> ExpandWildcards(const std::string& argument) {
  if (argument.find_first_of("*?") == std::string::npos) return {argument};
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(argument).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {argument};
  const std::size_t folder_end = argument.find_last_of("/\\:");
  const std::string folder =
      folder_end == std::string::npos ? std::string() : argument.substr(0, folder_end + 1);
  std::vector<std::string> files;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      files.push_back(folder + Utf8(found.cFileName));
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  if (files.empty()) return {argument};
  std::sort(files.begin(), files.end());
  return files;
}

bool SyncFileSystem(const std::string&) { return true; }

bool IsStandardErrorTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info_a;
  BY_HANDLE_FILE_INFORMATION info_b;
  return PathIdentity(a, info_a) && PathIdentity(b, info_b) && SameIdentity(info_a, info_b);
}

bool IsStandardInputFile(const std::string& path) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  BY_HANDLE_FILE_INFORMATION info_input;
  BY_HANDLE_FILE_INFORMATION info_file;
  return input != INVALID_HANDLE_VALUE && input != nullptr &&
         GetFileType(input) == FILE_TYPE_DISK && FileIdentity(input, info_input) &&
         PathIdentity(path, info_file) && SameIdentity(info_input, info_file);
}

void WriteToStandardError(std::string_view text) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (IsConsoleHandle(error)) {
    WriteConsoleText(error, text);
  } else {
    WriteBytes(error, text);
  }
}

InputFile::~InputFile() {
  if (owned_) CloseHandle(Handle(handle_));
}

std::optional<std::string> InputFile::Open(const std::string& path) {
  if (path.empty()) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    handle_ = Stored(input);
    console_ = IsConsoleHandle(input);
    return std::nullopt;
  }
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ErrorText(GetLastError());
  handle_ = Stored(file);
  owned_ = true;
  return std::nullopt;
}

std::uint64_t InputFile::ExpectedSize() const {
  LARGE_INTEGER size;
  if (GetFileType(Handle(handle_)) != FILE_TYPE_DISK || !GetFileSizeEx(Handle(handle_), &size)) {
    return 0;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

// ReadFile would give the console's code page (437 or 936, say), in which
// most of what can be typed is lost; ReadConsoleW gives UTF-16.
bool InputFile::ReadTyped() {
  constexpr DWORD kPiece = 4096;
  wchar_t piece[kPiece + 1];
  DWORD got = 0;
  if (!ReadConsoleW(Handle(handle_), piece + 1, kPiece, &got, nullptr)) return false;
  if (got == 0) typed_ended_ = true;  // the console gives nothing more
  // A pair split between two reads is joined again.
  std::wstring_view text(piece + 1, got);
  if (typed_high_ != 0) {
    piece[0] = typed_high_;
    text = std::wstring_view(piece, got + 1);
    typed_high_ = 0;
  }
  if (!typed_ended_ && !text.empty() && IS_HIGH_SURROGATE(text.back())) {
    typed_high_ = text.back();
    text.remove_suffix(1);
  }
  // Ctrl+Z at the start of a line ends the input, and whatever else that
  // line holds goes with it. A Unix terminal under Wine sends Ctrl+D for
  // the same, and cannot send Ctrl+Z at all: its suspend key, which Wine
  // leaves to the terminal.
  std::size_t end = 0;
  for (; end < text.size() && !typed_ended_; ++end) {
    if (typed_line_start_ && (text[end] == 0x1A || text[end] == 0x04)) {
      typed_ended_ = true;
      break;
    }
    typed_line_start_ = text[end] == L'\n';
  }
  typed_ = Utf8(text.substr(0, end));
  typed_at_ = 0;
  return true;
}

std::optional<std::size_t> InputFile::Read(char* data, std::size_t size) {
  if (console_) {
    while (typed_at_ == typed_.size() && !typed_ended_) {
      if (!ReadTyped()) {
        error_ = ErrorText(GetLastError());
        return std::nullopt;
      }
    }
    const std::size_t count = std::min(size, typed_.size() - typed_at_);
    std::copy_n(typed_.data() + typed_at_, count, data);
    typed_at_ += count;
    return count;
  }
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (ReadFile(Handle(handle_), data, wanted, &got, nullptr)) return got;
  const DWORD error = GetLastError();
  // The writing end of a pipe has closed: the end of the input.
  if (error == ERROR_BROKEN_PIPE) return 0;
  error_ = ErrorText(error);
  return std::nullopt;
}

OutputFile::~OutputFile() {
  Close();
  if (!temporary_.empty()) DeleteFileW(Wide(temporary_).c_str());
}

void OutputFile::ReleaseReplaced() {}

void OutputFile::DropReplacedCache() const {}

void OutputFile::Close() {
  if (owned_) CloseHandle(Handle(handle_));
  owned_ = false;
}

std::optional<std::string> OutputFile::OpenStandardOutput() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  handle_ = Stored(output);
  console_ = IsConsoleHandle(output);
  return std::nullopt;
}

std::optional<std::string> OutputFile::Open(const std::string& path) {
  const std::wstring wide_path = Wide(path);
  // A device such as NUL or CON is written directly.
  const HANDLE existing =
      CreateFileW(wide_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    if (GetFileType(existing) != FILE_TYPE_DISK) {
      handle_ = Stored(existing);
      owned_ = true;
      console_ = IsConsoleHandle(existing);
      return std::nullopt;
    }
    CloseHandle(existing);
  }
  target_ = path;
  const std::size_t folder_end = path.find_last_of("/\\:");
  const std::string folder =
      folder_end == std::string::npos ? std::string() : path.substr(0, folder_end + 1);
  const std::string name = folder_end == std::string::npos ? path : path.substr(folder_end + 1);
  const std::string stem =
      folder + "." + name + ".c2e-" + std::to_string(GetCurrentProcessId()) + "-";
  for (unsigned attempt = 0;; ++attempt) {
    const std::string temporary = stem + std::to_string(attempt) + ".tmp";
    const HANDLE file = CreateFileW(Wide(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = Stored(file);
      owned_ = true;
      temporary_ = temporary;
      return std::nullopt;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS || attempt >= 100) return ErrorText(error);
  }
}

bool OutputFile::Write(std::string_view text) {
  if (console_ ? WriteConsoleText(Handle(handle_), text) : WriteBytes(Handle(handle_), text)) {
    return true;
  }
  error_ = ErrorText(GetLastError());
  return false;
}

bool OutputFile::Commit() {
  if (temporary_.empty()) {
    Close();
    return true;
  }
  // On disk before the move, so that a crash leaves the old file or the new
  // one, never an empty one.
  if (!FlushFileBuffers(Handle(handle_))) {
    error_ = ErrorText(GetLastError());
    return false;
  }
  Close();
  if (!MoveFileExW(Wide(temporary_).c_str(), Wide(target_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error_ = ErrorText(GetLastError());
    return false;  // the destructor removes the temporary file
  }
  temporary_.clear();
  return true;
}

#endif  // _WIN32

}  // namespace c2e::cli

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Large blocks in huge pages from their first byte to their last.
//
// c2e's large buffers (the input, the text, the declared names) are
// std::strings, which get their memory from operator
// new. glibc's malloc maps a large block at a page that is not aligned to a
// huge page and writes its own header into the first page before
// ReserveText can advise huge pages, so the first and the last, partly
// covered, 2 MB of every such block came in 4 KB pages: 512 page faults
// each, on 64 MB about 1,500 of c2e's 2,300. Here a block of 2 MB or more is
// mapped on its own at a huge-page boundary, in whole huge pages, and
// advised before anything touches it. The sanitizers bring their own
// operator new, which is left alone.
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// The blocks mapped here, for operator delete to tell from malloc's. A full
// table sends further blocks to malloc.
struct LargeBlock {
  void* data = nullptr;
  std::size_t size = 0;
};
std::mutex large_blocks_mutex;
LargeBlock large_blocks[64];

void* MapLargeBlock(std::size_t size) {
  const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
  if (rounded < size) return nullptr;
  // One huge page more than needed, so that an aligned start lies inside;
  // the ends outside the aligned block go back at once.
  void* const mapped = ::mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (begin + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  if (aligned > begin) ::munmap(mapped, aligned - begin);
  const std::uintptr_t end = begin + rounded + kHugePage;
  if (end > aligned + rounded) {
    ::munmap(reinterpret_cast<void*>(aligned + rounded), end - (aligned + rounded));
  }
  void* const data = reinterpret_cast<void*>(aligned);
  // Advice only: without it the block works the same, in small pages.
  (void)::madvise(data, rounded, MADV_HUGEPAGE);
  const std::lock_guard<std::mutex> lock(large_blocks_mutex);
  for (LargeBlock& block : large_blocks) {
    if (block.data == nullptr) {
      block = {data, rounded};
      return data;
    }
  }
  ::munmap(data, rounded);
  return nullptr;
}

// Whether data is a block MapLargeBlock made; if so, it is unmapped.
bool UnmapLargeBlock(void* data) {
  // malloc's blocks follow a header, so they are rarely aligned this way.
  if ((reinterpret_cast<std::uintptr_t>(data) & (kHugePage - 1)) != 0) return false;
  LargeBlock found;
  {
    const std::lock_guard<std::mutex> lock(large_blocks_mutex);
    for (LargeBlock& block : large_blocks) {
      if (block.data == data) {
        found = block;
        block = {};
        break;
      }
    }
  }
  if (found.data == nullptr) return false;
  ::munmap(found.data, found.size);
  return true;
}

}  // namespace

void* operator new(std::size_t size) {
  if (size >= kHugePage) {
    if (void* const data = MapLargeBlock(size)) return data;
  }
  for (;;) {
    if (void* const data = std::malloc(size == 0 ? 1 : size)) return data;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* data) noexcept {
  if (data != nullptr && !UnmapLargeBlock(data)) std::free(data);
}

void operator delete(void* data, std::size_t) noexcept { operator delete(data); }
#endif

#ifdef _WIN32
// The C runtime leaves wildcards alone; ExpandWildcards handles them.
extern "C" {
int _dowildcard = 0;
}
#endif
