// BMP files and the bitmap data block: whatever loads must copy, decode and save.
#include <cstddef>
#include <cstdint>
#include <new>

#include "graphics/DIBmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vb::TDIB d;
  vb::TBytesStream s(data, int64_t(size));
  try {
    d.LoadFromStream(s);
  } catch (const vb::EInvalidGraphic&) {
    return 0;
  }
  if (d.Empty()) return 0;
  vb::TDIB rgb(d.Width() < 64 ? d.Width() : 64, d.Height() < 64 ? d.Height() : 64, 32);
  d.CopyTo(rgb, 0, 0, d.BoundsRect());
  d.MakeUnique(true);
  vb::TMemoryStream out;
  d.SaveToStream(out);
  out.SetPosition(0);
  vb::TDIB again;
  again.LoadFromStream(out);
  if (again.ImageSize() != d.ImageSize()) __builtin_trap();
  return 0;
}
