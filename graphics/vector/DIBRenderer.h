#pragma once
// The vector renderer attached to a TDIB: each surface creates one on first use through
// the creation entry (the primitives library's "AggCreateInstance" or the built-in one)
// and owns it; the surface keeps it on its pixels, clip box and origin.

#include "graphics/DIBmp.h"
#include "graphics/vector/AggRenderer.h"

namespace vb::vec {

class TDIBAggRenderer : public TDIBRenderer {
 public:
  // dpi: of the metrics the surface is drawn for; above 144 the resolution factor is 288 / dpi.
  TDIBAggRenderer(TDIB& surface, TAggInstance* inst, int dpi);
  // Only 32-bit surfaces are drawn on; others leave the renderer without pixels.
  void AttachBuffer(uint8_t* pixels, int32_t width, int32_t height, int32_t stride) override;
  void SetClipBox(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void ResetTranslation(int32_t originX, int32_t originY) override;
  [[nodiscard]] TAggRenderer& Agg() noexcept { return FAgg; }

 private:
  TDIB& FSurface;
  TAggRenderer FAgg;
};

// Makes every TDIB create its renderer through AggCreateInstance with the main display
// metrics' pixel density (96 before the metrics start).
void InstallVectorRenderer();
// The surface's renderer (created on first use); null when none can be made.
[[nodiscard]] TAggRenderer* VectorRenderer(TDIB& surface);

}  // namespace vb::vec
