// Arbitrary SVG path data through the renderer: fill, stroke, edge band and hit test on a
// small surface must stay inside it, whatever the coordinates.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "graphics/vector/AggRenderer.h"
#include "graphics/vector/SvgPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 4096) return 0;
  // The first bytes choose the styles; the rest is path data.
  const uint8_t style = data[0], width = data[1], band = data[2], rule = data[3];
  constexpr int kW = 40, kH = 30, kPad = 8;
  std::vector<uint32_t> buf((kW + 2 * kPad) * (kH + 2 * kPad), 0xA5A5A5A5u);
  uint32_t* px = buf.data() + kPad * (kW + 2 * kPad) + kPad;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) px[y * (kW + 2 * kPad) + x] = 0;
  vb::vec::TAggRenderer r(vb::vec::AggCreateBuiltin());
  r.Attach(px, kW, kH, (kW + 2 * kPad) * 4);
  r.ClipBox(style & 7, (style >> 3) & 7, kW - 2, kH);
  r.FillRule(rule & 1);
  r.LineWidth(width / 16.0);
  r.LineCap(style % 3);
  r.LineJoin((style / 3) % 3);
  r.FillColour(0x80FF8040);
  r.LineColour(0xFF00FF00);
  r.BlendMode((rule & 2) ? 28 : 16);
  if (band & 1) r.EdgeBand((band >> 1) / 8.0 - 4, (band >> 5) - 1.0);
  r.NewPath();
  (void)vb::vec::ParseSvgPath(std::string_view(reinterpret_cast<const char*>(data) + 4, size - 4), r);
  r.Render(5);
  r.Render(3);
  (void)r.Contains(10, 10);
  // The padding around the surface is untouched.
  for (int y = 0; y < kH + 2 * kPad; ++y)
    for (int x = 0; x < kW + 2 * kPad; ++x) {
      const bool inside = x >= kPad && x < kPad + kW && y >= kPad && y < kPad + kH;
      if (!inside && buf[y * (kW + 2 * kPad) + x] != 0xA5A5A5A5u) std::abort();
    }
  return 0;
}
