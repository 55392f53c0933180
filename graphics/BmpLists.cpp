/*
 * Keeps the list's default cell size in step with its glyph; an emptied glyph leaves the last
 * width and height standing.
 */
#include "graphics/BmpLists.h"

namespace vb {

TDIBmpList::TDIBmpList(TComponent* owner) : TComponent(owner), FGlyph(std::make_unique<TDIBmp>()) {
  FGlyph->OnChange = TNotifyEvent::Bind<TDIBmpList, &TDIBmpList::GlyphChanged>(this);
}

TDIBmpList::~TDIBmpList() = default;

void TDIBmpList::GlyphChanged(TObject*) {
  if (FGlyph->Empty()) return;
  FDefaultWidth = FGlyph->CellWidth();
  FDefaultHeight = FGlyph->Height();
}

}  // namespace vb
