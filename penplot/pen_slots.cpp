/*
 * Turns pen and move requests into plotter bytes while keeping the host's PlotStat in step.
 * Drawing moves add the distance really sent to the tracked position, so the next delta, measured
 * from there, makes up any shortfall. beginPlot comes first because it sets the starting position
 * and pen state.
 */
#include "pen_slots.h"

#include "host_services.h"
#include "move_encoder.h"
#include "plotter_commands.h"

namespace penplot {
namespace {

void sendByte(std::uint8_t command) { orvPlot_writeCommand(&command, 1); }

// A move goes out in its pieces: SHORT_MOVE as three single bytes; LONG_MOVE as its command
// byte, then sx and sy of every pair as two bytes each.
void sendMove(const EncodedMove& move) {
  switch (move.form) {
    case EncodedMove::Form::NONE:
      return;
    case EncodedMove::Form::SHORT:
      for (int i = 0; i < 3; ++i) orvPlot_writeCommand(&move.bytes[i], 1);
      return;
    case EncodedMove::Form::LONG:
      orvPlot_writeCommand(&move.bytes[0], 1);
      for (int i = 1; i < move.length; i += 2) orvPlot_writeCommand(&move.bytes[i], 2);
      return;
  }
}

// Moves the tracked position by a requested delta; it advances by what was really sent.
void moveTracked(std::int64_t dx, std::int64_t dy) {
  // dx and dy come back as the distance sent: a request of 40001 goes out as two pairs of 20000,
  // and penX advances by 40000.
  writeRelativeMove(dx, dy);
  PlotStat* stat = plotStatP;
  stat->penX = static_cast<std::int32_t>(stat->penX + dx);
  stat->penY = static_cast<std::int32_t>(stat->penY + dy);
}

void moveToPoint(const PlotPoint& point) {
  penUp();
  if (point.x == -1) return;
  const PlotStat* stat = plotStatP;
  moveTracked(std::int64_t{point.x} - stat->penX, std::int64_t{point.y} - stat->penY);
}

}  // namespace

void writeRelativeMove(std::int64_t& dx, std::int64_t& dy) {
  const MoveSplitter splitter(dx, dy);
  std::int64_t movedX = 0;
  std::int64_t movedY = 0;
  for (std::int32_t i = 1; i <= splitter.pieceCount(); ++i) {
    std::int32_t pieceX = 0;
    std::int32_t pieceY = 0;
    // For dx = 4000000 there are two pieces: the first aims at 2000000 but moves 1999996, so the
    // second asks for 2000004, moves 1999996 again, and dx returns as 3999992.
    splitter.piece(i, movedX, movedY, pieceX, pieceY);
    const EncodedMove move = encodeRelativeMove(pieceX, pieceY);
    sendMove(move);
    movedX += move.movedX;
    movedY += move.movedY;
  }
  dx = movedX;
  dy = movedY;
}

void penDown() {
  sendByte(PEN_DOWN);
  plotStatP->penIsDown = 1;
}

void promptAction(std::int32_t code) {
  // Any other code, zero included, does nothing.
  if (code == PROMPT_AT_PLOTTER) {
    sendByte(PROMPT);
  } else if (code == PROMPT_BEEP) {
    orvUtil_beep(kBeepKind);
  }
}

std::int32_t ORV_CDECL beginPlot(std::int32_t* hostValue) noexcept {
  if (hostValue != nullptr) *hostValue = 2;
  sendByte(BEGIN_PLOT);
  plotStatP->penX = 0;
  plotStatP->penY = 0;
  penUp();
  promptAction(plotStatP->startAction);
  return 0;
}

void ORV_CDECL penUp() noexcept {
  sendByte(PEN_UP);
  plotStatP->penIsDown = 0;
}

void ORV_CDECL selectPen(std::int32_t pen) noexcept {
  penUp();
  const std::int32_t current = plotStatP->currentPen;
  // From pen 1 to 3 with 100 steps per pen the shift is -200 along Y; reselecting the same pen
  // yields 0 steps and sends no move.
  if (current >= 1 && current <= 4 && pen < 5) {
    std::int32_t steps = 0;
    if (penOffsetSteps(current, pen, plotStatP->penOffset, plotStatP->stepSizeX, steps)) {
      // The carriage shifts so that the new pen comes to where the old one was; the tracked
      // position stays as it is.
      std::int64_t dx = 0;
      std::int64_t dy = steps;
      writeRelativeMove(dx, dy);
    }
  }
  // Unsigned addition wraps for extreme pen numbers instead of overflowing; pen 1 gives 0x70.
  const std::uint8_t select[2] = {SELECT_PEN,
                                  static_cast<std::uint8_t>(static_cast<std::uint32_t>(pen) +
                                                            kPenByteBias)};
  orvPlot_writeCommand(select, 2);
  plotStatP->currentPen = static_cast<std::int16_t>(static_cast<std::uint16_t>(pen));
  if (pen > 1) promptAction(plotStatP->penChangeAction);
}

void ORV_CDECL moveTo(const PlotPoint* point) noexcept {
  if (point == nullptr) return;
  moveToPoint(*point);
}

void ORV_CDECL drawLineString(const PointList* list) noexcept {
  if (list == nullptr || list->count <= 0 || list->points == nullptr) return;
  const PlotPoint& first = list->points[0];
  // moveToPoint lifts the pen, so it is skipped when the line starts at the tracked position, and
  // a stroke already under way continues unbroken.
  if (first.x != plotStatP->penX || first.y != plotStatP->penY) moveToPoint(first);
  if (plotStatP->penIsDown == 0) penDown();
  for (std::int32_t i = 1; i < list->count; ++i) {
    const PlotPoint& p = list->points[i];
    const PlotStat* stat = plotStatP;
    moveTracked(std::int64_t{p.x} - stat->penX, std::int64_t{p.y} - stat->penY);
  }
}

void ORV_CDECL endPlot() noexcept {
  // Pen 1 is reselected first, so its offset shift precedes the return to the origin; being pen 1,
  // it raises no pen-change prompt.
  selectPen(1);
  moveToPoint(PlotPoint{0, 0});
  sendByte(END_PLOT);
  promptAction(plotStatP->endAction);
}

}  // namespace penplot
