// The length of a DXF drawing unit: $INSUNITS, or for a unitless drawing $MEASUREMENT
// (imperial: inches, metric: millimetres), millimetres when the header says neither. Pure.
#pragma once

namespace dxf {

// Millimetres per drawing unit for an $INSUNITS value (0 or unknown: 0, "unitless").
double millimetresPerUnit(int insunits);

// "mm", "in", "m", ... for the summary line; "" for unitless.
const char* unitName(int insunits);

// The unit of the drawing: `insunits` when it names one, else by `measurement` (0 imperial,
// 1 metric, -1 not given).
double drawingUnitMillimetres(int insunits, int measurement);

}  // namespace dxf
