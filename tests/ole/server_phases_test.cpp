// The automation server's phases: every step from every phase, the ones that must be refused
// included, and the steps that the host's thread and the server thread take at the same time.
#include "server_phases.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using olebridge::phaseName;
using olebridge::ServerPhase;
using olebridge::ServerPhases;

enum class Step {
  START,
  START_FAILED,
  KEEP_SERVING,
  QUIT,
  THREAD_ENDED,
  BEGIN_SERVING,
  FINISH_WITHDRAWAL,
  ABANDON,
};

const char* stepName(Step step) {
  switch (step) {
    case Step::START:
      return "start";
    case Step::START_FAILED:
      return "startFailed";
    case Step::KEEP_SERVING:
      return "keepServing";
    case Step::QUIT:
      return "quit";
    case Step::THREAD_ENDED:
      return "threadEnded";
    case Step::BEGIN_SERVING:
      return "beginServing";
    case Step::FINISH_WITHDRAWAL:
      return "finishWithdrawal";
    case Step::ABANDON:
      return "abandon";
  }
  return "?";
}

// Takes `step`; whether it was taken (threadEnded always is).
bool take(ServerPhases& phases, Step step) {
  switch (step) {
    case Step::START:
      return phases.start();
    case Step::START_FAILED:
      return phases.startFailed();
    case Step::KEEP_SERVING:
      return phases.keepServing();
    case Step::QUIT:
      return phases.quit();
    case Step::THREAD_ENDED:
      phases.threadEnded();
      return true;
    case Step::BEGIN_SERVING:
      return phases.beginServing();
    case Step::FINISH_WITHDRAWAL:
      return phases.finishWithdrawal();
    case Step::ABANDON:
      return phases.abandon();
  }
  return false;
}

// The way to each phase from a new server, as the exports and the server thread go there.
std::vector<Step> wayTo(ServerPhase phase) {
  switch (phase) {
    case ServerPhase::STOPPED:
      return {};
    case ServerPhase::STARTING:
      return {Step::START};
    case ServerPhase::SERVING:
      return {Step::START, Step::BEGIN_SERVING};
    case ServerPhase::QUITTING:
      return {Step::START, Step::BEGIN_SERVING, Step::QUIT};
    case ServerPhase::RESTARTING:
      return {Step::START, Step::BEGIN_SERVING, Step::QUIT, Step::KEEP_SERVING};
    case ServerPhase::ENDING:
      return {Step::START, Step::BEGIN_SERVING, Step::QUIT, Step::FINISH_WITHDRAWAL};
  }
  return {};
}

// Puts `phases` (new) into `phase`.
void reach(ServerPhases& phases, ServerPhase phase) {
  for (const Step step : wayTo(phase)) take(phases, step);
  ASSERT_STREQ(phaseName(phases.phase()), phaseName(phase)) << "on the way there";
}

struct Transition {
  ServerPhase from;
  Step step;
  bool taken;
  ServerPhase to;
};

TEST(ServerPhases, ANewServerIsStoppedAndServesNothing) {
  const ServerPhases phases;
  EXPECT_STREQ(phaseName(phases.phase()), "STOPPED");
  EXPECT_FALSE(phases.servesCreations());
}

