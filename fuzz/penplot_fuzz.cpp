// Fuzz target `penplot`: the pen plotter driver's exports and slots, called as a schedule of
// host calls (call_schedule.h) chooses, with the PlotStat record set to anything between calls.
//
// After every call it reads back what the driver wrote (pen_pieces.h) and checks:
// - the commands came in the pieces the host interface names, in the encoder's forms;
// - the slot sent what it must: the fixed commands of each slot, the prompt actions, the
//   pen-offset shift of a pen change, moves that sum to the change of the tracked position
//   (penX, penY) and that end within the long-move shortfall of the point asked for;
// - PlotStat changed only where the driver may write: penX, penY and penIsDown, currentPen in
//   selectPen and endPlot, the entry block and flags in plotDriver_initialize; the handshake
//   writes nothing and shows the version message exactly when the version is not 0x550;
// - no memory is asked for, and every beep is of kind 2.
//
// Inputs that make the driver write more than kMaxWrites pieces stop there, so that every input
// runs in bounded time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "call_schedule.h"
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "host_services.h"
#include "pen_pieces.h"
#include "pen_slots.h"
#include "plot_driver.h"
#include "record_watch.h"
#include "schedule_play.h"

using fuzzcheck::require;
using penpieces::Command;
using namespace recordwatch;

namespace {

constexpr std::size_t kMaxWrites = 1u << 19;
constexpr std::int64_t kLongMoveShortfall = 63;  // at most n - 1 steps per axis, n <= 64

using plotter_protocol::BEGIN_PLOT;
using plotter_protocol::END_PLOT;
using plotter_protocol::PEN_DOWN;
using plotter_protocol::PEN_UP;
using plotter_protocol::PROMPT;
using plotter_protocol::SELECT_PEN;

PlotDriverEntries expectedEntries() {
  PlotDriverEntries e{};
  e.beginPlot = &penplot::beginPlot;
  e.endPlot = &penplot::endPlot;
  e.selectPen = &penplot::selectPen;
  e.moveTo = &penplot::moveTo;
  e.drawLineString = &penplot::drawLineString;
  e.penUp = &penplot::penUp;
  e.driverFlags = 1;
  return e;
}

PlotStat& stat() {
  return *plotStatP;
}

// The pieces of the call in progress, read as the driver writes them.
penpieces::PieceReader gPieces;

void readPiece(const std::uint8_t* data, std::size_t size) {
  static std::string error;
  if (!gPieces.read(data, size, error)) require(false, "%s", error.c_str());
}

// One host call: the record before it, and what the driver wrote during it.
class Call {
 public:
  explicit Call(const char* name) : name_(name), watch_(*plotStatP, name) {
    gPieces.clear();
    errors_ = fuzzhost::host().errors.size();
    beeps_ = fuzzhost::host().beeps;
  }

  const PlotStat& before() const { return watch_.before(); }
  const char* name() const { return name_; }

  // The commands written during the call, read from its pieces as they came.
  void readCommands() {
    require(gPieces.atCommandEnd(), "%s: the last command is not complete", name_);
    commands_ = &gPieces.commands();
  }

  // The next command must be `code`.
  void expect(std::uint8_t code) {
    require(next_ < commands_->size(), "%s: command 0x%02X missing after %zu commands", name_, code,
            commands_->size());
    require((*commands_)[next_].code == code, "%s: command %zu is 0x%02X where 0x%02X belongs",
            name_, next_, (*commands_)[next_].code, code);
    ++next_;
  }
  bool nextIs(std::uint8_t code) const {
    return next_ < commands_->size() && (*commands_)[next_].code == code;
  }
  const Command& last() const { return (*commands_)[next_ - 1]; }

  // Takes the moves that come next and adds up their distance.
  void takeMoves(std::int64_t& dx, std::int64_t& dy) {
    dx = 0;
    dy = 0;
    if (next_ < commands_->size() && (*commands_)[next_].isMove()) {
      dx = (*commands_)[next_].dx;
      dy = (*commands_)[next_].dy;
      ++next_;
    }
  }

  // The prompt action `code` at this point: PROMPT for 1, a beep for 4, else nothing.
  void expectPrompt(std::int32_t code) {
    if (code == 1) expect(PROMPT);
    promptBeeps_ += code == 4 ? 1 : 0;
  }

  // Ends the call's checks: every command was expected, the beeps and messages were those
  // expected, and the record changed only where `writable` allows.
  void finish(unsigned writable, std::size_t messages = 0) {
    require(next_ == commands_->size(), "%s: %zu commands where %zu belong (the next is 0x%02X)",
            name_, commands_->size(), next_,
            next_ < commands_->size() ? (*commands_)[next_].code : 0);
    const fuzzhost::Host& h = fuzzhost::host();
    require(h.beeps - beeps_ == promptBeeps_, "%s: %d beeps where %d belong", name_,
            h.beeps - beeps_, promptBeeps_);
    require(h.errors.size() - errors_ == messages, "%s: %zu messages shown where %zu belong", name_,
            h.errors.size() - errors_, messages);
    watch_.requireUnchangedBut(writable);
  }

