/*
 * Keeps the server's life cycle in one atomic phase that the host's thread and the server thread
 * move without a lock. Fixed transitions go through step(), while finishWithdrawal() chooses its
 * target from the phase it finds. threadEnded() stores unconditionally, which relies on the caller
 * having seen the thread end.
 */
#include "server_phases.h"

namespace olebridge {

const char* phaseName(ServerPhase phase) noexcept {
  switch (phase) {
    case ServerPhase::STOPPED:
      return "STOPPED";
    case ServerPhase::STARTING:
      return "STARTING";
    case ServerPhase::SERVING:
      return "SERVING";
    case ServerPhase::QUITTING:
      return "QUITTING";
    case ServerPhase::RESTARTING:
      return "RESTARTING";
    case ServerPhase::ENDING:
      return "ENDING";
  }
  return "?";
}

namespace {

bool isOneOf(ServerPhase phase, std::initializer_list<ServerPhase> phases) {
  for (const ServerPhase p : phases) {
    if (p == phase) return true;
  }
  return false;
}

}  // namespace

bool ServerPhases::step(std::initializer_list<ServerPhase> moving, ServerPhase to,
                        std::initializer_list<ServerPhase> keeping) noexcept {
  // A failed exchange reloads seen, so each round judges the current phase.
  ServerPhase seen = phase_.load();
  for (;;) {
    if (isOneOf(seen, keeping)) return true;
    if (!isOneOf(seen, moving)) return false;
    // Fails when the other thread has moved the phase meanwhile: then look again.
    if (phase_.compare_exchange_weak(seen, to)) return true;
  }
}

bool ServerPhases::start() noexcept {
  return step({ServerPhase::STOPPED}, ServerPhase::STARTING);
}

bool ServerPhases::startFailed() noexcept {
  return step({ServerPhase::STARTING}, ServerPhase::STOPPED);
}

// False in ENDING or STOPPED; ovAuto_initServer then waits for the old thread to end before
// starting another.
bool ServerPhases::keepServing() noexcept {
  return step({ServerPhase::QUITTING}, ServerPhase::RESTARTING,
              {ServerPhase::STARTING, ServerPhase::SERVING, ServerPhase::RESTARTING});
}

bool ServerPhases::quit() noexcept {
  return step({ServerPhase::STARTING, ServerPhase::SERVING, ServerPhase::RESTARTING},
              ServerPhase::QUITTING, {ServerPhase::QUITTING});
}

void ServerPhases::threadEnded() noexcept {
  phase_.store(ServerPhase::STOPPED);
}

// After a quit during start-up the phase is QUITTING, so this refuses and the quit stands.
bool ServerPhases::beginServing() noexcept {
  return step({ServerPhase::STARTING}, ServerPhase::SERVING);
}

bool ServerPhases::finishWithdrawal() noexcept {
  ServerPhase seen = phase_.load();
  while (seen != ServerPhase::STOPPED) {
    // If init turns QUITTING into RESTARTING after the load, the exchange to ENDING fails, and the
    // next round picks STARTING and returns true.
    const ServerPhase next =
        seen == ServerPhase::RESTARTING ? ServerPhase::STARTING : ServerPhase::ENDING;
    // Fails only when the host's thread has moved the phase meanwhile; then look again.
    if (phase_.compare_exchange_weak(seen, next)) return next == ServerPhase::STARTING;
  }
  return false;
}

bool ServerPhases::abandon() noexcept {
  return step({ServerPhase::STARTING, ServerPhase::SERVING, ServerPhase::QUITTING,
               ServerPhase::RESTARTING, ServerPhase::ENDING},
              ServerPhase::ENDING);
}

}  // namespace olebridge
