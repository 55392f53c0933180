#pragma once
// A canvas over a device context: the few operations the controls use on the
// system's drawing surface. Everything else is drawn into 32-bit surfaces
// (graphics/DIBmp), which copies itself to Handle() in one piece (TDIB::DrawToDC):
// the toolkit stands below graphics and does not know the surface.

#include <cstdint>

#include "toolkit/Classes.h"
#include "toolkit/Graphics.h"

namespace vb {

class TControl;

class TCanvas : public TPersistent {
 public:
  [[nodiscard]] void* Handle() const noexcept { return FHandle; }
  // Binds the canvas to a device context (null unbinds it).
  virtual void SetHandle(void* dc) noexcept { FHandle = dc; }
  [[nodiscard]] bool HandleAllocated() const noexcept { return FHandle != nullptr; }
  // The part of the device context that drawing can reach (empty when unbound).
  [[nodiscard]] TRect ClipRect() const;
  void FillRect(const TRect& r, uint32_t color);  // toolkit colour 0x00BBGGRR

 private:
  void* FHandle = nullptr;
};

// Binds a canvas to a device context for one scope (a paint), whatever leaves it.
class TCanvasBinding {
 public:
  TCanvasBinding(TCanvas& canvas, void* dc) noexcept : FCanvas(canvas) { FCanvas.SetHandle(dc); }
  ~TCanvasBinding() { FCanvas.SetHandle(nullptr); }
  TCanvasBinding(const TCanvasBinding&) = delete;
  TCanvasBinding& operator=(const TCanvasBinding&) = delete;

 private:
  TCanvas& FCanvas;
};

// The canvas a control owns.
class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TControl* control) noexcept : FControl(control) {}
  [[nodiscard]] TControl* Control() const noexcept { return FControl; }

 private:
  TControl* FControl;
};

}  // namespace vb
