#pragma once
// A clipboard store in memory: what the clipboard is natively, and what tests
// give a TClipboard of their own. It owns global memory handles as the system's
// clipboard does and gives them back when emptied or destroyed.

#include <cstdint>
#include <utility>
#include <vector>

#include "toolkit/Clipboard.h"

namespace vb {

class THeadlessClipboard : public TClipboardSystem {
 public:
  ~THeadlessClipboard() override;
  bool Open() override;
  void Close() override;
  bool Empty() override;
  [[nodiscard]] bool HasFormat(uint16_t format) const override;
  [[nodiscard]] void* GetData(uint16_t format) override;
  bool SetData(uint16_t format, void* handle) override;

  // Another program holding the clipboard: Open fails while set.
  void SetHeldElsewhere(bool held) noexcept { FHeldElsewhere = held; }
  [[nodiscard]] bool IsOpen() const noexcept { return FOpen; }

 private:
  std::vector<std::pair<uint16_t, void*>> FData;
  bool FOpen = false;
  bool FHeldElsewhere = false;
};

}  // namespace vb
