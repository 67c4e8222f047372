// Every plot of the demo (the samples through penplot, their raster copies through rasterjet in
// all six modes) and every journal test, played through the real modules again with the host's
// heap filling new blocks with 0x00, 0xFF and 0xA5, and with every call into the module made
// from a stack 0, 4, 8 and 12 bytes below a 16-byte boundary. Each run must end as the plain one
// did (success, or the same message), with the same output and the same trace, and leave the
// heap clean: no finding, no block live after the unload.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "heap_check.h"
#include "journal.h"
#include "orvanta_control.h"
#include "plot_session.h"
#include "stack_skew.h"

namespace {

struct Input {
  std::string module;  // file name in the program's folder
  std::string path;
  std::string name;  // the file name, for messages and the test's name
};

void PrintTo(const Input& input, std::ostream* out) {
  *out << input.name;
}

// The list that the build writes: "penplot|rasterjet PATH" a line.
std::vector<Input> readInputs() {
  std::vector<Input> inputs;
  std::ifstream list(REPLAYED_INPUTS);
  std::string driver;
  std::string path;
  while (list >> driver >> path) {
    const std::string module = driver == "rasterjet" ? RASTERJET_MODULE : PENPLOT_MODULE;
    const std::size_t slash = path.find_last_of("/\\");
    inputs.push_back({module, path, slash == std::string::npos ? path : path.substr(slash + 1)});
  }
  return inputs;
}

struct HostSettings {
  const char* name;
  std::int32_t fill;  // -1: the heap's own default
  std::int32_t skew;  // orvhost::kCompilerAlignedCalls or a skew
};

struct RunResult {
  bool ok = false;
  std::string error;
  std::vector<std::uint8_t> output;
  std::string trace;
  std::vector<std::string> heapFailures;
};

RunResult play(const Input& input, const HostSettings& settings) {
  orvHost_setTracing(1);
  orvHost_setFillByte(settings.fill >= 0 ? settings.fill : 0xA5);
  orvhost::setStackSkew(settings.skew);
  RunResult run;
  {
    orvhost::PlotDriver driver;
    run.ok = orvhost::openPlotDriver(input.module, orvhost::kDefaultHostVersion, driver, run.error);
    if (run.ok) {
      std::ifstream journal(input.path, std::ios::binary);
      orvhost::JournalPlayer player(input.name);
      run.ok = journal.good() && player.play(journal, run.error);
      if (!journal.good() && run.error.empty()) run.error = "cannot read " + input.path;
    }
    std::uint32_t size = 0;
    const std::uint8_t* bytes = orvHost_output(&size);
    run.output.assign(bytes, bytes + size);
    run.trace = orvHost_trace();
    EXPECT_TRUE(driver.module.unload()) << input.name;
  }
  run.heapFailures = orvhost::heapFailures();
  orvhost::setStackSkew(orvhost::kCompilerAlignedCalls);
  orvHost_setFillByte(0xA5);
  return run;
}

// "" when the two are equal, else where they first differ (the jobs run to megabytes, too much to
// print whole).
template <typename Sequence>
std::string firstDifference(const Sequence& got, const Sequence& plain) {
  if (got == plain) return "";
  std::size_t at = 0;
  while (at < got.size() && at < plain.size() && got[at] == plain[at]) ++at;
  auto item = [](const Sequence& s, std::size_t i) {
    return i < s.size() ? std::to_string(static_cast<unsigned>(static_cast<std::uint8_t>(s[i])))
                        : std::string("(end)");
  };
  return std::to_string(got.size()) + " bytes, plain " + std::to_string(plain.size()) +
         "; first difference at offset " + std::to_string(at) + ": " + item(got, at) + ", plain " +
         item(plain, at);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

class Replay : public ::testing::TestWithParam<Input> {};

TEST_P(Replay, EndsAlikeUnderEveryFillByteAndStackSkew) {
  const Input& input = GetParam();
  const HostSettings plain{"plain", -1, orvhost::kCompilerAlignedCalls};
  const RunResult reference = play(input, plain);
  EXPECT_EQ(reference.heapFailures, std::vector<std::string>{})
      << "plain run:" << joined(reference.heapFailures);
  const HostSettings variants[] = {
      {"fill 0x00", 0x00, orvhost::kCompilerAlignedCalls},
      {"fill 0xFF", 0xFF, orvhost::kCompilerAlignedCalls},
      {"fill 0xA5", 0xA5, orvhost::kCompilerAlignedCalls},
      {"stack skew 0", -1, 0},
      {"stack skew 4", -1, 4},
      {"stack skew 8", -1, 8},
      {"stack skew 12", -1, 12},
  };
  for (const HostSettings& settings : variants) {
    const RunResult run = play(input, settings);
    EXPECT_EQ(run.ok, reference.ok) << settings.name << ": " << run.error;
    EXPECT_EQ(run.error, reference.error) << settings.name;
    EXPECT_EQ(firstDifference(run.output, reference.output), "") << settings.name << ": output";
    EXPECT_EQ(firstDifference(run.trace, reference.trace), "") << settings.name << ": trace";
    EXPECT_EQ(run.heapFailures, std::vector<std::string>{})
        << settings.name << ":" << joined(run.heapFailures);
  }
  EXPECT_EQ(orvHost_liveBlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(DemoAndJournals, Replay, ::testing::ValuesIn(readInputs()),
                         [](const ::testing::TestParamInfo<Input>& info) {
                           std::string name;
                           for (const char c : info.param.name) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

TEST(Replay, PlaysTheDemoAndEveryJournalTest) {
  std::size_t samples = 0;
  std::size_t rasterCopies = 0;
  std::size_t journals = 0;
  for (const Input& input : readInputs()) {
    samples += input.path.find("/samples/") != std::string::npos;
    rasterCopies += input.path.find("/raster-copies/") != std::string::npos;
    journals += input.path.find("/tests/journals/") != std::string::npos;
  }
  EXPECT_GT(samples, 0u);
  EXPECT_EQ(rasterCopies, 6 * samples) << "a raster copy of each sample in each mode";
  EXPECT_GT(journals, 0u);
}

// The skew is what the stack pointer really is at the call into the module.
TEST(CallModule, CallsFromTheStackSkewSet) {
  for (const std::int32_t skew : {0, 4, 8, 12}) {
    orvhost::setStackSkew(skew);
    EXPECT_EQ(orvhost::stackSkew(), skew);
    const std::uint32_t at = orvhost::callModule(&stackPointerAtCall);
    EXPECT_EQ((at + static_cast<std::uint32_t>(skew)) % 16, 0u)
        << "skew " << skew << ", stack pointer 0x" << std::hex << at;
  }
  for (const std::int32_t notASkew : {-1, 2, 16, 3}) {
    orvhost::setStackSkew(notASkew);
    EXPECT_EQ(orvhost::stackSkew(), orvhost::kCompilerAlignedCalls) << notASkew;
  }
}

}  // namespace
