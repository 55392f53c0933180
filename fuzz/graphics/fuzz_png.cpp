// PNG files through the codec: refused or loaded, and what loads saves again.
#include <cstddef>
#include <cstdint>

#include "graphics/DIBmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vb::TDIB d;
  vb::TBytesStream s(data, int64_t(size));
  try {
    d.LoadPNG(s);
  } catch (const vb::EInvalidGraphic&) {
    return 0;
  }
  vb::TMemoryStream out;
  d.SavePNG(out, 1);
  return 0;
}
