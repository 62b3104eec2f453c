#include "cli/platform.h"

#include <QFileInfo>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#else
#include <sys/stat.h>

#include <QFile>
#include <csignal>
#endif

namespace c2e::cli {

#ifdef _WIN32

void PrepareStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

// Windows has no inode to compare; canonical paths cover the usual cases,
// symbolic links included.
bool IsSameFile(const QString& a, const QString& b) {
  const QString canonical_a = QFileInfo(a).canonicalFilePath();
  return !canonical_a.isEmpty() &&
         canonical_a.compare(QFileInfo(b).canonicalFilePath(), Qt::CaseInsensitive) == 0;
}

bool IsStandardInputFile(const QString&) { return false; }

#else

namespace {

bool StatPath(const QString& path, struct stat& info) {
  return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

bool SameIdentity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void PrepareStandardStreams() { std::signal(SIGPIPE, SIG_DFL); }

bool IsSameFile(const QString& a, const QString& b) {
  struct stat info_a;
  struct stat info_b;
  // Only a regular file can be lost by overwriting it; "/dev/stdin" and
  // "/dev/stdout" may well lead to the same terminal.
  return StatPath(a, info_a) && StatPath(b, info_b) && S_ISREG(info_a.st_mode) &&
         SameIdentity(info_a, info_b);
}

bool IsStandardInputFile(const QString& path) {
  struct stat input;
  struct stat file;
  return ::fstat(0, &input) == 0 && S_ISREG(input.st_mode) && StatPath(path, file) &&
         SameIdentity(input, file);
}

#endif

}  // namespace c2e::cli
