// The menu window's picture through UpdateLayeredWindow (per-pixel alpha, premultiplied),
// the thread's button state, and the thread hooks that close an open menu when the
// application loses activation or a non-client area is pressed.
#include <windows.h>

#include <cstring>

#include "controls/QuickPopup.h"
#include "util/OsHelpers_win32.h"

namespace vb::popupsys {

// An empty picture or a null window is a no-op. UpdateLayeredWindow sets position, size and pixels
// in one call, so the window never shows the old picture at the new place.
void PresentLayered(void* window, const TDIB& picture, TPoint screen) {
  const int w = picture.Width(), h = picture.Height();
  if (!window || w <= 0 || h <= 0) return;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // rows top-down as the surface has them
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screenDC = GetDC(nullptr);
  HBITMAP bmp = CreateDIBSection(screenDC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp) {
    ReleaseDC(nullptr, screenDC);
    return;
  }
  // At 32 bits a row is w * 4 bytes, which already meets the DIB's four-byte alignment, so row y
  // starts at y * w * 4 without padding.
  for (int y = 0; y < h; ++y)
    std::memcpy(static_cast<uint8_t*>(bits) + ptrdiff_t(y) * w * 4, picture.ScanLine(y), size_t(w) * 4);
  HDC mem = CreateCompatibleDC(screenDC);
  HGDIOBJ old = SelectObject(mem, bmp);
  POINT dst{screen.X, screen.Y}, src{0, 0};
  SIZE size{w, h};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(static_cast<HWND>(window), screenDC, &dst, &size, mem, &src, 0, &blend, ULW_ALPHA);
  // A bitmap still selected into a DC cannot be deleted, so the old object goes back first.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);
  ReleaseDC(nullptr, screenDC);
}

bool LeftButtonDown() {
  // GetKeyState knows the physical buttons. With swapped buttons the user's left one is therefore
  // VK_RBUTTON; the top bit means down.
  return (GetKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000) != 0;
}
bool RightButtonDown() {
  return (GetKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_LBUTTON : VK_RBUTTON) & 0x8000) != 0;
}
bool CompositorRunning() { return CompositionEnabled(); }
bool CompositorLibraryPresent() { return OptionalFunction("DwmIsCompositionEnabled") != nullptr; }

namespace {
HHOOK GCallHook = nullptr, GMouseHook = nullptr;
void (*GOnClose)() = nullptr;

LRESULT CALLBACK CallWndHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    // WM_ACTIVATEAPP with a zero wParam tells that the application is being deactivated.
    if (m->message == WM_ACTIVATEAPP && !m->wParam && GOnClose) GOnClose();
  }
  return CallNextHookEx(GCallHook, code, wp, lp);
}

LRESULT CALLBACK MouseHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && (wp == WM_NCLBUTTONDOWN || wp == WM_NCRBUTTONDOWN || wp == WM_NCMBUTTONDOWN) &&
      GOnClose)
    GOnClose();
  return CallNextHookEx(GMouseHook, code, wp, lp);
}
}  // namespace

void InstallHooks(void (*onClose)()) {
  // Removing first keeps a repeated call from leaking the earlier pair of hooks. It also clears
  // GOnClose, so the new callback must be stored after it.
  RemoveHooks();
  GOnClose = onClose;
  GCallHook = SetWindowsHookExW(WH_CALLWNDPROC, CallWndHook, nullptr, GetCurrentThreadId());
  GMouseHook = SetWindowsHookExW(WH_MOUSE, MouseHook, nullptr, GetCurrentThreadId());
}

void RemoveHooks() {
  if (GCallHook) UnhookWindowsHookEx(GCallHook);
  if (GMouseHook) UnhookWindowsHookEx(GMouseHook);
  GCallHook = GMouseHook = nullptr;
  GOnClose = nullptr;
}

// WM_NULL does nothing itself, but its arrival makes a waiting GetMessage return.
void WakeLoop() { PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0); }

}  // namespace vb::popupsys
