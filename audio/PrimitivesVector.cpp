/*
 * Both vector tables are absent here: each getter answers null.
 */
#include "audio/PrimitivesImpl.h"

namespace vb::prim {
const TPrimitiveTable* Sse2Primitives() noexcept { return nullptr; }
const TPrimitiveTable* Avx2Primitives() noexcept { return nullptr; }
}  // namespace vb::prim
