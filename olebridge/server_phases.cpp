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

bool ServerPhases::move(ServerPhase from, ServerPhase to) noexcept {
  ServerPhase seen = from;
  return phase_.compare_exchange_strong(seen, to);
}

bool ServerPhases::start() noexcept {
  return move(ServerPhase::STOPPED, ServerPhase::STARTING);
}

bool ServerPhases::startFailed() noexcept {
  return move(ServerPhase::STARTING, ServerPhase::STOPPED);
}

bool ServerPhases::keepServing() noexcept {
  ServerPhase seen = phase_.load();
  for (;;) {
    switch (seen) {
      case ServerPhase::QUITTING:
        // Fails only when the thread has moved on meanwhile (to ENDING); then look again.
        if (phase_.compare_exchange_weak(seen, ServerPhase::RESTARTING)) return true;
        break;
      case ServerPhase::STARTING:
      case ServerPhase::SERVING:
      case ServerPhase::RESTARTING:
        return true;
      case ServerPhase::STOPPED:
      case ServerPhase::ENDING:
        return false;
    }
  }
}

bool ServerPhases::quit() noexcept {
  ServerPhase seen = phase_.load();
  for (;;) {
    switch (seen) {
      case ServerPhase::STARTING:
      case ServerPhase::SERVING:
      case ServerPhase::RESTARTING:
        if (phase_.compare_exchange_weak(seen, ServerPhase::QUITTING)) return true;
        break;
      case ServerPhase::QUITTING:
        return true;
      case ServerPhase::STOPPED:
      case ServerPhase::ENDING:
        return false;
    }
  }
}

void ServerPhases::threadEnded() noexcept {
  phase_.store(ServerPhase::STOPPED);
}

bool ServerPhases::beginServing() noexcept {
  return move(ServerPhase::STARTING, ServerPhase::SERVING);
}

bool ServerPhases::finishWithdrawal() noexcept {
  ServerPhase seen = phase_.load();
  while (seen != ServerPhase::STOPPED) {
    const ServerPhase next =
        seen == ServerPhase::RESTARTING ? ServerPhase::STARTING : ServerPhase::ENDING;
    // Fails only when the host's thread has moved the phase meanwhile; then look again.
    if (phase_.compare_exchange_weak(seen, next)) return next == ServerPhase::STARTING;
  }
  return false;
}

bool ServerPhases::abandon() noexcept {
  ServerPhase seen = phase_.load();
  while (seen != ServerPhase::STOPPED) {
    if (phase_.compare_exchange_weak(seen, ServerPhase::ENDING)) return true;
  }
  return false;
}

}  // namespace olebridge
