// The c2e program from the outside: arguments, standard streams, exit
// statuses and messages, and what it leaves on disk when it fails. Built for
// Windows, the same tests run against c2e.exe (under Wine here).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include "cli/gbk.h"
#include "process.h"

namespace c2e::cli::testing {
namespace {

namespace fs = std::filesystem;

using ::testing::Combine;
using ::testing::TestParamInfo;
using ::testing::Values;

const std::string kBom = "\xEF\xBB\xBF";
const std::string kPreviousOutput = "previous result\r\n";

std::string Golden(const std::string& name) {
  return ReadFileBytes(fs::u8path(C2E_GOLDEN_DIR) / name);
}

// Built anew rather than replaced in place, which would move the rest of
// a text of megabytes at every line break.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string replaced;
  std::size_t begin = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos;
       at = text.find(from, begin)) {
    replaced.append(text.substr(begin, at - begin)).append(to);
    begin = at + from.size();
  }
  replaced.append(text.substr(begin));
  return replaced;
}

std::string ToLf(const std::string& text) { return ReplaceAll(text, "\r\n", "\n"); }

// Every other line break turned into a bare LF.
std::string MixLineBreaks(const std::string& crlf) {
  std::string mixed;
  int line = 0;
  for (char c : crlf) {
    if (c == '\n' && line++ % 2 == 1 && !mixed.empty() && mixed.back() == '\r') mixed.pop_back();
    mixed.push_back(c);
  }
  return mixed;
}

// The GBK converter has a table test of its own (gbk_test.cpp) against
// reviewed data, so it can make the GBK fixtures here.
std::string ToGbk(const std::string& utf8) {
  const Conversion gbk = EncodeGbk(utf8);
  EXPECT_FALSE(gbk.error_offset);
  return gbk.text;
}

