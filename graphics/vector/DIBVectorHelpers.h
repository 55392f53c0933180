#pragma once
// Shapes and transforms the controls ask of a surface's vector renderer in one call. Each
// works in drawing coordinates, as the renderer does after the surface set its transform to
// the origin (on creation, and by MoveOrigin with flag bit 0), and answers false, drawing
// nothing, when the surface has no renderer.

#include "graphics/DIBmp.h"

namespace vb::vec {

// What is drawn next is scaled by (sx, sy) about the drawing point (x, y), which stays where
// it is, and then moved by (dx, dy).
bool ScaleAbout(TDIB& surface, double x, double y, double sx, double sy, double dx = 0, double dy = 0);

// A disc of the given radius in the fill paint, inside a rim of the given width in the line
// paint. The rim starts 0.70710678118 inside the disc's edge, so that the two anti-aliased
// edges overlap and no background shows through between them.
bool DrawRing(TDIB& surface, double cx, double cy, double radius, double width);

}  // namespace vb::vec
