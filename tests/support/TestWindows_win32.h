#pragma once
// Real windows for tests under Wine/Xvfb (or on Windows): plain top-level host
// windows that know nothing of the toolkit, and what a window shows read back
// from the screen. Windows only.
//
// Under Wine without a window manager the system waits two seconds for a shown
// top-level window to go away, so a test file usually keeps one host for all its
// tests (a function-local static) rather than one per test.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "toolkit/Graphics.h"

namespace vb::test {

// A shown popup window of the class className (registered on first use, with
// the arrow cursor and proc) at x, y, w x h; nullptr when the system refuses. It stays on
// top: the test executables share one display, and a plain window of another one
// running meanwhile could otherwise cover it and take its real input.
inline HWND MakeHostWindow(const wchar_t* className, int x, int y, int w, int h,
                           WNDPROC proc = DefWindowProcW) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = className;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  return CreateWindowExW(WS_EX_TOPMOST, className, L"Host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, w, h, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

inline TRect ClientRectOf(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return {r.left, r.top, r.right, r.bottom};
}

namespace detail {
// The top-left width x height pixels of dc (0x00RRGGBB, alpha dropped); releases dc.
inline std::vector<uint32_t> ReadPixels(HWND w, HDC dc, int32_t width, int32_t height) {
  std::vector<uint32_t> out(size_t(width) * size_t(height));
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, section);
  BitBlt(mem, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* p = static_cast<const uint32_t*>(bits);
  for (size_t i = 0; i < out.size(); ++i) out[i] = p[i] & 0xFFFFFF;
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(section);
  ReleaseDC(w, dc);
  return out;
}
}  // namespace detail

// The pixels a window's client area shows now.
inline std::vector<uint32_t> ClientPixels(HWND w, int32_t width, int32_t height) {
  return detail::ReadPixels(w, GetDC(w), width, height);
}

// The pixels the whole window shows now, non-client area included.
inline std::vector<uint32_t> WindowPixels(HWND w, int32_t width, int32_t height) {
  return detail::ReadPixels(w, GetWindowDC(w), width, height);
}

}  // namespace vb::test
