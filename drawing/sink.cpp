#include "sink.h"

namespace drawing {

std::string InputPlace::text() const {
  return (unit == Unit::LINE ? "line " : "byte ") + std::to_string(at);
}

}  // namespace drawing
