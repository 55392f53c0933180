#pragma once
// The rules of the vector forms, as pure functions: which part of a form a
// point is over (its hit zone) and the cursor shown there, the bounds a sizing
// drag asks for (with the Shift rule that makes the window square), the
// animation steps of the glow, focus and show levels, the background alpha by
// glass state, the lighter background of an inactive form, the glow centre,
// the glow and flash colours, and what a two-finger tap or a pan start means.
//
// The forms that apply them (controls/GlassForm.h) are quick controls above
// this unit; here the rules can be checked without any window.
//
// Threads: pure functions, safe anywhere.

#include <cstdint>

#include "toolkit/Controls.h"
#include "toolkit/Graphics.h"

namespace vb {

// Hit zones: 0 client, 1 left, 2 right, 3 top, 4 top-left, 5 top-right,
// 6 bottom, 7 bottom-left, 8 bottom-right (the system's sizing edges); the grip
// mark is added to a bottom-right zone; kZoneNoMove where a press never moves.
inline constexpr int32_t kZoneClient = 0;
inline constexpr int32_t kZoneGrip = 256;
inline constexpr int32_t kZoneNoMove = -2;

// What the hit zone needs of a form.
struct TZoneFrame {
  int32_t Width = 0, Height = 0;  // the window
  bool HasBorder = false;         // the border in force (NCBorder) is not all zero
  bool Resizable = false;         // not maximised, limits not fixed in both directions
  TRect MinMax;                   // client limits (equal left and right: fixed width)
  int32_t Corner = 12;            // the corner zone: 12 pixels scaled
  bool NoMoveFromClient = false;
};

// The zone at p (window coordinates): on a resizable form with a border, horizontally 1 within
// min(width / 4, corner) of the left edge or 2 of the right edge (unless the width is fixed),
// plus vertically 3 near the top or 6 near the bottom (unless the height is fixed), and the
// grip mark in the bottom-right corner; elsewhere client, or no-move with NoMoveFromClient.
[[nodiscard]] int32_t VectorHitZone(const TZoneFrame& f, TPoint p) noexcept;
// The edge part of a zone (without the grip mark); 0 for client and no-move zones.
[[nodiscard]] constexpr int32_t ZoneEdge(int32_t zone) noexcept { return zone > 0 ? (zone & 0xFF) : 0; }
// The cursor shown over a zone.
[[nodiscard]] TCursor ZoneCursor(int32_t zone) noexcept;

// The window bounds a sizing drag of zone asks for with the pointer at p (screen, or the
// parent's client coordinates, like bounds): the left edge at p.x - anchor.x for left zones,
// else the right edge at p.x - anchor.x for right zones; the same vertically. With square
// (Shift held) a bottom corner makes the bottom top + width, a top corner the top
// bottom - width. The anchor is the pointer's offset from the left/top edge, or from the
// right/bottom edge for right and bottom zones, at the start of the drag.
[[nodiscard]] TRect SizingDragBounds(const TRect& bounds, TPoint p, TPoint anchor, int32_t zone,
                                     bool square) noexcept;
// The anchor of a drag that starts with the pointer at p on a window with these bounds.
[[nodiscard]] TPoint DragAnchor(const TRect& bounds, TPoint p, int32_t zone) noexcept;

// The animation time constants (milliseconds): rise towards 1, fall towards 0.
struct TLevelTimes {
  double Rise, Fall;
};
inline constexpr TLevelTimes kGlowTimes{200, 300};
inline constexpr TLevelTimes kFocusTimes{300, 600};
inline constexpr double kShowTime = 900;
// One step of a level towards its target (0 or 1) after elapsed milliseconds:
// (level - 1) * 0.01^(elapsed / rise) + 1 upwards, snapping to 1 from 0.999755859375;
// level * 0.01^(elapsed / fall) downwards, snapping to 0 below 0.000244140625.
[[nodiscard]] float StepLevel(float level, bool up, double elapsedMs, const TLevelTimes& t) noexcept;
// The show progress after elapsed milliseconds: min(1, progress + elapsed / 900).
[[nodiscard]] float StepShow(float progress, double elapsedMs) noexcept;

// Glass state bits.
inline constexpr uint8_t kGlassExtended = 1, kGlassBlur = 2;
// The background alpha (0..256) by glass state at a focus level: a + (focus - 1) * b,
// rounded: no glass or blur only 256; extended 250, 8; both 234, 20.
[[nodiscard]] int32_t GlassBackAlpha(uint8_t glassState, float focus) noexcept;
// The background of a form at a focus level: (1 - focus) * contrast, rounded, added to
// each channel of the colour (saturating); the colour is a surface colour 0xAARRGGBB.
[[nodiscard]] uint32_t FocusBackColor(uint32_t color, float focus, int32_t contrast) noexcept;
// The darkened background of the border: each channel less 76 * luminance / 256.
[[nodiscard]] uint32_t BorderBaseColor(uint32_t backColor) noexcept;

// The glow's centre and radius for a zone on a window of w x h: x at the left edge for
// zones 1, 4, 7, at the right edge for 2, 5, 8, else the middle; y at the top for 3, 4, 5,
// the bottom for 6, 7, 8, else the middle; radius 2/3 of the height, plus half the height
// for a corner.
struct TGlowShape {
  double X, Y, Radius;
};
[[nodiscard]] TGlowShape GlowShape(int32_t zone, int32_t w, int32_t h) noexcept;

// The glow colour (hue of the colour, lightness 0.7, saturation at least 0.9) and the flash
// colour (lightness 0.8, saturation at least 0.8), both opaque toolkit colours 0xAABBGGRR.
struct TFormColors {
  uint32_t Glow, Flash;
};
[[nodiscard]] TFormColors FormColors(uint32_t color) noexcept;

// A two-finger tap: a distance below the threshold (125 pixels, true-density scaled)
// toggles the maximised state when the maximum client size reaches 8192 in either
// direction (else nothing); a wider tap closes the form.
enum class TTapAction : uint8_t { None, ToggleMaximized, Close };
[[nodiscard]] TTapAction TwoFingerTap(int32_t distance, int32_t threshold, const TRect& minMax) noexcept;
// The zone a pan starts: 4 within b of the left edge, 5 within b of the right edge, else 0,
// with b = min(edge, width / 3).
[[nodiscard]] int32_t PanZone(int32_t x, int32_t width, int32_t edge) noexcept;

// The answer to the tablet's system-gesture query over a border zone: press-and-hold, pen
// feedback, flicks and smooth scrolling off.
inline constexpr intptr_t kBorderGestureStatus = 0x198319;

}  // namespace vb
