// c2e: converts the C function in a file, or on standard input, into E
// language source text on standard output.
//
// Example: "c2e --encoding gbk -o rotate.e rotate.c" reads the GBK file
// rotate.c and writes rotate.e in GBK with CR LF line breaks.
//
// This file only reads the command line; filter.h and batch.h do the work.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch.h"
#include "cli/filter.h"
#include "cli/platform.h"

namespace {

using c2e::cli::kExitUsage;

// The first line of kHelp, repeated after each usage error.
constexpr char kUsageLine[] = "Usage: c2e [options] [FILE...]";

// The help, as the manual page shows it (help2man reads it).
constexpr char kHelp[] =
    "Usage: c2e [options] [FILE...]\n"
    "Converts the C function in FILE into E language source text.\n"
    "Line breaks in FILE may be LF or CR LF; the result has CR LF unless\n"
    "--eol lf is given. Lines of the result that still hold C are listed\n"
    "on standard error as FILE:LINE: note: REASON 'PIECE': TEXT.\n"
    "Several FILEs are converted one after another, to standard output or,\n"
    "with -d, each into a file of its own.\n"
    "\n"
    "Options:\n"
    "  -o, --output <OUT>     Write the result to OUT instead of standard output.\n"
    "                         OUT is replaced only once the whole result is written.\n"
    "  --encoding <ENCODING>  Encoding of FILE and of the result: utf-8 (the\n"
    "                         default) or gbk.\n"
    "  --eol <EOL>            Line breaks of the result: crlf (the default) or lf.\n"
    "  --strict               Exit with status 3 when some lines of the result still\n"
    "                         hold C.\n"
    "  -q, --quiet            Do not list the lines of the result that still hold C.\n"
    "  -m, --each-function    FILE is a whole C file: convert each of its functions\n"
    "                         on its own, and keep the text between them as E\n"
    "                         comments, listing its code as FILE:LINE: note: not a\n"
    "                         function: TEXT (LINE counts lines of FILE).\n"
    "  --full                 Translate all of the C text into E that the E IDE\n"
    "                         takes as it is: every function, its types, control\n"
    "                         flow and library calls; what E cannot say is kept\n"
    "                         as \"' C: \" lines and listed as notes.\n"
    "  -I, --include-folder <DIR>\n"
    "                         With --full: look for the headers that FILE includes\n"
    "                         with #include \"NAME\" in DIR too, after FILE's own\n"
    "                         folder; -I may repeat. Their types, constants and\n"
    "                         globals that FILE uses are written before its\n"
    "                         subroutines; a header not found is listed as a note.\n"
    "  -d, --directory <DIR>  Convert each FILE into DIR/NAME.e, NAME being its file\n"
    "                         name without the extension, each replaced only once\n"
    "                         it is written in full. A FILE that fails is reported\n"
    "                         and skipped; the status is the worst of all.\n"
    "  -h, --help             Show this help and exit.\n"
    "  --version              Show the version and exit.\n"
    "\n"
    "Arguments:\n"
    "  FILE                   The C source to convert; standard input when absent or\n"
    "                         \"-\" (not with -d).\n"
    "\n"
    "Exit status:\n"
    "  0  the result was written\n"
    "  1  the input is not text in the named encoding, or a file cannot be\n"
    "     read or written; the output file, if any, is left as it was\n"
    "     (with several FILEs: any of them)\n"
    "  2  the command line is wrong\n"
    "  3  with --strict: the result was written, and some lines of it\n"
    "     still hold C that E does not accept\n";

// Reports the message, then the usage line and a pointer to --help, and returns kExitUsage for the
// caller to exit with.
int ReportUsageError(std::string_view message) {
  c2e::cli::ReportError(message);
  c2e::cli::WriteToStandardError(std::string(kUsageLine) +
                                 "\nTry 'c2e --help' for more information.\n");
  return kExitUsage;
}

// One option as Normalize knows it; long_name is the spelling it is rewritten to for CLI11.
struct OptionName {
  std::string_view long_name;
  char short_name;  // 0 for none
  bool takes_value;
};

// The options Normalize accepts, eleven in all; Run declares the same eleven to CLI11, so a name
// added here needs an add_option or add_flag there too.
constexpr OptionName kOptions[] = {
    {"output", 'o', true}, {"encoding", 0, true}, {"eol", 0, true}, {"strict", 0, false},
    {"quiet", 'q', false}, {"help", 'h', false},  {"version", 0, false},
    {"each-function", 'm', false}, {"directory", 'd', true}, {"full", 0, false},
    {"include-folder", 'I', true},
};

const OptionName* FindLong(std::string_view name) {
  for (const OptionName& option : kOptions) {
    if (option.long_name == name) return &option;
  }
  return nullptr;
}

const OptionName* FindShort(char name) {
  for (const OptionName& option : kOptions) {
    // Checking for 0 keeps long-only entries from matching.
    if (option.short_name != 0 && option.short_name == name) return &option;
  }
  return nullptr;
}

// Reads the command line with the syntax c2e has always accepted: "-qo OUT",
// "-oOUT", "--output OUT", "--output=OUT", "--" before a FILE that starts
// with "-", the last of a repeated option counting. Gives the same arguments
// in one spelling that CLI11 reads without guessing (--name=VALUE, then "--"
// and the FILEs), or the message for a command line that breaks the syntax:
// a missing or unexpected value (the last such), else the unknown options.
std::optional<std::string> Normalize(const std::vector<std::string>& args,
                                     std::vector<std::string>& normalized) {
  std::vector<std::string> files;
  std::vector<std::string> unknown;
  std::optional<std::string> value_error;
  // Appends one option as --name=VALUE; a null value gives a bare --name flag.
  auto add = [&](const OptionName& option, const std::string* value) {
    normalized.push_back("--" + std::string(option.long_name) +
                         (value != nullptr ? "=" + *value : std::string()));
  };
  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" (standard input), anything not starting with '-', and everything after "--" are
    // FILEs; they are collected and placed after every option at the end.
    if (options_ended || arg == "-" || !arg.starts_with('-')) {
      files.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg.starts_with("--")) {
      const std::size_t assign = arg.find('=');
      // For "--output=a.e" assign is 8 and the name is arg.substr(2, 6), "output"; without '=' the
      // count npos takes the rest of arg.
      const std::string name = arg.substr(2, assign == std::string::npos ? assign : assign - 2);
      const OptionName* option = FindLong(name);
      if (option == nullptr) {
        // Unknown names are gathered rather than refused at once, so the message can name all of
        // them.
        unknown.push_back(name);
      } else if (!option->takes_value) {
        if (assign != std::string::npos) {
          // A flag given a value, as in "--quiet=1", is an error; a later value error replaces
          // this one, since the last one counts.
          value_error = "Unexpected value after '" + arg.substr(0, assign) + "'.";
        } else {
          add(*option, nullptr);
        }
      } else if (assign != std::string::npos) {
        const std::string value = arg.substr(assign + 1);
        add(*option, &value);
      } else if (i + 1 == args.size()) {
        value_error = "Missing value after '" + arg + "'.";
      } else {
        // The next argument is the value even when it starts with '-', so "--output -x" writes to
        // "-x".
        add(*option, &args[++i]);
      }
    } else {
      // A group of short options; one that takes a value takes the rest of
      // the group (after an optional "=") or else the next argument.
      for (std::size_t pos = 1; pos < arg.size(); ++pos) {
        const OptionName* option = FindShort(arg[pos]);
        if (option == nullptr) {
          // Each unknown letter of a group is listed on its own: "-xy" names both x and y.
          unknown.push_back(arg.substr(pos, 1));
        } else if (!option->takes_value) {
          // A flag followed by '=' inside a group, as in "-q=1", ends the group with an error.
          if (pos + 1 < arg.size() && arg[pos + 1] == '=') {
            value_error = "Unexpected value after '" + arg.substr(0, pos + 1) + "'.";
            break;
          }
          add(*option, nullptr);
        } else {
          if (pos + 1 < arg.size()) {
            // Example: "-qoOUT" adds --quiet and then --output=OUT, and "-o=OUT" also gives OUT;
            // "-o=" gives an empty value, which Run later refuses as an empty OUT.
            const std::string value = arg.substr(arg[pos + 1] == '=' ? pos + 2 : pos + 1);
            add(*option, &value);
          } else if (i + 1 == args.size()) {
            value_error = "Missing value after '" + arg + "'.";
          } else {
            add(*option, &args[++i]);
          }
          // An option that takes a value ends the group, whichever way it took the value.
          break;
        }
      }
    }
  }
  // A value error is reported before any unknown options.
  if (value_error) return value_error;
  if (unknown.size() == 1) return "Unknown option '" + unknown.front() + "'.";
  if (unknown.size() > 1) {
    std::string message = "Unknown options: ";
    for (std::size_t k = 0; k < unknown.size(); ++k) {
      message += (k > 0 ? ", " : "") + unknown[k];
    }
    return message + ".";
  }
  // The "--" makes CLI11 take every FILE as positional, even "-" or a name that starts with '-'.
  normalized.push_back("--");
  normalized.insert(normalized.end(), files.begin(), files.end());
  return std::nullopt;
}

