// A small plug-in that speaks the host contract, for testing the host: a
// smoothed gain with two parameters (gain 0 ... 400 %, polarity 0/1) and an
// 8-byte state (the two values as little-endian 32-bit integers).
//
// Built several times: as it should be, and with one deliberate fault each
// (VB_FAULT_ALLOCATES: allocates while rendering; VB_FAULT_CLICKS: jumps to a
// new gain at once; VB_FAULT_IGNORES_STATE: loading a state does nothing;
// VB_FAULT_CRASHES: a block of 3 frames writes through a wild pointer;
// VB_FAULT_HANGS: a block of 7 frames never returns, nor does loading a state
// whose gain is 7777, a value the plug-in never saves), so
// that the validator is seen to catch each fault and name it. VB_FAKE_EDITOR
// adds a stand-in editor for the host's snapshot and show commands: a child window
// sized by the shared "Main PPI" setting, a "knob" area that sends the gain's hint while
// the pointer is over it, and a generated picture with a meter row (the last block's
// peak) and a hover row. A right-click on the knob opens a stand-in knob menu: "Reset",
// then the host's entries for the gain (hrMenuEntry), in a loop of its own that
// hcNavigate steers. Its faults: VB_FAULT_MENU_NEEDS_ENTRIES (no menu when the host offers
// no entries), VB_FAULT_MENU_KEEPS_ENTRIES (the entries of earlier popups stay),
// VB_FAULT_MENU_NAVIGATES_CLOSED (hcNavigate answers 1 whenever the editor is shown),
// VB_FAULT_MENU_SILENT_RESET ("Reset" does not tell the host).
#include <objidl.h>
#include <windows.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "plugin/VP_Def.h"

namespace {

using namespace vb;

struct TParamDef {
  const char* Name;
  int32_t Min, Max, Default;
};
constexpr TParamDef kParams[2] = {{"^b^aGain", 0, 400, 100}, {"^b^aPolarity", 0, 1, 0}};

TPluginDescriptor gDescriptor = {1, "Gain Test", "Gain", 0x00400000, 2, {}};

struct TGainPlug {
  TPlugObjectView View;  // must come first: the host reads it directly
  THostObjectView* Host;
  int32_t Values[2];
  float Level;   // gain reached at the end of the last block
  float Target;  // gain the parameters ask for
  float LargestStep;
  float Peak;    // of the last block's output
  bool Hovered;  // the pointer is over the stand-in editor's knob
  int32_t Ppi;   // "Main PPI" when the editor was shown
  bool Enabled;  // hcEnable: the stand-in meter shows silence while off
};
static_assert(offsetof(TGainPlug, Host) == kPlugOwnFieldsOffset);

TGainPlug* Self(TPlugObjectView* v) { return reinterpret_cast<TGainPlug*>(v); }

intptr_t Ask(TGainPlug* p, int32_t code, intptr_t index = 0, intptr_t value = 0) {
  return p->Host->Operations->HostRequest(p->Host, p->View.InstanceTag, code, index, value);
}

void Recompute(TGainPlug* p) {
  const float sign = p->Values[1] ? -1.0f : 1.0f;
  p->Target = static_cast<float>(p->Values[0]) / 100.0f * sign;
}

#ifdef VB_FAKE_EDITOR
HINSTANCE ThisModule();
#endif

void Destroy(TPlugObjectView* v) {
  TGainPlug* p = Self(v);
#ifdef VB_FAKE_EDITOR
  if (p->View.EditorWindow) DestroyWindow(reinterpret_cast<HWND>(p->View.EditorWindow));
  // The class's window procedure goes with the library; another instance's window keeps it.
  UnregisterClassW(L"VbGainEditor", ThisModule());
  UnregisterClassW(L"VbGainMenu", ThisModule());
#endif
  p->~TGainPlug();
  std::free(p);
}

#ifdef VB_FAKE_EDITOR
constexpr int32_t kEditorWidth = 120, kEditorHeight = 80;
constexpr int32_t kMeterRow = 40, kHoverRow = 41;
constexpr RECT kKnob = {40, 20, 80, 60};  // at 96 pixels per inch

int32_t Scaled(const TGainPlug* p, int32_t v) { return v * p->Ppi / 96; }

HINSTANCE ThisModule() {
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &m);
  return m;
}

int32_t MainPpi() {
  DWORD v = 0, size = sizeof v;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Ovrintek\\Shared\\General", L"Main PPI", RRF_RT_REG_DWORD,
                   nullptr, &v, &size) != ERROR_SUCCESS ||
      v < 96 || v > 384)
    return 96;
  return static_cast<int32_t>(v);
}

