// The drawing layer's names as the HP-GL reader uses them: its points, sink and device are the
// layer's own (drawing/), so that every format hands the same drawing on.
#pragma once

#include "arc_path.h"
#include "clip.h"
#include "device.h"
#include "geometry.h"
#include "label_frame.h"
#include "label_render.h"
#include "label_state.h"
#include "polygon_fill.h"
#include "sink.h"

namespace hpgl {

using drawing::Device;
using drawing::InputPlace;
using drawing::intersect;
using drawing::PenMapping;
using drawing::Point2;
using drawing::Rect;
using drawing::rectThrough;
using drawing::Rgb;
using drawing::Sink;

using drawing::appendArc;
using drawing::appendBezier;
using drawing::arcThrough;
using drawing::chordCount;
using drawing::ChordSetting;
using drawing::clipSegment;
using drawing::FillRule;
using drawing::HatchLines;
using drawing::hatchPolygon;
using drawing::kMaxFillCrossings;
using drawing::kMaxFillLines;
using drawing::SpanEmitter;

using drawing::kMaxLabelPiece;
using drawing::LabelCursor;
using drawing::LabelFrame;
using drawing::labelFrame;
using drawing::LabelState;
using drawing::LabelStrokes;
using drawing::moveByCharacterCells;
using drawing::renderLabel;

}  // namespace hpgl
