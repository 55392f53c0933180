#pragma once
// The geometry of the editor panels and the self-framed forms, as pure rules:
// the nine-part wallpaper tiling, the painted one-pixel window frame, the
// non-client hit test, the sizing rule (size limits, screen snapping, sizing
// grid), the keep-visible rule and the new bounds after a border change.
//
// The window classes that apply them (controls/WPControl.h) are quick
// controls and stand above this unit; keeping the rules here lets them be
// checked without any window and lets the vector forms reuse them for their
// own drags.
//
// Rectangles are (left, top, right, bottom), right and bottom exclusive.
// Threads: pure functions, safe anywhere; the painting ones touch only the
// surface or device context they are given.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/DIBmp.h"
#include "toolkit/Graphics.h"

namespace vb {

class TControl;

// --- options of the panels and forms (bit = 1 shl ordinal) -------------------------------
using TWPControlOptions = uint32_t;
inline constexpr TWPControlOptions wpPlainBackground = 1u << 0;
inline constexpr TWPControlOptions wpNoFlickerSizing = 1u << 1;
inline constexpr TWPControlOptions wpWheelOnCapture = 1u << 2;
inline constexpr TWPControlOptions wpSnapChildren = 1u << 3;
inline constexpr TWPControlOptions wpNoBorderAnimOnShow = 1u << 4;
inline constexpr TWPControlOptions wpNoFocusAnim = 1u << 5;
inline constexpr TWPControlOptions wpNoGlass = 1u << 6;
inline constexpr TWPControlOptions wpNoBlur = 1u << 7;
inline constexpr TWPControlOptions wpNoMaximizedBorder = 1u << 8;
inline constexpr TWPControlOptions wpSnapHResize = 1u << 9;
inline constexpr TWPControlOptions wpSnapVResize = 1u << 10;
inline constexpr TWPControlOptions wpMovable = 1u << 11;
inline constexpr TWPControlOptions wpNoMoveFromClient = 1u << 12;

// --- the wallpaper ------------------------------------------------------------------------
// A bitmap tiled as a nine-part frame: fixed left and right columns and top
// and bottom rows (Border holds their widths and heights), the middle repeated.
struct TWallpaperRecord {
  TDIBmp* Bmp = nullptr;
  bool Valid = false;  // Border.Left < Border.Right and Border.Top < Border.Bottom
  TRect Border;
  TPoint Offset;              // where the tiling starts: normally the negated window border
  TControl* Owner = nullptr;  // its Color fills the area when there is no bitmap