// The stand-in knob menu. One is open at a time in the process, as with a framework's
// popup menus, so its state is the process's.
constexpr int32_t kResetRow = -1, kSeparatorRow = -2;
constexpr int32_t kMenuRowHeight = 18, kMenuWidth = 150;

struct TMenuRow {
  std::string Caption;
  int32_t Entry;  // the host's entry number, or kResetRow / kSeparatorRow
  bool Enabled;
  bool Visible;
};

struct TStandInMenu {
  std::vector<TMenuRow> Rows;
  HWND Window = nullptr;
  int Highlight = -1;
  int Chosen = -1;
  bool Open = false;
};
TStandInMenu gMenu;

bool Selectable(const TMenuRow& r) { return r.Visible && r.Enabled && r.Entry != kSeparatorRow; }

void StepHighlight(int dir) {
  const int n = static_cast<int>(gMenu.Rows.size());
  if (std::none_of(gMenu.Rows.begin(), gMenu.Rows.end(), Selectable)) return;
  int i = gMenu.Highlight < 0 ? (dir > 0 ? -1 : n) : gMenu.Highlight;
  do {
    i = (i + dir + n) % n;
  } while (!Selectable(gMenu.Rows[static_cast<size_t>(i)]));
  gMenu.Highlight = i;
}

void MenuKey(WPARAM vk) {
  switch (vk) {
    case VK_UP:
      StepHighlight(-1);
      break;
    case VK_DOWN:
      StepHighlight(1);
      break;
    case VK_RETURN:
      if (gMenu.Highlight < 0) return;
      gMenu.Chosen = gMenu.Highlight;
      gMenu.Open = false;
      break;
    case VK_ESCAPE:
      gMenu.Open = false;
      break;
    default:
      return;
  }
  if (gMenu.Window) InvalidateRect(gMenu.Window, nullptr, TRUE);
}

// The key a host's navigation action presses: -1 for an unknown action, 0 for a known one
// whose amount does not hold.
int NavigationKey(intptr_t action, intptr_t amount) {
  switch (action) {
    case 0:
    case 1:
    case 3:
    case 7:
      return amount < 0 ? VK_UP : amount > 0 ? VK_DOWN : 0;
    case 10:
      return amount > 0 ? VK_RETURN : 0;
    case 11:
      return amount > 0 ? VK_ESCAPE : 0;
    case 13:
    case 40:
      return amount > 0 ? VK_UP : 0;
    case 14:
    case 41:
      return amount > 0 ? VK_DOWN : 0;
    case 42:
      return amount > 0 ? VK_LEFT : 0;
    case 43:
      return amount > 0 ? VK_RIGHT : 0;
    default:
      return -1;
  }
}

int VisibleRowAt(int32_t y) {
  int shown = 0;
  for (size_t i = 0; i < gMenu.Rows.size(); ++i) {
    if (!gMenu.Rows[i].Visible) continue;
    if (y >= shown * kMenuRowHeight && y < (shown + 1) * kMenuRowHeight) return static_cast<int>(i);
    ++shown;
  }
  return -1;
}

