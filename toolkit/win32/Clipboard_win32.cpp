// The system's clipboard. Its owner is a message-only window that lives while
// the clipboard is open: data put on it is handed over whole (no delayed
// rendering), so it outlives the window.

#include <windows.h>

#include "toolkit/Clipboard.h"

namespace vb {

namespace {

constexpr wchar_t kOwnerClass[] = L"TClipboardWindow";

HWND MakeOwner() {
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kOwnerClass;
    return RegisterClassW(&wc);
  }();
  if (!atom) return nullptr;
  return CreateWindowExW(0, kOwnerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

class TWindowsClipboard : public TClipboardSystem {
 public:
  ~TWindowsClipboard() override { Close(); }

  bool Open() override {
    FOwner = MakeOwner();
    if (FOwner && OpenClipboard(FOwner)) return true;
    Close();
    return false;
  }

  void Close() override {
    if (!FOwner) return;
    CloseClipboard();
    DestroyWindow(FOwner);
    FOwner = nullptr;
  }

  bool Empty() override { return EmptyClipboard() != FALSE; }
  [[nodiscard]] bool HasFormat(uint16_t format) const override { return IsClipboardFormatAvailable(format); }
  [[nodiscard]] void* GetData(uint16_t format) override { return GetClipboardData(format); }
  bool SetData(uint16_t format, void* handle) override { return SetClipboardData(format, handle) != nullptr; }

 private:
  HWND FOwner = nullptr;
};

}  // namespace

std::unique_ptr<TClipboardSystem> NewSystemClipboard() { return std::make_unique<TWindowsClipboard>(); }

}  // namespace vb
