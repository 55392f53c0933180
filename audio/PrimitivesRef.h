#pragma once
// The scalar reference set, one function per entry with the entry's name.

#include "audio/Primitives.h"

namespace vb::prim::ref {

#define VB_PRIM_REF_DECL(name, params) IppStatus name params;
VB_PRIMITIVES(VB_PRIM_REF_DECL)
#undef VB_PRIM_REF_DECL

}  // namespace vb::prim::ref
