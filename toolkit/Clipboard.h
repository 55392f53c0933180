#pragma once
// The clipboard of the toolkit layer.
//
// Data travels as handles of moveable global memory (toolkit/GlobalMemory.h),
// one per format code; the clipboard owns what it holds. Graphics put themselves
// on it through their SaveToClipboardFormat and come back through the class the
// picture registry names for a format (toolkit/Pictures.h).
//
// TClipboard is the portable front; the store behind it is a TClipboardSystem:
// on Windows the system's clipboard (toolkit/win32/Clipboard_win32.cpp), natively
// a headless in-memory stand-in (toolkit/HeadlessClipboard.h) that tests use too.
//
// Threads: user-interface thread only.

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "toolkit/Graphics.h"

namespace vb {

class EClipboardError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the clipboard's data lives. Open and Close bracket every other call.
class TClipboardSystem {
 public:
  virtual ~TClipboardSystem() = default;
  // False when the clipboard cannot be had (another program holds it).
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Gives back (frees) every handle held.
  virtual bool Empty() = 0;
  [[nodiscard]] virtual bool HasFormat(uint16_t format) const = 0;
  // The handle held for a format (still the clipboard's), or null.
  [[nodiscard]] virtual void* GetData(uint16_t format) = 0;
  // On success the clipboard owns the handle; on failure the caller still does.
  virtual bool SetData(uint16_t format, void* handle) = 0;
};

class TClipboard : public TPersistent {
 public:
  explicit TClipboard(std::unique_ptr<TClipboardSystem> system);
  ~TClipboard() override;

  // Opening nests: the first Open opens the system's clipboard (EClipboardError
  // "Cannot open clipboard" when it cannot be had), the last Close closes it. The
  // first data put on it while it is open empties it first. Reading does not
  // change the clipboard, so these are const.
  void Open() const;
  void Close() const;
  // Removes everything.
  void Clear();
  [[nodiscard]] bool HasFormat(uint16_t format) const;
  // The clipboard's own handle for a format (valid until the clipboard changes), or null.
  [[nodiscard]] void* GetAsHandle(uint16_t format) const;
  // Replaces the clipboard's content with the handle, which it then owns; when it
  // cannot take it, throws EClipboardError and the caller still owns the handle.
  void SetAsHandle(uint16_t format, void* handle);
  // A new graphic of the class registered for the format, read from the data.
  // Throws EInvalidGraphic when no class is registered or the clipboard holds
  // nothing of that format; the class's reading errors propagate.
  [[nodiscard]] std::unique_ptr<TGraphic> GetGraphic(uint16_t format) const;

  // A graphic (through its SaveToClipboardFormat) or a picture's graphic replaces
  // the content. A graphic that refuses, an empty graphic or a picture without
  // one leaves the clipboard as it was and throws.
  void Assign(const TPersistent* source) override;

 private:
  void Adding();
  void PutGraphic(const TGraphic& graphic);

  std::unique_ptr<TClipboardSystem> FSystem;
  mutable int32_t FOpenCount = 0;
  mutable bool FEmptied = false;
};

// Opens a clipboard for one scope, whatever leaves it.
class TClipboardOpen {
 public:
  explicit TClipboardOpen(const TClipboard& clipboard) : FClipboard(clipboard) { FClipboard.Open(); }
  ~TClipboardOpen() { FClipboard.Close(); }
  TClipboardOpen(const TClipboardOpen&) = delete;
  TClipboardOpen& operator=(const TClipboardOpen&) = delete;

 private:
  const TClipboard& FClipboard;
};

// The process-wide clipboard over the platform's store, made on first use.
[[nodiscard]] TClipboard& Clipboard();
// The platform's store: the system's clipboard on Windows, headless elsewhere.
[[nodiscard]] std::unique_ptr<TClipboardSystem> NewSystemClipboard();

}  // namespace vb
