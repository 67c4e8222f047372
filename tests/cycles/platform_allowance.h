// What the platform itself leaves in a process for each apartment that served local-server
// clients, measured in the same process, so that a run of server starts is judged by what the
// module leaves beyond it.
//
// Under Wine (8.0) each single-threaded apartment that is made reachable from other processes
// registers an RPC endpoint of its own, named after the apartment, and no endpoint is ever given
// back: one named pipe (a File handle) and one Event stay for the life of the process. On Windows
// nothing stays. Wine's RPC server waits on all of its endpoints at once and so holds at most 63;
// the 64th apartment that a process makes reachable hangs in CoRegisterClassObject. A process must
// therefore start at most some 60 servers in all (kMostServedApartments), measurements included.
//
// Threads: call from a thread that has nothing else running that opens or closes handles.
#pragma once

#include "process_figures.h"

namespace cycles {

// Server starts (apartments made reachable) that a host process may make in all under Wine,
// with room to spare below the 63 that its RPC server can hold.
inline constexpr int kMostServedApartments = 56;

// The change that one apartment leaves in this process: a thread initialises OLE, registers a
// class object of this program's own for local-server clients (under a class id of its own),
// revokes it, undoes OLE and ends. Measured over two such apartments after a first one, so it
// uses three apartments of this process's budget. The figures of handle types that grew evenly
// (the same for each apartment) and nothing else; zero on a platform that leaves nothing.
ProcessFigures servedApartmentAllowance();

}  // namespace cycles
