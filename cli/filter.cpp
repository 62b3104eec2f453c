#include "cli/filter.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/filter_io.h"
#include "cli/platform.h"
#include "engine/diagnostics.h"
#include "engine/pipeline.h"
#include "engine/scratch.h"

namespace c2e::cli {
namespace {

// Reading in pieces of at most this size keeps the zero-filled, not yet read
// part of the buffer small; past the expected end only a small probe is read.
constexpr std::size_t kReadPiece = std::size_t{16} << 20;
constexpr std::size_t kReadProbe = std::size_t{64} << 10;

bool IsStandardStream(const QString& name) { return name.isEmpty() || name == u"-"; }

// Frees the memory of a buffer that is no longer needed, so that the next
// step's buffers do not stack up on top of it.
void Release(std::string& buffer) { std::string().swap(buffer); }

// Reads everything into one buffer. The buffer is given a quarter more room
// than a regular file needs, so that turning its LFs into CR LF usually fits
// in place; memory that is never written costs nothing.
bool ReadAll(QFile& file, std::string& bytes) {
  const qint64 expected = file.isSequential() ? 0 : std::max<qint64>(file.size(), 0);
  const auto size = static_cast<std::size_t>(expected);
  bytes.reserve(size + size / 4 + kReadProbe);
  for (;;) {
    if (bytes.size() == bytes.capacity()) bytes.reserve(bytes.capacity() * 2);
    const std::size_t old_size = bytes.size();
    const std::size_t wanted = old_size < size ? size - old_size : kReadProbe;
    const std::size_t room = std::min({bytes.capacity() - old_size, kReadPiece, wanted});
    bytes.resize(old_size + room);
    const qint64 got = file.read(bytes.data() + old_size, static_cast<qint64>(room));
    bytes.resize(old_size + static_cast<std::size_t>(std::max<qint64>(got, 0)));
    if (got < 0) return false;
    if (got == 0) return true;
  }
}

bool WriteAll(QFileDevice& device, std::string_view text) {
  return text.empty() ||
         device.write(text.data(), static_cast<qint64>(text.size())) ==
             static_cast<qint64>(text.size());
}

std::unique_ptr<QFile> OpenStandardOutput() {
  auto output = std::make_unique<QFile>();
  if (!output->open(1, QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::DontCloseHandle)) {
    ReportError(QStringLiteral("standard output: %1").arg(output->errorString()));
    return nullptr;
  }
  return output;
}

// A regular file (or a new one) is written atomically: a temporary file that
// replaces the old one only on commit. A device or a FIFO cannot be replaced
// that way, and renaming over /dev/null would be a disaster, so those are
// written directly.
std::unique_ptr<QFileDevice> OpenOutputFile(const QString& path) {
  const QFileInfo info(path);
  std::unique_ptr<QFileDevice> output;
  if (info.exists() && !info.isFile()) {
    output = std::make_unique<QFile>(path);
  } else {
    output = std::make_unique<QSaveFile>(path);
  }
  if (!output->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    ReportError(QStringLiteral("%1: cannot write: %2").arg(path, output->errorString()));
    return nullptr;
  }
  return output;
}

bool FinishOutput(QFileDevice& output) {
  if (auto* save_file = dynamic_cast<QSaveFile*>(&output)) return save_file->commit();
  return output.flush() && output.error() == QFileDevice::NoError;
}

QString Offset(std::size_t offset) { return QString::number(static_cast<qulonglong>(offset)); }

// The input as UTF-8 text with CR LF line breaks, or nothing after reporting
// why it cannot be converted. bytes is consumed.
std::optional<std::string> PrepareSource(std::string& bytes, Encoding encoding,
                                         const QString& name) {
  // Binary files usually break the encoding too; the NUL byte names the
  // real problem.
  if (const auto nul = FindNulByte(bytes)) {
    ReportError(QStringLiteral("%1: binary input (a NUL byte at byte offset %2); "
                               "c2e converts C source text")
                    .arg(name, Offset(*nul)));
    return std::nullopt;
  }
  std::string source;
  if (encoding == Encoding::kUtf8) {
    if (const auto bad = ValidateUtf8(bytes)) {
      ReportError(QStringLiteral("%1: not valid UTF-8 at byte offset %2; "
                                 "if the file is GBK, use --encoding gbk")
                      .arg(name, Offset(*bad)));
      return std::nullopt;
    }
    DropUtf8Bom(bytes);
    source = std::move(bytes);
  } else {
    // EF BB BF happens to be valid GBK, but no GBK source starts with it:
    // it is a UTF-8 file, and decoding it as GBK would garble it quietly.
    if (StartsWithUtf8Bom(bytes)) {
      ReportError(QStringLiteral("%1: starts with a UTF-8 byte-order mark, so it is not GBK; "
                                 "use --encoding utf-8")
                      .arg(name));
      return std::nullopt;
    }
    Conversion decoded = DecodeGbk(bytes);
    Release(bytes);
    if (decoded.error_offset) {
      ReportError(QStringLiteral("%1: not valid GBK at byte offset %2; "
                                 "if the file is UTF-8, use --encoding utf-8")
                      .arg(name, Offset(*decoded.error_offset)));
      return std::nullopt;
    }
    source = std::move(decoded.text);
  }
  NormalizeLineBreaks(source);
  return source;
}

// Re-encodes one part of the result for the output, or reports why not.
bool FinishPart(std::string& part, const FilterOptions& options, const QString& name) {
  if (options.line_breaks == LineBreaks::kLf) ConvertCrLfToLf(part);
  if (options.encoding == Encoding::kUtf8) return true;
  Conversion encoded = EncodeGbk(part);
  if (encoded.error_offset) {
    ReportError(QStringLiteral("%1: the result holds U+%2, which GBK cannot represent; "
                               "use --encoding utf-8")
                    .arg(name)
                    .arg(static_cast<uint>(encoded.unrepresentable), 4, 16, QChar(u'0')));
    return false;
  }
  part = std::move(encoded.text);
  return true;
}

void WriteToStandardError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// The notes on what was left untranslated, one line each and a summary
// line, ready for standard error; empty when there is nothing to note.
struct Untranslated {
  std::size_t count = 0;
  std::string notes;
};

Untranslated NoteUntranslated(std::string_view e_text, std::size_t header_size,
                              const QString& file, bool quiet) {
  const std::vector<Finding> findings = FindUntranslated(e_text, header_size);
  Untranslated result{findings.size(), {}};
  if (quiet || findings.empty()) return result;
  const std::string name = file.toStdString();
  for (const Finding& finding : findings) {
    result.notes.append(FormatFinding(name, finding)).push_back('\n');
  }
  result.notes.append("c2e: ").append(name).append(": ");
  result.notes.append(std::to_string(result.count));
  result.notes.append(result.count == 1 ? " line" : " lines").append(" left untranslated\n");
  return result;
}

}  // namespace

void ReportError(const QString& message) {
  const QByteArray line = (QStringLiteral("c2e: ") + message + u'\n').toLocal8Bit();
  std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
  std::fflush(stderr);
}

int PrintToStandardOutput(std::string_view text) {
  const auto output = OpenStandardOutput();
  if (!output) return kExitFailure;
  if (!WriteAll(*output, text) || !FinishOutput(*output)) {
    ReportError(QStringLiteral("standard output: %1").arg(output->errorString()));
    return kExitFailure;
  }
  return kExitSuccess;
}

int RunFilter(const FilterOptions& options) {
  const bool from_stdin = IsStandardStream(options.input);
  const bool to_stdout = IsStandardStream(options.output);
  const QString input_name = from_stdin ? QStringLiteral("standard input") : options.input;
  const QString output_name = to_stdout ? QStringLiteral("standard output") : options.output;

  if (options.encoding == Encoding::kGbk && !HasGbkSupport()) {
    ReportError(QStringLiteral("this build of Qt cannot convert GBK"));
    return kExitFailure;
  }

  // Checked before anything is opened for writing: writing the result over
  // the input would lose the input.
  if (!to_stdout) {
    if (QFileInfo(options.output).isDir()) {
      ReportError(QStringLiteral("%1: cannot write: is a directory").arg(output_name));
      return kExitFailure;
    }
    if (from_stdin ? IsStandardInputFile(options.output)
                   : IsSameFile(options.input, options.output)) {
      ReportError(QStringLiteral("%1: is the input file as well; writing the result there "
                                 "would destroy the input")
                      .arg(output_name));
      return kExitFailure;
    }
  }

  QFile input;
  if (from_stdin) {
    if (!input.open(0, QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::DontCloseHandle)) {
      ReportError(QStringLiteral("%1: %2").arg(input_name, input.errorString()));
      return kExitFailure;
    }
  } else if (QFileInfo(options.input).isDir()) {
    ReportError(QStringLiteral("%1: is a directory").arg(input_name));
    return kExitFailure;
  } else {
    input.setFileName(options.input);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
      ReportError(QStringLiteral("%1: %2").arg(input_name, input.errorString()));
      return kExitFailure;
    }
  }

