#pragma once
// Graphic base of the toolkit layer (portable half): rectangles, the graphic
// errors, and the abstract TGraphic that bitmaps and surfaces derive from.
//
// Rectangles are (left, top, right, bottom) with right and bottom exclusive.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "toolkit/Classes.h"
#include "toolkit/Events.h"
#include "toolkit/Streams.h"

namespace vb {

struct TPoint {
  int32_t X = 0, Y = 0;
  constexpr bool operator==(const TPoint&) const = default;
};

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;

  [[nodiscard]] constexpr int32_t Width() const noexcept { return Right - Left; }
  [[nodiscard]] constexpr int32_t Height() const noexcept { return Bottom - Top; }
  [[nodiscard]] constexpr bool IsEmpty() const noexcept { return Right <= Left || Bottom <= Top; }
  [[nodiscard]] constexpr TRect Offset(int32_t dx, int32_t dy) const noexcept {
    return {Left + dx, Top + dy, Right + dx, Bottom + dy};
  }
  [[nodiscard]] constexpr TRect Intersect(const TRect& o) const noexcept {
    return {std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right),
            std::min(Bottom, o.Bottom)};
  }
  constexpr bool operator==(const TRect&) const = default;
};

[[nodiscard]] constexpr TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) noexcept {
  return {l, t, r, b};
}
[[nodiscard]] constexpr TRect Bounds(int32_t l, int32_t t, int32_t w, int32_t h) noexcept {
  return {l, t, l + w, t + h};
}

// Picture data that cannot be understood ("DIB is invalid").
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A system object (bitmap, device context) could not be made.
class EOutOfResources : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TGraphic : public TPersistent {
 public:
  [[nodiscard]] virtual bool Empty() const = 0;
  [[nodiscard]] virtual int32_t Width() const = 0;
  [[nodiscard]] virtual int32_t Height() const = 0;
  virtual void SetWidth(int32_t value) = 0;
  virtual void SetHeight(int32_t value) = 0;

  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) const = 0;
  virtual void LoadFromFile(const std::string& name) {
    TFileStream s(name, TFileMode::fmOpenRead);
    LoadFromStream(s);
  }
  virtual void SaveToFile(const std::string& name) const {
    TFileStream s(name, TFileMode::fmCreate);
    SaveToStream(s);
  }

  // Clipboard exchange: a format code, the data as a handle of global memory and a
  // palette handle. A class that offers none refuses.
  virtual void LoadFromClipboardFormat(uint16_t /*format*/, void* /*data*/, void* /*palette*/) {
    throw EInvalidGraphic("Unsupported clipboard format");
  }
  virtual void SaveToClipboardFormat(uint16_t& /*format*/, void*& /*data*/, void*& /*palette*/) const {
    throw EInvalidGraphic("Unsupported clipboard format");
  }

  // An empty graphic of this one's own class: what a picture copies a graphic
  // into. Null for a class that cannot be copied that way.
  [[nodiscard]] virtual std::unique_ptr<TGraphic> NewOfSameClass() const { return nullptr; }

  TNotifyEvent OnChange;

 protected:
  virtual void Changed() { OnChange(this); }
};

}  // namespace vb
