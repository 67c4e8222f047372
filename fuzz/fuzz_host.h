// The host of the driver fuzz targets: the services of the host library ORVANTA as the drivers
// import them, made to catch what a forgiving host would let pass.
//
// - `plotStatP` points at a PlotStat record of exactly its size on the heap, so a read or write
//   past `driverFlags` is reported by AddressSanitizer.
// - orvPlot_writeCommand records every call as one piece: its bytes, in order, so a target can
//   check that the commands come in the pieces the host interface names.
// - dlmSystem_orvMalloc gives blocks of exactly the size asked for, filled with a chosen byte
//   (the contents of a new block may be anything); it refuses a chosen call, and every block
//   larger than the limit, by returning null, as a host out of memory does.
//   dlmSystem_orvFree checks that the block is one it gave and that is still live.
// - dlmSystem_displayError formats and keeps the message; orvUtil_beep counts the beeps by kind.
//
// Everything is process-wide, touched from the fuzzing thread only, and reset by beginInput().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host_records.h"

namespace fuzzhost {

struct Host {
  PlotStat* stat = nullptr;  // what plotStatP holds

  // Where the pieces go: when set, each call's bytes go to it as they come, and nothing is
  // kept; otherwise they are kept below.
  void (*pieceSink)(const std::uint8_t* data, std::size_t size) = nullptr;
  // Writes since the last clearWrites(): all bytes, and where each call's piece ends.
  std::vector<std::uint8_t> written;
  std::vector<std::size_t> pieceEnds;
  std::size_t writesThisInput = 0;  // calls since beginInput()

  std::uint32_t blockLimit = 0;  // larger requests are refused
  std::uint8_t fillByte = 0;     // every new block is filled with it
  std::int32_t refuseIn = 0;     // the refuseIn-th following allocation is refused; 0: none
  std::int32_t allocations = 0;  // calls of dlmSystem_orvMalloc
  std::int32_t refusals = 0;     // of which returned null
  std::int32_t frees = 0;
  std::uint32_t lastRequest = 0;     // the size of the last allocation asked for
  const void* lastResult = nullptr;  // and what it gave
  struct Block {
    void* address;
    std::uint32_t size;
  };
  std::vector<Block> live;  // blocks given and not yet freed, in order

  std::vector<std::string> errors;  // messages shown
  std::int32_t beeps = 0;
  std::int32_t otherBeeps = 0;  // beeps of a kind other than 2

  // The piece `index` of the writes since clearWrites().
  const std::uint8_t* pieceData(std::size_t index) const;
  std::size_t pieceSize(std::size_t index) const;
  std::size_t pieceCount() const { return pieceEnds.size(); }

  // The live block that holds [address, address + size), or null.
  const Block* blockHolding(const void* address, std::size_t size) const;
};

Host& host();

// The record that plotStatP points at.
PlotStat* exactRecord();

// Zeroes the record and forgets all writes, blocks, messages and beeps (blocks still live are
// freed), with `blockLimit` as the largest block to give.
void beginInput(std::uint32_t blockLimit);

void clearWrites();

// Frees what the host holds for the input (blocks still live included), so that an input's
// allocations end with it: libFuzzer takes memory kept from one input to the next for a leak
// and runs the input again to look for one.
void endInput();

}  // namespace fuzzhost