 private:
  const char* name_;
  recordwatch::RecordWatch watch_;
  const std::vector<Command>* commands_ = nullptr;
  std::size_t next_ = 0;
  std::size_t errors_ = 0;
  std::int32_t beeps_ = 0;
  std::int32_t promptBeeps_ = 0;
};

PlotDriverEntries gSlots;

std::int64_t distance(std::int64_t a, std::int64_t b) {
  return a > b ? a - b : b - a;
}

// The tracked position must have moved by what the stream moved and come to within the
// long-move shortfall of (x, y).
void requireArrived(const Call& call, std::int64_t dx, std::int64_t dy, std::int64_t x,
                    std::int64_t y) {
  const PlotStat& b = call.before();
  require(stat().penX == b.penX + dx && stat().penY == b.penY + dy,
          "%s: position %d,%d after %d,%d and moves of %lld,%lld", call.name(), stat().penX,
          stat().penY, b.penX, b.penY, static_cast<long long>(dx), static_cast<long long>(dy));
  require(distance(stat().penX, x) <= kLongMoveShortfall &&
              distance(stat().penY, y) <= kLongMoveShortfall,
          "%s: position %d,%d for the point %lld,%lld", call.name(), stat().penX, stat().penY,
          static_cast<long long>(x), static_cast<long long>(y));
}

// The pen-up, the shift of a pen change and the pen select that selectPen and endPlot send.
void expectPenChange(Call& call, std::int32_t pen) {
  call.expect(PEN_UP);
  std::int64_t shiftX = 0;
  std::int64_t shiftY = 0;
  call.takeMoves(shiftX, shiftY);
  const std::int32_t current = call.before().currentPen;
  bool due = false;
  std::int64_t steps = 0;
  if (current >= 1 && current <= 4 && pen < 5) {
    const double value = (static_cast<double>(current) - static_cast<double>(pen)) *
                         (call.before().penOffset / call.before().stepSizeX);
    if (std::isfinite(value) && value > -2147483649.0 && value < 2147483648.0) {
      steps = static_cast<std::int64_t>(value);
      due = true;
    }
  }
  require(shiftX == 0, "%s(%d): a pen-change shift of %lld along X", call.name(), pen,
          static_cast<long long>(shiftX));
  if (due) {
    const bool towardZero =
        steps >= 0 ? shiftY >= 0 && shiftY <= steps : shiftY <= 0 && shiftY >= steps;
    require(
        towardZero && steps - shiftY <= kLongMoveShortfall && shiftY - steps <= kLongMoveShortfall,
        "%s(%d) from pen %d: a shift of %lld steps for %lld", call.name(), pen, current,
        static_cast<long long>(shiftY), static_cast<long long>(steps));
  } else {
    require(shiftY == 0, "%s(%d) from pen %d: a shift of %lld where none is due", call.name(), pen,
            current, static_cast<long long>(shiftY));
  }
  call.expect(SELECT_PEN);
  const auto penByte =
      static_cast<std::uint8_t>(static_cast<std::uint32_t>(pen) + plotter_protocol::kPenByteBias);
  require(call.last().penByte == penByte, "%s(%d): pen byte 0x%02X where 0x%02X belongs",
          call.name(), pen, call.last().penByte, penByte);
  require(stat().currentPen == static_cast<std::int16_t>(pen), "%s(%d): currentPen %d", call.name(),
          pen, stat().currentPen);
}

void requirePenUp(const Call& call) {
  require(stat().penIsDown == 0, "%s: penIsDown %d after a pen-up", call.name(), stat().penIsDown);
}

void callInitialize(schedule::Reader& in) {
  const std::uint32_t a = in.u32();
  const std::uint32_t b = in.u32();
  const std::uint32_t c = in.u32();
  const std::uint32_t version = in.u32();
  Call call("initialize");
  const std::int32_t result = initialize(a, b, c, version);
  call.readCommands();
  const bool accepted = version == 0x550;
  require(result == (accepted ? 0 : -1), "initialize(0x%X) returned %d", version, result);
  call.finish(WRITES_NOTHING, accepted ? 0 : 1);
  if (!accepted) {
    const std::string& shown = fuzzhost::host().errors.back();
    require(shown == "penplot: version of this DLM must be 0x550.",
            "initialize(0x%X) showed \"%s\"", version, shown.c_str());
  }
}

void callInstall(std::uint32_t hostValue, bool withServices) {
  static RasterServices services{};
  Call call("plotDriver_initialize");
  const std::int32_t result = plotDriver_initialize(hostValue, withServices ? &services : nullptr);
  call.readCommands();
  require(result == 0, "plotDriver_initialize returned %d", result);
  const PlotDriverEntries expected = expectedEntries();
  require(std::memcmp(&stat().driverEntries, &expected, sizeof expected) == 0,
          "plotDriver_initialize installed another block (driverFlags 0x%X)",
          stat().driverEntries.driverFlags);
  call.finish(WRITES_ENTRIES);
}

void callBeginPlot() {
  Call call("beginPlot");
  std::int32_t hostValue = 0x5A5A5A5A;
  gSlots.beginPlot(&hostValue);
  call.readCommands();
  require(hostValue == 2, "beginPlot stored %d", hostValue);
  call.expect(BEGIN_PLOT);
  call.expect(PEN_UP);
  call.expectPrompt(call.before().startAction);
  require(stat().penX == 0 && stat().penY == 0, "beginPlot: position %d,%d", stat().penX,
          stat().penY);
  requirePenUp(call);
  call.finish(WRITES_POSITION | WRITES_PEN_STATE);
}

void callEndPlot() {
  Call call("endPlot");
  gSlots.endPlot();
  call.readCommands();
  expectPenChange(call, 1);
  call.expect(PEN_UP);
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  call.takeMoves(dx, dy);
  requireArrived(call, dx, dy, 0, 0);
  call.expect(END_PLOT);
  call.expectPrompt(call.before().endAction);
  requirePenUp(call);
  call.finish(WRITES_POSITION | WRITES_PEN_STATE | WRITES_CURRENT_PEN);
}

void callSelectPen(std::int32_t pen) {
  Call call("selectPen");
  gSlots.selectPen(pen);
  call.readCommands();
  expectPenChange(call, pen);
  if (pen > 1) call.expectPrompt(call.before().penChangeAction);
  requirePenUp(call);
  call.finish(WRITES_PEN_STATE | WRITES_CURRENT_PEN);
}

void callMoveTo(PlotPoint point) {
  Call call("moveTo");
  const PlotPoint given = point;
  gSlots.moveTo(&point);
  call.readCommands();
  require(point.x == given.x && point.y == given.y, "moveTo changed its point");
  call.expect(PEN_UP);
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  call.takeMoves(dx, dy);
  if (point.x == -1) {
    require(dx == 0 && dy == 0, "moveTo(-1, %d) moved", point.y);
  } else {
    requireArrived(call, dx, dy, point.x, point.y);
  }
  requirePenUp(call);
  call.finish(WRITES_POSITION | WRITES_PEN_STATE);
}

void callDrawLineString(const schedule::PointBlock& block) {
  Call call("drawLineString");
  gSlots.drawLineString(&block.list);
  call.readCommands();
  const PointList& list = block.list;
  if (list.count <= 0 || list.points == nullptr) {
    call.finish(WRITES_NOTHING);
    return;
  }
  const std::vector<PlotPoint>& points = block.copy;
  const PlotStat& b = call.before();
  const PlotPoint first = points.front();
  const bool away = first.x != b.penX || first.y != b.penY;
  bool penWasDown = b.penIsDown != 0;
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  if (away) {
    call.expect(PEN_UP);
    call.takeMoves(dx, dy);
    penWasDown = false;
  }
  if (!penWasDown) call.expect(PEN_DOWN);
  std::int64_t lineX = 0;
  std::int64_t lineY = 0;
  call.takeMoves(lineX, lineY);
  // A lone first point of x = -1 away from the pen only lifts it; otherwise the pen ends at the
  // last point.
  const bool stays = points.size() == 1 && away && first.x == -1;
  const PlotPoint target = stays ? PlotPoint{b.penX, b.penY} : points.back();
  requireArrived(call, dx + lineX, dy + lineY, target.x, target.y);
  require(stat().penIsDown == (penWasDown ? b.penIsDown : 1),
          "drawLineString: penIsDown %d after it (was %d)", stat().penIsDown, b.penIsDown);
  call.finish(WRITES_POSITION | WRITES_PEN_STATE);
}

void callPenUp() {
  Call call("penUp");
  gSlots.penUp();
  call.readCommands();
  call.expect(PEN_UP);
  requirePenUp(call);
  call.finish(WRITES_PEN_STATE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzhost::beginInput(0);
  fuzzhost::host().pieceSink = &readPiece;
  // The host's own start: the handshake and the installation.
  callInstall(0, false);
  gSlots = stat().driverEntries;

  schedule::DriverCalls calls{};
  calls.initialize = &callInitialize;
  calls.install = &callInstall;
  calls.beginPlot = &callBeginPlot;
  calls.endPlot = &callEndPlot;
  calls.selectPen = &callSelectPen;
  calls.moveTo = &callMoveTo;
  calls.drawLineString = [](const schedule::PointBlock& block) {
    callDrawLineString(block);
    return true;
  };
  calls.penUp = &callPenUp;
  // Slots 9 and 19 are empty in this driver, and it takes no services.
  calls.withinBudget = [] { return fuzzhost::host().writesThisInput < kMaxWrites; };
  schedule::play(data, size, calls);
  const fuzzhost::Host& h = fuzzhost::host();
  require(h.allocations == 0, "the pen plotter driver asked for %d blocks", h.allocations);
  require(h.otherBeeps == 0, "%d beeps of a kind other than 2", h.otherBeeps);
  fuzzhost::endInput();
  gPieces = penpieces::PieceReader{};
  return 0;
}
