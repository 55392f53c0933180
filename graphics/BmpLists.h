#pragma once
// TDIBmpList: one image strip shared by several controls (a button takes a cell
// by index, the peak meter its artwork). The list owns its glyph; setting Glyph
// assigns into it and never replaces the object.

#include <cstdint>
#include <memory>

#include "graphics/DIBmp.h"
#include "toolkit/Components.h"

namespace vb {

class TDIBmpList : public TComponent {
 public:
  explicit TDIBmpList(TComponent* owner);
  ~TDIBmpList() override;

  [[nodiscard]] TDIBmp& Glyph() noexcept { return *FGlyph; }
  void SetGlyph(const TDIBmp* value) { FGlyph->Assign(value); }
  [[nodiscard]] int32_t DefaultWidth() const noexcept { return FDefaultWidth; }
  [[nodiscard]] int32_t DefaultHeight() const noexcept { return FDefaultHeight; }
  void SetDefaultWidth(int32_t v) noexcept { FDefaultWidth = v; }
  void SetDefaultHeight(int32_t v) noexcept { FDefaultHeight = v; }
  // Rescales the shared artwork for every user of the list.
  void SetDesignDPI(int32_t dpi, uint32_t flags) { FGlyph->SetDesignDPI(dpi, flags); }

 private:
  void GlyphChanged(TObject* sender);

  std::unique_ptr<TDIBmp> FGlyph;
  int32_t FDefaultWidth = 0;
  int32_t FDefaultHeight = 0;
};

}  // namespace vb
