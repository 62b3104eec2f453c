// The c2e program from the outside: arguments, standard streams, exit
// statuses and messages, and what it leaves on disk when it fails.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include "c2e_process.h"

namespace c2e::cli::testing {
namespace {

using ::testing::Combine;
using ::testing::TestParamInfo;
using ::testing::TestWithParam;
using ::testing::Values;

const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kPreviousOutput = QByteArrayLiteral("previous result\r\n");

QByteArray Golden(const char* name) {
  return ReadFileBytes(QStringLiteral(C2E_GOLDEN_DIR "/") + QString::fromLatin1(name));
}

QByteArray ToLf(QByteArray text) { return text.replace("\r\n", "\n"); }

// Every other line break turned into a bare LF.
QByteArray MixLineBreaks(const QByteArray& crlf) {
  QList<QByteArray> lines = crlf.split('\n');
  for (qsizetype i = 1; i < lines.size() - 1; i += 2) {
    if (lines[i].endsWith('\r')) lines[i].chop(1);
  }
  return lines.join('\n');
}

// glibc's iconv has GBK tables of its own, so the expected bytes do not come
// from the converter under test; Qt's encoder is the fallback.
QByteArray ToGbk(const QByteArray& utf8) {
  const QString iconv = QStandardPaths::findExecutable(QStringLiteral("iconv"));
  if (iconv.isEmpty()) {
    QStringEncoder encoder("GBK");
    return encoder.encode(QString::fromUtf8(utf8));
  }
  QProcess process;
  process.start(iconv, {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                        QStringLiteral("GBK")});
  process.write(utf8);
  process.closeWriteChannel();
  process.waitForFinished();
  EXPECT_EQ(process.exitCode(), 0) << "iconv failed";
  return process.readAllStandardOutput();
}

QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

// Every entry of a directory, hidden ones included, to catch a temporary
// file left behind.
QStringList Listing(const QString& path) {
  return Sorted(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                     QDir::NoDotAndDotDot));
}

// The sample in three parts: its head up to the line after "{", its body,
// and its closing brace. Head, any number of bodies and tail make a valid
// input of any size.
struct SampleParts {
  QByteArray head, body, tail;
};

SampleParts SplitSample(bool lf) {
  QByteArray sample = Golden("sample.c");
  if (lf) sample = ToLf(sample);
  const qsizetype after_brace = sample.indexOf('\n', sample.indexOf('{')) + 1;
  const qsizetype body_end = sample.lastIndexOf('}');
  return {sample.left(after_brace), sample.mid(after_brace, body_end - after_brace),
          sample.mid(body_end)};
}

QByteArray RepeatedSample(int repeats) {
  const SampleParts parts = SplitSample(false);
  return parts.head + parts.body.repeated(repeats) + parts.tail;
}

// Writes at least min_size bytes of repeated sample; returns the number of
// bodies written.
qint64 WriteRepeatedSample(const QString& path, qint64 min_size, bool lf) {
  const SampleParts parts = SplitSample(lf);
  const qint64 repeats = std::max<qint64>(
      1, (min_size - parts.head.size() - parts.tail.size() + parts.body.size() - 1) /
             parts.body.size());
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(parts.head);
  constexpr int kBlock = 4096;
  const QByteArray block = parts.body.repeated(kBlock);
  qint64 written = 0;
  for (; written + kBlock <= repeats; written += kBlock) file.write(block);
  for (; written < repeats; ++written) file.write(parts.body);
  file.write(parts.tail);
  EXPECT_EQ(file.error(), QFileDevice::NoError);
  return repeats;
}

class C2eTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // Replaces {dir}, {in} and {out} in an argument or a message.
  QString Expand(QString text) const {
    return text.replace(QStringLiteral("{in}"), Path(QStringLiteral("in.c")))
        .replace(QStringLiteral("{out}"), Path(QStringLiteral("out.e")))
        .replace(QStringLiteral("{dir}"), dir_.path());
  }
  QStringList Expand(const QStringList& args) const {
    QStringList expanded;
    for (const QString& arg : args) expanded << Expand(arg);
    return expanded;
  }

