/*
 * Puts a vector renderer behind each TDIB: InstallVectorRenderer registers Create as the factory,
 * Create wraps a fresh renderer object, and VectorRenderer hands the typed wrapper to drawing
 * code.
 */
#include "graphics/vector/DIBRenderer.h"

#include "forms/QuickDispMetrics.h"

namespace vb::vec {

TDIBAggRenderer::TDIBAggRenderer(TDIB& surface, TAggInstance* inst, int dpi) : FSurface(surface), FAgg(inst) {
  if (dpi > 144) FAgg.ResolutionFactor(288.0 / dpi);
}

void TDIBAggRenderer::AttachBuffer(uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
  if (FSurface.BitCount() == 32)
    FAgg.Attach(pixels, width, height, stride);
  else
    FAgg.Attach(nullptr, 0, 0, 0);
}

void TDIBAggRenderer::SetClipBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  FAgg.ClipBox(left, top, right, bottom);
}

void TDIBAggRenderer::ResetTranslation(int32_t originX, int32_t originY) {
  // Translations add up, so the reset must come first; without it each call would shift the
  // drawing by the earlier origins too.
  FAgg.ResetTransform();
  FAgg.Translate(originX, originY);
}

namespace {
std::unique_ptr<TDIBRenderer> Create(TDIB& surface) {
  TAggInstance* inst = AggCreateInstance();
  if (!inst) return nullptr;
  const TDisplaySettings* s = DisplaySettings();
  return std::make_unique<TDIBAggRenderer>(surface, inst, s ? s->MainMetrics.PPI() : 96);
}
}  // namespace

void InstallVectorRenderer() { TDIB::SetRendererFactory(&Create); }

TAggRenderer* VectorRenderer(TDIB& surface) {
  // A missing renderer and one of another class both make the cast null.
  auto* r = dynamic_cast<TDIBAggRenderer*>(surface.Renderer());
  return r ? &r->Agg() : nullptr;
}

}  // namespace vb::vec
