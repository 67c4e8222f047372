// Renders simulated plotter segments as an SVG drawing: one colour per pen, plotter Y upward.
#pragma once

#include <string>

#include "plotter_stream.h"

namespace plotview {

std::string renderSvg(const Simulation& sim);

}  // namespace plotview