  QTemporaryDir dir_;
};

// --- Conversions that succeed ----------------------------------------------

enum class Via { kFile, kStdin };

using GoldenParam = std::tuple<const char*, const char*, const char*, const char*, Via>;

class GoldenConversion : public C2eTest, public ::testing::WithParamInterface<GoldenParam> {};

// The fixtures through every encoding, input line-break style, output line
// break and way in, byte for byte.
TEST_P(GoldenConversion, MatchesFixture) {
  const auto [fixture, encoding, input_breaks, eol, via] = GetParam();
  const QByteArray source = Golden((std::string(fixture) + ".c").c_str());
  QByteArray input = source;
  if (input_breaks == std::string("lf")) input = ToLf(source);
  if (input_breaks == std::string("mixed")) input = MixLineBreaks(source);
  QByteArray expected = Golden((std::string(fixture) + ".e").c_str());
  if (eol == std::string("lf")) expected = ToLf(expected);

  // The notes on untranslated lines have tests of their own.
  QStringList args{QStringLiteral("--quiet")};
  if (encoding == std::string("gbk")) {
    input = ToGbk(input);
    expected = ToGbk(expected);
    args << QStringLiteral("--encoding") << QStringLiteral("gbk");
  }
  if (eol == std::string("lf")) args << QStringLiteral("--eol") << QStringLiteral("lf");

  RunResult result;
  if (via == Via::kFile) {
    WriteFileBytes(Path(QStringLiteral("in.c")), input);
    result = RunC2e(args << Path(QStringLiteral("in.c")));
  } else {
    result = RunC2e(args, input);
  }
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_FALSE(result.killed_by_signal);
  EXPECT_EQ(Text(result.err), "");
  EXPECT_EQ(Text(result.out), Text(expected));
}

std::string GoldenName(const TestParamInfo<GoldenParam>& info) {
  const auto& [fixture, encoding, input_breaks, eol, via] = info.param;
  std::string name = std::string(fixture) + "_" + encoding + "_" + input_breaks + "_in_" + eol +
                     "_out_" + (via == Via::kFile ? "file" : "stdin");
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GoldenConversion,
    Combine(Values("sample", "scale"), Values("utf-8", "gbk"), Values("crlf", "lf", "mixed"),
            Values("crlf", "lf"), Values(Via::kFile, Via::kStdin)),
    GoldenName);

struct ArgumentForm {
  const char* name;
  QStringList args;
  bool from_stdin = false;
  bool to_out = false;  // the result goes to {out}, which exists beforehand
};

void PrintTo(const ArgumentForm& form, std::ostream* out) { *out << form.name; }

class ArgumentForms : public C2eTest, public ::testing::WithParamInterface<ArgumentForm> {};