LRESULT CALLBACK MenuProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m != WM_PAINT) return DefWindowProcW(w, m, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT all;
  GetClientRect(w, &all);
  FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
  SetBkMode(dc, TRANSPARENT);
  int32_t top = 0;
  for (size_t i = 0; i < gMenu.Rows.size(); ++i) {
    const TMenuRow& r = gMenu.Rows[i];
    if (!r.Visible) continue;
    RECT row = {0, top, all.right, top + kMenuRowHeight};
    top += kMenuRowHeight;
    if (r.Entry == kSeparatorRow) {
      RECT line = {4, row.top + kMenuRowHeight / 2, all.right - 4, row.top + kMenuRowHeight / 2 + 1};
      FillRect(dc, &line, GetSysColorBrush(COLOR_GRAYTEXT));
      continue;
    }
    const bool lit = static_cast<int>(i) == gMenu.Highlight;
    if (lit) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(!r.Enabled ? COLOR_GRAYTEXT : lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    row.left += 8;
    DrawTextA(dc, r.Caption.c_str(), -1, &row, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  EndPaint(w, &ps);
  return 0;
}

// Opens the menu at a screen point and returns once it has closed and what was chosen
// has been done.
void PopUpKnobMenu(TGainPlug* p, POINT at) {
  TStandInMenu& m = gMenu;
#ifndef VB_FAULT_MENU_KEEPS_ENTRIES
  m.Rows.clear();
#endif
  if (m.Rows.empty()) m.Rows = {{"Reset", kResetRow, true, true}, {"-", kSeparatorRow, true, true}};
  for (int32_t n = 0;; ++n) {
    const auto* entry = reinterpret_cast<const THostMenuEntry*>(Ask(p, hrMenuEntry, 0, n));
    if (!entry) break;
    m.Rows.push_back({entry->Caption ? entry->Caption : "", n, (entry->Flags & hmDisabled) == 0, true});
  }
  const bool entries = m.Rows.size() > 2;
#ifdef VB_FAULT_MENU_NEEDS_ENTRIES
  if (!entries) return;
#endif
  m.Rows[1].Visible = entries;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = MenuProc;
  wc.hInstance = ThisModule();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = L"VbGainMenu";
  RegisterClassW(&wc);
  const int32_t rows = static_cast<int32_t>(
      std::count_if(m.Rows.begin(), m.Rows.end(), [](const TMenuRow& r) { return r.Visible; }));
  m.Window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, L"",
                             WS_POPUP | WS_BORDER, at.x, at.y, kMenuWidth, rows * kMenuRowHeight + 2, nullptr,
                             nullptr, ThisModule(), nullptr);
  if (!m.Window) return;
  ShowWindow(m.Window, SW_SHOWNOACTIVATE);
  m.Highlight = -1;
  m.Chosen = -1;
  m.Open = true;
  MSG msg;
  while (m.Open) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_KEYDOWN) {
      MenuKey(msg.wParam);
      continue;
    }
    if (msg.message == WM_LBUTTONUP && msg.hwnd == m.Window) {
      const int row = VisibleRowAt(static_cast<int16_t>(HIWORD(msg.lParam)));
      if (row >= 0 && Selectable(m.Rows[static_cast<size_t>(row)])) {
        m.Chosen = row;
        m.Open = false;
      }
      continue;
    }
    const bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                       msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN;
    if (press && msg.hwnd != m.Window) {  // a click outside closes the menu
      m.Open = false;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  m.Open = false;
  DestroyWindow(m.Window);
  m.Window = nullptr;
  if (m.Chosen < 0) return;
  const TMenuRow chosen = m.Rows[static_cast<size_t>(m.Chosen)];
  if (chosen.Entry >= 0) {
    (void)Ask(p, hrMenuAction, 0, chosen.Entry);
    return;
  }
  p->Values[0] = kParams[0].Default;
  Recompute(p);
#ifndef VB_FAULT_MENU_SILENT_RESET
  p->Host->Operations->ParamEdited(p->Host, p->View.InstanceTag, 0, p->Values[0]);
#endif
}

bool OverKnob(const TGainPlug* p, LPARAM lp) {
  const int32_t x = static_cast<int16_t>(LOWORD(lp)) * 96 / p->Ppi,
                y = static_cast<int16_t>(HIWORD(lp)) * 96 / p->Ppi;
  return x >= kKnob.left && x < kKnob.right && y >= kKnob.top && y < kKnob.bottom;
}

LRESULT CALLBACK EditorProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  auto* p = reinterpret_cast<TGainPlug*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (m == WM_RBUTTONUP && p && OverKnob(p, lp)) {
    POINT at = {static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))};
    ClientToScreen(w, &at);
    PopUpKnobMenu(p, at);
    return 0;
  }
  if (m == WM_MOUSEMOVE && p) {
    const bool over = OverKnob(p, lp);
    if (over != p->Hovered) {
      p->Hovered = over;
      char text[64];
      std::snprintf(text, sizeof text, over ? "Gain: %d" : "Gain Test editor", p->Values[0]);
      p->Host->Operations->ShowHintText(p->Host, p->View.InstanceTag, text);
    }
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

HWND CreateEditor(TGainPlug* p, HWND parent) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = EditorProc;
  wc.hInstance = ThisModule();
  wc.lpszClassName = L"VbGainEditor";
  RegisterClassW(&wc);
  p->Ppi = MainPpi();
  p->Hovered = false;
  HWND w = CreateWindowExW(0, wc.lpszClassName, L"gain", WS_CHILD | WS_VISIBLE, 0, 0, Scaled(p, kEditorWidth),
                           Scaled(p, kEditorHeight), parent, nullptr, ThisModule(), nullptr);
  if (w) SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
  return w;
}

