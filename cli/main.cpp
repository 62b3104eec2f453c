// c2e: converts the C function in a file, or on standard input, into E
// language source text on standard output.
//
// Example: "c2e --encoding gbk -o rotate.e rotate.c" reads the GBK file
// rotate.c and writes rotate.e in GBK with CR LF line breaks.
//
// This file only reads the command line; filter.h does the work.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <new>

#include "cli/filter.h"
#include "cli/platform.h"

namespace {

using c2e::cli::kExitUsage;

constexpr char kUsageLine[] = "Usage: c2e [options] [FILE]";

constexpr char kExitStatusHelp[] =
    "\n"
    "Exit status:\n"
    "  0  the result was written\n"
    "  1  the input is not text in the named encoding, or a file cannot be\n"
    "     read or written; the output file, if any, is left as it was\n"
    "  2  the command line is wrong\n"
    "  3  with --strict: the result was written, and some lines of it\n"
    "     still hold C that E does not accept\n";

int ReportUsageError(const QString& message) {
  c2e::cli::ReportError(message);
  std::fprintf(stderr, "%s\nTry 'c2e --help' for more information.\n", kUsageLine);
  return kExitUsage;
}

// QCommandLineParser names the program by the path it was started with; the
// help names it c2e, like its manual page does.
QString HelpText(const QCommandLineParser& parser) {
  QString text = parser.helpText();
  text.replace(0, text.indexOf(u'\n'), QString::fromLatin1(kUsageLine));
  return text + QString::fromLatin1(kExitStatusHelp);
}

}  // namespace

int main(int argc, char* argv[]) {
  c2e::cli::PrepareStandardStreams();
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("c2e"));
  QCoreApplication::setApplicationVersion(QStringLiteral(C2E_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Converts the C function in FILE into E language source text.\n"
      "Line breaks in FILE may be LF or CR LF; the result has CR LF unless\n"
      "--eol lf is given. Lines of the result that still hold C are listed\n"
      "on standard error as FILE:LINE: note: REASON 'PIECE': TEXT."));
  const QCommandLineOption output_option(
      {QStringLiteral("o"), QStringLiteral("output")},
      QStringLiteral("Write the result to OUT instead of standard output. OUT is "
                     "replaced only once the whole result is written."),
      QStringLiteral("OUT"));
  const QCommandLineOption encoding_option(
      QStringLiteral("encoding"),
      QStringLiteral("Encoding of FILE and of the result: utf-8 (the default) or gbk."),
      QStringLiteral("ENCODING"), QStringLiteral("utf-8"));
  const QCommandLineOption eol_option(
      QStringLiteral("eol"),
      QStringLiteral("Line breaks of the result: crlf (the default) or lf."),
      QStringLiteral("EOL"), QStringLiteral("crlf"));
  const QCommandLineOption strict_option(
      QStringLiteral("strict"),
      QStringLiteral("Exit with status 3 when some lines of the result still hold C."));
  const QCommandLineOption quiet_option(
      {QStringLiteral("q"), QStringLiteral("quiet")},
      QStringLiteral("Do not list the lines of the result that still hold C."));
  const QCommandLineOption help_option({QStringLiteral("h"), QStringLiteral("help")},
                                       QStringLiteral("Show this help and exit."));
  const QCommandLineOption version_option(QStringLiteral("version"),
                                          QStringLiteral("Show the version and exit."));
  parser.addOptions(
      {output_option, encoding_option, eol_option, strict_option, quiet_option, help_option,
       version_option});
  parser.addPositionalArgument(
      QStringLiteral("FILE"),
      QStringLiteral("The C source to convert; standard input when absent or \"-\"."),
      QStringLiteral("[FILE]"));

  if (!parser.parse(QCoreApplication::arguments())) {
    return ReportUsageError(parser.errorText());
  }
  if (parser.isSet(help_option)) {
    return c2e::cli::PrintToStandardOutput(HelpText(parser).toLocal8Bit().toStdString());
  }
  if (parser.isSet(version_option)) {
    return c2e::cli::PrintToStandardOutput("c2e " C2E_VERSION "\n");
  }

  c2e::cli::FilterOptions options;
  options.quiet = parser.isSet(quiet_option);
  options.strict = parser.isSet(strict_option);
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) {
    return ReportUsageError(QStringLiteral("only one FILE can be converted at a time"));
  }
  if (!files.isEmpty()) options.input = files.front();
  if (parser.isSet(output_option)) {
    options.output = parser.value(output_option);
    if (options.output.isEmpty()) return ReportUsageError(QStringLiteral("empty OUT"));
  }

  // value() gives the last of a repeated option, as most Unix tools count it.
  const QString encoding = parser.value(encoding_option);
  if (encoding.compare(u"utf-8", Qt::CaseInsensitive) == 0 ||
      encoding.compare(u"utf8", Qt::CaseInsensitive) == 0) {
    options.encoding = c2e::cli::Encoding::kUtf8;
  } else if (encoding.compare(u"gbk", Qt::CaseInsensitive) == 0 ||
             encoding.compare(u"cp936", Qt::CaseInsensitive) == 0) {
    options.encoding = c2e::cli::Encoding::kGbk;
  } else {
    return ReportUsageError(
        QStringLiteral("unknown encoding '%1' (use utf-8 or gbk)").arg(encoding));
  }

  const QString eol = parser.value(eol_option);
  if (eol.compare(u"crlf", Qt::CaseInsensitive) == 0) {
    options.line_breaks = c2e::cli::LineBreaks::kCrLf;
  } else if (eol.compare(u"lf", Qt::CaseInsensitive) == 0) {
    options.line_breaks = c2e::cli::LineBreaks::kLf;
  } else {
    return ReportUsageError(QStringLiteral("unknown line break '%1' (use crlf or lf)").arg(eol));
  }

  try {
    return c2e::cli::RunFilter(options);
  } catch (const std::bad_alloc&) {
    // Unwinding has discarded the unfinished output file by now.
    c2e::cli::ReportError(QStringLiteral("not enough memory to convert the input"));
    return c2e::cli::kExitFailure;
  }
}