// Ways of spelling the same conversion; each gives sample.e.
TEST_P(ArgumentForms, GiveTheFixture) {
  const ArgumentForm& form = GetParam();
  const QByteArray sample = Golden("sample.c");
  WriteFileBytes(Path(QStringLiteral("in.c")), sample);
  WriteFileBytes(Path(QStringLiteral("-in.c")), sample);
  WriteFileBytes(Path(QStringLiteral("out.e")), kPreviousOutput);
  const QStringList before = Listing(dir_.path());

  const RunResult result =
      RunC2e(QStringList{QStringLiteral("-q")} + Expand(form.args),
             form.from_stdin ? sample : QByteArray(),
             [this](QProcess& process) { process.setWorkingDirectory(dir_.path()); });
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(Text(result.err), "");
  const QByteArray expected = Golden("sample.e");
  if (form.to_out) {
    EXPECT_EQ(Text(result.out), "");
    EXPECT_EQ(Text(ReadFileBytes(Path(QStringLiteral("out.e")))), Text(expected));
  } else {
    EXPECT_EQ(Text(result.out), Text(expected));
    EXPECT_EQ(Text(ReadFileBytes(Path(QStringLiteral("out.e")))), Text(kPreviousOutput));
  }
  EXPECT_EQ(Listing(dir_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ArgumentForms,
    Values(ArgumentForm{"file", {"{in}"}},
           ArgumentForm{"relative_file", {"in.c"}},
           ArgumentForm{"dash_is_stdin", {"-"}, true},
           ArgumentForm{"no_file_is_stdin", {}, true},
           ArgumentForm{"short_output", {"-o", "{out}", "{in}"}, false, true},
           ArgumentForm{"joined_short_output", {"-o{out}", "{in}"}, false, true},
           ArgumentForm{"long_output", {"--output={out}", "{in}"}, false, true},
           ArgumentForm{"output_after_file", {"{in}", "--output", "out.e"}, false, true},
           ArgumentForm{"stdin_to_output", {"-o", "{out}"}, true, true},
           ArgumentForm{"dash_output_is_stdout", {"-o", "-", "{in}"}},
           ArgumentForm{"encoding_upper_case", {"--encoding=UTF-8", "{in}"}},
           ArgumentForm{"encoding_without_dash", {"--encoding", "utf8", "{in}"}},
           ArgumentForm{"last_eol_counts", {"--eol", "lf", "--eol=CRLF", "{in}"}},
           ArgumentForm{"file_named_like_an_option", {"--", "-in.c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(C2eTest, ReplacesTheTargetOfASymlinkedOutput) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need privileges on Windows";
#endif
  WriteFileBytes(Path(QStringLiteral("in.c")), Golden("sample.c"));
  WriteFileBytes(Path(QStringLiteral("out.e")), kPreviousOutput);
  ASSERT_TRUE(QFile::link(Path(QStringLiteral("out.e")), Path(QStringLiteral("link.e"))));
  const RunResult result = RunC2e(Expand(QStringList{"{in}", "-o", "{dir}/link.e"}));
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("link.e"))).isSymLink());
  EXPECT_EQ(Text(ReadFileBytes(Path(QStringLiteral("out.e")))), Text(Golden("sample.e")));
}

struct EdgeInput {
  const char* name;
  QByteArray input;
  QByteArray expected;
};

void PrintTo(const EdgeInput& edge, std::ostream* out) { *out << edge.name; }

class EdgeInputs : public C2eTest, public ::testing::WithParamInterface<EdgeInput> {};

TEST_P(EdgeInputs, ConvertFromFileAndStdin) {
  WriteFileBytes(Path(QStringLiteral("in.c")), GetParam().input);
  for (const RunResult& result :
       {RunC2e({QStringLiteral("-q"), Path(QStringLiteral("in.c"))}),
        RunC2e({QStringLiteral("-q")}, GetParam().input)}) {
    EXPECT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_EQ(Text(result.err), "");
    EXPECT_EQ(Text(result.out), Text(GetParam().expected));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeInputs,
    Values(EdgeInput{"empty", "", ""},
           EdgeInput{"bom_only", kBom, ""},
           EdgeInput{"bom_dropped", kBom + Golden("sample.c"), Golden("sample.e")},
           EdgeInput{"bom_dropped_lf", kBom + ToLf(Golden("scale.c")), Golden("scale.e")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(C2eTest, HelpAndVersion) {
  const RunResult help = RunC2e({QStringLiteral("--help")});
  EXPECT_EQ(help.exit_code, 0) << Describe(help);
  EXPECT_EQ(Text(help.err), "");
  EXPECT_TRUE(help.out.startsWith("Usage: c2e [options] [FILE]\n")) << Text(help.out);
  for (const char* option : {"-o, --output <OUT>", "--encoding <ENCODING>", "--eol <EOL>",
                             "-h, --help", "--version", "Exit status:"}) {
    EXPECT_TRUE(help.out.contains(option)) << option;
  }
  EXPECT_EQ(Text(RunC2e({QStringLiteral("-h")}).out), Text(help.out));

  const RunResult version = RunC2e({QStringLiteral("--version")});
  EXPECT_EQ(version.exit_code, 0) << Describe(version);
  EXPECT_EQ(Text(version.out), "c2e " C2E_VERSION "\n");
  EXPECT_EQ(Text(version.err), "");
}

// --- Refused inputs ----------------------------------------------------------

struct BadInput {
  const char* name;
  QByteArray bytes;
  QStringList args;
  QString message;  // after "c2e: NAME: "
};

void PrintTo(const BadInput& bad, std::ostream* out) { *out << bad.name; }

QByteArray InsertAt(QByteArray text, qsizetype at, const QByteArray& bytes) {
  return text.insert(at, bytes);
}

qsizetype FirstNonAscii(const QByteArray& bytes) {
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return i;
  }
  return -1;
}

QString Utf8Error(qsizetype offset) {
  return QStringLiteral("not valid UTF-8 at byte offset %1; if the file is GBK, use "
                        "--encoding gbk")
      .arg(offset);
}

QString GbkError(qsizetype offset) {
  return QStringLiteral("not valid GBK at byte offset %1; if the file is UTF-8, use "
                        "--encoding utf-8")
      .arg(offset);
}

QString BinaryError(qsizetype offset) {
  return QStringLiteral("binary input (a NUL byte at byte offset %1); c2e converts C source text")
      .arg(offset);
}

std::vector<BadInput> MakeBadInputs() {
  const QByteArray sample = Golden("sample.c");
  const QByteArray gbk = ToGbk(sample);
  const QByteArray program = ReadFileBytes(QStringLiteral(C2E_PATH));
  const QStringList as_gbk{QStringLiteral("--encoding"), QStringLiteral("gbk")};
  return {
      {"utf8_bad_byte_in_middle", InsertAt(sample, 100, "\xFF"), {}, Utf8Error(100)},
      {"utf8_cut_short_at_end", sample + "\xE5\x8D", {}, Utf8Error(sample.size())},
      {"gbk_file_read_as_utf8", gbk, {}, Utf8Error(FirstNonAscii(gbk))},
      {"gbk_bad_byte_in_middle", InsertAt(gbk, 100, "\xFF"), as_gbk, GbkError(100)},
      {"gbk_bad_trail_in_middle", InsertAt(gbk, 50, "\x81 "), as_gbk, GbkError(50)},
      {"gbk_cut_short_at_end", gbk + "\xB5", as_gbk, GbkError(gbk.size())},
      {"utf8_with_bom_read_as_gbk", kBom + sample, as_gbk,
       "starts with a UTF-8 byte-order mark, so it is not GBK; use --encoding utf-8"},
      {"nul_byte", InsertAt(sample, 200, QByteArray(1, '\0')), {}, BinaryError(200)},
      {"nul_byte_gbk", InsertAt(gbk, 30, QByteArray(1, '\0')), as_gbk, BinaryError(30)},
      {"binary_file", program, {}, BinaryError(program.indexOf('\0'))},
  };
}

class BadInputs : public C2eTest, public ::testing::WithParamInterface<BadInput> {};

// Refused with the offset of the first bad byte, exit 1, nothing written,
// an existing output file untouched and no temporary file left behind.
TEST_P(BadInputs, AreRefusedAndLeaveOutputAlone) {
  const BadInput& bad = GetParam();
  WriteFileBytes(Path(QStringLiteral("in.c")), bad.bytes);
  WriteFileBytes(Path(QStringLiteral("out.e")), kPreviousOutput);
  const QStringList before = Listing(dir_.path());

  const RunResult to_file =
      RunC2e(QStringList(bad.args) << Expand(QStringList{"-o", "{out}", "{in}"}));
  EXPECT_EQ(to_file.exit_code, 1) << Describe(to_file);
  EXPECT_EQ(to_file.err.toStdString(),
            Expand(QStringLiteral("c2e: {in}: ") + bad.message + u'\n').toStdString());
  EXPECT_EQ(Text(to_file.out), "");
  EXPECT_EQ(Text(ReadFileBytes(Path(QStringLiteral("out.e")))), Text(kPreviousOutput));
  EXPECT_EQ(Listing(dir_.path()), before);

  const RunResult from_stdin = RunC2e(bad.args, bad.bytes);
  EXPECT_EQ(from_stdin.exit_code, 1) << Describe(from_stdin);
  EXPECT_EQ(from_stdin.err.toStdString(),
            (QStringLiteral("c2e: standard input: ") + bad.message + u'\n').toStdString());
  EXPECT_EQ(Text(from_stdin.out), "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputs, ::testing::ValuesIn(MakeBadInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Files that cannot be read or written ------------------------------------

struct FileError {
  const char* name;
  QStringList args;
  QString message;              // all of standard error
  const char* stdin_file = "";  // a file standard input reads, if any
  bool needs_non_root = false;  // root may write anywhere
};

void PrintTo(const FileError& error, std::ostream* out) { *out << error.name; }

const QString kSameFile = QStringLiteral(
    ": is the input file as well; writing the result there would destroy the input\n");

class FileErrors : public C2eTest, public ::testing::WithParamInterface<FileError> {};

TEST_P(FileErrors, ExitOneAndChangeNothing) {
  const FileError& error = GetParam();
#ifdef _WIN32
  GTEST_SKIP() << "the cases rely on POSIX links and permissions";
#else
  if (error.needs_non_root && ::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
#endif
  const QByteArray sample = Golden("sample.c");
  WriteFileBytes(Path(QStringLiteral("in.c")), sample);
  WriteFileBytes(Path(QStringLiteral("out.e")), kPreviousOutput);
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("locked")));
  WriteFileBytes(Path(QStringLiteral("locked/out.e")), kPreviousOutput);
  ASSERT_TRUE(QFile::setPermissions(Path(QStringLiteral("locked")),
                                    QFile::ReadOwner | QFile::ExeOwner));
  ASSERT_TRUE(QFile::link(Path(QStringLiteral("in.c")), Path(QStringLiteral("link.c"))));
#ifndef _WIN32
  ASSERT_EQ(::link(QFile::encodeName(Path(QStringLiteral("in.c"))).constData(),
                   QFile::encodeName(Path(QStringLiteral("hard.c"))).constData()),
            0);
#endif
  const QStringList before = Listing(dir_.path());

  const QString stdin_file = Expand(QString::fromLatin1(error.stdin_file));
  const RunResult result = RunC2e(Expand(error.args), {}, [&](QProcess& process) {
    if (!stdin_file.isEmpty()) process.setStandardInputFile(stdin_file);
  });
  EXPECT_EQ(result.exit_code, 1) << Describe(result);
  EXPECT_EQ(result.err.toStdString(), Expand(error.message).toStdString());
  EXPECT_EQ(Text(result.out), "");
  EXPECT_EQ(Text(ReadFileBytes(Path(QStringLiteral("in.c")))), Text(sample));
  EXPECT_EQ(Text(ReadFileBytes(Path(QStringLiteral("out.e")))), Text(kPreviousOutput));
  EXPECT_EQ(Text(ReadFileBytes(Path(QStringLiteral("locked/out.e")))), Text(kPreviousOutput));
  EXPECT_EQ(Listing(dir_.path()), before);
  EXPECT_EQ(Listing(Path(QStringLiteral("locked"))), QStringList{QStringLiteral("out.e")});
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("link.c"))).isSymLink());
  QFile::setPermissions(Path(QStringLiteral("locked")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileErrors,
    Values(
        FileError{"missing_input", {"{dir}/missing.c", "-o", "{out}"},
                  "c2e: {dir}/missing.c: No such file or directory\n"},
        FileError{"directory_as_input", {"{dir}/sub", "-o", "{out}"},
                  "c2e: {dir}/sub: is a directory\n"},
        FileError{"output_in_missing_directory", {"{in}", "-o", "{dir}/nowhere/out.e"},
                  "c2e: {dir}/nowhere/out.e: cannot write: No such file or directory\n"},
        FileError{"output_is_a_directory", {"{in}", "-o", "{dir}/sub"},
                  "c2e: {dir}/sub: cannot write: is a directory\n"},
        FileError{"output_below_a_file", {"{in}", "-o", "{in}/out.e"},
                  "c2e: {in}/out.e: cannot write: Not a directory\n"},
        FileError{"output_in_read_only_directory",
                  {"{in}", "-o", "{dir}/locked/out.e"},
                  "c2e: {dir}/locked/out.e: cannot write: Permission denied\n", "", true},
        FileError{"output_is_the_input", {"{in}", "-o", "{in}"}, "c2e: {in}" + kSameFile},
        FileError{"output_is_the_input_spelled_otherwise",
                  {"{in}", "-o", "{dir}/sub/../in.c"},
                  "c2e: {dir}/sub/../in.c" + kSameFile},
        FileError{"output_links_to_the_input", {"{in}", "-o", "{dir}/link.c"},
                  "c2e: {dir}/link.c" + kSameFile},
        FileError{"input_links_to_the_output", {"{dir}/link.c", "-o", "{in}"},
                  "c2e: {in}" + kSameFile},
        FileError{"output_is_a_hard_link_of_the_input", {"{in}", "-o", "{dir}/hard.c"},
                  "c2e: {dir}/hard.c" + kSameFile},
        FileError{"stdin_reads_the_output", {"-o", "{in}"}, "c2e: {in}" + kSameFile, "{in}"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Command lines that make no sense ---------------------------------------

struct UsageError {
  const char* name;
  QStringList args;
  QString message;
};

void PrintTo(const UsageError& error, std::ostream* out) { *out << error.name; }

class UsageErrors : public C2eTest, public ::testing::WithParamInterface<UsageError> {};

TEST_P(UsageErrors, ExitTwoWithTheUsageLine) {
  WriteFileBytes(Path(QStringLiteral("in.c")), Golden("sample.c"));
  WriteFileBytes(Path(QStringLiteral("out.e")), kPreviousOutput);
  const RunResult result = RunC2e(Expand(GetParam().args), Golden("sample.c"));
  EXPECT_EQ(result.exit_code, 2) << Describe(result);
  EXPECT_EQ(result.err.toStdString(),
            ("c2e: " + GetParam().message +
             "\nUsage: c2e [options] [FILE]\nTry 'c2e --help' for more information.\n")
                .toStdString());
  EXPECT_EQ(Text(result.out), "");
  EXPECT_EQ(Text(ReadFileBytes(Path(QStringLiteral("out.e")))), Text(kPreviousOutput));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, UsageErrors,
    Values(UsageError{"unknown_long_option", {"--frobnicate", "{in}"},
                      "Unknown option 'frobnicate'."},
           UsageError{"unknown_short_option", {"-x"}, "Unknown option 'x'."},
           UsageError{"bad_eol", {"--eol", "cr", "-o", "{out}", "{in}"},
                      "unknown line break 'cr' (use crlf or lf)"},
           UsageError{"bad_encoding", {"--encoding=latin1", "-o", "{out}", "{in}"},
                      "unknown encoding 'latin1' (use utf-8 or gbk)"},
           UsageError{"two_files", {"{in}", "{in}"}, "only one FILE can be converted at a time"},
           UsageError{"output_without_value", {"{in}", "-o"}, "Missing value after '-o'."},
           UsageError{"empty_output", {"-o", "", "{in}"}, "empty OUT"},
           UsageError{"eol_without_value", {"--eol"}, "Missing value after '--eol'."}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Standard output ----------------------------------------------------------

#ifndef _WIN32

// "c2e big.c | head -c 10": once head has gone, c2e dies of SIGPIPE like any
// filter, silently. Run once plainly and once from a parent that left
// SIGPIPE ignored (QProcess itself resets it in the child, so a shell sets
// it); c2e must not inherit that, or it would end with a write error.
TEST_F(C2eTest, EndsQuietlyWhenTheReaderGoesAway) {
  const QString head = QStandardPaths::findExecutable(QStringLiteral("head"));
  const QString shell = QStandardPaths::findExecutable(QStringLiteral("sh"));
  if (head.isEmpty() || shell.isEmpty()) GTEST_SKIP() << "no head or sh program";
  WriteRepeatedSample(Path(QStringLiteral("big.c")), 8 << 20, false);
  const QString c2e_path = QStringLiteral(C2E_PATH);
  const QString big = Path(QStringLiteral("big.c"));

  const struct {
    const char* name;
    QString program;
    QStringList args;
  } starts[] = {
      {"plain", c2e_path, {big}},
      {"sigpipe_ignored_by_parent",
       shell,
       {QStringLiteral("-c"), QStringLiteral("trap '' PIPE; exec \"$0\" \"$@\""), c2e_path,
        big}},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.name);
    QProcess c2e;
    QProcess reader;
    c2e.setStandardOutputProcess(&reader);
    reader.start(head, {QStringLiteral("-c"), QStringLiteral("10")});
    c2e.start(start.program, start.args);
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_TRUE(c2e.waitForFinished(60000));

    EXPECT_EQ(Text(reader.readAllStandardOutput()), Text(Golden("sample.e").left(10)));
    EXPECT_EQ(c2e.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(c2e.exitCode(), SIGPIPE);
    EXPECT_EQ(Text(c2e.readAllStandardError()), "");
  }
}

// A write failure is an error, never a success.
TEST_F(C2eTest, ReportsAFailedWriteToStandardOutput) {
  if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
  WriteFileBytes(Path(QStringLiteral("in.c")), Golden("sample.c"));
  const RunResult result = RunC2e({Path(QStringLiteral("in.c"))}, {}, [](QProcess& process) {
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
  });
  EXPECT_EQ(result.exit_code, 1) << Describe(result);
  EXPECT_EQ(Text(result.err), "c2e: standard output: No space left on device\n");
}

// An output that is not a regular file (here a FIFO) is written directly:
// replacing it with a renamed temporary file would be wrong, and fatal for
// /dev/null.
TEST_F(C2eTest, WritesIntoAFifoInsteadOfReplacingIt) {
  WriteFileBytes(Path(QStringLiteral("in.c")), Golden("sample.c"));
  const QByteArray fifo = QFile::encodeName(Path(QStringLiteral("out.fifo")));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  QProcess reader;
  reader.start(QStringLiteral("cat"), {Path(QStringLiteral("out.fifo"))});
  ASSERT_TRUE(reader.waitForStarted());

  const RunResult result = RunC2e(Expand(QStringList{"{in}", "-o", "{dir}/out.fifo"}));
  const bool reader_done = reader.waitForFinished(30000);
  if (!reader_done) reader.kill();
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  ASSERT_TRUE(reader_done) << "nothing opened the FIFO for writing";
  EXPECT_EQ(Text(reader.readAllStandardOutput()), Text(Golden("sample.e")));
  struct stat info;
  ASSERT_EQ(::stat(fifo.constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(Listing(dir_.path()), Sorted({QStringLiteral("in.c"), QStringLiteral("out.fifo")}));
}

#endif  // !_WIN32

// --- Notes on untranslated lines ------------------------------------------------

// The sample leaves four lines untranslated: the notes name them in the
// compilers' form, with "-" for standard input, then one summary line.
TEST_F(C2eTest, NotesNameTheUntranslatedLines) {
  const QByteArray notes = Golden("sample.notes");
  const RunResult from_stdin = RunC2e({}, Golden("sample.c"));
  ASSERT_EQ(from_stdin.exit_code, 0) << Describe(from_stdin);
  EXPECT_EQ(Text(from_stdin.out), Text(Golden("sample.e")));
  EXPECT_EQ(Text(from_stdin.err), Text(notes + "c2e: -: 4 lines left untranslated\n"));

  // A file is named as given; GBK and LF output change neither lines nor notes.
  WriteFileBytes(Path(QStringLiteral("in.c")), ToGbk(Golden("sample.c")));
  const RunResult from_file = RunC2e(
      {QStringLiteral("--encoding=gbk"), QStringLiteral("--eol=lf"), QStringLiteral("in.c")}, {},
      [this](QProcess& process) { process.setWorkingDirectory(dir_.path()); });
  ASSERT_EQ(from_file.exit_code, 0) << Describe(from_file);
  QByteArray named = notes;
  named.replace("-:", "in.c:");
  EXPECT_EQ(Text(from_file.err), Text(named + "c2e: in.c: 4 lines left untranslated\n"));
}

struct NotesCase {
  const char* name;
  QStringList args;
  const char* fixture;
  int exit_code;
  bool notes;  // whether standard error lists notes
};

void PrintTo(const NotesCase& notes, std::ostream* out) { *out << notes.name; }

class NotesAndStatus : public C2eTest, public ::testing::WithParamInterface<NotesCase> {};

// --quiet silences the notes, --strict turns them into exit status 3; the
// result is written in full either way.
TEST_P(NotesAndStatus, ExitStatusAndNotes) {
  const NotesCase& c = GetParam();
  WriteFileBytes(Path(QStringLiteral("out.e")), kPreviousOutput);
  const RunResult result =
      RunC2e(Expand(c.args) << QStringLiteral("-o") << Path(QStringLiteral("out.e")),
             Golden((std::string(c.fixture) + ".c").c_str()));
  EXPECT_EQ(result.exit_code, c.exit_code) << Describe(result);
  EXPECT_EQ(!result.err.isEmpty(), c.notes) << Describe(result);
  EXPECT_EQ(Text(ReadFileBytes(Path(QStringLiteral("out.e")))),
            Text(Golden((std::string(c.fixture) + ".e").c_str())));
}

INSTANTIATE_TEST_SUITE_P(
    Notes, NotesAndStatus,
    Values(NotesCase{"default", {}, "sample", 0, true},
           NotesCase{"quiet", {"--quiet"}, "sample", 0, false},
           NotesCase{"strict", {"--strict"}, "sample", 3, true},
           NotesCase{"strict_quiet", {"--strict", "-q"}, "sample", 3, false},
           NotesCase{"clean_default", {}, "scale", 0, false},
           NotesCase{"clean_strict", {"--strict"}, "scale", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Size ----------------------------------------------------------------------

// Registered on its own, labelled slow.
class LargeInput : public C2eTest {};

// 256 MB of LF input (the sample's body repeated) converts whole. The result
// grows by the same number of bytes per repetition, which small runs give.
TEST_F(LargeInput, ConvertsWhole) {
  constexpr qint64 kSize = qint64{256} << 20;
  qint64 sizes[4] = {};
  QByteArray small_result;
  for (int k = 1; k <= 3; ++k) {
    const RunResult result = RunC2e({}, RepeatedSample(k));
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    sizes[k] = result.out.size();
    small_result = result.out;
  }
  const qint64 per_repeat = sizes[2] - sizes[1];
  ASSERT_EQ(sizes[3] - sizes[2], per_repeat);

  const qint64 repeats = WriteRepeatedSample(Path(QStringLiteral("big.c")), kSize, true);
  ASSERT_GE(QFileInfo(Path(QStringLiteral("big.c"))).size(), kSize);
  WriteFileBytes(Path(QStringLiteral("big.e")), kPreviousOutput);
  const RunResult result =
      RunC2e(Expand(QStringList{"--quiet", "{dir}/big.c", "-o", "{dir}/big.e"}));
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(Text(result.err), "");
  QFile::remove(Path(QStringLiteral("big.c")));

  QFile output(Path(QStringLiteral("big.e")));
  ASSERT_TRUE(output.open(QIODevice::ReadOnly));
  EXPECT_EQ(output.size(), sizes[1] + (repeats - 1) * per_repeat);
  // The function head, up to the first ".局部变量" line.
  const QByteArray sample_e = Golden("sample.e");
  const QByteArray header = sample_e.left(sample_e.indexOf("\r\n.\xE5\xB1\x80") + 2);
  EXPECT_EQ(Text(output.read(header.size())), Text(header));
  constexpr qint64 kTailSize = 400;
  ASSERT_TRUE(output.seek(output.size() - kTailSize));
  EXPECT_EQ(Text(output.readAll()), Text(small_result.right(kTailSize)));
}

}  // namespace
}  // namespace c2e::cli::testing