  std::string bytes;
  if (!ReadAll(input, bytes)) {
    ReportError(QStringLiteral("%1: %2").arg(input_name, input.errorString()));
    return kExitFailure;
  }
  input.close();

  // Opened before the slow part, so that an output that cannot be written is
  // reported before converting a large input rather than after; and after
  // reading, so that no temporary file lingers while c2e waits for a
  // terminal's input.
  std::unique_ptr<QFileDevice> output =
      to_stdout ? OpenStandardOutput() : OpenOutputFile(options.output);
  if (!output) return kExitFailure;

  std::optional<std::string> source = PrepareSource(bytes, options.encoding, input_name);
  if (!source) return kExitFailure;

  ConvertedSource result;
  {
    ScratchBuffers scratch;
    result = ConvertSource(*source, scratch);
  }
  Release(*source);

  // The result is one text from here on: the lines of a head left as it was
  // run on into the body.
  std::string& e_text = result.header;
  const std::size_t header_size = e_text.size();
  e_text.append(result.body);
  Release(result.body);
  // Noted on the UTF-8 text, which the output's encoding may replace, but
  // printed only once the result is written: a reader that goes away early
  // ends c2e quietly, and a failed write is the only message.
  Untranslated untranslated;
  if (!options.quiet || options.strict) {
    untranslated = NoteUntranslated(e_text, header_size,
                                    from_stdin ? QStringLiteral("-") : options.input,
                                    options.quiet);
  }

  if (!FinishPart(e_text, options, output_name)) return kExitFailure;
  if (!WriteAll(*output, e_text) || !FinishOutput(*output)) {
    ReportError(QStringLiteral("%1: %2").arg(output_name, output->errorString()));
    return kExitFailure;
  }
  Release(e_text);
  WriteToStandardError(untranslated.notes);
  std::fflush(stderr);
  return options.strict && untranslated.count > 0 ? kExitUntranslated : kExitSuccess;
}

}  // namespace c2e::cli
