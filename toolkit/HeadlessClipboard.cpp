/*
 * Keeps one memory handle for each format in a vector. Emptying, reading and setting need a
 * successful Open first; HasFormat does not.
 */
#include "toolkit/HeadlessClipboard.h"

#include "toolkit/GlobalMemory.h"

namespace vb {

THeadlessClipboard::~THeadlessClipboard() {
  for (auto& [format, handle] : FData) GlobalMemoryFree(handle);
}

bool THeadlessClipboard::Open() {
  if (FOpen || FHeldElsewhere) return false;
  FOpen = true;
  return true;
}

void THeadlessClipboard::Close() { FOpen = false; }

bool THeadlessClipboard::Empty() {
  if (!FOpen) return false;
  for (auto& [format, handle] : FData) GlobalMemoryFree(handle);
  FData.clear();
  return true;
}

bool THeadlessClipboard::HasFormat(uint16_t format) const {
  for (const auto& [f, handle] : FData)
    if (f == format) return true;
  return false;
}

// The store still owns the returned handle, so the caller must not free it.
void* THeadlessClipboard::GetData(uint16_t format) {
  if (!FOpen) return nullptr;
  for (const auto& [f, handle] : FData)
    if (f == format) return handle;
  return nullptr;
}

// On true the store owns the handle; on false the caller still does. A format already present has
// its old block freed and replaced.
bool THeadlessClipboard::SetData(uint16_t format, void* handle) {
  if (!FOpen || !handle) return false;
  for (auto& [f, h] : FData)
    if (f == format) {
      GlobalMemoryFree(h);
      h = handle;
      return true;
    }
  FData.emplace_back(format, handle);
  return true;
}

}  // namespace vb
