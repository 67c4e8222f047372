#include "colour_pen.h"

#include <algorithm>
#include <cmath>

namespace dxf {

drawing::Rgb aciRgb(int aci) {
  static constexpr drawing::Rgb kFirst[10] = {
      {0, 0, 0},   {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
      {0, 0, 255}, {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
  if (aci < 1 || aci > 255) aci = 7;
  if (aci < 10) return kFirst[aci];
  if (aci >= 250) {
    const auto g = static_cast<std::uint8_t>(51 + (aci - 250) * 204 / 5);
    return {g, g, g};
  }
  // 10 to 249: 24 hues 15 degrees apart, each in five shades, full and half saturation.
  static constexpr double kValue[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
  const double hue = (aci / 10 - 1) * 15.0;
  const int shade = (aci % 10) / 2;
  const double v = kValue[shade];
  const double s = aci % 2 == 0 ? 1.0 : 0.5;
  const double h = hue / 60.0;
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s);
  const double q = v * (1 - s * f);
  const double t = v * (1 - s * (1 - f));
  double r = 0;
  double g = 0;
  double b = 0;
  switch (sector) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    default:
      r = v, g = p, b = q;
      break;
  }
  auto byte = [](double c) { return static_cast<std::uint8_t>(std::clamp(c * 255.0, 0.0, 255.0)); };
  return {byte(r), byte(g), byte(b)};
}

Colour fromAci(int aci) {
  if (aci < 1 || aci > 255) aci = 7;
  return {aci, aciRgb(aci)};
}

Colour fromTrueColour(std::int64_t value) {
  const auto v = static_cast<std::uint32_t>(value & 0xFFFFFF);
  return {0,
          {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
           static_cast<std::uint8_t>(v)}};
}

int penOf(const Colour& colour, drawing::PenMapping mapping) {
  if (mapping == drawing::PenMapping::BY_NUMBER && colour.aci >= 1 && colour.aci <= 8) {
    return colour.aci;
  }
  const drawing::Rgb c = colour.rgb;
  const int hi = std::max({c.r, c.g, c.b});
  const int lo = std::min({c.r, c.g, c.b});
  // Black, white and greys, and colours too dark or too pale to tell: black ink.
  if (hi - lo < 48 || hi < 40) return 7;
  // The nearest hue among the six coloured inks, by the colour's own brightness: each channel
  // taken as on or off by whether it is nearer the colour's brightest or its darkest channel.
  int best = 7;
  long bestDistance = -1;
  for (int pen = 1; pen <= 6; ++pen) {
    const drawing::Rgb ink = drawing::kDriverPenColours[static_cast<std::size_t>(pen - 1)];
    auto level = [&](std::uint8_t on) { return on ? hi : lo; };
    const long dr = c.r - level(ink.r);
    const long dg = c.g - level(ink.g);
    const long db = c.b - level(ink.b);
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = pen;
    }
  }
  return best;
}

}  // namespace dxf
