// The window-system side of plughost's commands: the editor's frame window with audio
// rendered in step with it (and played through the system's wave output), snapshots,
// the shared display setting for --ppi, and PNG files through the Windows Imaging
// Component.
#include <io.h>
#include <wincodec.h>
#include <windows.h>
// After windows.h
#include <mmreg.h>
#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "host/HostObject.h"
#include "host/MessageText.h"
#include "host/PlugHostCommands.h"
#include "host/PlugLibrary.h"

namespace vb {
namespace {

LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_TIMER) DestroyWindow(w);  // --seconds ran out
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(w, m, wp, lp);
}

constexpr const wchar_t* kFrameTitle = L"plughost";

// The window the editor is shown in; closing it ends `show`.
HWND CreateFrame() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"VbPlugHostFrame";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, kFrameTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640,
                         480, nullptr, nullptr, wc.hInstance, nullptr);
}

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// Shows the editor in frame and fits the frame to it; false when the plug-in set no
// editor window. A frame that stays hidden saves the desktop's mapping of a window.
bool ShowIn(TPlugInstance& p, HWND frame, bool visible = true) {
  p.Command(hcEditor, 0, reinterpret_cast<intptr_t>(frame));
  if (!p.Object()->EditorWindow) return false;
  int32_t size4[4] = {}, size2[2] = {};
  p.Command(hcEditorSize, reinterpret_cast<intptr_t>(size4), reinterpret_cast<intptr_t>(size2));
  if (size4[0] > 0 && size4[1] > 0) {
    RECT r = {0, 0, size4[0], size4[1]};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(frame, HWND_TOP, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE);
  }
  if (visible) {
    ShowWindow(frame, SW_SHOW);
    SetForegroundWindow(frame);
  }
  return true;
}

// Handles what is queued; false once the frame has gone (WM_QUIT).
bool Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) return false;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return true;
}

// Waits for input or at most ms, then handles what came; false once the frame has gone.
bool PumpFor(double ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
  for (;;) {
    if (!Pump()) return false;
    const double left =
        std::chrono::duration<double, std::milli>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::ceil(left)), QS_ALLINPUT);
  }
}

double Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The input file through the plug-in, block by block, from its start (and again from it
// with Loop). Blocks are a hundredth of a second.
class TAudioFeed {
 public:
  TAudioFeed(TPlugInstance& p, const TEditorAudio& audio)
      : FPlug(p), FAudio(audio), FBlock(std::max<uint32_t>(1, audio.SampleRate / 100)), FBuffer(FBlock) {}
  [[nodiscard]] bool Empty() const noexcept { return FAudio.Samples.empty(); }
  [[nodiscard]] double RenderedSeconds() const noexcept { return double(FRendered) / FAudio.SampleRate; }
  [[nodiscard]] bool Finished() const noexcept { return !FAudio.Loop && FPosition >= FAudio.Frames(); }
  [[nodiscard]] uint32_t BlockFrames() const noexcept { return FBlock; }

  // The next block, rendered; empty at the end of the file (without Loop).
  std::span<const TStereoFrame> Next() {
    if (Empty()) return {};
    if (FPosition >= FAudio.Frames()) {
      if (!FAudio.Loop) return {};
      FPosition = 0;
    }
    const size_t n = std::min<size_t>(FBlock, FAudio.Frames() - FPosition);
    std::memcpy(FBuffer.data(), FAudio.Samples.data() + 2 * FPosition, n * sizeof(TStereoFrame));
    FPlug.Render(FBuffer.data(), FBuffer.data(), static_cast<int32_t>(n));
    FPosition += n;
    FRendered += n;
    return {FBuffer.data(), n};
  }
  // Renders every block due by the audio time t (seconds of audio).
  void RenderUntil(double t) {
    while (!Finished() && RenderedSeconds() + 1e-9 < t)
      if (Next().empty()) break;
  }

 private:
  TPlugInstance& FPlug;
  const TEditorAudio& FAudio;
  uint32_t FBlock;
  std::vector<TStereoFrame> FBuffer;
  size_t FPosition = 0, FRendered = 0;
};

// The default audio device through the system's wave output: a few blocks queued ahead,
// each written once the device has played the oldest.
class TWaveOut {
 public:
  // False (with the system's reason) when there is no device for 32-bit float stereo.
  bool Open(uint32_t rate, uint32_t blockFrames, std::string& reason) {
    WAVEFORMATEX f = {};
    f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    f.nChannels = 2;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 32;
    f.nBlockAlign = 8;
    f.nAvgBytesPerSec = rate * 8;
    const MMRESULT r = waveOutOpen(&FDevice, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL);
    if (r != MMSYSERR_NOERROR) {
      wchar_t text[MAXERRORLENGTH] = {};
      waveOutGetErrorTextW(r, text, MAXERRORLENGTH);
      char utf8[MAXERRORLENGTH * 3] = {};
      WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
      reason = utf8;
      FDevice = nullptr;
      return false;
    }
    for (auto& b : FBuffers) {
      b.Samples.resize(blockFrames);
      b.Header = {};
      b.Header.lpData = reinterpret_cast<LPSTR>(b.Samples.data());
      b.Header.dwBufferLength = blockFrames * sizeof(TStereoFrame);
      waveOutPrepareHeader(FDevice, &b.Header, sizeof(WAVEHDR));
      b.Header.dwFlags |= WHDR_DONE;  // free to fill
    }
    return true;
  }
  ~TWaveOut() {
    if (!FDevice) return;
    waveOutReset(FDevice);
    for (auto& b : FBuffers) waveOutUnprepareHeader(FDevice, &b.Header, sizeof(WAVEHDR));
    waveOutClose(FDevice);
  }
  // A buffer the device has finished with, or null while all are queued.
  [[nodiscard]] bool HasRoom() const noexcept {
    return std::any_of(std::begin(FBuffers), std::end(FBuffers),
                       [](const TBuffer& b) { return (b.Header.dwFlags & WHDR_DONE) != 0; });
  }
  void Write(std::span<const TStereoFrame> block) {
    for (auto& b : FBuffers)
      if (b.Header.dwFlags & WHDR_DONE) {
        std::copy(block.begin(), block.end(), b.Samples.begin());
        b.Header.dwBufferLength = static_cast<DWORD>(block.size() * sizeof(TStereoFrame));
        b.Header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        waveOutWrite(FDevice, &b.Header, sizeof(WAVEHDR));
        return;
      }
  }
  // Whether everything written has been played.
  [[nodiscard]] bool Drained() const noexcept {
    return std::all_of(std::begin(FBuffers), std::end(FBuffers),
                       [](const TBuffer& b) { return (b.Header.dwFlags & WHDR_DONE) != 0; });
  }

 private:
  struct TBuffer {
    std::vector<TStereoFrame> Samples;
    WAVEHDR Header;
  };
  HWAVEOUT FDevice = nullptr;
  TBuffer FBuffers[6];
};

// The hint the plug-in sent last, in the frame's title and as a status line on stdout;
// a host entry chosen in a knob's menu as a line of its own.
class THintLine {
 public:
  THintLine(THost& host, HWND frame) : FHost(host), FFrame(frame) {}
  void Update() {
    if (const size_t actions = FHost.MenuActionCount(); actions != FMenuActions) {
      FMenuActions = actions;
      const auto [parameter, entry] = FHost.LastMenuAction();
      const auto& entries = FHost.Config().MenuEntries;
      const std::string caption =
          entry >= 0 && static_cast<size_t>(entry) < entries.size() ? entries[size_t(entry)].Caption : "?";
      std::printf("menu: parameter %lld, entry %lld \"%s\"\n", static_cast<long long>(parameter),
                  static_cast<long long>(entry), Printable(caption).c_str());
      std::fflush(stdout);
    }
    const std::string hint = FHost.LastHint();
    if (hint == FShown) return;
    FShown = hint;
    SetWindowTextW(FFrame, (std::wstring(kFrameTitle) + L" - " + Wide(hint)).c_str());
    std::printf("hint: %s\n", Printable(hint).c_str());
    std::fflush(stdout);
  }

 private:
  THost& FHost;
  HWND FFrame;
  std::string FShown;
  size_t FMenuActions = 0;
};

// Moves the pointer to a point of the editor window, then lets the editor see it.
void HoverAt(TPlugInstance& p, int32_t x, int32_t y) {
  POINT pt = {x, y};
  ClientToScreen(reinterpret_cast<HWND>(p.Object()->EditorWindow), &pt);
  SetCursorPos(pt.x, pt.y);
}

// The point of the editor over which the plug-in's hint names the parameter (its name,
// then ": "), found on a grid; false when there is none.
bool FindParamControl(THost& host, TPlugInstance& p, const std::string& name, int32_t& x, int32_t& y) {
  RECT r = {};
  GetClientRect(reinterpret_cast<HWND>(p.Object()->EditorWindow), &r);
  const std::string prefix = name + ": ";
  constexpr int32_t kStep = 8;
  for (int32_t py = kStep / 2; py < r.bottom; py += kStep)
    for (int32_t px = kStep / 2; px < r.right; px += kStep) {
      HoverAt(p, px, py);
      // A hint follows the pointer on the next animation frame or two.
      if (!PumpFor(40)) return false;
      const std::string hint = host.LastHint();
      if (hint.size() >= prefix.size() && _strnicmp(hint.c_str(), prefix.c_str(), prefix.size()) == 0) {
        x = px, y = py;
        return true;
      }
    }
  return false;
}

class TWin32Platform final : public TPlugHostPlatform {
 public:
  std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& bottomUp, int width, int height) override;
  bool StderrIsTerminal() override { return _isatty(_fileno(stderr)) != 0; }
  std::unique_ptr<TSettingOverride> OverrideSharedSetting(const std::string& name, int32_t value) override;

  void ShowEditor(THost& host, TPlugInstance& p, const TShowOptions& o, bool& shown) override {
    shown = false;
    HWND frame = CreateFrame();
    if (!frame) return;
    if (ShowIn(p, frame)) {
      shown = true;
      if (o.Seconds > 0) SetTimer(frame, 1, static_cast<UINT>(o.Seconds * 1000), nullptr);
      THintLine hint(host, frame);
      TAudioFeed feed(p, o.Audio);
      TWaveOut device;
      bool playing = false;
      if (!feed.Empty() && o.Audio.Play) {
        std::string reason;
        playing = device.Open(o.Audio.SampleRate, feed.BlockFrames(), reason);
        std::printf(playing ? "playing to the default audio device\n"
                            : "no audio device (%s): keeping time by the clock\n",
                    Printable(reason).c_str());
        std::fflush(stdout);
      }
      const auto t0 = std::chrono::steady_clock::now();
      // Until the window is closed: audio in real time, by the device's pace when it
      // plays, else by the clock.
      for (;;) {
        if (playing) {
          while (device.HasRoom() && !feed.Finished()) device.Write(feed.Next());
        } else {
          feed.RenderUntil(Since(t0));
        }
        hint.Update();
        if (!PumpFor(5)) break;
      }
      if (!feed.Empty())
        std::printf("rendered %.2f s of audio through the editor's run\n", feed.RenderedSeconds());
      p.Command(hcEditor, 0, 0);
    }
    if (IsWindow(frame)) DestroyWindow(frame);
    Pump();
  }

  bool SnapshotEditor(THost& host, TPlugInstance& p, const TSnapshotOptions& o, std::vector<uint8_t>& pixels,
                      int& width, int& height) override {
    HWND frame = CreateFrame();
    if (!frame) return false;
    bool ok = false;
    // Only the pointer needs the window on the screen.
    if (ShowIn(p, frame, o.Hover || !o.HoverParam.empty())) {
      ok = Prepare(host, p, o) && Take(p, o, pixels, width, height);
      p.Command(hcEditor, 0, 0);
    }
    DestroyWindow(frame);
    Pump();
    return ok;
  }

 private:
  // The pointer in place, then the audio up to the moment asked, the editor's animation
  // frames running in step with it; false when the window went away meanwhile.
  static bool Prepare(THost& host, TPlugInstance& p, const TSnapshotOptions& o) {
    int32_t x = o.HoverX, y = o.HoverY;
    if (!o.HoverParam.empty() && !FindParamControl(host, p, o.HoverParam, x, y))
      throw EHostError("--hover: no control of the editor gives the hint of " + o.HoverParam);
    if (o.Hover || !o.HoverParam.empty()) HoverAt(p, x, y);
    TAudioFeed feed(p, o.Audio);
    const auto t0 = std::chrono::steady_clock::now();
    while (Since(t0) < o.At) {
      feed.RenderUntil(std::min(Since(t0), o.At));
      if (!PumpFor(2)) return false;
    }
    feed.RenderUntil(o.At);
    // The frames after the last block: the meter takes its peaks, hover highlights settle.
    return PumpFor(feed.Empty() && !o.Hover && o.HoverParam.empty() ? 20 : 250);
  }

  static bool Take(TPlugInstance& p, const TSnapshotOptions& o, std::vector<uint8_t>& pixels, int& width,
                   int& height) {
    int32_t size4[4] = {}, size2[2] = {};
    p.Command(hcEditorSize, reinterpret_cast<intptr_t>(size4), reinterpret_cast<intptr_t>(size2));
    const int32_t w = o.MaxWidth > 0 ? o.MaxWidth : size4[0], h = o.MaxHeight > 0 ? o.MaxHeight : size4[1];
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return false;
    pixels.assign(static_cast<size_t>(w) * h * 3, 0);
    TEditorSnapshot snap{pixels.data(), w, h, 0, 0, 0};
    p.Command(hcSnapshot, 0, reinterpret_cast<intptr_t>(&snap));
    if (snap.WidthWritten <= 0 || snap.HeightWritten <= 0 || snap.WidthWritten > w || snap.HeightWritten > h)
      return false;
    width = snap.WidthWritten;
    height = snap.HeightWritten;
    pixels.resize(static_cast<size_t>(width) * height * 3);
    return true;
  }
};

