// Throughput of the whole conversion, ConvertSource, in bytes of C source per
// second, next to a memcpy of the same bytes.
//
//   convert/64MB            the sample function grown to 64 MB, converted
//                           into a fresh result each time, as the filter does
//   convert_into/64MB       the same, converted into one reused result: no
//                           fresh memory at all, so the engine's own speed
//   memcpy/64MB             copying those 64 MB once, the floor to compare with
//   full/64MB               the full translation (ConvertFull) of the same input
//                           into a fresh result, its buffers reused
//   full_cold/64MB          the same with buffers of its own each time, as
//                           the filter converts its one input
//   pathological/semicolons 64 MB of ";" (each becomes a line of its own),
//                           likewise pathological_into/semicolons
//   find/64MB               FindUntranslated over the E text of convert/64MB
//                           (rates in bytes of that E text per second)
//   format/64MB             every one of those findings appended as a note
//                           to one reused buffer (same bytes, so the two
//                           rates compare the times)
//
// Every case but full_cold reuses one ScratchBuffers (FullScratch), warmed
// by kWarmUps conversions before the timing. Rates are per CPU second of this process, page faults included.
// After the runs a summary prints MB/s (10^6 bytes per second) per case and
// checks the throughput goals: into a reused result at least 700 MB/s at
// 64 MB, into a fresh one within 1.3 times that time; time per byte at 64 MB
// within 1.2 times that at 4 MB; no pathological input more than 2 times
// slower per byte than the normal 64 MB input; FindUntranslated at least
// 1000 MB/s and formatting the notes no slower than finding them; the full
// translation at least 50 MB/s at 64 MB, its time per byte at 64 MB within
// 1.5 times that at 4 MB. A missed
// goal is printed, not turned into a failing exit status: a shared CI
// machine is no place to assert timings. On a busy machine, run it with
// --benchmark_repetitions=5: the summary then takes each case's best run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/inputs.h"
#include "engine/diagnostics.h"
#include "engine/full/full.h"
#include "engine/pipeline.h"
#include "engine/sample.h"
#include "engine/text.h"

namespace c2e::bench {
namespace {

constexpr std::size_t k64K = std::size_t{64} << 10;
constexpr std::size_t k4M = std::size_t{4} << 20;
constexpr std::size_t k64M = std::size_t{64} << 20;
// Each 64 MB conversion takes a good fraction of a second; a few runs give a
// stable figure and keep the whole program within CI time.
constexpr int kBigIterations = 3;
// The body stages hand buffers around (the result trades places with a
// scratch buffer), so every buffer has its full capacity only from the
// third conversion on; the steady state is what repeated conversions see.
constexpr int kWarmUps = 2;

using Builder = std::function<std::string()>;

void SetRates(benchmark::State& state, std::size_t input_size,
              std::size_t output_size) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input_size));
  state.counters["in_MB"] = static_cast<double>(input_size) / 1e6;
  state.counters["out/in"] =
      static_cast<double>(output_size) / static_cast<double>(input_size);
}

// ConvertSource with a fresh result each time, as the filter calls it.
void RunConvert(benchmark::State& state, const Builder& build) {
  const std::string input = build();
  ScratchBuffers scratch;
  std::size_t output_size = 0;
  for (int i = 0; i < kWarmUps; ++i) {
    const ConvertedSource warm = ConvertSource(input, scratch);
    output_size = warm.header.size() + warm.body.size();
  }
  for (auto _ : state) {
    ConvertedSource out = ConvertSource(input, scratch);
    benchmark::DoNotOptimize(out.header.data());
    benchmark::DoNotOptimize(out.body.data());
  }
  SetRates(state, input.size(), output_size);
}

// ConvertSource into one result reused for every conversion, as a caller
// that converts again and again can do: no fresh memory at all.
void RunConvertInto(benchmark::State& state, const Builder& build) {
  const std::string input = build();
  ScratchBuffers scratch;
  ConvertedSource out;
  for (int i = 0; i < kWarmUps; ++i) ConvertSource(input, scratch, out);
  for (auto _ : state) {
    ConvertSource(input, scratch, out);
    benchmark::DoNotOptimize(out.body.data());
  }
  SetRates(state, input.size(), out.header.size() + out.body.size());
}

