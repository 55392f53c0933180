#pragma once
// The cursor glyphs: our own outlines for the glyph codes of the cursor set (the
// arrow "Z", the hand "U", the cross "A", the resize arrows, drag and no-drop, and
// the toolkit's own), and the one drawing recipe that turns a glyph into a cursor
// picture: a soft shadow (drawn twice, the second 2 pixels right and 1 down, at
// opacity 64, blurred twice with a 3 x 3 box), a black outline, and the glyph in its
// colour on top.
//
// The same code draws the cursors inside OTTools_x64.dll and, without the library,
// inside the plug-in, so both give the same pictures.
//
// Threads: any; nothing here is shared.

#include <cstdint>
#include <span>

#include "graphics/DIBmp.h"

namespace vb {

// Outlines are designed on a 32-unit square (the cursor size at 96 pixels per inch);
// layers are separated by '|' and drawn in order, each outlined and then filled.
struct TCursorGlyph {
  char Code;
  const char* Name;
  const char* Path;         // SVG path data
  double HotX, HotY;        // design units, before the rotation
  int32_t RotationDegrees;  // clockwise on the screen, about (14, 14), in whole eighths
};

// Every glyph, in code order; null for a code without an outline.
[[nodiscard]] const TCursorGlyph* FindCursorGlyph(char code) noexcept;
[[nodiscard]] std::span<const TCursorGlyph> CursorGlyphs() noexcept;

// The cursor size in pixels: 32 x cursorsPPI / 96 when the "Cursors PPI" setting is at
// least 96 (densities above 384 count as 384, as every density does), else the system's.
[[nodiscard]] constexpr int32_t CursorSize(int32_t cursorsPPI, int32_t systemSize) noexcept {
  return cursorsPPI >= 96 ? 32 * (cursorsPPI < 384 ? cursorsPPI : 384) / 96 : systemSize;
}

// The glyph's colour when the caller passes -1: white.
inline constexpr uint32_t kDefaultCursorColour = 0xFFFFFF;

// Draws the glyph for a cursor of size pixels (the em square) into picture, a new
// 32-bit premultiplied square whose side is the smallest multiple of 16 that holds
// the glyph, its outline, shadow and blur. colour is a toolkit colour (0x00BBGGRR;
// -1 for the default). False, with picture untouched, for a code without an outline
// or a size outside 8..256.
bool DrawCursorGlyph(char code, int32_t colour, int32_t size, TDIB& picture, TPoint& hotSpot);

#if defined(_WIN32)
// A cursor handle made from a picture of DrawCursorGlyph (a colour bitmap with its alpha
// and a mask); null when the system refuses.
[[nodiscard]] void* CursorFromPicture(const TDIB& picture, TPoint hotSpot);
// The system's cursor size in pixels (32 when it cannot tell).
[[nodiscard]] int32_t SystemCursorSizeFromSystem();
// "Cursors PPI" from the current user's shared settings; 0 when absent or unreadable.
[[nodiscard]] int32_t CursorsPPIFromRegistry();
#endif

}  // namespace vb
