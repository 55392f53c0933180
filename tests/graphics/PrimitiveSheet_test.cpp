// The primitive sheet against its golden: every primitive, with a moved origin and a
// clip per cell, byte for byte, natively and in the Windows build, and on every code path
// a processor may take (the scalar and the vector primitives, with and without AVX2), so a
// golden never depends on the machine. `dibgallery OUT.png` writes the same sheet for a
// person to look at.

#include <gtest/gtest.h>

#include "audio/PrimitivesLoader.h"
#include "graphics/PixelOps.h"
#include "tests/support/Golden.h"
#include "tools/dibgallery/PrimitiveSheet.h"

namespace vb {
namespace {

TEST(PrimitiveSheet, MatchesItsGolden) {
  TDIBmp sheet;
  DrawPrimitiveSheet(sheet);
  EXPECT_TRUE(vbtest::MatchesGolden(sheet, VB_GOLDEN_DIR "/primitives.png"));
}

TEST(PrimitiveSheet, EveryCodePathDrawsTheSameBytes) {
  struct TPath {
    const char* Name;
    const TPrimitiveTable& Table;
    bool Avx2;
  };
  const TPath paths[] = {
      {"scalar primitives, AVX2 surface kernels", ReferencePrimitives(), true},
      {"vector primitives, AVX2 surface kernels", BuiltinPrimitives(), true},
      {"vector primitives, SSE2 surface kernels", BuiltinPrimitives(), false},
  };
  const TPrimitiveTable before = CurrentPrimitives();
  for (const TPath& p : paths) {
    SCOPED_TRACE(p.Name);
    FillPrimitives(p.Table);
    pixops::UseAvx2(p.Avx2);
    TDIBmp sheet;
    DrawPrimitiveSheet(sheet);
    EXPECT_TRUE(vbtest::MatchesGolden(sheet, VB_GOLDEN_DIR "/primitives.png"));
  }
  FillPrimitives(before);
  pixops::UseAvx2(true);
}

}  // namespace
}  // namespace vb
