// A long plot file plays in memory that does not grow with the file: orvhost, in a process of
// its own, plays a generated file of 5 MB and one of 20 MB through each driver and imports them,
// and its peak resident memory (getrusage of the child) may differ by little between the two.
// The 100 MB run is in ./dev bench (orvhpglbench), without the sanitizers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "long_drawing.h"

extern char** environ;

namespace {

const std::string kWork = ORV_MEMORY_WORK;

// Runs orvhost with `args` and returns its peak resident memory in KiB (0 when it failed).
long peakKiB(const std::vector<std::string>& args, std::string& failure) {
  std::vector<std::string> words = {ORV_ORVHOST};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The sanitizers' quarantine would keep freed blocks resident up to its size; without it the
  // figure is the program's own.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0) env.emplace_back(*e);
  }
  env.emplace_back("ASAN_OPTIONS=quarantine_size_mb=0");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, (kWork + "/stderr.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    failure = "cannot start " + words[0];
    return 0;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    failure =
        "orvhost failed (status " + std::to_string(status) + "), see " + kWork + "/stderr.txt";
    return 0;
  }
  return usage.ru_maxrss;
}

TEST(LongPlotFile, PlaysInMemoryThatDoesNotGrowWithTheFile) {
  std::filesystem::create_directories(kWork);
  const std::string small = kWork + "/long-5mb.hpgl";
  const std::string large = kWork + "/long-20mb.hpgl";
  ASSERT_TRUE(plotfile_test::writeLongDrawing(small, 5'000'000));
  ASSERT_TRUE(plotfile_test::writeLongDrawing(large, 20'000'000));
  const std::string out = kWork + "/out.bin";
  struct Case {
    const char* name;
    std::vector<std::string> before;  // the words before the file
  };
  const Case cases[] = {
      {"plot through rasterjet", {"plot", ORV_RASTERJET}},
      {"plot through penplot", {"plot", ORV_PENPLOT}},
      {"import", {"import"}},
  };
  // The host saves the output as it comes; the reader's state and the raster page are the same
  // for both files. What is left is the allocator's own: a little.
  constexpr long kGrowthKiB = 1024;
  for (const Case& c : cases) {
    long peaks[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      std::vector<std::string> args = c.before;
      args.push_back(i == 0 ? small : large);
      args.insert(args.end(), {"-o", out});
      std::string failure;
      peaks[i] = peakKiB(args, failure);
      ASSERT_GT(peaks[i], 0) << c.name << ": " << failure;
    }
    EXPECT_LT(peaks[1] - peaks[0], kGrowthKiB)
        << c.name << ": " << peaks[0] << " KiB for 5 MB, " << peaks[1] << " KiB for 20 MB";
    std::printf("%s: peak %ld KiB for 5 MB, %ld KiB for 20 MB\n", c.name, peaks[0], peaks[1]);
  }
}

}  // namespace