// ConvertFull, the full translation, into a fresh result with one
// FullScratch reused, as a caller that converts again and again can.
void RunFull(benchmark::State& state, const Builder& build) {
  const std::string input = build();
  FullScratch scratch;
  std::size_t output_size = 0;
  for (int i = 0; i < kWarmUps; ++i) output_size = ConvertFull(input, scratch).text.size();
  for (auto _ : state) {
    FullConversion out = ConvertFull(input, scratch);
    benchmark::DoNotOptimize(out.text.data());
  }
  SetRates(state, input.size(), output_size);
}

// ConvertFull with buffers of its own, as the filter calls it with --full.
void RunFullCold(benchmark::State& state, const Builder& build) {
  const std::string input = build();
  const std::size_t output_size = ConvertFull(input).text.size();
  for (auto _ : state) {
    FullConversion out = ConvertFull(input);
    benchmark::DoNotOptimize(out.text.data());
  }
  SetRates(state, input.size(), output_size);
}

void RunMemcpy(benchmark::State& state, const Builder& build) {
  const std::string input = build();
  std::string copy(input.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), input.data(), input.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input.size()));
}

// The E text of a conversion and its header size, as the filter reports on.
struct EText {
  std::string text;
  std::size_t header_size;
};

// The whole E text as the filter notes it: written by ConvertToText into a
// buffer of its own, which sits in huge pages where the system has them.
EText ConvertToEText(const std::string& source) {
  ScratchBuffers scratch;
  EText e;
  e.header_size = ConvertToText(source, scratch, e.text);
  return e;
}

