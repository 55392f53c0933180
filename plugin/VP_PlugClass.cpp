/*
 * Pins the object layout the host reads and supplies the storage and filler slots of the plug-in
 * class. Storage comes zero-filled from operator new, the constructor stores the tag, and each
 * unimplemented slot passes its own number to ReportProgrammingError.
 */
#include "plugin/VP_PlugClass.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace vb {

// The host relies on these offsets (checked here, and from a C-style host in the tests).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(TVelkanPlug, InstanceTag) == 8);
static_assert(offsetof(TVelkanPlug, PlugInfo) == 16);
static_assert(offsetof(TVelkanPlug, EditorWindow) == 24);
static_assert(offsetof(TVelkanPlug, Reserved) == 32);
#pragma GCC diagnostic pop
// Fields of derived classes begin right after this object, so a field added here without shrinking
// Reserved would move them.
static_assert(sizeof(TVelkanPlug) == kPlugOwnFieldsOffset);

TVelkanPlug::TVelkanPlug(intptr_t tag) noexcept : InstanceTag(tag) {}

void* TVelkanPlug::operator new(size_t size) {
  void* p = std::calloc(1, size);
  if (!p) throw std::bad_alloc();
  return p;
}

// Pairs with the calloc in operator new.
void TVelkanPlug::operator delete(void* p) noexcept { std::free(p); }

#define VB_UNIMPLEMENTED_SLOT(n) \
  intptr_t TVelkanPlug::Unimplemented##n() { return ReportProgrammingError(n); }
VB_UNIMPLEMENTED_SLOT(8)
VB_UNIMPLEMENTED_SLOT(9)
VB_UNIMPLEMENTED_SLOT(10)
VB_UNIMPLEMENTED_SLOT(11)
VB_UNIMPLEMENTED_SLOT(12)
VB_UNIMPLEMENTED_SLOT(13)
VB_UNIMPLEMENTED_SLOT(14)
VB_UNIMPLEMENTED_SLOT(15)
VB_UNIMPLEMENTED_SLOT(16)
VB_UNIMPLEMENTED_SLOT(17)
VB_UNIMPLEMENTED_SLOT(18)
VB_UNIMPLEMENTED_SLOT(19)
#undef VB_UNIMPLEMENTED_SLOT

}  // namespace vb