// Blue rises to the right, green downwards, red holds the gain value; row 40 is the
// meter (red full up to the last peak), row 41 full red while the pointer is on the knob.
void FillSnapshot(TGainPlug* p, TEditorSnapshot* s) {
  const int32_t w = std::min(Scaled(p, kEditorWidth), s->MaxWidth);
  const int32_t h = std::min(Scaled(p, kEditorHeight), s->MaxHeight);
  const int32_t lit = static_cast<int32_t>(std::min(1.0f, p->Peak) * static_cast<float>(w));
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = s->Pixels + static_cast<size_t>(h - 1 - y) * w * 3;  // bottom row first
    for (int32_t x = 0; x < w; ++x) {
      row[3 * x] = static_cast<uint8_t>(2 * x);
      row[3 * x + 1] = static_cast<uint8_t>(3 * y);
      const bool red = (y == kMeterRow && x < lit) || (y == kHoverRow && p->Hovered);
      row[3 * x + 2] = red ? 255 : static_cast<uint8_t>(p->Values[0]);
    }
  }
#ifdef VB_FAULT_EDITOR
  // One pixel too many.
  std::memset(s->Pixels + static_cast<size_t>(w) * h * 3, 0x42, 3);
#endif
  s->WidthWritten = w;
  s->HeightWritten = h;
}
#endif

intptr_t Command(TPlugObjectView* v, int32_t command, [[maybe_unused]] intptr_t index, intptr_t value) {
  TGainPlug* p = Self(v);
  switch (command) {
#ifdef VB_FAKE_EDITOR
    case hcEditor:
      if (p->View.EditorWindow) DestroyWindow(reinterpret_cast<HWND>(p->View.EditorWindow));
      p->View.EditorWindow = 0;
      if (value)
        p->View.EditorWindow = reinterpret_cast<intptr_t>(CreateEditor(p, reinterpret_cast<HWND>(value)));
#ifdef VB_FAULT_EDITOR
      // Each showing leaves a window (of a system class, so harmless once the library
      // is gone) and a brush behind.
      if (value) {
        CreateWindowExW(0, L"STATIC", L"left behind", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
        CreateSolidBrush(RGB(1, 2, 3));
      }
#endif
      return 0;
    case hcEditorSize:
      if (p->View.EditorWindow) {
        auto* four = reinterpret_cast<int32_t*>(index);
        auto* two = reinterpret_cast<int32_t*>(value);
        four[0] = four[2] = Scaled(p, kEditorWidth);
        four[1] = four[3] = Scaled(p, kEditorHeight);
        two[0] = two[1] = 1;
      }
      return 0;
    case hcEnable:
      p->Enabled = value != 0;
      return 0;
    case hcSnapshot: {
      auto* s = reinterpret_cast<TEditorSnapshot*>(value);
      if (p->View.EditorWindow && s && s->WidthWritten == 0) FillSnapshot(p, s);
      return 0;
    }
    case hcNavigate: {
      const int key = NavigationKey(index, value);
#ifdef VB_FAULT_MENU_NAVIGATES_CLOSED
      const bool open = p->View.EditorWindow != 0;
#else
      const bool open = gMenu.Open;
#endif
      if (!open || key < 0) return 0;
      if (key > 0 && gMenu.Open) MenuKey(static_cast<WPARAM>(key));
      return 1;
    }
#endif
    case hcReset:
      p->Level = p->Target;
      return 0;
    case hcSampleRate:
      if (value > 0 && value <= 10000000) p->LargestStep = 441.0f / static_cast<float>(value);
      return 0;
    case hcProbe:
      return 1;
    default:
      return 0;
  }
}

void Poll(TPlugObjectView*) {}

void TransferState(TPlugObjectView* v, IStream* stream, int32_t saving) {
  TGainPlug* p = Self(v);
  if (!stream) return;
  if (saving) {
    stream->Write(p->Values, sizeof p->Values, nullptr);
    return;
  }
#ifndef VB_FAULT_IGNORES_STATE
  stream->Read(p->Values, sizeof p->Values, nullptr);
  Recompute(p);
#endif
#ifdef VB_FAULT_HANGS
  while (p->Values[0] == 7777) Sleep(50);
#endif
}

void QueryName(TPlugObjectView*, int32_t section, int32_t index, intptr_t, char* text) {
  if (section != qnParamName || index < 0 || index > 1 || !text) return;
  std::strcpy(text, kParams[index].Name);
}

intptr_t Event(TPlugObjectView*, int32_t, int32_t) { return 0; }

int32_t ParamAccess(TPlugObjectView* v, int32_t index, int32_t value, uint32_t flags) {
  TGainPlug* p = Self(v);
  if (index < 0 || index > 1) return value;
  const TParamDef& d = kParams[index];
  if (flags & paScaled)
    value = static_cast<int32_t>(std::nearbyint(value * std::ldexp(1.0, -30) * (d.Max - d.Min))) + d.Min;
  if (flags & paSet) {
    p->Values[index] = value;
    Recompute(p);
  } else if (flags & paGet) {
    value = p->Values[index];
  }
  if (flags & paHint) {
    char text[64];
    std::snprintf(text, sizeof text, "%s: %d", d.Name + 4, p->Values[index]);
    p->Host->Operations->ShowHintText(p->Host, p->View.InstanceTag, text);
  }
  return value;
}

void Render(TPlugObjectView* v, const TStereoFrame* src, TStereoFrame* dst, int32_t frames) {
  TGainPlug* p = Self(v);
  if (frames <= 0) return;
#ifdef VB_FAULT_CRASHES
  if (frames == 3) {
    // Not address 0: a process may have page 0 mapped (Wine can). This one
    // is outside the user address space everywhere.
    float* volatile nowhere = reinterpret_cast<float*>(uintptr_t(0x8000000000000000ull));
    *nowhere = 1.0f;
  }
#endif
#ifdef VB_FAULT_HANGS
  while (frames == 7) Sleep(50);
#endif
#ifdef VB_FAULT_ALLOCATES
  void* volatile scratch = std::malloc(static_cast<size_t>(frames) * sizeof(TStereoFrame));
  std::free(scratch);
#endif
  const float start = p->Level;
  float step = (p->Target - start) / static_cast<float>(frames);
#ifdef VB_FAULT_CLICKS
  step = 0;
  const float gain0 = p->Target;
  p->Level = p->Target;
#else
  const float gain0 = start;
  if (std::fabs(step) > p->LargestStep) {
    step = std::copysign(p->LargestStep, step);
    p->Level = start + step * static_cast<float>(frames);
  } else {
    p->Level = p->Target;
  }
#endif
  float g = gain0, peak = 0;
  for (int32_t k = 0; k < frames; ++k) {
    const TStereoFrame in = src[k];
    dst[k].L = in.L * g;
    dst[k].R = in.R * g;
    peak = std::max(peak, std::max(std::fabs(dst[k].L), std::fabs(dst[k].R)));
    g += step;
  }
#if defined(VB_FAKE_EDITOR) && !defined(VB_FAULT_EDITOR)
  if (!p->Enabled) peak = 0;
#endif
  p->Peak = peak;
}

void Unimplemented() { std::abort(); }

const TPlugOperations kOperations = {
    Destroy,
    Command,
    Poll,
    TransferState,
    QueryName,
    Event,
    ParamAccess,
    Render,
    {reinterpret_cast<void*>(Unimplemented), reinterpret_cast<void*>(Unimplemented),
     reinterpret_cast<void*>(Unimplemented), reinterpret_cast<void*>(Unimplemented),
     reinterpret_cast<void*>(Unimplemented), reinterpret_cast<void*>(Unimplemented),
     reinterpret_cast<void*>(Unimplemented), reinterpret_cast<void*>(Unimplemented),
     reinterpret_cast<void*>(Unimplemented), reinterpret_cast<void*>(Unimplemented),
     reinterpret_cast<void*>(Unimplemented), reinterpret_cast<void*>(Unimplemented)}};

}  // namespace

