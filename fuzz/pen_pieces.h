// A strict reader of the pen plotter's command stream as the driver hands it to the host: call
// by call, as the calls come. Each command must come in the pieces that the host interface
// names: one call for each single-byte command, one two-byte call for SELECT_PEN and its pen
// byte, three one-byte calls for SHORT_MOVE, and for LONG_MOVE one one-byte call for the command
// byte followed by a two-byte call for sx and one for sy of each pair. Pure: pieces in, commands
// out.
//
// Beyond the stream's own rules (command bytes, SHORT_MOVE values within -126..126, LONG_MOVE
// steps within 32,766, equal pairs) it requires the forms the driver's encoder makes: no move
// of (0, 0), a SHORT_MOVE wherever one can carry the move, and a LONG_MOVE of n > 1 pairs only
// where n - 1 pairs of at most 32,767 steps would not reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plotter_protocol.h"

namespace penpieces {

struct Command {
  static constexpr std::uint8_t MOVES =
      plotter_protocol::SHORT_MOVE;  // moves one after another, added up
  std::uint8_t code;                 // the command byte; MOVES for any run of moves
  std::uint8_t penByte = 0;          // SELECT_PEN
  std::int64_t dx = 0;               // MOVES: the distance moved
  std::int64_t dy = 0;
  bool isMove() const { return code == MOVES; }
};

class PieceReader {
 public:
  // Reads the piece of one call. Returns false when it cannot stand where it comes, with
  // `error` naming it and its bytes.
  bool read(const std::uint8_t* data, std::size_t size, std::string& error);
  // True when the pieces so far end with a whole command.
  bool atCommandEnd() const { return state_ == State::COMMAND; }
  // The commands read so far; runs of moves come as one MOVES command with their sum.
  const std::vector<Command>& commands() const { return commands_; }
  void clear();

 private:
  enum class State { COMMAND, SHORT_DX, SHORT_DY, LONG_X, LONG_Y };
  bool fail(const char* what, const std::uint8_t* data, std::size_t size, std::string& error);
  void addMove(std::int64_t dx, std::int64_t dy);
  bool finishLongMove(std::string& error);

  State state_ = State::COMMAND;
  std::vector<Command> commands_;
  std::size_t pieces_ = 0;
  std::int32_t shortDx_ = 0;
  std::size_t pairs_ = 0;      // LONG_MOVE: n
  std::size_t pairsRead_ = 0;  // pairs complete so far
  std::int32_t sx_ = 0;
  std::int32_t sy_ = 0;
  std::int32_t pairX_ = 0;
};

}  // namespace penpieces