// Every entry of a directory, hidden ones included, to catch a temporary
// file left behind.
std::vector<std::string> Listing(const fs::path& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(Utf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// The sample in three parts: its head up to the line after "{", its body,
// and its closing brace. Head, any number of bodies and tail make a valid
// input of any size.
struct SampleParts {
  std::string head, body, tail;
};

SampleParts SplitSample(bool lf) {
  std::string sample = Golden("sample.c");
  if (lf) sample = ToLf(sample);
  const std::size_t after_brace = sample.find('\n', sample.find('{')) + 1;
  const std::size_t body_end = sample.rfind('}');
  return {sample.substr(0, after_brace), sample.substr(after_brace, body_end - after_brace),
          sample.substr(body_end)};
}

std::string Repeated(const std::string& text, std::size_t times) {
  std::string repeated;
  repeated.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

std::string RepeatedSample(int repeats) {
  const SampleParts parts = SplitSample(false);
  return parts.head + Repeated(parts.body, static_cast<std::size_t>(repeats)) + parts.tail;
}

// Writes at least min_size bytes of repeated sample; returns the number of
// bodies written.
std::int64_t WriteRepeatedSample(const fs::path& path, std::int64_t min_size, bool lf) {
  const SampleParts parts = SplitSample(lf);
  const auto head = static_cast<std::int64_t>(parts.head.size());
  const auto tail = static_cast<std::int64_t>(parts.tail.size());
  const auto body = static_cast<std::int64_t>(parts.body.size());
  const std::int64_t repeats = std::max<std::int64_t>(1, (min_size - head - tail + body - 1) / body);
  std::ofstream file(path, std::ios::binary);
  file << parts.head;
  constexpr std::int64_t kBlock = 4096;
  const std::string block = Repeated(parts.body, kBlock);
  std::int64_t written = 0;
  for (; written + kBlock <= repeats; written += kBlock) file << block;
  for (; written < repeats; ++written) file << parts.body;
  file << parts.tail;
  file.close();
  EXPECT_TRUE(file.good());
  return repeats;
}

// A fresh folder per test, removed with everything in it afterwards.
class C2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("c2e-test-" + std::to_string(random()));
    ASSERT_TRUE(fs::create_directory(dir_));
  }
  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
      if (entry.is_directory(ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(dir_, ignored);
  }
  fs::path Path(const std::string& name) const { return dir_ / fs::u8path(name); }
  std::string Arg(const std::string& name) const { return Utf8(Path(name)); }
  // Replaces {dir}, {in} and {out} in an argument or a message.
  std::string Expand(std::string text) const {
    text = ReplaceAll(text, "{in}", Arg("in.c"));
    text = ReplaceAll(text, "{out}", Arg("out.e"));
    return ReplaceAll(text, "{dir}", Utf8(dir_));
  }
  std::vector<std::string> Expand(const std::vector<std::string>& args) const {
    std::vector<std::string> expanded;
    for (const std::string& arg : args) expanded.push_back(Expand(arg));
    return expanded;
  }
  RunOptions InDir() const {
    RunOptions options;
    options.working_directory = dir_;
    return options;
  }

  fs::path dir_;
};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// --- Conversions that succeed ----------------------------------------------

enum class Via { kFile, kStdin };

using GoldenParam = std::tuple<const char*, const char*, const char*, const char*, Via>;

class GoldenConversion : public C2eTest, public ::testing::WithParamInterface<GoldenParam> {};

// The fixtures through every encoding, input line-break style, output line
// break and way in, byte for byte.
TEST_P(GoldenConversion, MatchesFixture) {
  const auto [fixture, encoding, input_breaks, eol, via] = GetParam();
  const std::string source = Golden(std::string(fixture) + ".c");
  std::string input = source;
  if (input_breaks == std::string("lf")) input = ToLf(source);
  if (input_breaks == std::string("mixed")) input = MixLineBreaks(source);
  std::string expected = Golden(std::string(fixture) + ".e");
  if (eol == std::string("lf")) expected = ToLf(expected);

  // The notes on untranslated lines have tests of their own.
  std::vector<std::string> args{"--quiet"};
  if (encoding == std::string("gbk")) {
    input = ToGbk(input);
    expected = ToGbk(expected);
    args = Concat(args, {"--encoding", "gbk"});
  }
  if (eol == std::string("lf")) args = Concat(args, {"--eol", "lf"});

  RunResult result;
  if (via == Via::kFile) {
    WriteFileBytes(Path("in.c"), input);
    result = RunC2e(Concat(args, {Arg("in.c")}));
  } else {
    result = RunC2e(args, input);
  }
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_FALSE(result.killed_by_signal);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, expected);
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
  std::vector<std::string> args;
  bool from_stdin = false;
  bool to_out = false;  // the result goes to {out}, which exists beforehand
};

void PrintTo(const ArgumentForm& form, std::ostream* out) { *out << form.name; }

class ArgumentForms : public C2eTest, public ::testing::WithParamInterface<ArgumentForm> {};

// Ways of spelling the same conversion; each gives sample.e.
TEST_P(ArgumentForms, GiveTheFixture) {
  const ArgumentForm& form = GetParam();
  const std::string sample = Golden("sample.c");
  WriteFileBytes(Path("in.c"), sample);
  WriteFileBytes(Path("-in.c"), sample);
  WriteFileBytes(Path("out.e"), kPreviousOutput);
  const std::vector<std::string> before = Listing(dir_);

  const RunResult result = RunC2e(Concat({"-q"}, Expand(form.args)),
                                  form.from_stdin ? sample : std::string(), InDir());
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.err, "");
  const std::string expected = Golden("sample.e");
  if (form.to_out) {
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadFileBytes(Path("out.e")), expected);
  } else {
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(ReadFileBytes(Path("out.e")), kPreviousOutput);
  }
  EXPECT_EQ(Listing(dir_), before);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ArgumentForms,
    Values(ArgumentForm{"file", {"{in}"}},
           ArgumentForm{"relative_file", {"in.c"}},
           ArgumentForm{"dash_is_stdin", {"-"}, true},
           ArgumentForm{"no_file_is_stdin", {}, true},
           ArgumentForm{"short_output", {"-o", "{out}", "{in}"}, false, true},
           ArgumentForm{"joined_short_output", {"-o{out}", "{in}"}, false, true},
           ArgumentForm{"grouped_short_options", {"-qo", "{out}", "{in}"}, false, true},
           ArgumentForm{"long_output", {"--output={out}", "{in}"}, false, true},
           ArgumentForm{"output_after_file", {"{in}", "--output", "out.e"}, false, true},
           ArgumentForm{"stdin_to_output", {"-o", "{out}"}, true, true},
           ArgumentForm{"dash_output_is_stdout", {"-o", "-", "{in}"}},
           ArgumentForm{"last_output_counts", {"-o", "other.e", "-o", "{out}", "{in}"}, false,
                        true},
           ArgumentForm{"encoding_upper_case", {"--encoding=UTF-8", "{in}"}},
           ArgumentForm{"encoding_without_dash", {"--encoding", "utf8", "{in}"}},
           ArgumentForm{"last_eol_counts", {"--eol", "lf", "--eol=CRLF", "{in}"}},
           ArgumentForm{"file_named_like_an_option", {"--", "-in.c"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Chinese file names in and out, as E projects have them; on Windows they
// reach c2e.exe only through the wide-character command line and file calls.
TEST_F(C2eTest, ChineseFileNames) {
  WriteFileBytes(Path("测试.c"), Golden("sample.c"));
  const RunResult result = RunC2e({"-q", "测试.c", "-o", "结果.e"}, {}, InDir());
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(ReadFileBytes(Path("结果.e")), Golden("sample.e"));

  const RunResult missing = RunC2e({"缺少.c"}, {}, InDir());
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "c2e: 缺少.c: No such file or directory\n");
}

// --full gives the full translation's text and notes, and composes with -o,
// --strict and --each-function; the default stays as it is.
TEST_F(C2eTest, FullTranslation) {
  WriteFileBytes(Path("sort.c"), Golden("full/sort.c"));
  const RunResult sorted = RunC2e({"--full", "sort.c", "-o", "sort.e"}, {}, InDir());
  ASSERT_EQ(sorted.exit_code, 0) << Describe(sorted);
  EXPECT_EQ(ReadFileBytes(Path("sort.e")), Golden("full/sort.e"));
  EXPECT_EQ(sorted.err, "");

  // A header that is not found is named in a note and leaves no C behind.
  const std::string kept = "#include \"x.h\"\nint f(int *p) {\ngoto a;\na: return 1;\n}\n";
  const RunResult strict = RunC2e({"--full", "--strict", "-m"}, kept);
  EXPECT_EQ(strict.exit_code, 3) << Describe(strict);
  EXPECT_TRUE(strict.out.starts_with(".版本 2\r\n\r\n' #include \"x.h\"\r\n")) << strict.out;
  EXPECT_EQ(strict.err,
            "-:3: note: header not read 'x.h': ' #include \"x.h\"\n"
            "-:8: note: goto 'goto a;': ' C: goto a;\n"
            "-:9: note: label 'a:': ' C: a:\n"
            "c2e: -: 2 lines left untranslated\n");

  const RunResult quiet = RunC2e({"--full", "-q"}, kept);
  EXPECT_EQ(quiet.exit_code, 0);
  EXPECT_EQ(quiet.err, "");

  // A note on a line of E is printed, but leaves nothing untranslated.
  const RunResult called = RunC2e({"--full", "--strict", "-m"}, "void f(int n) {\nLog(n);\n}\n");
  EXPECT_EQ(called.exit_code, 0) << Describe(called);
  EXPECT_EQ(called.err,
            "-:6: note: subroutine defined elsewhere 'Log': Log (n)\n"
            "c2e: -: 0 lines left untranslated\n");
}

// --full reads the headers of "#include "NAME"" beside the file, then in
// the -I folders, each once and their own includes first; what the file
// uses of them comes before its subroutines, and a missing one is a note.
TEST_F(C2eTest, FullTranslationReadsHeaders) {
  fs::create_directories(Path("lib") / "include");
  WriteFileBytes(Path("lib") / "vec2.c", Golden("full/headers/vec2.c"));
  WriteFileBytes(Path("lib") / "include" / "geometry.h", Golden("full/headers/include/geometry.h"));
  WriteFileBytes(Path("lib") / "include" / "scalar.h", Golden("full/headers/include/scalar.h"));
  const RunResult whole = RunC2e({"--full", "-I", "lib/include", "lib/vec2.c"}, {}, InDir());
  ASSERT_EQ(whole.exit_code, 0) << Describe(whole);
  EXPECT_EQ(whole.out, Golden("full/headers/vec2.e"));
  EXPECT_EQ(whole.err,
            "lib/vec2.c:22: note: header not read 'config.h': ' #include \"config.h\"\n"
            "c2e: lib/vec2.c: 0 lines left untranslated\n");

  // Without -I the headers are not found: their names are noted, and the
  // file is converted all the same.
  const RunResult alone = RunC2e({"--full", "-q", "lib/vec2.c"}, {}, InDir());
  ASSERT_EQ(alone.exit_code, 0) << Describe(alone);
  EXPECT_EQ(alone.out.find(".数据类型 Vec2"), std::string::npos);
  EXPECT_NE(alone.out.find(".子程序 Classify"), std::string::npos);

  // Beside the file comes first; a header that includes itself is read once.
  WriteFileBytes(Path("lib") / "geometry.h",
                 "#include \"geometry.h\"\ntypedef struct { double x, y; } Vec2;\n");
  const RunResult beside = RunC2e({"--full", "-q", "-I", "lib/include", "lib/vec2.c"}, {}, InDir());
  ASSERT_EQ(beside.exit_code, 0) << Describe(beside);
  EXPECT_NE(beside.out.find(".成员 x, 双精度小数型"), std::string::npos) << beside.out;

  // One header under two names: "b.h" beside the header that includes it,
  // "sub/b.h" of the file through -I. Read once, and not named as missing.
  fs::create_directories(Path("two") / "inc" / "sub");
  WriteFileBytes(Path("two") / "inc" / "sub" / "b.h", "typedef struct { int n; } Count;\n");
  WriteFileBytes(Path("two") / "inc" / "sub" / "c.h", "#include \"b.h\"\n#define LIMIT 3\n");
  WriteFileBytes(Path("two") / "main.c",
                 "#include \"sub/c.h\"\n#include \"sub/b.h\"\nint Next(Count *c) { return c->n + LIMIT; }\n");
  const RunResult twice = RunC2e({"--full", "-I", "two/inc", "two/main.c"}, {}, InDir());
  ASSERT_EQ(twice.exit_code, 0) << Describe(twice);
  EXPECT_EQ(twice.err, "");
  EXPECT_NE(twice.out.find(".数据类型 Count"), std::string::npos) << twice.out;
}

// cmd.exe passes "*.c" on as it is, so c2e.exe expands it; POSIX shells
// expand it themselves, and there c2e takes it as a file name.
TEST_F(C2eTest, Wildcards) {
  WriteFileBytes(Path("one.c"), Golden("sample.c"));
  WriteFileBytes(Path("two.txt"), "");
  const RunResult one = RunC2e({"-q", "*.c"}, {}, InDir());
  const RunResult none = RunC2e({"-q", "*.h"}, {}, InDir());
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.err, "c2e: *.h: No such file or directory\n");
#ifdef _WIN32
  ASSERT_EQ(one.exit_code, 0) << Describe(one);
  EXPECT_EQ(one.out, Golden("sample.e"));
  // Every match is a FILE of its own.
  WriteFileBytes(Path("three.c"), Golden("scale.c"));
  fs::create_directory(Path("out"));
  const RunResult two = RunC2e({"-q", "-d", "out", "*.c"}, {}, InDir());
  EXPECT_EQ(two.exit_code, 0) << Describe(two);
  EXPECT_EQ(ReadFileBytes(Path("out/one.e")), Golden("sample.e"));
  EXPECT_EQ(ReadFileBytes(Path("out/three.e")), Golden("scale.e"));
#else
  EXPECT_EQ(one.exit_code, 1);
  EXPECT_EQ(one.err, "c2e: *.c: No such file or directory\n");
#endif
}

TEST_F(C2eTest, ReplacesTheTargetOfASymlinkedOutput) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need privileges on Windows";
#endif
  WriteFileBytes(Path("in.c"), Golden("sample.c"));
  WriteFileBytes(Path("out.e"), kPreviousOutput);
  fs::create_symlink(Path("out.e"), Path("link.e"));
  const RunResult result = RunC2e(Expand(std::vector<std::string>{"{in}", "-o", "{dir}/link.e"}));
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_TRUE(fs::is_symlink(Path("link.e")));
  EXPECT_EQ(ReadFileBytes(Path("out.e")), Golden("sample.e"));
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"in.c", "link.e", "out.e"}));
}

