#include "long_dxf.h"

#include <cstdio>
#include <string>

namespace dxf_test {

namespace {

class Writer {
 public:
  explicit Writer(std::FILE* f) : f_(f) {}
  void group(int code, const std::string& value) {
    char c[16];
    const int n = std::snprintf(c, sizeof c, "%3d\n", code);
    write(c, static_cast<std::size_t>(n));
    write(value.data(), value.size());
    write("\n", 1);
  }
  void number(int code, double v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.4f", v);
    group(code, t);
  }
  std::uint64_t written() const { return written_; }
  bool ok() const { return ok_; }

 private:
  void write(const char* p, std::size_t n) {
    ok_ = ok_ && std::fwrite(p, 1, n, f_) == n;
    written_ += n;
  }
  std::FILE* f_;
  std::uint64_t written_ = 0;
  bool ok_ = true;
};

}  // namespace

bool writeLongDxf(const std::string& path, std::uint64_t bytes, std::uint32_t seed) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  Writer w(f);
  std::uint32_t state = seed;
  auto random = [&](double low, double high) {
    state = state * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<double>(state >> 8) / 16777216.0;
  };
  w.group(999, "a long drawing, generated");
  w.group(0, "SECTION");
  w.group(2, "HEADER");
  w.group(9, "$ACADVER");
  w.group(1, "AC1009");
  w.group(9, "$INSUNITS");
  w.group(70, "4");
  w.group(0, "ENDSEC");
  w.group(0, "SECTION");
  w.group(2, "TABLES");
  w.group(0, "TABLE");
  w.group(2, "LAYER");
  const char* layers[] = {"WALLS", "DOORS", "TEXT", "HATCH"};
  for (int i = 0; i < 4; ++i) {
    w.group(0, "LAYER");
    w.group(2, layers[i]);
    w.group(70, "0");
    w.group(62, std::to_string(i + 1));
    w.group(6, "CONTINUOUS");
  }
  w.group(0, "ENDTAB");
  w.group(0, "ENDSEC");
  w.group(0, "SECTION");
  w.group(2, "BLOCKS");
  for (const char* name : {"DOOR", "CHAIR"}) {
    w.group(0, "BLOCK");
    w.group(8, "0");
    w.group(2, name);
    w.group(70, "0");
    w.number(10, 0);
    w.number(20, 0);
    w.group(0, "LINE");
    w.group(8, "0");
    w.number(10, 0);
    w.number(20, 0);
    w.number(11, 900);
    w.number(21, 0);
    w.group(0, "ARC");
    w.group(8, "0");
    w.number(10, 0);
    w.number(20, 0);
    w.number(40, 900);
    w.number(50, 0);
    w.number(51, 90);
    w.group(0, "ENDBLK");
  }
  w.group(0, "ENDSEC");
  w.group(0, "SECTION");
  w.group(2, "ENTITIES");
  for (std::uint64_t n = 0; w.written() + 32 < bytes && w.ok(); ++n) {
    const double x = random(0, 400000);
    const double y = random(0, 300000);
    const std::string layer = layers[n % 4];
    switch (n % 6) {
      case 0:
        w.group(0, "LINE");
        w.group(8, layer);
        w.number(10, x);
        w.number(20, y);
        w.number(11, x + random(-3000, 3000));
        w.number(21, y + random(-3000, 3000));
        break;
      case 1:
        w.group(0, "CIRCLE");
        w.group(8, layer);
        w.number(10, x);
        w.number(20, y);
        w.number(40, random(10, 500));
        break;
      case 2:
        w.group(0, "ARC");
        w.group(8, layer);
        w.number(10, x);
        w.number(20, y);
        w.number(40, random(10, 2000));
        w.number(50, random(0, 360));
        w.number(51, random(0, 360));
        break;
      case 3: {
        w.group(0, "POLYLINE");
        w.group(8, layer);
        w.group(66, "1");
        w.number(10, 0);
        w.number(20, 0);
        w.number(30, 0);
        w.group(70, "1");
        for (int k = 0; k < 6; ++k) {
          w.group(0, "VERTEX");
          w.group(8, layer);
          w.number(10, x + random(0, 5000));
          w.number(20, y + random(0, 5000));
          w.number(30, 0);
          if (k % 2 == 0) w.number(42, random(-1, 1));
        }
        w.group(0, "SEQEND");
        w.group(8, layer);
        break;
      }
      case 4:
        w.group(0, "TEXT");
        w.group(8, "TEXT");
        w.number(10, x);
        w.number(20, y);
        w.number(40, 250);
        w.group(1, "Room " + std::to_string(n % 1000));
        break;
      default:
        w.group(0, "INSERT");
        w.group(8, layer);
        w.group(2, n % 12 == 5 ? "DOOR" : "CHAIR");
        w.number(10, x);
        w.number(20, y);
        w.number(50, random(0, 360));
        break;
    }
  }
  w.group(0, "ENDSEC");
  w.group(0, "EOF");
  const bool ok = w.ok();
  return std::fclose(f) == 0 && ok;
}

}  // namespace dxf_test
