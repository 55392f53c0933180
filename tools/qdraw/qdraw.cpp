// qdraw path PATHDATA WIDTH HEIGHT OUT.png [--fill RRGGBBAA] [--stroke RRGGBBAA] [--line-width W] [--evenodd]
//
// Fills and/or strokes SVG path data through the vector renderer's table of operations on
// a transparent surface and writes it as PNG. Without --fill and --stroke the path is
// filled in opaque black.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/vector/AggRenderer.h"
#include "graphics/vector/SvgPath.h"
#include "tools/qdraw/PngWrite.h"

namespace {

using namespace vb;

int Usage() {
  std::fprintf(
      stderr,
      "usage:\n"
      "  qdraw path PATHDATA WIDTH HEIGHT OUT.png [--fill RRGGBBAA] [--stroke RRGGBBAA] [--line-width W] "
      "[--evenodd]\n");
  return 2;
}

bool ParseColour(const char* s, uint32_t& abgr) {
  if (std::strlen(s) != 8) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(s, &end, 16);
  if (*end) return false;
  const uint32_t r = (v >> 24) & 0xFF, g = (v >> 16) & 0xFF, b = (v >> 8) & 0xFF, a = v & 0xFF;
  abgr = a << 24 | b << 16 | g << 8 | r;
  return true;
}

bool ParseInt(const char* s, int lo, int hi, int& out) {
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  if (*end || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

struct RendererSink : vec::SvgSink {
  vec::TAggRenderer& r;
  explicit RendererSink(vec::TAggRenderer& q) : r(q) {}
  void MoveTo(double x, double y) override { r.MoveTo(x, y); }
  void LineTo(double x, double y) override { r.LineTo(x, y); }
  void QuadTo(double a, double b, double x, double y) override { r.QuadTo(a, b, x, y); }
  void CubicTo(double a, double b, double c, double d, double x, double y) override {
    r.CubicTo(a, b, c, d, x, y);
  }
  void ArcTo(double rx, double ry, double an, bool l, bool s, double x, double y) override {
    r.ArcTo(rx, ry, an, l ? 1 : 0, s ? 1 : 0, x, y);
  }
  void Close() override { r.ClosePath(); }
};

int PathCommand(int argc, char** argv) {
  if (argc < 6) return Usage();
  int w = 0, h = 0;
  if (!ParseInt(argv[3], 1, 16384, w) || !ParseInt(argv[4], 1, 16384, h)) {
    std::fprintf(stderr, "qdraw: WIDTH and HEIGHT must be 1..16384\n");
    return 2;
  }
  const std::string out = argv[5];
  uint32_t fill = 0, stroke = 0;
  bool haveFill = false, haveStroke = false, evenOdd = false;
  double lineWidth = 1;
  for (int i = 6; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--fill" && more) {
      if (!ParseColour(argv[++i], fill)) return std::fprintf(stderr, "qdraw: bad colour %s\n", argv[i]), 2;
      haveFill = true;
    } else if (a == "--stroke" && more) {
      if (!ParseColour(argv[++i], stroke)) return std::fprintf(stderr, "qdraw: bad colour %s\n", argv[i]), 2;
      haveStroke = true;
    } else if (a == "--line-width" && more) {
      char* end = nullptr;
      lineWidth = std::strtod(argv[++i], &end);
      if (*end || !(lineWidth > 0 && lineWidth < 1e6))
        return std::fprintf(stderr, "qdraw: bad line width\n"), 2;
    } else if (a == "--evenodd") {
      evenOdd = true;
    } else {
      std::fprintf(stderr, "qdraw: unknown option %s\n", a.c_str());
      return Usage();
    }
  }
  if (!haveFill && !haveStroke) {
    fill = 0xFF000000;
    haveFill = true;
  }
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
  vec::TAggRenderer r(vec::AggCreateBuiltin());
  r.Attach(px.data(), w, h, w * 4);
  r.FillRule(evenOdd ? 1 : 0);
  r.NewPath();
  RendererSink sink(r);
  const std::string err = vec::ParseSvgPath(argv[2], sink);
  if (!err.empty()) {
    std::fprintf(stderr, "qdraw: path data: %s\n", err.c_str());
    return 1;
  }
  if (haveFill) {
    r.FillColour(fill);
    r.Render(0);
  }
  if (haveStroke) {
    r.LineColour(stroke);
    r.LineWidth(lineWidth);
    r.Render(1);
  }
  const std::string werr = tools::WritePng(out, px.data(), w, h, w * 4);
  if (!werr.empty()) {
    std::fprintf(stderr, "qdraw: %s\n", werr.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string cmd = argv[1];
  if (cmd == "path") return PathCommand(argc, argv);
  return Usage();
}