#ifndef _WIN32
// The result replaces OUT with the permissions OUT had; a new OUT gets those
// of any new file.
TEST_F(C2eTest, KeepsThePermissionsOfTheOutput) {
  WriteFileBytes(Path("in.c"), Golden("sample.c"));
  WriteFileBytes(Path("out.e"), kPreviousOutput);
  fs::permissions(Path("out.e"), fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read);
  ASSERT_EQ(RunC2e(Expand(std::vector<std::string>{"-q", "{in}", "-o", "{out}"})).exit_code, 0);
  EXPECT_EQ(fs::status(Path("out.e")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_EQ(RunC2e(Expand(std::vector<std::string>{"-q", "{in}", "-o", "{dir}/new.e"})).exit_code,
            0);
  EXPECT_EQ(static_cast<mode_t>(fs::status(Path("new.e")).permissions()), 0666 & ~mask);
}
#endif

struct EdgeInput {
  const char* name;
  std::string input;
  std::string expected;
};

void PrintTo(const EdgeInput& edge, std::ostream* out) { *out << edge.name; }

class EdgeInputs : public C2eTest, public ::testing::WithParamInterface<EdgeInput> {};

TEST_P(EdgeInputs, ConvertFromFileAndStdin) {
  WriteFileBytes(Path("in.c"), GetParam().input);
  for (const RunResult& result : {RunC2e({"-q", Arg("in.c")}), RunC2e({"-q"}, GetParam().input)}) {
    EXPECT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, GetParam().expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeInputs,
    Values(EdgeInput{"empty", "", ""},
           EdgeInput{"bom_only", kBom, ""},
           EdgeInput{"bom_dropped", kBom + Golden("sample.c"), Golden("sample.e")},
           EdgeInput{"bom_dropped_lf", kBom + ToLf(Golden("scale.c")), Golden("scale.e")}),
    [](const auto& info) { return std::string(info.param.name); });

// The help is what the manual page is made of: it stays as reviewed, byte
// for byte (tests/cli/help.txt).
TEST_F(C2eTest, HelpAndVersion) {
  const std::string expected_help = ReadFileBytes(fs::u8path(C2E_TEST_DIR) / "help.txt");
  for (const char* option : {"--help", "-h", "-qh"}) {
    SCOPED_TRACE(option);
    const RunResult help = RunC2e({option, "--encoding", "unknown"});
    EXPECT_EQ(help.exit_code, 0) << Describe(help);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out, expected_help);
  }

  const RunResult version = RunC2e({"--version"});
  EXPECT_EQ(version.exit_code, 0) << Describe(version);
  EXPECT_EQ(version.out, "c2e " C2E_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

// --- Refused inputs ----------------------------------------------------------

struct BadInput {
  const char* name;
  std::string bytes;
  std::vector<std::string> args;
  std::string message;  // after "c2e: NAME: "
};

void PrintTo(const BadInput& bad, std::ostream* out) { *out << bad.name; }

std::string InsertAt(std::string text, std::size_t at, const std::string& bytes) {
  return text.insert(at, bytes);
}

std::size_t FirstNonAscii(const std::string& bytes) {
  return static_cast<std::size_t>(
      std::find_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; }) -
      bytes.begin());
}

std::string Utf8Error(std::size_t offset) {
  return "not valid UTF-8 at byte offset " + std::to_string(offset) +
         "; if the file is GBK, use --encoding gbk";
}

std::string GbkError(std::size_t offset) {
  return "not valid GBK at byte offset " + std::to_string(offset) +
         "; if the file is UTF-8, use --encoding utf-8";
}

std::string BinaryError(std::size_t offset) {
  return "binary input (a NUL byte at byte offset " + std::to_string(offset) +
         "); c2e converts C source text";
}

std::vector<BadInput> MakeBadInputs() {
  const std::string sample = Golden("sample.c");
  const std::string gbk = ToGbk(sample);
  const std::string program = ReadFileBytes(fs::u8path(C2E_PATH));
  const std::vector<std::string> as_gbk{"--encoding", "gbk"};
  return {
      {"utf8_bad_byte_in_middle", InsertAt(sample, 100, "\xFF"), {}, Utf8Error(100)},
      {"utf8_cut_short_at_end", sample + "\xE5\x8D", {}, Utf8Error(sample.size())},
      {"gbk_file_read_as_utf8", gbk, {}, Utf8Error(FirstNonAscii(gbk))},
      {"gbk_bad_byte_in_middle", InsertAt(gbk, 100, "\xFF"), as_gbk, GbkError(100)},
      {"gbk_bad_trail_in_middle", InsertAt(gbk, 50, "\x81 "), as_gbk, GbkError(50)},
      {"gbk_cut_short_at_end", gbk + "\xB5", as_gbk, GbkError(gbk.size())},
      {"utf8_with_bom_read_as_gbk", kBom + sample, as_gbk,
       "starts with a UTF-8 byte-order mark, so it is not GBK; use --encoding utf-8"},
      {"nul_byte", InsertAt(sample, 200, std::string(1, '\0')), {}, BinaryError(200)},
      {"nul_byte_gbk", InsertAt(gbk, 30, std::string(1, '\0')), as_gbk, BinaryError(30)},
      {"binary_file", program, {}, BinaryError(program.find('\0'))},
  };
}

class BadInputs : public C2eTest, public ::testing::WithParamInterface<BadInput> {};

// Refused with the offset of the first bad byte, exit 1, nothing written,
// an existing output file untouched and no temporary file left behind.
TEST_P(BadInputs, AreRefusedAndLeaveOutputAlone) {
  const BadInput& bad = GetParam();
  WriteFileBytes(Path("in.c"), bad.bytes);
  WriteFileBytes(Path("out.e"), kPreviousOutput);
  const std::vector<std::string> before = Listing(dir_);

  const RunResult to_file =
      RunC2e(Concat(bad.args, Expand(std::vector<std::string>{"-o", "{out}", "{in}"})));
  EXPECT_EQ(to_file.exit_code, 1) << Describe(to_file);
  EXPECT_EQ(to_file.err, Expand("c2e: {in}: " + bad.message + "\n"));
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(ReadFileBytes(Path("out.e")), kPreviousOutput);
  EXPECT_EQ(Listing(dir_), before);

  const RunResult from_stdin = RunC2e(bad.args, bad.bytes);
  EXPECT_EQ(from_stdin.exit_code, 1) << Describe(from_stdin);
  EXPECT_EQ(from_stdin.err, "c2e: standard input: " + bad.message + "\n");
  EXPECT_EQ(from_stdin.out, "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputs, ::testing::ValuesIn(MakeBadInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Files that cannot be read or written ------------------------------------

struct FileError {
  const char* name;
  std::vector<std::string> args;
  std::string message;          // all of standard error
  const char* stdin_file = "";  // a file standard input reads, if any
  bool needs_non_root = false;  // root may write anywhere
};

void PrintTo(const FileError& error, std::ostream* out) { *out << error.name; }

const std::string kSameFile =
    ": is the input file as well; writing the result there would destroy the input\n";

class FileErrors : public C2eTest, public ::testing::WithParamInterface<FileError> {};

TEST_P(FileErrors, ExitOneAndChangeNothing) {
  const FileError& error = GetParam();
#ifdef _WIN32
  GTEST_SKIP() << "the cases rely on POSIX links and permissions";
#else
  if (error.needs_non_root && ::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
#endif
  const std::string sample = Golden("sample.c");
  WriteFileBytes(Path("in.c"), sample);
  WriteFileBytes(Path("out.e"), kPreviousOutput);
  ASSERT_TRUE(fs::create_directory(Path("sub")));
  ASSERT_TRUE(fs::create_directory(Path("locked")));
  WriteFileBytes(Path("locked/out.e"), kPreviousOutput);
  fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_symlink(Path("in.c"), Path("link.c"));
  fs::create_hard_link(Path("in.c"), Path("hard.c"));
  const std::vector<std::string> before = Listing(dir_);

  RunOptions options;
  if (*error.stdin_file != '\0') options.stdin_file = fs::u8path(Expand(error.stdin_file));
  const RunResult result = RunC2e(Expand(error.args), {}, options);
  EXPECT_EQ(result.exit_code, 1) << Describe(result);
  EXPECT_EQ(result.err, Expand(error.message));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFileBytes(Path("in.c")), sample);
  EXPECT_EQ(ReadFileBytes(Path("out.e")), kPreviousOutput);
  EXPECT_EQ(ReadFileBytes(Path("locked/out.e")), kPreviousOutput);
  EXPECT_EQ(Listing(dir_), before);
  EXPECT_EQ(Listing(Path("locked")), std::vector<std::string>{"out.e"});
  EXPECT_TRUE(fs::is_symlink(Path("link.c")));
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

// The same-file guard on Windows, where files have an identity of their own
// instead of an inode (GetFileInformationByHandle).
TEST_F(C2eTest, RefusesToWriteOverTheInput) {
  WriteFileBytes(Path("in.c"), Golden("sample.c"));
  fs::create_directory(Path("sub"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"{in}", "-o", "{in}"},
        std::vector<std::string>{"{in}", "-o", "{dir}/sub/../in.c"}}) {
    const RunResult result = RunC2e(Expand(args));
    EXPECT_EQ(result.exit_code, 1) << Describe(result);
    EXPECT_EQ(result.err, "c2e: " + Expand(args[2]) + kSameFile);
  }
  RunOptions stdin_in;
  stdin_in.stdin_file = Path("in.c");
  const RunResult from_stdin = RunC2e(Expand(std::vector<std::string>{"-o", "{in}"}), {}, stdin_in);
  EXPECT_EQ(from_stdin.exit_code, 1) << Describe(from_stdin);
  EXPECT_EQ(ReadFileBytes(Path("in.c")), Golden("sample.c"));
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"in.c", "sub"}));
}

// --- Command lines that make no sense ---------------------------------------

struct UsageError {
  const char* name;
  std::vector<std::string> args;
  std::string message;
};

void PrintTo(const UsageError& error, std::ostream* out) { *out << error.name; }

class UsageErrors : public C2eTest, public ::testing::WithParamInterface<UsageError> {};

TEST_P(UsageErrors, ExitTwoWithTheUsageLine) {
  WriteFileBytes(Path("in.c"), Golden("sample.c"));
  WriteFileBytes(Path("out.e"), kPreviousOutput);
  const RunResult result = RunC2e(Expand(GetParam().args), Golden("sample.c"));
  EXPECT_EQ(result.exit_code, 2) << Describe(result);
  EXPECT_EQ(result.err, "c2e: " + Expand(GetParam().message) +
                            "\nUsage: c2e [options] [FILE...]\nTry 'c2e --help' for more information.\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFileBytes(Path("out.e")), kPreviousOutput);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, UsageErrors,
    Values(UsageError{"unknown_long_option", {"--frobnicate", "{in}"},
                      "Unknown option 'frobnicate'."},
           UsageError{"unknown_short_option", {"-x"}, "Unknown option 'x'."},
           UsageError{"unknown_options", {"--out", "{out}", "-vq", "{in}"},
                      "Unknown options: out, v."},
           UsageError{"unknown_before_help", {"--frobnicate", "--help"},
                      "Unknown option 'frobnicate'."},
           UsageError{"bad_eol", {"--eol", "cr", "-o", "{out}", "{in}"},
                      "unknown line break 'cr' (use crlf or lf)"},
           UsageError{"bad_encoding", {"--encoding=latin1", "-o", "{out}", "{in}"},
                      "unknown encoding 'latin1' (use utf-8 or gbk)"},
           UsageError{"empty_encoding", {"--encoding=", "{in}"},
                      "unknown encoding '' (use utf-8 or gbk)"},
           UsageError{"two_files_one_output", {"{in}", "{in}", "-o", "{out}"},
                      "-o takes one FILE; use -d DIR for several"},
           UsageError{"folder_and_output", {"-d", "{dir}", "-o", "{out}", "{in}"},
                      "-o and -d cannot be used together"},
           UsageError{"folder_without_files", {"-d", "{dir}"}, "-d needs at least one FILE"},
           UsageError{"empty_folder", {"--directory=", "{in}"}, "empty DIR"},
           UsageError{"folder_and_standard_input", {"-d", "{dir}", "{in}", "-"},
                      "standard input (\"-\") cannot be converted into a folder"},
           UsageError{"folder_and_same_name", {"-d", "{dir}", "{in}", "{dir}/../in.c"},
                      "{in} and {dir}/../in.c would both be written to in.e"},
           UsageError{"output_without_value", {"{in}", "-o"}, "Missing value after '-o'."},
           UsageError{"grouped_output_without_value", {"{in}", "-qo"},
                      "Missing value after '-qo'."},
           UsageError{"missing_value_before_unknown", {"--frobnicate", "--eol"},
                      "Missing value after '--eol'."},
           UsageError{"empty_output", {"-o", "", "{in}"}, "empty OUT"},
           UsageError{"empty_long_output", {"--output=", "{in}"}, "empty OUT"},
           UsageError{"eol_without_value", {"--eol"}, "Missing value after '--eol'."},
           UsageError{"flag_with_value", {"--strict=yes", "{in}"},
                      "Unexpected value after '--strict'."},
           UsageError{"grouped_flag_with_value", {"-hq=1"}, "Unexpected value after '-hq'."}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Standard output ----------------------------------------------------------

#ifndef _WIN32

// "c2e big.c | head -c 10": once head has gone, c2e dies of SIGPIPE like any
// filter, silently (the shell prints its status, 128 + SIGPIPE). Run once
// plainly and once from a parent that left SIGPIPE ignored; c2e must not
// inherit that, or it would end with a write error.
TEST_F(C2eTest, EndsQuietlyWhenTheReaderGoesAway) {
  WriteRepeatedSample(Path("big.c"), 8 << 20, false);
  const std::string pipeline = "(\"$0\" \"$1\"; echo $? >&2) | head -c 10";
  const struct {
    const char* name;
    std::string script;
  } starts[] = {
      {"plain", pipeline},
      {"sigpipe_ignored_by_parent", "trap '' PIPE; " + pipeline},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.name);
    const RunResult result = RunProgram("/bin/sh", {"-c", start.script, C2E_PATH, Arg("big.c")});
    EXPECT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_EQ(result.out, Golden("sample.e").substr(0, 10));
    EXPECT_EQ(result.err, std::to_string(128 + SIGPIPE) + "\n");
  }
}

// A write failure is an error, never a success.
TEST_F(C2eTest, ReportsAFailedWriteToStandardOutput) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFileBytes(Path("in.c"), Golden("sample.c"));
  RunOptions to_full;
  to_full.stdout_file = "/dev/full";
  const RunResult result = RunC2e({Arg("in.c")}, {}, to_full);
  EXPECT_EQ(result.exit_code, 1) << Describe(result);
  EXPECT_EQ(result.err, "c2e: standard output: No space left on device\n");
}

// An output that is not a regular file (here a FIFO) is written directly:
// replacing it with a renamed temporary file would be wrong, and fatal for
// /dev/null.
TEST_F(C2eTest, WritesIntoAFifoInsteadOfReplacingIt) {
  WriteFileBytes(Path("in.c"), Golden("sample.c"));
  ASSERT_EQ(::mkfifo(Path("out.fifo").c_str(), 0600), 0);
  // cat reads the FIFO onto the shell's standard output meanwhile.
  const RunResult result = RunProgram(
      "/bin/sh",
      {"-c", "cat \"$0\" & \"$1\" \"$2\" -o \"$0\"; status=$?; wait; exit $status",
       Arg("out.fifo"), C2E_PATH, Arg("in.c")});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, Golden("sample.e"));
  EXPECT_TRUE(fs::is_fifo(Path("out.fifo")));
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"in.c", "out.fifo"}));
}

