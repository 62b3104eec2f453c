// Whole files (--each-function) and many files in one run (-d DIR, or
// several FILEs to standard output), driving the built c2e program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cli/gbk.h"
#include "process.h"

namespace c2e::cli::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPreviousOutput = "previous result\r\n";
const std::string kNotUtf8 = "void f() { x = \"\xC3\x28\"; }\r\n";

std::string Golden(const std::string& name) {
  return ReadFileBytes(fs::u8path(C2E_GOLDEN_DIR) / fs::u8path(name));
}

std::string ToLf(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The summary line that ends the notes of tests/golden/files/whole.c.
std::string WholeSummary(const std::string& name) {
  return "c2e: " + name +
         ": 3 lines left untranslated, 7 pieces that are not functions kept as comments\n";
}

// A fresh folder per test with an empty out/ in it, removed afterwards;
// c2e runs in it.
class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("c2e-batch-test-" + std::to_string(random()));
    ASSERT_TRUE(fs::create_directory(dir_));
    ASSERT_TRUE(fs::create_directory(dir_ / "out"));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  void Write(const std::string& name, const std::string& bytes) const {
    WriteFileBytes(dir_ / fs::u8path(name), bytes);
  }
  std::string Read(const std::string& name) const { return ReadFileBytes(dir_ / fs::u8path(name)); }
  // Every entry of out/, hidden ones included, to catch a temporary file
  // left behind.
  std::vector<std::string> Outputs() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
      names.push_back(Utf8(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  RunResult Run(const std::vector<std::string>& args, const std::string& input = {}) const {
    RunOptions options;
    options.working_directory = dir_;
    return RunC2e(args, input, options);
  }

  fs::path dir_;
};

// --- --each-function ---------------------------------------------------------

// The done-criterion on the golden whole file: each function's own
// conversion, in order, the rest as E comments, all of it noted. The engine
// tests prove the parts; this proves c2e writes them, whatever the way in.
TEST_F(BatchTest, EachFunctionWritesTheGoldenWholeFile) {
  const std::string source = Golden("files/whole.c");
  const std::string want = Golden("files/whole.e");
  const std::string notes = Golden("files/whole.notes");

  const RunResult from_stdin = Run({"--each-function"}, source);
  EXPECT_EQ(from_stdin.exit_code, 0) << Describe(from_stdin);
  EXPECT_EQ(from_stdin.out, want);
  EXPECT_EQ(from_stdin.err, notes + WholeSummary("-"));

  // A named LF file, LF output: the same notes under the file's name.
  Write("whole.c", ToLf(source));
  const RunResult from_file = Run({"-m", "--eol=lf", "whole.c"});
  EXPECT_EQ(from_file.exit_code, 0) << Describe(from_file);
  EXPECT_EQ(from_file.out, ToLf(want));
  const std::string named = ReplaceAll(notes, "-:", "whole.c:");
  EXPECT_EQ(from_file.err, named + WholeSummary("whole.c"));
}

TEST_F(BatchTest, EachFunctionQuietAndStrict) {
  const std::string source = Golden("files/whole.c");
  const RunResult quiet = Run({"-mq"}, source);
  EXPECT_EQ(quiet.exit_code, 0) << Describe(quiet);
  EXPECT_TRUE(quiet.err.empty()) << Describe(quiet);
  const RunResult strict = Run({"-m", "--strict"}, source);
  EXPECT_EQ(strict.exit_code, 3) << Describe(strict);
  EXPECT_EQ(strict.out, Golden("files/whole.e"));

  // Functions and comments only: nothing to note, nothing for --strict.
  const RunResult clean =
      Run({"-m", "--strict"}, "// one\r\nvoid A(){a = 1;}\r\nvoid B(){b = 2;}\r\n");
  EXPECT_EQ(clean.exit_code, 0) << Describe(clean);
  EXPECT_EQ(clean.out, "' // one\r\n\r\n.子程序 A\r\na = 1\r\n\r\n.子程序 B\r\nb = 2\r\n");
  EXPECT_TRUE(clean.err.empty()) << Describe(clean);
}

// --- -d DIR ----------------------------------------------------------------

struct FolderCase {
  const char* name;
  std::vector<std::string> args;  // before the FILEs
  std::vector<const char*> files;
  int exit_code;
  // Each output of out/ by its fixture ("" for the previous content that a
  // failure must leave untouched); every other file of out/ must not exist.
  std::vector<std::pair<const char*, const char*>> outputs;
  std::vector<const char*> messages;  // each must be on standard error
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class FolderRun : public BatchTest, public ::testing::WithParamInterface<FolderCase> {};

// The inputs: sample.c, scale.c and whole.c from tests/golden, sub/sample.c
// (a second "sample"), bad.c (not UTF-8); missing.c does not exist. out/bad.e
// holds a previous result.
TEST_P(FolderRun, ConvertsEachFileAndReportsTheWorst) {
  const FolderCase& c = GetParam();
  ASSERT_TRUE(fs::create_directory(dir_ / "sub"));
  Write("sample.c", Golden("sample.c"));
  Write("sub/sample.c", Golden("sample.c"));
  Write("scale.c", Golden("scale.c"));
  Write("whole.c", Golden("files/whole.c"));
  Write("bad.c", kNotUtf8);
  Write("out/bad.e", kPreviousOutput);

  std::vector<std::string> args = c.args;
  for (const char* file : c.files) args.push_back(file);
  const RunResult result = Run(args);
  EXPECT_EQ(result.exit_code, c.exit_code) << Describe(result);
  for (const char* message : c.messages) {
    EXPECT_NE(result.err.find(message), std::string::npos)
        << "no ‹" << message << "› in " << Describe(result);
  }
  std::vector<std::string> want_listing{"bad.e"};
  for (const auto& [output, fixture] : c.outputs) {
    SCOPED_TRACE(output);
    const std::string name = output;
    if (name != "bad.e") want_listing.push_back(name);
    const std::string want = *fixture == '\0' ? kPreviousOutput : Golden(std::string(fixture));
    EXPECT_EQ(Read("out/" + name), want);
  }
  std::sort(want_listing.begin(), want_listing.end());
  EXPECT_EQ(Outputs(), want_listing);
  EXPECT_TRUE(result.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Folder, FolderRun,
    ::testing::Values(
        FolderCase{"good_files",
                   {"-q", "-d", "out"},
                   {"sample.c", "scale.c"},
                   0,
                   {{"sample.e", "sample.e"}, {"scale.e", "scale.e"}, {"bad.e", ""}},
                   {}},
        FolderCase{"bad_and_missing_files_are_skipped",
                   {"-q", "-d", "out"},
                   {"sample.c", "bad.c", "missing.c", "scale.c"},
                   1,
                   {{"sample.e", "sample.e"}, {"scale.e", "scale.e"}, {"bad.e", ""}},
                   {"c2e: bad.c: not valid UTF-8 at byte offset 16", "c2e: missing.c: "}},
        FolderCase{"notes_per_file_and_strict",
                   {"--strict", "--directory=out"},
                   {"scale.c", "sample.c"},
                   3,
                   {{"sample.e", "sample.e"}, {"scale.e", "scale.e"}, {"bad.e", ""}},
                   {"sample.c:13: note: ", "c2e: sample.c: 4 lines left untranslated\n"}},
        FolderCase{"a failure outweighs strict",
                   {"--strict", "-qdout"},
                   {"sample.c", "bad.c"},
                   1,
                   {{"sample.e", "sample.e"}, {"bad.e", ""}},
                   {"c2e: bad.c: "}},
        FolderCase{"each_function",
                   {"-q", "-m", "-d", "out/"},
                   {"whole.c", "scale.c"},
                   0,
                   {{"whole.e", "files/whole.e"}, {"scale.e", "scale.e"}, {"bad.e", ""}},
                   {}},
        FolderCase{"same_name_twice_writes_nothing",
                   {"-d", "out"},
                   {"sample.c", "scale.c", "sub/sample.c"},
                   2,
                   {{"bad.e", ""}},
                   {"c2e: sample.c and sub/sample.c would both be written to sample.e"}},
        FolderCase{"standard_input_writes_nothing",
                   {"-d", "out"},
                   {"sample.c", "-"},
                   2,
                   {{"bad.e", ""}},
                   {"c2e: standard input (\"-\") cannot be converted into a folder"}},
        FolderCase{"with_output_writes_nothing",
                   {"-d", "out", "-o", "x.e"},
                   {"sample.c"},
                   2,
                   {{"bad.e", ""}},
                   {"c2e: -o and -d"}},
        FolderCase{
            "missing_folder", {"-d", "none"}, {"sample.c"}, 1, {{"bad.e", ""}}, {"c2e: none: "}}),
    [](const ::testing::TestParamInfo<FolderCase>& info) {
      std::string name = info.param.name;
      for (char& byte : name) {
        if (byte == ' ') byte = '_';
      }
      return name;
    });

// GBK in, GBK and LF out, through a folder.
TEST_F(BatchTest, FolderWithEncodingAndLineBreaks) {
  Write("sample.c", EncodeGbk(Golden("sample.c")).text);
  const RunResult result = Run({"-q", "--encoding=gbk", "--eol=lf", "-d", "out", "sample.c"});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(Read("out/sample.e"), EncodeGbk(ToLf(Golden("sample.e"))).text);
}

// --- Several FILEs without -d -------------------------------------------------

// One after another on standard output, as cat would: a bad file is
// reported and skipped, the others still written.
TEST_F(BatchTest, SeveralFilesGoToStandardOutputInTurn) {
  Write("sample.c", Golden("sample.c"));
  Write("scale.c", Golden("scale.c"));
  Write("bad.c", kNotUtf8);
  const RunResult good = Run({"-q", "scale.c", "sample.c"});
  EXPECT_EQ(good.exit_code, 0) << Describe(good);
  EXPECT_EQ(good.out, Golden("scale.e") + Golden("sample.e"));

  const RunResult mixed = Run({"-q", "scale.c", "bad.c", "sample.c"});
  EXPECT_EQ(mixed.exit_code, 1) << Describe(mixed);
  EXPECT_EQ(mixed.out, Golden("scale.e") + Golden("sample.e"));
  EXPECT_NE(mixed.err.find("c2e: bad.c: not valid UTF-8"), std::string::npos) << Describe(mixed);
}

}  // namespace
}  // namespace c2e::cli::testing
