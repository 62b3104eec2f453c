// Runs the built c2e program as a child process and collects what it did,
// for tests that check the filter from the outside, as a shell would see it.
#ifndef C2E_TESTS_CLI_C2E_PROCESS_H_
#define C2E_TESTS_CLI_C2E_PROCESS_H_

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <string>

class QProcess;

namespace c2e::cli::testing {

struct RunResult {
  int exit_code = -1;      // the exit status, or the signal when killed_by_signal
  bool killed_by_signal = false;
  QByteArray out;          // standard output
  QByteArray err;          // standard error
};

// "exit 1, stderr: ..." for failure messages.
std::string Describe(const RunResult& result);
void PrintTo(const RunResult& result, std::ostream* out);

// Runs c2e with args, feeding input on standard input (then closing it).
// setup may redirect the process's streams before it starts.
RunResult RunC2e(const QStringList& args, const QByteArray& input = {},
                 const std::function<void(QProcess&)>& setup = {});

// Whole-file helpers; they fail the current test on error.
QByteArray ReadFileBytes(const QString& path);
void WriteFileBytes(const QString& path, const QByteArray& bytes);

// Bytes as a std::string, which GoogleTest prints with escapes.
inline std::string Text(const QByteArray& bytes) { return bytes.toStdString(); }

}  // namespace c2e::cli::testing

#endif  // C2E_TESTS_CLI_C2E_PROCESS_H_