#endif  // !_WIN32

// --- Notes on untranslated lines ------------------------------------------------

// The sample leaves four lines untranslated: the notes name them in the
// compilers' form, with "-" for standard input, then one summary line.
TEST_F(C2eTest, NotesNameTheUntranslatedLines) {
  const std::string notes = Golden("sample.notes");
  const RunResult from_stdin = RunC2e({}, Golden("sample.c"));
  ASSERT_EQ(from_stdin.exit_code, 0) << Describe(from_stdin);
  EXPECT_EQ(from_stdin.out, Golden("sample.e"));
  EXPECT_EQ(from_stdin.err, notes + "c2e: -: 4 lines left untranslated\n");

  // A file is named as given; GBK and LF output change neither lines nor notes.
  WriteFileBytes(Path("in.c"), ToGbk(Golden("sample.c")));
  const RunResult from_file = RunC2e({"--encoding=gbk", "--eol=lf", "in.c"}, {}, InDir());
  ASSERT_EQ(from_file.exit_code, 0) << Describe(from_file);
  EXPECT_EQ(from_file.err,
            ReplaceAll(notes, "-:", "in.c:") + "c2e: in.c: 4 lines left untranslated\n");
}

// A large input goes through two threads when its text is written as it
// stands, and through one with --eol lf: the same lines and the same notes,
// numbered as in the whole text, and the same status, to a file and to a
// pipe alike.
TEST_F(C2eTest, TwoThreadsGiveWhatOneGives) {
  // Large enough for over a megabyte of notes, which are printed while the
  // old big.e is let go of on another thread.
  WriteRepeatedSample(Path("big.c"), 5 << 19, false);
  // Declarations, noted ones among them, of several megabytes in each part:
  // they are written out a piece at a time and noted apart, and made ahead
  // on another thread.
  // Each name is numbered, so that the parts' declarations differ.
  std::string declarations = "void f()\n{\n";
  for (int n = 0; declarations.size() < (std::size_t{3} << 20); ++n) {
    declarations.append("float x").append(std::to_string(n));
    declarations += ";float for;x = 1;\nfloat y = 2; float if;\n";
  }
  WriteFileBytes(Path("decls.c"), declarations + "}\n");
  // The statements are noted a megabyte at a time, by whichever thread is
  // free, each stretch numbered after the lines before it: here a megabyte
  // with nothing to note, then a line longer than a megabyte with a noted
  // word at its end, then notes on every other line.
  std::string lines = "void f()\n{\n";
  while (lines.size() < (std::size_t{5} << 18)) lines += "x = 1;\n";
  lines += "y = ";
  while (lines.size() < (std::size_t{3} << 20)) lines += "b + ";
  lines += "for;\n";
  while (lines.size() < (std::size_t{9} << 19)) lines += "float if; z = 2;\n";
  WriteFileBytes(Path("lines.c"), lines + "}\n");
  // A note on every short line: notes six times as long as the input, more
  // than the memory the threads begin to format them into.
  std::string dense = "void f()\n{\n";
  while (dense.size() < (std::size_t{2} << 20)) dense += "a==b;\n";
  WriteFileBytes(Path("dense.c"), dense + "}\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {"notes", {}, 0},
      {"quiet", {"--quiet"}, 0},
      {"strict", {"--strict"}, 3},
      {"strict_quiet", {"--strict", "--quiet"}, 3},
  };
  for (const std::string input : {"big.c", "decls.c", "lines.c", "dense.c"}) {
    WriteFileBytes(Path("big.e"), "an older result\n");
    for (const auto& c : cases) {
      SCOPED_TRACE(input + " " + c.name);
      const RunResult one = RunC2e(Concat(c.args, {"--eol", "lf", Arg(input)}));
      const RunResult two = RunC2e(Concat(c.args, {Arg(input)}));
      const RunResult to_file = RunC2e(Concat(c.args, {Arg(input), "-o", Arg("big.e")}));
      EXPECT_EQ(one.exit_code, c.exit_code) << Describe(one);
      EXPECT_EQ(two.exit_code, c.exit_code) << Describe(two);
      EXPECT_EQ(to_file.exit_code, c.exit_code) << Describe(to_file);
      // Compared whole, but not printed whole: they are megabytes long.
      EXPECT_TRUE(ReplaceAll(two.out, "\r\n", "\n") == one.out);
      EXPECT_TRUE(ReadFileBytes(Path("big.e")) == two.out);
      EXPECT_TRUE(two.err == one.err && to_file.err == one.err) << one.err.substr(0, 200);
    }
  }
}

