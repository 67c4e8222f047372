#include "drawing_units.h"

namespace dxf {

namespace {
struct Unit {
  double mm;
  const char* name;
};
constexpr Unit kUnits[] = {{0.0, ""},
                           {25.4, "in"},
                           {304.8, "ft"},
                           {1609344.0, "mi"},
                           {1.0, "mm"},
                           {10.0, "cm"},
                           {1000.0, "m"},
                           {1e6, "km"},
                           {25.4e-6, "uin"},
                           {0.0254, "mil"},
                           {914.4, "yd"},
                           {1e-7, "angstrom"},
                           {1e-6, "nm"},
                           {1e-3, "um"},
                           {100.0, "dm"},
                           {1e4, "dam"},
                           {1e5, "hm"},
                           {1e12, "Gm"},
                           {1.495978707e14, "au"},
                           {9.4607304725808e18, "ly"},
                           {3.0856775814913673e19, "pc"},
                           {304.8006096, "US ft"},
                           {25.4000508, "US in"},
                           {914.4018288, "US yd"},
                           {1609347.2186944, "US mi"}};
constexpr int kUnitCount = static_cast<int>(sizeof kUnits / sizeof kUnits[0]);
}  // namespace

double millimetresPerUnit(int insunits) {
  return insunits > 0 && insunits < kUnitCount ? kUnits[insunits].mm : 0.0;
}

const char* unitName(int insunits) {
  return insunits > 0 && insunits < kUnitCount ? kUnits[insunits].name : "";
}

double drawingUnitMillimetres(int insunits, int measurement) {
  const double mm = millimetresPerUnit(insunits);
  if (mm > 0.0) return mm;
  return measurement == 0 ? 25.4 : 1.0;
}

}  // namespace dxf
