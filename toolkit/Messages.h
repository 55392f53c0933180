/*
 * Defines the two record types and the number space through which input reaches controls. A TMsg
 * names its target window and comes from the queue; a TMessage has no target but carries an answer
 * back to the sender. Code in this namespace should write the system names unqualified, because
 * when they are macros, vb::WM_PAINT would expand to vb::0x000F and not compile.
 */
#pragma once
// Window messages as plain records, and the numbers the toolkit uses.
//
// WM_*, MK_*, WS_* and CS_* carry the system's own numbers, so a message read from the
// system's queue is dispatched unchanged; when <windows.h> is already in the
// translation unit its macros (with the same values) are used instead. The
// toolkit's notifications keep the classic numbering: CM_* from 0xB000,
// CN_* (reflected notifications) at 0xBC00 + the WM_* number, so key-down is
// 0xBD00.

#include <cstdint>

#include "toolkit/Graphics.h"

namespace vb {

// A message sent to a control: number, two parameters and the answer.
struct TMessage {
  // WM_*, CM_* and CN_* numbers share this field, so their ranges must not overlap.
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  // Stays 0 unless a handler writes it; for a hit test, 0 reads as HTNOWHERE.
  intptr_t Result = 0;
};

// A message taken from the thread's queue.
struct TMsg {
  // Null when the message belongs to no window, as with WM_QUIT on Windows.
  void* Handle = nullptr;
  uint32_t Message = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  uint32_t Time = 0;
  // For messages from the system this is in screen coordinates, while LParam of a move or button
  // message is relative to the window.
  TPoint Pt;
};

// The point packed into the low and high 16 bits of a mouse message (signed).
[[nodiscard]] constexpr TPoint PointFromLParam(intptr_t lp) noexcept {
  // The int16_t step restores the sign, which matters left of or above the origin: 0xFFF60014
  // gives X = 20 and Y = -10. Bits above the low 32 are ignored.
  return {int16_t(uint16_t(uintptr_t(lp) & 0xFFFF)), int16_t(uint16_t((uintptr_t(lp) >> 16) & 0xFFFF))};
}
[[nodiscard]] constexpr intptr_t PointToLParam(TPoint p) noexcept {
  // Each coordinate is cut to 16 bits first, or the sign bits of a negative X would overwrite Y:
  // {-5, 7} packs to 0x0007FFFB. Only -32768..32767 survives the round trip; 40000 comes back as
  // -25536.
  return intptr_t((uint32_t(uint16_t(p.X)) | (uint32_t(uint16_t(p.Y)) << 16)));
}

#ifndef WM_NULL
// WM_NULL alone decides for the whole block: if it is a macro, none of the constants down to the
// SWP_* flags are declared here.
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_ENABLE = 0x000A;
inline constexpr uint32_t WM_SETTEXT = 0x000C;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_MOUSEACTIVATE = 0x0021;
inline constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
inline constexpr uint32_t WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr uint32_t WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr uint32_t WM_CONTEXTMENU = 0x007B;
inline constexpr uint32_t WM_NCCREATE = 0x0081;
// The last message a window gets on Windows, after WM_DESTROY, so data tied to the handle has to
// live until then.
inline constexpr uint32_t WM_NCDESTROY = 0x0082;
inline constexpr uint32_t WM_NCCALCSIZE = 0x0083;
inline constexpr uint32_t WM_NCHITTEST = 0x0084;
inline constexpr uint32_t WM_NCPAINT = 0x0085;
inline constexpr uint32_t WM_NCACTIVATE = 0x0086;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_GESTURENOTIFY = 0x011A;
// Each button takes three numbers in a row, down, up and double click: left 0x0201 to 0x0203,
// right 0x0204 to 0x0206, middle 0x0207 to 0x0209.
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
// Unlike moves and buttons, wheel messages carry a screen point in LParam, so it must be converted
// before use in a window.
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_MOUSEHWHEEL = 0x020E;
inline constexpr uint32_t WM_SIZING = 0x0214;
inline constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
inline constexpr uint32_t WM_DROPFILES = 0x0233;
inline constexpr uint32_t WM_TOUCH = 0x0240;
// Outside the range that IsMouseMessage accepts, so code that filters with it must handle leaving
// separately.
inline constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
inline constexpr uint32_t WM_USER = 0x0400;
inline constexpr uint32_t WM_APP = 0x8000;

// Bits to be combined and tested with a mask. The middle button's bit comes after the Shift and
// Ctrl bits, so the button bits are not contiguous.
inline constexpr uint32_t MK_LBUTTON = 0x0001;
inline constexpr uint32_t MK_RBUTTON = 0x0002;
inline constexpr uint32_t MK_SHIFT = 0x0004;
inline constexpr uint32_t MK_CONTROL = 0x0008;
inline constexpr uint32_t MK_MBUTTON = 0x0010;

inline constexpr uint32_t WS_CHILD = 0x40000000;
// Uses the top bit, so styles must be kept in an unsigned 32-bit value.
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
// Two bits, 0x00800000 and 0x00400000, so a test must compare the masked value with WS_CAPTION; a
// nonzero result may only mean a border.
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
// WS_EX_* bits belong to the separate extended style. WS_EX_APPWINDOW has the same value as
// WS_THICKFRAME, so the two sets must not be mixed.
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr uint32_t WS_EX_APPWINDOW = 0x00040000;
inline constexpr uint32_t CS_VREDRAW = 0x0001;
inline constexpr uint32_t CS_HREDRAW = 0x0002;
// Without this class style, Windows reports the second press of a double click as a plain
// button-down.
inline constexpr uint32_t CS_DBLCLKS = 0x0008;

// Negative, which is why the hit-test answers are signed like TMessage::Result.
inline constexpr intptr_t HTTRANSPARENT = -1;  // hit-test answers (WM_NCHITTEST, CM_HITTEST)
inline constexpr intptr_t HTNOWHERE = 0;
inline constexpr intptr_t HTCLIENT = 1;

// Each flag switches something off, so 0 asks for the full change; SWP_NOSIZE | SWP_NOMOVE (3)
// leaves the bounds as they are.
inline constexpr uint32_t SWP_NOSIZE = 0x0001;  // window-position flags
inline constexpr uint32_t SWP_NOMOVE = 0x0002;
inline constexpr uint32_t SWP_NOZORDER = 0x0004;
inline constexpr uint32_t SWP_NOREDRAW = 0x0008;
inline constexpr uint32_t SWP_NOACTIVATE = 0x0010;
inline constexpr uint32_t SWP_NOCOPYBITS = 0x0100;
#endif

// The mouse messages of the client area (move, buttons, wheels).
[[nodiscard]] constexpr bool IsMouseMessage(uint32_t msg) noexcept { return msg >= 0x0200 && msg <= 0x020E; }

// The toolkit's notifications.
inline constexpr uint32_t CM_BASE = 0xB000;
// The offsets have gaps. The highest here, 67, gives 0xB043, well below CN_BASE.
inline constexpr uint32_t CM_ACTIVATE = CM_BASE + 0;
inline constexpr uint32_t CM_DEACTIVATE = CM_BASE + 1;
inline constexpr uint32_t CM_PARENTFONTCHANGED = CM_BASE + 8;
inline constexpr uint32_t CM_HITTEST = CM_BASE + 10;
inline constexpr uint32_t CM_VISIBLECHANGED = CM_BASE + 11;
inline constexpr uint32_t CM_ENABLEDCHANGED = CM_BASE + 12;
inline constexpr uint32_t CM_COLORCHANGED = CM_BASE + 13;
inline constexpr uint32_t CM_FONTCHANGED = CM_BASE + 14;
inline constexpr uint32_t CM_CURSORCHANGED = CM_BASE + 15;
inline constexpr uint32_t CM_TEXTCHANGED = CM_BASE + 18;
inline constexpr uint32_t CM_MOUSEENTER = CM_BASE + 19;
inline constexpr uint32_t CM_MOUSELEAVE = CM_BASE + 20;
inline constexpr uint32_t CM_SHOWINGCHANGED = CM_BASE + 25;
inline constexpr uint32_t CM_ENTER = CM_BASE + 26;
inline constexpr uint32_t CM_EXIT = CM_BASE + 27;
inline constexpr uint32_t CM_DESIGNHITTEST = CM_BASE + 28;
inline constexpr uint32_t CM_RELEASE = CM_BASE + 33;
inline constexpr uint32_t CM_CONTROLLISTCHANGE = CM_BASE + 44;
inline constexpr uint32_t CM_HINTSHOW = CM_BASE + 48;
inline constexpr uint32_t CM_CONTROLCHANGE = CM_BASE + 54;
inline constexpr uint32_t CM_MOUSEWHEEL = CM_BASE + 67;

// Reflected notifications: CN_BASE + the WM_* number.
inline constexpr uint32_t CN_BASE = 0xBC00;
// Only WM_* numbers below 0x0400 fit this scheme: 0xBC00 + 0x0400 is 0xC000, where Windows starts
// its registered messages.
inline constexpr uint32_t CN_KEYDOWN = CN_BASE + 0x0100;
inline constexpr uint32_t CN_KEYUP = CN_BASE + 0x0101;
inline constexpr uint32_t CN_CHAR = CN_BASE + 0x0102;
inline constexpr uint32_t CN_SYSKEYDOWN = CN_BASE + 0x0104;
inline constexpr uint32_t CN_SYSKEYUP = CN_BASE + 0x0105;
inline constexpr uint32_t CN_SYSCHAR = CN_BASE + 0x0106;

}  // namespace vb
