// The interpreter: HP-GL commands (from the framer) in, pen motion out (to the output stage).
// It keeps the plotter's state: pen position and pen, the frame (P1/P2, scaling, window,
// rotation), line and fill types, polygon mode, palette and the label settings.
//
// Its work is split by command group: interpreter.cpp (parameters, dispatch, framing events),
// interpreter_config.cpp (configuration and status), interpreter_vector.cpp (vectors, arcs,
// encoded polylines), interpreter_polygon.cpp (polygons and fills),
// interpreter_attributes.cpp (pens, line and fill types, palette), interpreter_label.cpp
// (labels).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "command_framer.h"
#include "diagnostics.h"
#include "drawing_names.h"
#include "encoded_polyline.h"
#include "line_pattern.h"
#include "palette.h"
#include "plot_frame.h"
#include "plot_output.h"
#include "polygon_buffer.h"
#include "reader.h"
#include "summary.h"

namespace hpgl {

class Interpreter final : public FrameHandler, private EncodedPolylineDecoder::Events {
 public:
  Interpreter(const Device& device, Sink& sink, const ReaderOptions& options, Summary& summary);

  // FrameHandler
  Syntax beginCommand(Mnemonic name, std::uint64_t offset) override;
  void number(double value, std::uint64_t offset) override;
  void text(std::string_view bytes, bool complete, std::uint64_t offset) override;
  void encodedByte(std::uint8_t byte, std::uint64_t offset) override;
  void endCommand(std::uint64_t offset, bool terminated) override;
  char labelTerminator() const override { return labels_.terminator; }
  void jobBoundary(JobBoundary kind, std::uint64_t offset) override;
  void strayByte(std::uint8_t byte, std::uint64_t offset) override;
  void warning(std::uint64_t offset, std::string message) override;

  // Ends the drawing and completes the summary.
  void finish();
  std::size_t retainedBytes() const;

  // Numbers beyond this magnitude are out of range for every command.
  static constexpr double kMaxNumber = 1073741824.0;  // 2^30
  static constexpr std::size_t kMaxParameters = 24;

 private:
  // The kind of the current command's parameters.
  enum class Kind {
    SKIPPED,    // not played: parameters read and dropped
    PLAIN,      // parameters collected, the command runs at its end
    PAIRS,      // coordinate pairs, each played as it completes (PA, PD, PR, PU)
    SEXTUPLES,  // Bezier curves, six numbers each (BZ, BR)
  };

  // --- parameters and dispatch (interpreter.cpp)
  Kind kindOf(Mnemonic name) const;
  void runPlain();
  void runGroup();
  double param(std::size_t i) const { return params_[i]; }
  bool has(std::size_t n) const { return count_ >= n; }
  int intParam(std::size_t i) const;
  void warn(std::string_view what);
  void warnAt(std::uint64_t offset, std::string_view what);
  std::string name() const;

  // --- configuration and status (interpreter_config.cpp)
  void initialize();     // IN
  void defaults();       // DF
  void inputP1P2();      // IP
  void inputRelative();  // IR
  void scale();          // SC
  void inputWindow();    // IW
  void rotate();         // RO
  void plotSize();       // PS
  void newPage();        // PG, AF, AH, NR, FR, BP (PG and BP not in a PCL job)
  void frameChanged();   // after P1/P2, scaling, window or rotation changed

  // --- vectors (interpreter_vector.cpp)
  void plotPair(Point2 user);  // one pair of PA / PD / PR / PU
  void bezier();               // one curve of BZ / BR
  void moveTo(Point2 target);  // pen-up motion, plotter units
  void lineTo(Point2 target);  // pen-down motion
  void motion(Point2 target);  // with the pen as it is
  void setPenDown(bool down);
  void arcAbsolute(bool relative);    // AA, AR
  void arcThreePoint(bool relative);  // AT, RT
  void circle();                      // CI
  void drawArc(Point2 centreUser, double sweep, const ChordSetting& chord);
  void arcPoints(Point2 centreUser, Point2 startUser, double sweep, const ChordSetting& chord,
                 std::vector<Point2>& out) const;
  ChordSetting chordFor(std::size_t paramIndex) const;
  void encodedPen(std::int64_t pen, std::uint64_t offset) override;
  void encodedPair(double x, double y, bool absolute, bool penUp, std::uint64_t offset) override;
  void encodedWarning(std::uint64_t offset, std::string message) override;
  void tick(bool xAxis);  // XT, YT
  void tickLength();      // TL

  // --- polygons and fills (interpreter_polygon.cpp)
  void polygonMode();                        // PM
  void edgePolygon();                        // EP
  void fillPolygon();                        // FP
  void rectangle(bool relative, bool fill);  // RA, RR, EA, ER
  void wedge(bool fill);                     // WG, EW
  void edgeBuffer();
  void fillBuffer(FillRule rule);
  // Ends the pen-down stroke in progress before a command draws on its own.
  void interruptStroke();

