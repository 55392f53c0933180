/*
 * Locks a block while its members initialise, in the order FSize, FData, FBytes, and unlocks it on
 * destruction.
 */
#include "toolkit/GlobalMemory.h"

namespace vb {

TGlobalMemoryStream::TGlobalMemoryStream(void* handle)
    : FHandle(handle), FData(GlobalMemoryLock(handle, FSize)), FBytes(FData, int64_t(FSize)) {}

TGlobalMemoryStream::~TGlobalMemoryStream() {
  if (FData) GlobalMemoryUnlock(FHandle);
}

}  // namespace vb
