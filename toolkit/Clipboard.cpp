/*
 * Moves graphics and raw handles between the program and a clipboard store. Reading data and
 * changing it happen inside an open, and nested opens share one real open through FOpenCount.
 * FEmptied records whether the old content has already gone during this open, so several formats
 * can be put on one after another without wiping each other; the outermost Open resets it.
 */
#include "toolkit/Clipboard.h"

#include "toolkit/GlobalMemory.h"
#include "toolkit/Pictures.h"

namespace vb {

TClipboard::TClipboard(std::unique_ptr<TClipboardSystem> system) : FSystem(std::move(system)) {}

TClipboard::~TClipboard() {
  // However deep the nesting, the store was opened once and is closed once.
  if (FOpenCount > 0) FSystem->Close();
}

void TClipboard::Open() const {
  if (FOpenCount == 0) {
    if (!FSystem->Open()) throw EClipboardError("Cannot open clipboard");
    FEmptied = false;
  }
  ++FOpenCount;
}

void TClipboard::Close() const {
  // A surplus Close is ignored, so the count cannot go below zero.
  if (FOpenCount == 0) return;
  if (--FOpenCount == 0) FSystem->Close();
}

void TClipboard::Adding() {
  if (FEmptied) return;
  if (!FSystem->Empty()) throw EClipboardError("Cannot empty clipboard");
  FEmptied = true;
}

void TClipboard::Clear() {
  const TClipboardOpen open(*this);
  // Forgets an earlier emptying in this open, so Adding empties again, including data put on
  // since.
  FEmptied = false;
  Adding();
}

bool TClipboard::HasFormat(uint16_t format) const { return FSystem->HasFormat(format); }

void* TClipboard::GetAsHandle(uint16_t format) const {
  const TClipboardOpen open(*this);
  return FSystem->GetData(format);
}

void TClipboard::SetAsHandle(uint16_t format, void* handle) {
  const TClipboardOpen open(*this);
  Adding();
  if (!FSystem->SetData(format, handle)) throw EClipboardError("Cannot put data on the clipboard");
}

std::unique_ptr<TGraphic> TClipboard::GetGraphic(uint16_t format) const {
  // Looked up before opening, so an unknown format fails without touching the store.
  const TGraphicFactory factory = PictureFormats().FindClipboardFormat(format);
  if (!factory) throw EInvalidGraphic("Unsupported clipboard format");
  const TClipboardOpen open(*this);
  void* data = FSystem->GetData(format);
  if (!data) throw EInvalidGraphic("The clipboard holds no data of that format");
  std::unique_ptr<TGraphic> g = factory();
  g->LoadFromClipboardFormat(format, data, nullptr);
  return g;
}

void TClipboard::PutGraphic(const TGraphic& graphic) {
  if (graphic.Empty()) throw EInvalidGraphic("An empty picture cannot go to the clipboard");
  const TClipboardOpen open(*this);
  uint16_t format = 0;
  void* data = nullptr;
  // Palettes do not travel: every graphic of this system is 24- or 32-bit.
  void* palette = nullptr;
  // The graphic makes its data before the old content goes, so a refusal keeps it.
  graphic.SaveToClipboardFormat(format, data, palette);
  try {
    Adding();
    if (!FSystem->SetData(format, data)) throw EClipboardError("Cannot put data on the clipboard");
  } catch (...) {
    // SetData has not succeeded on this path, so the block is still ours to free.
    GlobalMemoryFree(data);
    throw;
  }
}

void TClipboard::Assign(const TPersistent* source) {
  if (auto* p = dynamic_cast<const TPicture*>(source)) {
    if (!p->Graphic()) throw EInvalidGraphic("An empty picture cannot go to the clipboard");
    return PutGraphic(*p->Graphic());
  }
  if (auto* g = dynamic_cast<const TGraphic*>(source)) return PutGraphic(*g);
  TPersistent::Assign(source);
}

TClipboard& Clipboard() {
  static TClipboard clipboard(NewSystemClipboard());
  return clipboard;
}

}  // namespace vb