TEST(ServerPhases, EveryStepFromEveryPhase) {
  using P = ServerPhase;
  using S = Step;
  // Each phase with each step, in the order of the enumerations; a refused step leaves the phase.
  const Transition kTransitions[] = {
      {P::STOPPED, S::START, true, P::STARTING},
      {P::STOPPED, S::START_FAILED, false, P::STOPPED},
      {P::STOPPED, S::KEEP_SERVING, false, P::STOPPED},
      {P::STOPPED, S::QUIT, false, P::STOPPED},
      {P::STOPPED, S::THREAD_ENDED, true, P::STOPPED},
      {P::STOPPED, S::BEGIN_SERVING, false, P::STOPPED},
      {P::STOPPED, S::FINISH_WITHDRAWAL, false, P::STOPPED},
      {P::STOPPED, S::ABANDON, false, P::STOPPED},

      {P::STARTING, S::START, false, P::STARTING},
      {P::STARTING, S::START_FAILED, true, P::STOPPED},
      {P::STARTING, S::KEEP_SERVING, true, P::STARTING},
      {P::STARTING, S::QUIT, true, P::QUITTING},
      {P::STARTING, S::THREAD_ENDED, true, P::STOPPED},
      {P::STARTING, S::BEGIN_SERVING, true, P::SERVING},
      {P::STARTING, S::FINISH_WITHDRAWAL, false, P::ENDING},
      {P::STARTING, S::ABANDON, true, P::ENDING},

      {P::SERVING, S::START, false, P::SERVING},
      {P::SERVING, S::START_FAILED, false, P::SERVING},
      {P::SERVING, S::KEEP_SERVING, true, P::SERVING},
      {P::SERVING, S::QUIT, true, P::QUITTING},
      {P::SERVING, S::THREAD_ENDED, true, P::STOPPED},
      {P::SERVING, S::BEGIN_SERVING, false, P::SERVING},
      {P::SERVING, S::FINISH_WITHDRAWAL, false, P::ENDING},
      {P::SERVING, S::ABANDON, true, P::ENDING},

      {P::QUITTING, S::START, false, P::QUITTING},
      {P::QUITTING, S::START_FAILED, false, P::QUITTING},
      {P::QUITTING, S::KEEP_SERVING, true, P::RESTARTING},
      {P::QUITTING, S::QUIT, true, P::QUITTING},
      {P::QUITTING, S::THREAD_ENDED, true, P::STOPPED},
      {P::QUITTING, S::BEGIN_SERVING, false, P::QUITTING},
      {P::QUITTING, S::FINISH_WITHDRAWAL, false, P::ENDING},
      {P::QUITTING, S::ABANDON, true, P::ENDING},

      {P::RESTARTING, S::START, false, P::RESTARTING},
      {P::RESTARTING, S::START_FAILED, false, P::RESTARTING},
      {P::RESTARTING, S::KEEP_SERVING, true, P::RESTARTING},
      {P::RESTARTING, S::QUIT, true, P::QUITTING},
      {P::RESTARTING, S::THREAD_ENDED, true, P::STOPPED},
      {P::RESTARTING, S::BEGIN_SERVING, false, P::RESTARTING},
      {P::RESTARTING, S::FINISH_WITHDRAWAL, true, P::STARTING},
      {P::RESTARTING, S::ABANDON, true, P::ENDING},

      {P::ENDING, S::START, false, P::ENDING},
      {P::ENDING, S::START_FAILED, false, P::ENDING},
      {P::ENDING, S::KEEP_SERVING, false, P::ENDING},
      {P::ENDING, S::QUIT, false, P::ENDING},
      {P::ENDING, S::THREAD_ENDED, true, P::STOPPED},
      {P::ENDING, S::BEGIN_SERVING, false, P::ENDING},
      {P::ENDING, S::FINISH_WITHDRAWAL, false, P::ENDING},
      {P::ENDING, S::ABANDON, true, P::ENDING},
  };
  for (const Transition& t : kTransitions) {
    const std::string row = std::string(phaseName(t.from)) + " --" + stepName(t.step) + "-->";
    ServerPhases phases;
    reach(phases, t.from);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(take(phases, t.step), t.taken) << row;
    EXPECT_STREQ(phaseName(phases.phase()), phaseName(t.to)) << row;
    EXPECT_EQ(phases.servesCreations(), t.to == P::SERVING) << row;
  }
}

// A whole life: a server that quits during its start-up, is asked to serve again before its
// withdrawal ends, serves afresh, and then quits for good.
TEST(ServerPhases, AQuitDuringStartUpThenAnInitServesAfresh) {
  ServerPhases phases;
  EXPECT_TRUE(phases.start());
  EXPECT_TRUE(phases.quit());
  EXPECT_FALSE(phases.beginServing()) << "served after a quit";
  EXPECT_FALSE(phases.servesCreations());
  EXPECT_TRUE(phases.keepServing());
  EXPECT_TRUE(phases.finishWithdrawal()) << "the init after the quit was lost";
  EXPECT_TRUE(phases.beginServing());
  EXPECT_TRUE(phases.servesCreations());
  EXPECT_TRUE(phases.quit());
  EXPECT_FALSE(phases.finishWithdrawal());
  EXPECT_FALSE(phases.start()) << "a second server while the first one ends";
  phases.threadEnded();
  EXPECT_TRUE(phases.start());
}

// The host's init against the thread's end of a withdrawal, at the same moment: the init either
// makes the thread serve afresh (both say so) or finds it ending (neither does); it is never
// taken by both sides differently, and so never lost.
TEST(ServerPhases, AnInitRacingTheEndOfAWithdrawalIsNeverLost) {
  for (int round = 0; round < 400; ++round) {
    ServerPhases phases;
    reach(phases, ServerPhase::QUITTING);
    if (::testing::Test::HasFatalFailure()) return;
    std::atomic<bool> go{false};
    bool threadServesAfresh = false;
    std::thread server([&] {
      while (!go.load()) {
      }
      threadServesAfresh = phases.finishWithdrawal();
    });
    go.store(true);
    const bool hostKeepsIt = phases.keepServing();
    server.join();
    ASSERT_EQ(hostKeepsIt, threadServesAfresh) << "round " << round;
    ASSERT_STREQ(phaseName(phases.phase()), threadServesAfresh ? "STARTING" : "ENDING")
        << "round " << round;
  }
}

// A quit during the start-up, at the moment the thread begins to serve: the quit holds either way.
TEST(ServerPhases, AQuitRacingTheStartOfServingHolds) {
  for (int round = 0; round < 400; ++round) {
    ServerPhases phases;
    reach(phases, ServerPhase::STARTING);
    if (::testing::Test::HasFatalFailure()) return;
    std::atomic<bool> go{false};
    std::thread server([&] {
      while (!go.load()) {
      }
      phases.beginServing();
    });
    go.store(true);
    const bool quit = phases.quit();
    server.join();
    ASSERT_TRUE(quit) << "round " << round;
    ASSERT_STREQ(phaseName(phases.phase()), "QUITTING") << "round " << round;
    EXPECT_FALSE(phases.servesCreations());
  }
}

}  // namespace