// The four-iterator std::equal is false when the lengths differ, so "utf-8x" does not match; each
// char is cast to unsigned char because std::tolower is undefined for negative values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Checks the syntax itself, lets CLI11 bind the values, then checks how the options combine before
// it starts a batch or a single filter run; each refusal returns kExitUsage through
// ReportUsageError.
int Run(const std::vector<std::string>& args) {
  std::vector<std::string> normalized;
  if (const auto error = Normalize(args, normalized)) return ReportUsageError(*error);

  CLI::App app("c2e");
  app.set_help_flag();  // kHelp is the help
  std::string output;
  std::string encoding = "utf-8";
  std::string eol = "crlf";
  std::string directory;
  bool each_function = false;
  bool full = false;
  bool strict = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
  // An empty value is a value ("-o ''" says "empty OUT"); the last of a
  // repeated option counts, as most Unix tools count it.
  for (auto [name, value] : {std::pair{"-o,--output", &output}, std::pair{"--encoding", &encoding},
                             std::pair{"--eol", &eol}, std::pair{"-d,--directory", &directory}}) {
    app.add_option(name, *value)
        ->expected(0, 1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
  // -I repeats, each folder counting, in the order given.
  std::vector<std::string> include_folders;
  // TakeAll keeps every -I folder, in order, unlike the TakeLast options above.
  app.add_option("-I,--include-folder", include_folders)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_flag("-m,--each-function", each_function);
  app.add_flag("--full", full);
  app.add_flag("--strict", strict);
  app.add_flag("-q,--quiet", quiet);
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  // Positional FILEs; Normalize has already put all of them after "--".
  app.add_option("FILE", files);
  try {
    // CLI11 takes the arguments last first.
    std::reverse(normalized.begin(), normalized.end());
    app.parse(normalized);
  } catch (const CLI::ParseError& error) {
    // An error that CLI11 still finds after Normalize also ends as a usage error.
    return ReportUsageError(error.what());
  }

  // Help and version come before every later check, so "c2e -h -d ''" prints the help rather than
  // refusing the empty DIR.
  if (help) return c2e::cli::PrintToStandardOutput(kHelp);
  if (version) return c2e::cli::PrintToStandardOutput("c2e " C2E_VERSION "\n");

  c2e::cli::FilterOptions options;
  options.quiet = quiet;
  options.strict = strict;
  options.each_function = each_function;
  options.full = full;
  options.include_folders = std::move(include_folders);
  // The loop reads options.include_folders, because the local vector was moved into it just
  // before.
  for (const std::string& folder : options.include_folders) {
    if (folder.empty()) return ReportUsageError("empty DIR of -I");
  }
  std::vector<std::string> inputs;
  for (const std::string& file : files) {
    // On POSIX each argument is kept as given; on Windows an argument with * or ? becomes its
    // matching files, sorted, or stays as it is when nothing matches.
    for (std::string& name : c2e::cli::ExpandWildcards(file)) inputs.push_back(std::move(name));
  }
  // Testing the count rather than the value means "-d ''" is seen, and then refused as an empty
  // DIR.
  const bool to_folder = app.count("--directory") > 0;
  if (to_folder) {
    if (directory.empty()) return ReportUsageError("empty DIR");
    if (app.count("--output") > 0) return ReportUsageError("-o and -d cannot be used together");
    if (inputs.empty()) return ReportUsageError("-d needs at least one FILE");
    if (const auto error = c2e::cli::CheckFolderInputs(inputs)) return ReportUsageError(*error);
  } else if (inputs.size() > 1 && app.count("--output") > 0) {
    return ReportUsageError("-o takes one FILE; use -d DIR for several");
  }
  // Only the first input goes into options; RunBatch receives the whole list.
  if (!inputs.empty()) options.input = inputs.front();
  if (app.count("--output") > 0) {
    options.output = output;
    // An -o given with an empty value counts as given and is refused here.
    if (options.output.empty()) return ReportUsageError("empty OUT");
  }

  // Names are compared ignoring case, so "UTF8", "Utf-8" and "CP936" are accepted as well.
  if (EqualsIgnoringCase(encoding, "utf-8") || EqualsIgnoringCase(encoding, "utf8")) {
    options.encoding = c2e::cli::Encoding::kUtf8;
  } else if (EqualsIgnoringCase(encoding, "gbk") || EqualsIgnoringCase(encoding, "cp936")) {
    options.encoding = c2e::cli::Encoding::kGbk;
  } else {
    return ReportUsageError("unknown encoding '" + encoding + "' (use utf-8 or gbk)");
  }

  if (EqualsIgnoringCase(eol, "crlf")) {
    options.line_breaks = c2e::cli::LineBreaks::kCrLf;
  } else if (EqualsIgnoringCase(eol, "lf")) {
    options.line_breaks = c2e::cli::LineBreaks::kLf;
  } else {
    return ReportUsageError("unknown line break '" + eol + "' (use crlf or lf)");
  }

  // Checked after every usage error, so a folder that does not exist gives kExitFailure rather
  // than kExitUsage.
  if (to_folder && !c2e::cli::IsDirectory(directory)) {
    c2e::cli::ReportError(directory + ": no such directory");
    return c2e::cli::kExitFailure;
  }

  try {
    // With -d, or with more than one FILE, the work goes to RunBatch; a single FILE or standard
    // input goes to RunFilter.
    if (to_folder || inputs.size() > 1) return c2e::cli::RunBatch(inputs, directory, options);
    return c2e::cli::RunFilter(options);
  } catch (const std::bad_alloc&) {
    // Unwinding has discarded the unfinished output file by now.
    c2e::cli::ReportError("not enough memory to convert the input");
    return c2e::cli::kExitFailure;
  }
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  // On Windows the arguments arrive as UTF-16 and are turned into UTF-8; the standard streams are
  // set to binary first, so CR LF is written exactly as given.
  c2e::cli::PrepareStandardStreams();
  return Run(c2e::cli::Utf8Arguments(argc, argv));
}
#else
int main(int argc, char** argv) {
  // On POSIX this restores the default SIGPIPE action before anything is written.
  c2e::cli::PrepareStandardStreams();
  return Run(std::vector<std::string>(argv, argv + argc));
}
#endif
