// The automation server started and stopped again and again, each round in a host process of its
// own: this program, started as `olebridge_cycles_test --host SCENARIO COUNT`, is the host
// (olebridge_host_round.h). The tests here start those rounds and read what they report.
//
// 100 cycles of serving one client run as four host processes of 25, since under Wine a process
// can start only so many servers (platform_allowance.h); the other scenarios run one host each.
// ORV_CYCLES_SCALE multiplies the number of host processes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "child_process.h"
#include "cycle_counts.h"
#include "olebridge_host_round.h"

namespace {

struct RoundCase {
  const char* scenario;
  int cycles;     // in each host process
  int processes;  // host processes, one after the other
};

const RoundCase kRounds[] = {
    {"serve", 25, 4},          {"five-clients", 8, 1},
    {"killed-client", 8, 1},   {"quit-while-waiting", 10, 1},
    {"failing-scripts", 8, 1},
};

// A round's own bound: its cycles wait for clients and quits, each wait bounded.
DWORD roundTimeoutMs(int cycles) {
  return 60000 + static_cast<DWORD>(cycles + cycles::kServeWarmUpCycles) * 20000;
}

class OlebridgeCycles : public ::testing::TestWithParam<RoundCase> {};

TEST_P(OlebridgeCycles, LeaveNothingBehind) {
  const RoundCase& round = GetParam();
  const int processes = cycles::scaledCount(round.processes);
  for (int i = 0; i < processes; ++i) {
    SCOPED_TRACE(std::string(round.scenario) + ", host process " + std::to_string(i + 1) + " of " +
                 std::to_string(processes));
    ole_tests::ChildProcess host;
    std::string error;
    ASSERT_TRUE(host.start("\"" + ole_tests::programFolder() +
                               "olebridge_cycles_test.exe\" --host " + round.scenario + " " +
                               std::to_string(round.cycles),
                           error))
        << error;
    const DWORD bound = roundTimeoutMs(round.cycles);
    const std::deque<std::string> lines = host.readAll(bound);
    DWORD exitCode = 0;
    const bool ended = host.waitForExit(bound, exitCode);
    std::string problems;
    for (const std::string& line : lines) {
      std::printf("%s\n", line.c_str());
      if (line.compare(0, 9, "problem: ") == 0) problems += "\n  " + line.substr(9);
    }
    std::fflush(stdout);
    ASSERT_TRUE(ended) << "the host process did not end within " << bound << " ms";
    EXPECT_EQ(exitCode, 0u) << "problems:" << (problems.empty() ? " (none said)" : problems);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, OlebridgeCycles, ::testing::ValuesIn(kRounds),
                         [](const ::testing::TestParamInfo<RoundCase>& info) {
                           std::string name;
                           for (const char* c = info.param.scenario; *c != 0; ++c) {
                             if (*c != '-') name += *c;
                           }
                           return name;
                         });

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--host") {
    if (argc != 4 || !cycles::isHostScenario(argv[2])) {
      std::fprintf(stderr, "usage: olebridge_cycles_test --host SCENARIO COUNT\n");
      return 2;
    }
    return cycles::runHostRound(argv[2], std::atoi(argv[3]));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