  void SetBorder(const TRect& r) noexcept {
    Border = r;
    Valid = r.Left < r.Right && r.Top < r.Bottom;
  }
};

// One piece of the tiling: Source (a rectangle of the bitmap) drawn with its
// top-left corner at At of the target.
struct TWallpaperPiece {
  TRect Source;
  TPoint At;
};

// The pieces that cover a target of width x height within clip, in drawing
// order (rows top-down, each row left to right). A piece whose step would not
// advance (a bitmap with no middle left between its fixed parts) ends the row
// or the walk, so a degenerate border never loops.
[[nodiscard]] std::vector<TWallpaperPiece> WallpaperPieces(int32_t bmpWidth, int32_t bmpHeight,
                                                           const TRect& border, TPoint offset, int32_t width,
                                                           int32_t height, const TRect& clip, bool surface);

// Tiles the wallpaper over a surface (its clip rectangle limits the work).
// Without a bitmap the clip rectangle is filled with the owner's Color, opaque,
// blended with alpha (0..256; below 1 nothing is painted).
void TileWallpaper(const TWallpaperRecord& wp, TDIB& target, int32_t width, int32_t height, int32_t alpha);
// The same onto a device context; without a bitmap the clip box is filled
// with the owner's Color when fill is set.
void TileWallpaperDC(const TWallpaperRecord& wp, void* dc, int32_t width, int32_t height, bool fill);

// --- the painted window frame ---------------------------------------------------------------
// The bevel of the panel's painted border: d = 86 * luminance / 256 (halves to
// even) added to and taken from each of R, G and B (toolkit colours 0x00BBGGRR).
struct TFrameBevel {
  uint32_t Light, Dark;
};
[[nodiscard]] TFrameBevel FrameBevel(uint32_t base) noexcept;

// The fills of a painted border on a window of width x height whose client
// area is inset by border: `frames` black one-pixel frames, then (when a left
// border remains) the light and dark bevel and the base ring. In painting order.
struct TFrameFill {
  TRect Rect;
  uint32_t Color;  // 0x00BBGGRR
};
[[nodiscard]] std::vector<TFrameFill> FrameFills(int32_t width, int32_t height, const TRect& border,
                                                 uint32_t base, int32_t frames);

// --- hit testing and sizing -----------------------------------------------------------------
// The system's hit-test answers.
inline constexpr int32_t htClient = 1, htLeft = 10, htRight = 11, htTop = 12, htTopLeft = 13, htTopRight = 14,
                         htBottom = 15, htBottomLeft = 16, htBottomRight = 17;
// The system's sizing edges (0 is a move).
inline constexpr int32_t szMove = 0, szLeft = 1, szRight = 2, szTop = 3, szTopLeft = 4, szTopRight = 5,
                         szBottom = 6, szBottomLeft = 7, szBottomRight = 8;

// Far outside any screen: the edges of a snapping probe that are not dragged.
inline constexpr int32_t kFarEdge = 1073741823;

// The client rectangle left inside a proposed window rectangle by a border of per-side widths
// (a non-client size calculation); never inside out.
inline void ShrinkByBorder(TRect& r, const TRect& border) noexcept {
  r.Left += border.Left;
  r.Top += border.Top;
  r.Right = std::max(r.Left, r.Right - border.Right);
  r.Bottom = std::max(r.Top, r.Bottom - border.Bottom);
}

// The hit-test answer at p (window coordinates) of a window of size w x h
// with the non-client border nc and the client size limits minMax.
[[nodiscard]] int32_t BorderHitTest(TPoint p, int32_t w, int32_t h, const TRect& nc,
                                    const TRect& minMax) noexcept;

// What the sizing rule needs to know about a form.
struct TSizingFrame {
  TRect NCBorder;
  TRect MinMax;        // client limits: left/top minimum, right/bottom maximum
  TPoint CaptionSize;  // the smallest client size (collapsed)
  TPoint Grid{1, 1};   // the sizing grid of the client area
  bool ScreenSnap = false;
  int32_t SnapBuffer = 8;
  std::vector<TRect> Others;  // the rectangles of the forms to snap to
  TRect Area;                 // the parent's client area or the monitor's work area
};

[[nodiscard]] constexpr bool IsLeftEdge(int32_t edge) noexcept {
  return edge == szLeft || edge == szTopLeft || edge == szBottomLeft;
}
[[nodiscard]] constexpr bool IsRightEdge(int32_t edge) noexcept {
  return edge == szRight || edge == szTopRight || edge == szBottomRight;
}
[[nodiscard]] constexpr bool IsTopEdge(int32_t edge) noexcept {
  return edge == szTop || edge == szTopLeft || edge == szTopRight;
}
[[nodiscard]] constexpr bool IsBottomEdge(int32_t edge) noexcept {
  return edge == szBottom || edge == szBottomLeft || edge == szBottomRight;
}

// The window size clamped to what the limits allow (unchanged when the limits
// fix both directions).
void ConstrainSize(const TSizingFrame& f, int32_t& width, int32_t& height) noexcept;
// Snaps q against s as the sizing rule does (p is the probe, dx and dy the
// remaining snap distances).
void SnapRect(const TRect& p, TRect& q, const TRect& s, int32_t& dx, int32_t& dy) noexcept;
// The sizing rule: the proposed window rectangle for a drag of edge (or a
// move, szMove) after the size limits, screen snapping (unless alt is held)
// and the sizing grid.
[[nodiscard]] TRect ApplySizingRule(const TSizingFrame& f, int32_t edge, TRect proposed, bool altHeld);
// The client size snapped to the grid from the minimum and clamped to the limits.
[[nodiscard]] int32_t SnapToGrid(int32_t client, int32_t minimum, int32_t maximum, int32_t grid) noexcept;

// The keep-visible rule: for a child window inside a parent client area of
// parentW x parentH, or for a top-level window within the work-area union.
void KeepVisibleInParent(int32_t& x, int32_t& y, int32_t w, int32_t parentW, int32_t parentH) noexcept;
void KeepVisibleOnScreen(int32_t& x, int32_t& y, int32_t w, const TRect& workAreas) noexcept;

// The window bounds after the border changed from oldNC to newNC with the client size kept and
// the client area's centre in place (halves truncated toward zero).
[[nodiscard]] TRect BoundsForBorderChange(const TRect& bounds, const TRect& oldNC,
                                          const TRect& newNC) noexcept;

}  // namespace vb