void RunFind(benchmark::State& state, const Builder& build) {
  const EText e = ConvertToEText(build());
  std::size_t count = 0;
  for (auto _ : state) {
    const std::vector<Finding> findings = FindUntranslated(e.text, e.header_size);
    count = findings.size();
    benchmark::DoNotOptimize(findings.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(e.text.size()));
  state.counters["notes"] = static_cast<double>(count);
}

void RunFormat(benchmark::State& state, const Builder& build) {
  const EText e = ConvertToEText(build());
  const std::vector<Finding> findings = FindUntranslated(e.text, e.header_size);
  // Room reserved up front, as the filter reserves it, so that the first
  // run is not the only one that copies the notes as the buffer grows.
  std::string notes;
  ReserveText(notes, e.text.size());
  for (auto _ : state) {
    notes.clear();
    for (const Finding& finding : findings) {
      AppendFinding("f64.c", finding, notes);
      notes.push_back('\n');
    }
    benchmark::DoNotOptimize(notes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(e.text.size()));
  state.counters["notes_MB"] = static_cast<double>(notes.size()) / 1e6;
}

struct Case {
  const char* name;
  Builder build;
  bool big;
};

std::vector<Case> NormalCases() {
  return {
      {"sample", [] { return std::string(kSampleSource); }, false},
      {"64KB", [] { return GrowSample(k64K); }, false},
      {"4MB", [] { return GrowSample(k4M); }, false},
      {"64MB", [] { return GrowSample(k64M); }, true},
  };
}

std::vector<Case> PathologicalCases() {
  return {
      {"open_brackets", [] { return RepeatToSize("[", k64M); }, true},
      {"zero_subscripts", [] { return RepeatToSize("[0]", k64M); }, true},
      {"one_comment", [] { return OneComment(k64M); }, true},
      {"semicolons", [] { return RepeatToSize(";", k64M); }, true},
      {"float_decls", [] { return RepeatToSize("float x;", k64M); }, true},
      {"float_inits", [] { return RepeatToSize("float x = 1;", k64M); }, true},
      {"one_line", [] { return GrowSampleOnOneLine(k64M); }, true},
      {"line_breaks", [] { return RepeatToSize("\r\n", k64M); }, true},
  };
}

void Register(const std::string& name,
              void (*run)(benchmark::State&, const Builder&), const Case& c) {
  auto* b = benchmark::RegisterBenchmark(name.c_str(), run, c.build);
  if (c.big) {
    b->Iterations(kBigIterations)->Unit(benchmark::kMillisecond);
  } else {
    b->Unit(benchmark::kMicrosecond);
  }
}

void RegisterAll() {
  for (const Case& c : NormalCases()) {
    Register(std::string("convert/") + c.name, RunConvert, c);
    Register(std::string("convert_into/") + c.name, RunConvertInto, c);
    Register(std::string("memcpy/") + c.name, RunMemcpy, c);
    Register(std::string("full/") + c.name, RunFull, c);
    Register(std::string("full_cold/") + c.name, RunFullCold, c);
  }
  for (const Case& c : PathologicalCases()) {
    Register(std::string("pathological/") + c.name, RunConvert, c);
    Register(std::string("pathological_into/") + c.name, RunConvertInto, c);
  }
  for (const Case& c : NormalCases()) {
    if (!c.big) continue;
    Register(std::string("find/") + c.name, RunFind, c);
    Register(std::string("format/") + c.name, RunFormat, c);
  }
}

// Keeps bytes per second of every run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  // With --benchmark_repetitions=N the summary takes the best of the N
  // repetitions of each case: on a shared machine it is the figure that
  // other work has disturbed least, and every ratio still compares figures
  // taken the same way in the same run.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end()) continue;
      double& rate = rates_[run.run_name.function_name];
      rate = std::max(rate, static_cast<double>(it->second));
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintSummary() const {
    std::printf("\nMB/s = 10^6 bytes of C source per second of CPU time\n");
    std::printf("%-10s %14s %14s %14s %14s %14s\n", "size", "convert",
                "convert_into", "memcpy", "find", "format");
    for (const Case& c : NormalCases()) {
      if (Rate(std::string("convert/") + c.name) <= 0 &&
          Rate(std::string("convert_into/") + c.name) <= 0 &&
          Rate(std::string("memcpy/") + c.name) <= 0) {
        continue;
      }
      std::printf("%-10s", c.name);
      for (const char* kind :
           {"convert/", "convert_into/", "memcpy/", "find/", "format/"}) {
        PrintRate(std::string(kind) + c.name);
      }
      std::printf("\n");
    }

    const double normal = Rate("convert/64MB");
    const double normal_into = Rate("convert_into/64MB");
    bool any_big = normal > 0 || normal_into > 0;
    for (const Case& c : PathologicalCases()) {
      any_big = any_big || Rate(std::string("pathological/") + c.name) > 0 ||
                Rate(std::string("pathological_into/") + c.name) > 0;
    }
    if (any_big) {
      std::printf("\n%-18s %14s %10s %14s %10s\n", "64 MB input", "convert",
                  "vs normal", "convert_into", "vs normal");
      PrintPathological("normal", normal, normal, normal_into, normal_into);
      for (const Case& c : PathologicalCases()) {
        PrintPathological(c.name, Rate(std::string("pathological/") + c.name),
                          normal,
                          Rate(std::string("pathological_into/") + c.name),
                          normal_into);
      }
    }

    std::printf("\n%-10s %14s %14s %14s %14s\n", "full mode", "full", "full_cold",
                "memcpy", "vs convert");
    for (const Case& c : NormalCases()) {
      const double full = Rate(std::string("full/") + c.name);
      const double convert = Rate(std::string("convert/") + c.name);
      if (full <= 0 && Rate(std::string("full_cold/") + c.name) <= 0) continue;
      std::printf("%-10s", c.name);
      for (const char* kind : {"full/", "full_cold/", "memcpy/"}) {
        PrintRate(std::string(kind) + c.name);
      }
      if (convert > 0 && full > 0) std::printf(" %13.1fx", convert / full);
      std::printf("\n");
    }

    std::printf("\nGoals:\n");
    const double full = Rate("full/64MB");
    if (full > 0) Check(full / 1e6 >= 50, "full/64MB >= 50 MB/s", full / 1e6, "MB/s");
    if (full > 0 && Rate("full/4MB") > 0) {
      Check(Rate("full/4MB") / full <= 1.5, "time/byte of full/64MB <= 1.5 x full/4MB",
            Rate("full/4MB") / full, "x");
    }
    const double into = Rate("convert_into/64MB");
    if (into > 0) {
      Check(into / 1e6 >= 700, "convert_into/64MB >= 700 MB/s", into / 1e6, "MB/s");
    }
    if (into > 0 && normal > 0) {
      Check(into / normal <= 1.3, "time/byte of convert/64MB <= 1.3 x convert_into/64MB",
            into / normal, "x");
    }
    for (const char* kind : {"convert", "convert_into"}) {
      const std::string prefix = std::string(kind) + "/";
      const double big = Rate(prefix + "64MB");
      const double small = Rate(prefix + "4MB");
      if (big > 0 && small > 0) {
        Check(small / big <= 1.2,
              "time/byte of " + prefix + "64MB <= 1.2 x " + prefix + "4MB",
              small / big, "x");
      }
    }
    for (const Case& c : PathologicalCases()) {
      for (const auto& [kind, reference] :
           {std::pair{"pathological/", normal},
            std::pair{"pathological_into/", normal_into}}) {
        const std::string name = kind + std::string(c.name);
        const double rate = Rate(name);
        if (rate <= 0 || reference <= 0) continue;
        Check(reference / rate <= 2, name + " time/byte <= 2 x normal",
              reference / rate, "x");
      }
    }
    const double find = Rate("find/64MB");
    const double format = Rate("format/64MB");
    if (find > 0) {
      Check(find / 1e6 >= 1000, "find/64MB >= 1000 MB/s", find / 1e6, "MB/s");
    }
    if (find > 0 && format > 0) {
      Check(find / format <= 1, "time of format/64MB <= time of find/64MB",
            find / format, "x");
    }
  }

 private:
  double Rate(const std::string& name) const {
    const auto it = rates_.find(name);
    return it == rates_.end() ? 0 : it->second;
  }

  void PrintRate(const std::string& name) const {
    const double rate = Rate(name);
    if (rate > 0) {
      std::printf(" %14.1f", rate / 1e6);
    } else {
      std::printf(" %14s", "-");
    }
  }

  static void PrintPathological(const char* name, double rate, double normal,
                                double rate_into, double normal_into) {
    std::printf("%-18s", name);
    for (const auto& [r, n] : {std::pair{rate, normal},
                               std::pair{rate_into, normal_into}}) {
      if (r > 0) {
        std::printf(" %14.1f", r / 1e6);
      } else {
        std::printf(" %14s", "-");
      }
      if (r > 0 && n > 0) {
        std::printf(" %9.2fx", n / r);
      } else {
        std::printf(" %10s", "");
      }
    }
    std::printf("\n");
  }

  static void Check(bool met, const std::string& goal, double value,
                    const char* unit) {
    std::printf("  %-6s %-66s (%.2f %s)\n", met ? "met" : "MISSED",
                goal.c_str(), value, unit);
  }

  std::map<std::string, double> rates_;
};

}  // namespace
}  // namespace c2e::bench

int main(int argc, char** argv) {
  // A reporter of our own ignores --benchmark_color, so read it here: colour
  // only when asked for or when writing to a terminal.
  bool color = isatty(fileno(stdout)) != 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--benchmark_color=")) {
      const std::string_view value = arg.substr(arg.find('=') + 1);
      color = value == "true" || value == "yes" || value == "1" ||
              (value == "auto" && color);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  c2e::bench::RegisterAll();
  c2e::bench::SummaryReporter reporter(
      color ? benchmark::ConsoleReporter::OO_ColorTabular
            : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
