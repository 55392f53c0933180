#pragma once
// The host's COM IStream as the plug-in uses it: slots 3 (Read) and 4 (Write)
// of its operation table, each with the object first and an HRESULT answer
// (negative = failure). On Windows x64 COM methods use the same calling
// convention as plain functions, so this view matches the system's IStream.

#include <cstdint>

#include "plugin/VP_Def.h"

namespace vb {

struct TStreamView;
struct TStreamOperations {
  void* QueryInterface;
  void* AddRef;
  void* Release;
  int32_t (*Read)(TStreamView* self, void* buffer, uint32_t count, uint32_t* done);
  int32_t (*Write)(TStreamView* self, const void* buffer, uint32_t count, uint32_t* done);
};
struct TStreamView {
  const TStreamOperations* Operations;
};

[[nodiscard]] inline TStreamView* StreamViewOf(IStream* stream) noexcept {
  return reinterpret_cast<TStreamView*>(stream);
}

}  // namespace vb
