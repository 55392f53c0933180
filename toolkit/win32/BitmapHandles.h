#pragma once
// Toolkit bitmaps and the system's bitmap handles (HBITMAP), Windows build only.

#include "toolkit/Bitmaps.h"

namespace vb {

// A DIB section holding a copy of the bitmap's pixels, the caller's to delete
// (DeleteObject); null for an empty bitmap. Throws EOutOfResources "Bitmap cannot
// be made" when the system refuses.
[[nodiscard]] void* CreateBitmapHandle(const TBitmap& bitmap);

// Reads any bitmap handle (device-dependent or a section, any depth): 32-bit
// bitmaps stay 32-bit with the alpha format given, the others become 24-bit as
// the system converts them. The handle must not be selected into a device
// context. A handle that cannot be read throws EInvalidGraphic "Bitmap handle
// is not valid" and the bitmap keeps its picture.
void LoadBitmapFromHandle(TBitmap& bitmap, void* handle, TAlphaFormat alpha = afIgnored);

}  // namespace vb