extern "C" __declspec(dllexport) TPlugObjectView* CreatePlugInstance(THostObjectView* host, intptr_t tag) {
  void* memory = std::calloc(1, sizeof(TGainPlug));
  if (!memory) return nullptr;
  auto* p = new (memory) TGainPlug{};
  p->View.Operations = &kOperations;
  p->View.InstanceTag = tag;
  p->Host = host;
  p->LargestStep = 0.01f;
  p->Ppi = 96;
  // The requests a framework makes while it is built, in the contract's order.
  auto* paths = reinterpret_cast<TPathManagerView*>(Ask(p, hrPathManager));
  if (paths) {
    char folder[kLookupPathBufferSize] = {};
    paths->Operations->LookupPath(paths, pkCatalogueFolder, nullptr, 0, 4, folder);
  }
  (void)Ask(p, hrTranslator);
  (void)Ask(p, hrConstructStart);
  (void)Ask(p, hrMainWindow);
  (void)Ask(p, hrPathManager);
  (void)Ask(p, hrTextQuery);
  p->View.PlugInfo = &gDescriptor;
  for (int i = 0; i < 2; ++i) p->Values[i] = kParams[i].Default;
  Recompute(p);
  (void)Ask(p, hrConstructEnd, 0, 1);
  return &p->View;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // As the real framework does: flush-to-zero and denormals-are-zero for the
  // loading thread.
  if (reason == DLL_PROCESS_ATTACH) _mm_setcsr(_mm_getcsr() | 0x8040);
  return TRUE;
}