// The shared settings key, made level by level where it is missing so that what was made
// can go again.
constexpr const wchar_t* kSettingsLevels[] = {L"Software\\Ovrintek", L"Software\\Ovrintek\\Shared",
                                              L"Software\\Ovrintek\\Shared\\General"};

class TRegistryOverride final : public TSettingOverride {
 public:
  TRegistryOverride(const std::string& name, int32_t value) : FName(Wide(name)) {
    HKEY key = nullptr;
    for (const wchar_t* level : kSettingsLevels) {
      DWORD disposition = 0;
      if (key) RegCloseKey(key);
      key = nullptr;
      if (RegCreateKeyExW(HKEY_CURRENT_USER, level, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                          &disposition) != ERROR_SUCCESS)
        throw EHostError("cannot write the shared setting " + name +
                         " (HKCU\\Software\\Ovrintek\\Shared\\General)");
      if (disposition == REG_CREATED_NEW_KEY && FFirstCreated < 0)
        FFirstCreated = static_cast<int>(&level - kSettingsLevels);
    }
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, FName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      FOld.resize(size);
      if (RegQueryValueExW(key, FName.c_str(), nullptr, &type, FOld.data(), &size) == ERROR_SUCCESS) {
        FOldType = type;
        FOld.resize(size);
        FHadValue = true;
      }
    }
    const DWORD v = static_cast<DWORD>(value);
    const LONG set =
        RegSetValueExW(key, FName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(key);
    if (set != ERROR_SUCCESS) {
      Restore();
      throw EHostError("cannot write the shared setting " + name);
    }
  }
  ~TRegistryOverride() override { Restore(); }

