#include "forms/CursorGlyphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/vector/AggRenderer.h"
#include "graphics/vector/SvgPath.h"

namespace vb {

namespace {

// The arrow every pointer-like glyph starts from, tip at (4, 2).
#define VB_ARROW "M4 2L4 23.5L9.2 18.6L12.6 26L15.8 24.6L12.5 17.3L19.2 17.3Z"
// A double-headed horizontal arrow about (14, 14); the other resize arrows turn it.
#define VB_RESIZE "M3 14l5.5-5.5v3.5h11v-3.5l5.5 5.5l-5.5 5.5v-3.5h-11v3.5z"
// A bar and an arrow pointing left at it: the start-edge and stepping cursors.
#define VB_EDGE "M3 7h2.5v14h-2.5z M7 14l7-7v4.5h11v5h-11v4.5z"
// Two bars with an arrow on either side: the splitters.
#define VB_SPLIT \
  "M12 5h1.6v18h-1.6z M14.4 5h1.6v18h-1.6z M3 14l4-4v2.5h4v3h-4v2.5z M25 14l-4-4v2.5h-4v3h4v2.5z"

// Sorted by code. Rings are two circles of opposite direction, so that the non-zero
// rule leaves the hole open.
constexpr TCursorGlyph kGlyphs[] = {
    {'A', "cross", "M13 3h2v10h10v2h-10v10h-2v-10h-10v-2h10z", 14, 14, 0},
    {'C', "left edge", VB_EDGE, 5, 14, 0},
    {'D', "right edge", VB_EDGE, 5, 14, 180},
    {'E', "top edge", VB_EDGE, 5, 14, 90},
    {'F', "bottom edge", VB_EDGE, 5, 14, 270},
    {'G', "size west-east", VB_RESIZE, 14, 14, 0},
    {'H', "size north-south", VB_RESIZE, 14, 14, 90},
    {'I', "split horizontally", VB_SPLIT, 14, 14, 0},
    {'J', "split vertically", VB_SPLIT, 14, 14, 90},
    {'M', "size all",
     "M14 2l4.5 5h-3v5.5h5.5v-3l5 4.5l-5 4.5v-3h-5.5v5.5h3l-4.5 5l-4.5-5h3v-5.5h-5.5v3l-5-4.5l5-4.5v3h5.5"
     "v-5.5h-3z",
     14, 14, 0},
    {'N', "size north-east to south-west", VB_RESIZE, 14, 14, 315},
    {'O', "size north-west to south-east", VB_RESIZE, 14, 14, 45},
    {'P', "up arrow", "M14 3l7 8h-4.5v14h-5v-14h-4.5z", 14, 3, 0},
    {'Q', "rotate", "M14 5A9 9 0 1 1 5 14h3A6 6 0 1 0 14 8v3l-5-4.5l5-4.5z", 14, 14, 0},
    {'R', "help",
     VB_ARROW
     "|M18 9.5a4 4 0 1 1 6.4 3.2c-1.1 0.8-1.4 1.3-1.4 2.3v0.8h-3v-1c0-1.8 0.8-2.7 2-3.6a1.2 1.2 0 1 0"
     "-1.9-1.7z M20 18.5h3v3h-3z",
     4, 2, 0},
    {'U', "hand",
     "M11 3.5a2 2 0 0 1 4 0v8.5l0.5-0.1a2 2 0 0 1 3.5 0.6l0.4-0.1a2 2 0 0 1 3.4 0.9h0.2a2 2 0 0 1 3 1.7v6.5"
     "c0 3-2 5.5-5 5.5h-5.5c-1.8 0-3-0.8-4-2.2l-5-7a1.9 1.9 0 0 1 2.8-2.5l2.2 2.1z",
     13, 2, 0},
    {'V', "pencil", "M5 25l1.6-6.1l12.2-12.2l4.5 4.5l-12.2 12.2z", 5, 25, 0},
    {'W', "open hand",
     "M7.5 15a2 2 0 0 1 4 0v-8a2 2 0 0 1 4 0v-1a2 2 0 0 1 4 0v2a2 2 0 0 1 4 0v11c0 4.5-3 7.5-7 7.5h-2"
     "c-3 0-4.5-1.5-6-4z",
     15, 14, 0},
    {'Z', "arrow", VB_ARROW, 4, 2, 0},
    {'l', "no",
     "M24 14A10 10 0 1 1 4 14A10 10 0 1 1 24 14z M21 14A7 7 0 1 0 7 14A7 7 0 1 0 21 14z"
     " M7.6 9.7L9.7 7.6L20.4 18.3L18.3 20.4z",
     14, 14, 0},
    {'m', "magnifier",
     "M20 11A7 7 0 1 1 6 11A7 7 0 1 1 20 11z M17.5 11A4.5 4.5 0 1 0 8.5 11A4.5 4.5 0 1 0 17.5 11z"
     " M17 19L19 17L25.5 23.5L23.5 25.5z",
     13, 11, 0},
    {'n', "drag", VB_ARROW "|M15 19h10v7h-10z", 4, 2, 0},
    {'q', "no drop",
     VB_ARROW
     "|M26 20.5A5.5 5.5 0 1 1 15 20.5A5.5 5.5 0 1 1 26 20.5z M24 20.5A3.5 3.5 0 1 0 17 20.5A3.5 3.5 0 1 0"
     " 24 20.5z M16.8 18.2L18.2 16.8L24.2 22.8L22.8 24.2z",
     4, 2, 0},
    {'s', "multiple drag", VB_ARROW "|M18 16h8v6h-8z|M15.5 19.5h8v6h-8z", 4, 2, 0},
    {'t', "copy", VB_ARROW "|M19 17h3v3h3v3h-3v3h-3v-3h-3v-3h3z", 4, 2, 0},
    {'u', "touch point", "M17 14A3 3 0 1 1 11 14A3 3 0 1 1 17 14z", 14, 14, 0},
    {'v', "target",
     "M22 14A8 8 0 1 1 6 14A8 8 0 1 1 22 14z M20 14A6 6 0 1 0 8 14A6 6 0 1 0 20 14z|M15.5 14A1.5 1.5 0 1 1"
     " 12.5 14A1.5 1.5 0 1 1 15.5 14z",
     14, 14, 0},
};

#undef VB_ARROW
#undef VB_RESIZE
#undef VB_EDGE
#undef VB_SPLIT

constexpr double kDesignSize = 32;
constexpr double kCentre = 14;
constexpr uint32_t kShadow = 0x40000000;  // black at opacity 64 (renderer colour 0xAABBGGRR)
constexpr uint32_t kOutline = 0xFF000000;

using TContours = std::vector<std::vector<vec::TPointF>>;

// Cosine and sine of a turn in whole eighths, exact (a square root is correctly rounded
// everywhere, library cosines are not), so that the pictures are the same on every build.
struct TTurn {
  double C = 1, S = 0;
};
TTurn TurnOf(int32_t degrees) {
  const double h = std::sqrt(0.5);
  switch (((degrees % 360) + 360) % 360) {
    case 45:
      return {h, h};
    case 90:
      return {0, 1};
    case 135:
      return {-h, h};
    case 180:
      return {-1, 0};
    case 225:
      return {-h, -h};
    case 270:
      return {0, -1};
    case 315:
      return {h, -h};
    default:
      return {};
  }
}

// A layer's outline in pixels: flattened in design units, turned about the centre,
// scaled and moved by pad.
TContours LayerContours(std::string_view data, TTurn turn, double scale, double pad) {
  vec::TVecPath path;
  if (!vec::ParseSvgPath(data, path).empty()) return {};
  const double c = turn.C, s = turn.S;
  TContours out;
  for (const vec::TPolyline& line : path.Flatten(0.01)) {
    std::vector<vec::TPointF>& points = out.emplace_back();
    for (const vec::TPointF& p : line.Points) {
      const double x = p.X - kCentre, y = p.Y - kCentre;
      points.push_back({(x * c - y * s + kCentre) * scale + pad, (x * s + y * c + kCentre) * scale + pad});
    }
  }
  return out;
}

void AddContours(vec::TAggRenderer& r, const TContours& contours, double dx, double dy) {
  r.NewPath();
  for (const auto& points : contours) {
    if (points.size() < 2) continue;
    r.MoveTo(points[0].X + dx, points[0].Y + dy);
    for (size_t i = 1; i < points.size(); ++i) r.LineTo(points[i].X + dx, points[i].Y + dy);
    r.ClosePath();
  }
}

// Renderer colour (0xAABBGGRR, opaque) of a toolkit colour.
uint32_t OpaqueRendererColour(int32_t colour) {
  const uint32_t c = colour == -1 ? kDefaultCursorColour : static_cast<uint32_t>(colour);
  return 0xFF000000u | (c & 0xFFFFFFu);
}

}  // namespace

std::span<const TCursorGlyph> CursorGlyphs() noexcept { return kGlyphs; }

const TCursorGlyph* FindCursorGlyph(char code) noexcept {
  for (const TCursorGlyph& g : kGlyphs)
    if (g.Code == code) return &g;
  return nullptr;
}

bool DrawCursorGlyph(char code, int32_t colour, int32_t size, TDIB& picture, TPoint& hotSpot) {
  const TCursorGlyph* glyph = FindCursorGlyph(code);
  if (!glyph || size < 8 || size > 256) return false;
  const double scale = size / kDesignSize;
  const double outline = scale;  // how far the black outline reaches beyond the glyph
  const double pad = std::ceil(outline);
  const TTurn turn = TurnOf(glyph->RotationDegrees);

  std::vector<TContours> layers;
  double maxX = 0, maxY = 0;
  std::string_view rest = glyph->Path;
  while (!rest.empty()) {
    const size_t bar = rest.find('|');
    layers.push_back(LayerContours(rest.substr(0, bar), turn, scale, pad));
    for (const auto& points : layers.back())
      for (const vec::TPointF& p : points) maxX = std::max(maxX, p.X), maxY = std::max(maxY, p.Y);
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  }
  // Room for the outline, the shadow's offset (2, 1) and the two blurs' reach of 2.
  const double need = std::max(maxX + outline + 4, maxY + outline + 3);
  const int32_t side = std::max(16, static_cast<int32_t>(std::ceil(need / 16)) * 16);

  picture.SetFormat(side, side, 32);
  for (int32_t y = 0; y < side; ++y) std::memset(picture.ScanLine(y), 0, size_t(side) * 4);
  vec::TAggRenderer r(vec::AggCreateBuiltin());
  if (!r.Valid()) return false;
  r.Attach(picture.PixelBase(), side, side, picture.Stride());
  r.ClipBox(0, 0, side, side);

  r.FillColour(kShadow);
  for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, std::pair{2.0, 1.0}})
    for (const TContours& layer : layers) {
      AddContours(r, layer, dx, dy);
      r.Render(0);
    }
  for (int pass = 0; pass < 2; ++pass) picture.BoxBlur(picture.BoundsRect(), {3, 3}, {1, 1});

  // The outline is a round-joined stroke along the glyph's edge; its inner half lies
  // under the glyph, which is filled over it.
  r.LineColour(kOutline);
  r.LineWidth(2 * outline);
  r.LineJoin(2);
  r.FillColour(OpaqueRendererColour(colour));
  for (const TContours& layer : layers) {
    AddContours(r, layer, 0, 0);
    r.Render(1);
    r.Render(0);
  }

  const double c = turn.C, s = turn.S;
  const double hx = glyph->HotX - kCentre, hy = glyph->HotY - kCentre;
  hotSpot = {static_cast<int32_t>(std::lround((hx * c - hy * s + kCentre) * scale + pad)),
             static_cast<int32_t>(std::lround((hx * s + hy * c + kCentre) * scale + pad))};
  return true;
}

}  // namespace vb