  // --- pens, line and fill types, palette (interpreter_attributes.cpp)
  void selectPen(int pen);  // SP
  void penWidth();          // PW
  void penThickness();      // PT
  void widthUnit();         // WU
  void lineType();          // LT
  void userLineType();      // UL
  void fillType();          // FT
  void anchorCorner();      // AC
  void numberOfPens();      // NP
  void penColour();         // PC
  void colourRange();       // CR
  void chordTolerance();    // CT
  void applyLineType();
  void applyPen();
  double widthOf(int pen) const;
  void resetWidths();

  // --- labels (interpreter_label.cpp)
  void label(std::string_view text, bool complete);
  void labelPrint(std::string_view text);
  void defineTerminator(std::string_view text);  // DT (its character)
  void symbolMode(std::string_view text);        // SM (its character)
  void absoluteSize(bool relative);              // SI, SR
  void direction(bool relative);                 // DI, DR
  void slant();                                  // SL
  void labelOrigin();                            // LO
  void extraSpace();                             // ES
  void characterPlot();                          // CP
  void characterSet(bool alternate);             // CS, CA
  void fontDefinition();                         // SD
  void directionVertical();                      // DV
  void drawSymbol();                             // SM at a point
  LabelState labelState() const;
  void resetLabels();

  struct LabelSettings {
    enum class Mode { DEFAULT, ABSOLUTE, RELATIVE };
    Mode size = Mode::DEFAULT;
    double width = 0.0, height = 0.0;  // cm (absolute) or percent of P2 - P1 (relative)
    Mode dir = Mode::DEFAULT;
    double run = 1.0, rise = 0.0;
    double slant = 0.0;
    int origin = 1;
    double extraSpace = 0.0, extraLine = 0.0;
    char terminator = '\x03';
    bool terminatorPrinted = false;
    int standardSet = 0, alternateSet = 0;
    bool alternateSelected = false;
    int textPath = 0;
    bool lineFeedUp = false;
    double fontPitch = 0.0;   // SD: characters per inch (0: not given)
    double fontPoints = 0.0;  // SD: height in points (0: not given)
    bool symbolMode = false;
    char symbol = 0;
  };

  struct FillSettings {
    int type = 1;
    double hatchSpacing = 0.0;  // plotter units; 0: 1% of the P1-P2 diagonal
    double hatchAngle = 0.0;
    double crossSpacing = 0.0;
    double crossAngle = 0.0;
    double shading = 50.0;  // percent (FT 10)
    Point2 anchor;
  };

  struct LineTypeSettings {
    bool solid = true;
    int type = 0;  // -8..8 when not solid
    double length = 4.0;
    bool lengthInMillimetres = false;
    // LT; keeps the line type before it for LT99.
    bool savedValid = false;
    bool savedSolid = true;
    int savedType = 0;
    Dasher::Residue savedResidue;
    Point2 savedAt;
  };

  const Device device_;
  const ReaderOptions& options_;
  Summary& summary_;
  Diagnostics diagnostics_;
  PlotOutput output_;
  PlotFrame frame_;
  EncodedPolylineDecoder encoded_;
  PolygonBuffer polygon_;
  Palette palette_;
  LinePatternTable patterns_;

  // The current command.
  Mnemonic command_ = 0;
  std::uint64_t commandOffset_ = 0;
  Kind kind_ = Kind::SKIPPED;
  std::array<double, kMaxParameters> params_{};
  std::size_t count_ = 0;
  bool badParameter_ = false;  // a number out of range: the command (or group) is dropped
  bool tooMany_ = false;
  bool anyGroup_ = false;
  bool groupBad_ = false;

  // Pen and motion.
  Point2 pos_;  // plotter units
  bool penDown_ = false;
  bool relative_ = false;
  int pen_ = 1;
  bool polygonMode_ = false;
  bool polygonOverflow_ = false;
  std::uint64_t polygonModeOffset_ = 0;  // of the PM0 that began it
  Point2 carriageReturn_;
  // The input is a PCL job (it reset the printer with ESC E or entered HP-GL/2 with ESC % n B,
  // since the last UEL): PG and BP do not end the page.
  bool pclJob_ = false;
  bool chordByDeviation_ = false;
  double tickPositive_ = 0.5;  // TL, percent of P2 - P1
  double tickNegative_ = 0.5;

  // Pen widths, per palette entry.
  bool relativeWidths_ = false;
  std::vector<double> widths_;  // millimetres, or percent of the P1-P2 diagonal

  LineTypeSettings line_;
  FillSettings fill_;
  LabelSettings labels_;
  std::string bufferedLabel_;  // BL, for PB

  // Skipped mnemonics, counted: known ones and letters that are no command.
  std::array<std::uint64_t, 26 * 26> skippedCounts_{};
};

}  // namespace hpgl