 private:
  void Restore() noexcept {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsLevels[2], 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
      if (FHadValue)
        RegSetValueExW(key, FName.c_str(), 0, FOldType, FOld.data(), static_cast<DWORD>(FOld.size()));
      else
        RegDeleteValueW(key, FName.c_str());
      RegCloseKey(key);
    }
    // The levels this run made go again, innermost first (only when nothing else was put there).
    if (FFirstCreated >= 0)
      for (int i = 2; i >= FFirstCreated; --i) RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsLevels[i]);
    FFirstCreated = -1;
    FHadValue = true;
    FOld.clear();
  }
  std::wstring FName;
  bool FHadValue = false;
  DWORD FOldType = 0;
  std::vector<BYTE> FOld;
  int FFirstCreated = -1;
};

std::unique_ptr<TSettingOverride> TWin32Platform::OverrideSharedSetting(const std::string& name,
                                                                        int32_t value) {
  return std::make_unique<TRegistryOverride>(name, value);
}

// Releases a COM interface when it goes out of scope.
template <class T>
struct TCom {
  T* P = nullptr;
  ~TCom() {
    if (P) P->Release();
  }
  T* operator->() const { return P; }
};

std::vector<uint8_t> TWin32Platform::EncodePng(const std::vector<uint8_t>& bottomUp, int width, int height) {
  const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  std::vector<uint8_t> out;
  {
    TCom<IWICImagingFactory> factory;
    TCom<IStream> stream;
    TCom<IWICBitmapEncoder> encoder;
    TCom<IWICBitmapFrameEncode> frame;
    const UINT stride = static_cast<UINT>(width) * 3;
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < height; ++y)
      std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride), stride,
                  topDown.begin() + static_cast<std::ptrdiff_t>(y * stride));
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IWICImagingFactory, reinterpret_cast<void**>(&factory.P))) &&
              SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream.P)) &&
              SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder.P)) &&
              SUCCEEDED(encoder->Initialize(stream.P, WICBitmapEncoderNoCache)) &&
              SUCCEEDED(encoder->CreateNewFrame(&frame.P, nullptr)) &&
              SUCCEEDED(frame->Initialize(nullptr)) &&
              SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) &&
              SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
              SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), stride,
                                           static_cast<UINT>(topDown.size()), topDown.data())) &&
              SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    HGLOBAL memory = nullptr;
    if (ok && SUCCEEDED(GetHGlobalFromStream(stream.P, &memory))) {
      STATSTG stat = {};
      stream->Stat(&stat, STATFLAG_NONAME);
      const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
      if (bytes) {
        out.assign(bytes, bytes + stat.cbSize.QuadPart);
        GlobalUnlock(memory);
      }
    }
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return out;
}

}  // namespace

std::unique_ptr<TPlugHostPlatform> CreateWin32Platform() { return std::make_unique<TWin32Platform>(); }

}  // namespace vb
