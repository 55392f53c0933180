#pragma once
// The classic look: button frames of one-pixel bevels, flat fills and row-by-row
// shading (styles FS_Gol3D .. FS_GolFlatOld), and the one-pixel bevel borders of
// the border styles that have a classic look. All sizes are whole pixels and do
// not follow the display scale, except FS_FlatBorder, whose border is the default
// display metrics' integer line width.
//
// Two kinds of painter sit side by side, as they always have: some recipes draw
// with the system's device context (toolkit colours, and GDI leaves the alpha
// byte at 0), others with surface operations (colours with red and blue swapped;
// "opaque" ones get alpha 255, the others keep the byte that lighten left).
// DrawLegacyFrame draws the device-context recipes through the surface's own
// device context where the window side has real ones (Windows); elsewhere it
// writes exactly the pixels the system would, so a surface looks the same on
// both sides. DrawClassicBorderDC draws on whatever device context the canvas
// holds: on the headless window side that is a stand-in without pixels, so
// there it draws nothing visible.
//
// Rectangles too small for a step make that step draw nothing.
// Threads: the user-interface thread (the device-context painters use it).

#include <cstdint>

#include "graphics/DIBmp.h"
#include "graphics/FrameStyles.h"

namespace vb {

class TCanvas;

// Paints the frame styles 2..13 of TBtnFrameStyle into rect, obeying the
// surface's clip rectangle and origin; every other style paints nothing.
void DrawLegacyFrame(uint8_t style, TDIB& surface, const TRect& rect, const TBevelColors& colors,
                     bool pressed);

// Whether a border style has a classic look (bsRaised, bsSingle, bsDouble,
// bsFlatSingle, bsFlatDouble, bsBlack); the others draw nothing here.
[[nodiscard]] constexpr bool HasClassicBorderLook(TQuickBorderStyle style) noexcept {
  return style == bsRaised || style == bsSingle || style == bsDouble || style == bsFlatSingle ||
         style == bsFlatDouble || style == bsBlack;
}

// The classic border of style on rect, with surface operations.
void DrawClassicBorder(TQuickBorderStyle style, TDIB& surface, const TRect& rect, const TBevelColors& colors);
// The same pixels' colours drawn on the canvas's device context (rect in its
// logical coordinates, the context's clip obeyed).
void DrawClassicBorderDC(TQuickBorderStyle style, TCanvas& canvas, const TRect& rect,
                         const TBevelColors& colors);

}  // namespace vb
