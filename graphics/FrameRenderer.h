#pragma once
// The frame renderer: the body of buttons, scroller tracks and similar controls. A
// rectangle whose four corners each take one of 38 shapes, stroked with an optional
// border and shadow and filled with one of the vector frame styles, all through the
// surface's vector renderer. Colours come from one base colour by offsets scaled with its
// luminance, so a style looks alike on light and dark colours.
//
// Colour forms: parameter colours are toolkit colours (0x00BBGGRR; a non-zero top byte
// carries alpha). The renderer takes the same byte order with alpha on top; the surface
// primitives take 0xAARRGGBB.
//
// The renderer keeps its state per surface: a frame replaces the current path, the
// paints, the edge band and the line width, and leaves the line join round (2) and the
// transform at the surface origin. Without a renderer (a surface that is not 32-bit, or
// no renderer installed) only the geometry is computed. Nothing here allocates beyond
// what the renderer does. [user-interface thread]

#include <array>
#include <cstdint>

#include "forms/QuickDispMetrics.h"
#include "graphics/DIBmp.h"
#include "graphics/FrameStyles.h"

namespace vb {

// Published on buttons as TopLeftCorner ... BottomLeftCorner (AllCorners sets all four).
enum TBtnCornerStyle : uint8_t {
  BC_Square,
  BC_Rounded_Light,
  BC_Rounded_Medium,
  BC_Rounded_Full,
  BC_Rounded_Full_MoreRoom,
  BC_Rounded_Full_H,
  BC_Rounded_Full_V,
  BC_Rounded_Rel_Light,
  BC_Balloon_Light,
  BC_Balloon_Medium,
  BC_Balloon_Full,
  BC_CRT,
  BC_Pad_Soft,
  BC_Pad_Light,
  BC_Pad_Medium,
  BC_Pad_Full,
  BC_Pad_Cut,
  BC_Bulge_H,
  BC_Bulge_V,
  BC_Drop_H,
  BC_Drop_V,
  BC_Bean,
  BC_Bean_H,
  BC_Bean_V,
  BC_Bean_Alt_H,
  BC_Cushion_Light_H,
  BC_Cushion_Medium_H,
  BC_Drop_In_H,
  BC_Arrow_In_H,
  BC_Arrow_In_V,
  BC_Arrow_Out_H,
  BC_Arrow_Out_V,
  BC_Skew_H,
  BC_Skew_V,
  BC_AltSkew_H,
  BC_AltSkew_V,
  BC_SharpSkew_H,
  BC_SharpSkew_V,
};
inline constexpr int kBtnCornerStyleCount = BC_SharpSkew_V + 1;
// All four corner bytes at this value: DrawFrame builds no path and uses the renderer's
// current one (a caller that built its own outline).
inline constexpr uint8_t kCornersKeepPath = 255;

// Corner order everywhere: top-left, top-right, bottom-right, bottom-left.
enum TFrameCorner : int { fcTopLeft, fcTopRight, fcBottomRight, fcBottomLeft };

struct TFrameRect {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  [[nodiscard]] float Width() const noexcept { return Right - Left; }
  [[nodiscard]] float Height() const noexcept { return Bottom - Top; }
  [[nodiscard]] TFrameRect Inset(double d) const noexcept;
  friend bool operator==(const TFrameRect&, const TFrameRect&) = default;
};

// The input of DrawFrame and of the path operations, filled by the caller for each paint.
struct TFrameParams {
  explicit TFrameParams(const TDispMetrics& metrics) noexcept : Metrics(&metrics) {}

  uint32_t Color = 0;                // base colour of the body
  uint32_t BackColor = 0;            // what lies behind (the outline styles: their fill colour)
  uint32_t ExtraColor = 0;           // second colour of FS_Pad and FS_Pad2Color
  float Amount = 0;                  // 0 released ... 1 fully pressed or lit
  float Highlight = 0;               // extra glow of FS_DigiWheel
  float Shift = 0;                   // brightening of FS_Pad
  TFrameRect Rect;                   // surface pixels; DrawFrame leaves the content rectangle here
  std::array<uint8_t, 4> Corners{};  // TBtnCornerStyle per corner
  uint8_t Style = FS_Sober;          // TBtnFrameStyle
  TQuickBorderStyleEx BorderEx = 0;
  const TDispMetrics* Metrics;  // never null

