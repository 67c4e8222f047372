// A round of olebridge cycles with this process as the host: the stand-in host library's events
// and script services, the module loaded and unloaded through the platform loader, and
// automation_client processes as the clients. The round measures this process after a warm-up
// and at its end, and judges the change by growth_limits.h beyond what the platform itself leaves
// for each server start (platform_allowance.h).
//
// Scenarios, each cycle of which loads the module, starts the server (ovAuto_initServer), runs
// its clients, stops it (ovAuto_quitServer) and unloads the module:
//   serve               one client creates an object
//   five-clients        five clients create objects at the same time
//   killed-client       the host withholds the grant; the client is killed while its creation
//                       waits for it; then the host grants, so the creation ends with nobody to
//                       answer
//   quit-while-waiting  the host withholds the grant and quits while the creation waits: on even
//                       cycles the grant comes while quit waits for the server, on odd ones after
//                       quit gave up; the client gets CO_E_SERVER_STOPPING either way
//   failing-scripts     the host's script services fail, by turns in each of their four ways
// Every wait is bounded; quit must return within its own bound, and the module must leave the
// process soon after its unload (at once, or as soon as its server thread has ended). No
// automation object may be left alive.
//
// Each round is one process: under Wine a process can start only so many servers
// (kMostServedApartments).
#pragma once

#include <string>

namespace cycles {

inline constexpr int kServeWarmUpCycles = 2;

// The scenario names above.
bool isHostScenario(const std::string& name);

// Runs kServeWarmUpCycles and then `count` cycles of `scenario`, printing the figures and one
// line "problem: ..." for each thing that went wrong, to standard output. Returns the exit code:
// 0 when nothing went wrong, 1 otherwise, 2 when the scenario or count is not valid.
int runHostRound(const std::string& scenario, int count);

}  // namespace cycles
