#pragma once
// Real input for tests under Wine/Xvfb (or on Windows): the pointer moved,
// buttons pressed and released, the wheel turned and keys typed with SendInput, so that
// the messages come from the system's input path into real windows; and
// pumping the thread's messages until a condition holds or a time limit
// passes. Windows only.

#include <windows.h>

#include <chrono>
#include <functional>

namespace vb::test {

enum class TButton { Left, Right, Middle };

// Moves the pointer to a screen point; true when the pointer is there after.
inline bool MoveMouseTo(int x, int y) {
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (vw <= 1 || vh <= 1) return false;
  INPUT in{};
  in.type = INPUT_MOUSE;
  // Absolute coordinates run 0..65535 across the virtual screen; the centre of
  // the wanted pixel is asked for, so that rounding either way lands on it.
  in.mi.dx = LONG(((int64_t(x - vx) * 2 + 1) * 65536) / (int64_t(vw) * 2));
  in.mi.dy = LONG(((int64_t(y - vy) * 2 + 1) * 65536) / (int64_t(vh) * 2));
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  if (SendInput(1, &in, sizeof(in)) != 1) return false;
  POINT p{};
  GetCursorPos(&p);
  return p.x == x && p.y == y;
}

inline bool SendButton(TButton b, bool down) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  switch (b) {
    case TButton::Left:
      in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
      break;
    case TButton::Right:
      in.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
      break;
    case TButton::Middle:
      in.mi.dwFlags = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
      break;
  }
  return SendInput(1, &in, sizeof(in)) == 1;
}
inline bool Press(TButton b = TButton::Left) { return SendButton(b, true); }
inline bool Release(TButton b = TButton::Left) { return SendButton(b, false); }

// One notch is 120.
inline bool Wheel(int delta) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_WHEEL;
  in.mi.mouseData = DWORD(delta);
  return SendInput(1, &in, sizeof(in)) == 1;
}

// Presses (down) or releases a key, with its scan code as a keyboard sends it.
inline bool SendKey(WORD vk, bool down) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  return SendInput(1, &in, sizeof(in)) == 1;
}

// Dispatches the thread's messages until done() holds (true) or timeoutMs
// has passed (false). done() is asked after every batch of messages.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Dispatches messages for a while (to let late ones arrive).
inline void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

}  // namespace vb::test
