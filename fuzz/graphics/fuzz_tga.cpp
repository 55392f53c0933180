// TGA files: refused or loaded, never a read outside the data.
#include <cstddef>
#include <cstdint>

#include "graphics/DIBmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vb::TDIB d;
  vb::TBytesStream s(data, int64_t(size));
  try {
    d.LoadTGAStream(s);
  } catch (const vb::EInvalidGraphic&) {
    return 0;
  } catch (const vb::EReadError&) {
    return 0;
  }
  if (!d.Empty()) d.SetBitCount(32);
  return 0;
}
