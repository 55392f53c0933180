#pragma once
// Moveable global memory: the blocks the clipboard exchanges. On Windows they are
// the system's HGLOBAL handles; elsewhere a heap block behind the same calls, so
// that clipboard code and its tests run natively too.

#include <cstddef>
#include <cstdint>

#include "toolkit/Streams.h"

namespace vb {

// A zero-initialised moveable block holding a copy of the bytes; null when the
// system cannot give one. The caller owns it until the clipboard takes it.
[[nodiscard]] void* GlobalMemoryFromBytes(const void* bytes, size_t size);
void GlobalMemoryFree(void* handle);

// Locks a block: its bytes and their count, or null (size 0) for a null or
// unusable handle. Every successful lock is matched by one unlock.
[[nodiscard]] const uint8_t* GlobalMemoryLock(void* handle, size_t& size);
void GlobalMemoryUnlock(void* handle);

// Reads a block in place: locked for the life of the stream, unlocked (never
// freed) when it goes. An unusable handle gives an empty stream.
class TGlobalMemoryStream : public TStream {
 public:
  explicit TGlobalMemoryStream(void* handle);
  ~TGlobalMemoryStream() override;
  TGlobalMemoryStream(const TGlobalMemoryStream&) = delete;
  TGlobalMemoryStream& operator=(const TGlobalMemoryStream&) = delete;

  [[nodiscard]] bool Locked() const noexcept { return FData != nullptr; }
  int64_t Read(void* buffer, int64_t count) override { return FBytes.Read(buffer, count); }
  int64_t Write(const void*, int64_t) override { return 0; }
  [[nodiscard]] int64_t Size() const override { return FBytes.Size(); }
  [[nodiscard]] int64_t Position() const override { return FBytes.Position(); }
  void SetPosition(int64_t pos) override { FBytes.SetPosition(pos); }

 private:
  void* FHandle;
  size_t FSize = 0;
  const uint8_t* FData;
  TBytesStream FBytes;
};

}  // namespace vb
