#pragma once
// The surface text operations of TDIB: DrawTextF and DrawText with a quick font.

#include "graphics/DIBmp.h"
#include "graphics/QuickFont.h"

namespace vb {

// RectF (left, top, right, bottom) in drawing coordinates; in a measuring mode it receives
// the result. Text is drawn on 32-bit surfaces only; others are measured.
void DrawTextF(TDIB& s, TQuickFont& f, const char16_t* text, double rect[4], uint32_t flags, uint32_t colour,
               int opacity);
void DrawText(TDIB& s, TQuickFont& f, const char16_t* text, TRect& rect, uint32_t flags, uint32_t colour,
              int opacity);

}  // namespace vb
