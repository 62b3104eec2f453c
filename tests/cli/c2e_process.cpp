/*
 * Runs the built c2e as a child process through QProcess and gathers its exit status and both
 * output streams, and reads or writes whole files for the tests. Each helper reports trouble with
 * ADD_FAILURE, so the test goes on and fails at its end instead of stopping there.
 */
#include "c2e_process.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace c2e::cli::testing {

std::string Describe(const RunResult& result) {
  std::string text = result.killed_by_signal ? "killed by signal " : "exit ";
  text += std::to_string(result.exit_code);
  text += ", stderr: \"" + result.err.toStdString() + "\"";
  return text;
}

void PrintTo(const RunResult& result, std::ostream* out) { *out << Describe(result); }

RunResult RunC2e(const QStringList& args, const QByteArray& input,
                 const std::function<void(QProcess&)>& setup) {
  QProcess process;
  process.setProgram(QStringLiteral(C2E_PATH));
  process.setArguments(args);
  // setup runs before start, the only point at which it can still redirect streams or set the
  // working directory.
  if (setup) setup(process);
  process.start();
  RunResult result;
  if (!process.waitForStarted()) {
    ADD_FAILURE() << "c2e did not start: " << process.errorString().toStdString();
    // The result keeps its defaults here, exit_code -1 with empty streams.
    return result;
  }
  if (!input.isEmpty()) process.write(input);
  // Closed even with no input, so a c2e reading standard input sees its end instead of waiting out
  // the timeout.
  process.closeWriteChannel();
  // After ten minutes the child is killed and waited for, so its status and output can still be
  // read below.
  if (!process.waitForFinished(10 * 60 * 1000)) {
    ADD_FAILURE() << "c2e did not finish";
    process.kill();
    process.waitForFinished();
  }
  result.killed_by_signal = process.exitStatus() == QProcess::CrashExit;
  result.exit_code = process.exitCode();
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  return result;
}

QByteArray ReadFileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << path.toStdString() << ": "
                  << file.errorString().toStdString();
    return {};
  }
  return file.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A short write counts as a failure just like a failed open.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    ADD_FAILURE() << "cannot write " << path.toStdString() << ": "
                  << file.errorString().toStdString();
  }
}

}  // namespace c2e::cli::testing
