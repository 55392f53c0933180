#include "graphics/vector/DIBVectorHelpers.h"

#include "graphics/vector/DIBRenderer.h"

namespace vb::vec {

bool ScaleAbout(TDIB& surface, double x, double y, double sx, double sy, double dx, double dy) {
  TAggRenderer* r = VectorRenderer(surface);
  if (!r) return false;
  // The renderer's translations and scalings act on device pixels, after what is there.
  const double px = x + surface.OriginX(), py = y + surface.OriginY();
  r->Translate(-px, -py);
  r->Scale(sx, sy);
  r->Translate(px + dx, py + dy);
  return true;
}

bool DrawRing(TDIB& surface, double cx, double cy, double radius, double width) {
  TAggRenderer* r = VectorRenderer(surface);
  if (!r) return false;
  constexpr double kHalfDiagonal = 0.70710678118;
  const double outer = radius + width, inner = radius - kHalfDiagonal;
  r->NewPath();
  r->AddEllipse(cx, cy, outer, outer, 1);
  if (inner > 0) r->AddEllipse(cx, cy, inner, inner, 0);  // a disc that small has no hole to show
  r->Render(3);
  r->NewPath();
  r->AddEllipse(cx, cy, radius, radius, 1);
  r->Render(0);
  return true;
}

}  // namespace vb::vec
