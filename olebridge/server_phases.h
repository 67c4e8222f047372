// ServerPhases: where the automation server is in its life, and which steps may move it on.
//
//   STOPPED     no server thread: none was started, its start failed, or it has ended and the
//               host's thread has seen it end
//   STARTING    a server thread runs (or is about to) and has not registered its class yet
//   SERVING     the class is registered; creations are served
//   QUITTING    quit was asked: the thread withdraws its registrations and ends
//   RESTARTING  quit was asked, then init: the thread withdraws, then starts afresh
//   ENDING      the thread has withdrawn everything (or could not start OLE) and is about to end
//
// The steps, by who takes them, with what they move (any other phase refuses the step: it
// returns false and changes nothing):
//
//   host's thread (the exports)
//     start()         STOPPED -> STARTING                    init, with no server thread
//     startFailed()   STARTING -> STOPPED                    the thread could not be created
//     keepServing()   QUITTING -> RESTARTING; true, unchanged in STARTING, SERVING, RESTARTING
//                                                            init, with a server thread
//     quit()          STARTING, SERVING, RESTARTING -> QUITTING; true, unchanged in QUITTING
//     threadEnded()   any -> STOPPED, never refused          the host saw the thread end
//   server thread (refused in STOPPED: there is no such thread then)
//     beginServing()  STARTING -> SERVING                    the class has just been registered
//     finishWithdrawal()  RESTARTING -> STARTING: true, serve afresh;
//                     any other but STOPPED -> ENDING: false, the thread ends
//     abandon()       any but STOPPED -> ENDING              OLE could not be initialised
//
// A quit always wins over an init that came before it, and an init that comes after a quit is
// never lost: when keepServing() meets a quit, it returns true exactly when the thread's
// finishWithdrawal() of that quit starts afresh (and false when the thread ends: the host then
// starts a new one).
//
// Threads: every step is one atomic compare-and-exchange (or a loop of them), so the host's
// thread and the server thread may take steps at the same time.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>

namespace olebridge {

enum class ServerPhase : std::int32_t {
  STOPPED = 0,
  STARTING = 1,
  SERVING = 2,
  QUITTING = 3,
  RESTARTING = 4,
  ENDING = 5,
};

// "STOPPED", "STARTING", ...
const char* phaseName(ServerPhase phase) noexcept;

class ServerPhases {
 public:
  constexpr ServerPhases() noexcept = default;
  ServerPhases(const ServerPhases&) = delete;
  ServerPhases& operator=(const ServerPhases&) = delete;

  ServerPhase phase() const noexcept { return phase_.load(); }
  // Only SERVING lets a creation go on.
  bool servesCreations() const noexcept { return phase() == ServerPhase::SERVING; }

  bool start() noexcept;
  bool startFailed() noexcept;
  bool keepServing() noexcept;
  bool quit() noexcept;
  void threadEnded() noexcept;

  bool beginServing() noexcept;
  bool finishWithdrawal() noexcept;
  bool abandon() noexcept;

 private:
  // Moves a phase of `moving` to `to` and returns true; returns true, unchanged, in a phase of
  // `keeping`, and false, unchanged, in any other.
  bool step(std::initializer_list<ServerPhase> moving, ServerPhase to,
            std::initializer_list<ServerPhase> keeping = {}) noexcept;

  std::atomic<ServerPhase> phase_{ServerPhase::STOPPED};
};

}  // namespace olebridge
