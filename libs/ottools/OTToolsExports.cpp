// OTTools_x64.dll: the shared tools library's cursor export. The cursor is drawn from
// our glyph outlines at the size the user chose for the maker's programs ("Cursors PPI"
// in the shared settings, else the system's cursor size). Behind the boundary barrier:
// a failure gives the caller no cursor, and the caller draws its own.
#include <windows.h>

#include "forms/CursorGlyphs.h"
#include "util/HostBarrier.h"

extern "C" {

// glyph: the glyph's character code; id: the cursor identifier it is made for (the
// drawing does not depend on it); colour: 0x00BBGGRR, -1 for the default.
__declspec(dllexport) void* CreateCursorFromFont(int32_t glyph, int32_t id, int32_t colour) {
  (void)id;
  return vb::HostBarrier(
      static_cast<void*>(nullptr),
      [&]() -> void* {
        if (glyph <= 0 || glyph > 0x7F) return nullptr;
        const int32_t size = vb::CursorSize(vb::CursorsPPIFromRegistry(), vb::SystemCursorSizeFromSystem());
        vb::TDIB picture;
        vb::TPoint hotSpot;
        if (!vb::DrawCursorGlyph(static_cast<char>(glyph), colour, size, picture, hotSpot)) return nullptr;
        return vb::CursorFromPicture(picture, hotSpot);
      },
      vb::ReportToDebugger);
}
}