  void SetAllCorners(uint8_t corner) noexcept { Corners = {corner, corner, corner, corner}; }
};

// The resolved outline. RadiusX runs along the horizontal edge, RadiusY along the
// vertical one; a negative radius bends the corner outwards (the arrow-in shapes).
struct TCornerShape {
  TFrameRect Rect;
  std::array<float, 4> RadiusX{}, RadiusY{}, Curvature{};
  std::array<uint8_t, 4> Kind{};
};

// What DrawFrame decided before it draws: the band and gap of the body, the border and
// shadow, and the colours. Exposed so that the colour rules can be checked on their own.
struct TFrameSetup {
  bool DrawNothing = false;    // an outline style with nothing to show (only the content rect)
  bool HasBorder = false;      // a border colour exists (strokes drawn before the body)
  bool HasGradient = false;    // a second border colour for a vertical gradient
  bool BlackFill = false;      // the frame rectangle is first filled with opaque black
  uint32_t C = 0;              // the base colour with its alpha (toolkit form)
  uint32_t C1 = 0, C2 = 0;     // the halves of FS_Pad2Color
  double F = 0, E = 0, D = 0;  // luminance factors of C, C1, C2
  uint32_t BorderColor = 0, GradientColor = 0;  // toolkit form with alpha
  uint32_t ContrastBase = 0;                    // c1 of the contrast rule (after bsxColor's swap)
  double S = 0;                                 // body band
  int32_t Gap = 0;                              // f: room left for the border
  double N = 0;                                 // border width
  double V = 0;                                 // shadow offset below
  double I = 0, J = 0, M = 0;                   // offsets of the body and line ramps
  int32_t K = 60, L = 60;                       // contrast weights
};

// Luminance factor 3.85 × (0.299 R + 0.587 G + 0.114 B) / 256 of a toolkit colour.
[[nodiscard]] double FrameLuminanceFactor(uint32_t color) noexcept;
// 4899 R + 9617 G + 1868 B (0 .. 255 × 16384), the luminance of the border contrast rule.
[[nodiscard]] int32_t FrameLum16(uint32_t color) noexcept;

// The corner shapes of p.Rect and p.Corners.
[[nodiscard]] TCornerShape ComputeCorners(const TFrameParams& p);
// Starts a new path on the surface's renderer and adds the closed outline. False when the
// surface has no renderer.
bool AddShapePath(TDIB& surface, const TCornerShape& shape);
// Shrinks p.Rect to the part that the corners leave free.
void FrameContentRect(TFrameParams& p);
// Resolves the corners of p.Rect and leaves the outline as the renderer's current path;
// draws nothing.
bool BuildFramePath(const TFrameParams& p, TDIB& surface);
// True when the renderer reports (x, y) (drawing coordinates) inside the outline of p.
[[nodiscard]] bool FrameHitTest(const TFrameParams& p, TDIB& surface, int32_t x, int32_t y);
// The straight part of the right edge (side 1: top, bottom) or of the bottom edge (any
// other side: left, right), for aligning a popup menu with it.
struct TEdgeSpan {
  float From = 0, To = 0;
};
[[nodiscard]] TEdgeSpan FrameEdgeSpan(const TFrameParams& p, int side);

[[nodiscard]] TFrameSetup FrameSetup(const TFrameParams& p);
// Draws the frame; p.Rect becomes the content rectangle (possibly empty or inverted for a
// frame too small for its corners). A rectangle, Amount, Highlight or Shift that is not
// finite draws nothing and leaves p.Rect as it is.
void DrawFrame(TFrameParams& p, TDIB& surface);

// Flags of DrawArrowGlyph.
inline constexpr uint32_t agOutline = 1;     // outline instead of fill
inline constexpr uint32_t agFreeSize = 2;    // sizes as given, not on whole pixels
inline constexpr uint32_t agKeepColour = 4;  // keep the renderer's current colour

// The drop-down arrow: points in the direction of angle (radians; 3π/2 points down),
// centred on (x + 0.5, y + 0.5). colour is a surface colour (0xAARRGGBB). bulge bends the
// base (fill) or is the line width (outline).
bool DrawArrowGlyph(TDIB& surface, float x, float y, float size, float width, float bulge, float angle,
                    uint32_t colour, uint32_t flags);

}  // namespace vb