// A large output that is replaced has its cached pages let go of while the
// new text is written, on another thread: the new text is what it would be
// anyway.
TEST_F(C2eTest, ReplacesALargeOutputWhoseCacheIsDropped) {
  WriteRepeatedSample(Path("big.c"), 5 << 19, false);
  WriteFileBytes(Path("big.e"), std::string(std::size_t{20} << 20, 'x'));
  const RunResult to_stdout = RunC2e({"-q", Arg("big.c")});
  const RunResult to_file = RunC2e({"-q", Arg("big.c"), "-o", Arg("big.e")});
  EXPECT_EQ(to_file.exit_code, 0) << Describe(to_file);
  EXPECT_TRUE(ReadFileBytes(Path("big.e")) == to_stdout.out);
}

struct NotesCase {
  const char* name;
  std::vector<std::string> args;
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
  WriteFileBytes(Path("out.e"), kPreviousOutput);
  const RunResult result =
      RunC2e(Concat(c.args, {"-o", Arg("out.e")}), Golden(std::string(c.fixture) + ".c"));
  EXPECT_EQ(result.exit_code, c.exit_code) << Describe(result);
  EXPECT_EQ(!result.err.empty(), c.notes) << Describe(result);
  EXPECT_EQ(ReadFileBytes(Path("out.e")), Golden(std::string(c.fixture) + ".e"));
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
  constexpr std::int64_t kSize = std::int64_t{256} << 20;
  std::int64_t sizes[4] = {};
  std::string small_result;
  for (int k = 1; k <= 3; ++k) {
    const RunResult result = RunC2e({}, RepeatedSample(k));
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    sizes[k] = static_cast<std::int64_t>(result.out.size());
    small_result = result.out;
  }
  const std::int64_t per_repeat = sizes[2] - sizes[1];
  ASSERT_EQ(sizes[3] - sizes[2], per_repeat);

  const std::int64_t repeats = WriteRepeatedSample(Path("big.c"), kSize, true);
  ASSERT_GE(static_cast<std::int64_t>(fs::file_size(Path("big.c"))), kSize);
  WriteFileBytes(Path("big.e"), kPreviousOutput);
  const RunResult result =
      RunC2e(Expand(std::vector<std::string>{"--quiet", "{dir}/big.c", "-o", "{dir}/big.e"}));
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.err, "");
  fs::remove(Path("big.c"));

  std::ifstream output(Path("big.e"), std::ios::binary);
  ASSERT_TRUE(output);
  const auto size = static_cast<std::int64_t>(fs::file_size(Path("big.e")));
  EXPECT_EQ(size, sizes[1] + (repeats - 1) * per_repeat);
  // The function head, up to the first ".局部变量" line.
  const std::string sample_e = Golden("sample.e");
  const std::string header = sample_e.substr(0, sample_e.find("\r\n.\xE5\xB1\x80") + 2);
  std::string head(header.size(), '\0');
  output.read(head.data(), static_cast<std::streamsize>(head.size()));
  EXPECT_EQ(head, header);
  constexpr std::int64_t kTailSize = 400;
  output.seekg(size - kTailSize);
  std::string tail(kTailSize, '\0');
  output.read(tail.data(), kTailSize);
  EXPECT_EQ(tail, small_result.substr(small_result.size() - kTailSize));
}

}  // namespace
}  // namespace c2e::cli::testing
