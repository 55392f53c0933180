// The window-system side of plughost's commands: the editor's frame window,
// snapshots and PNG files through the Windows Imaging Component.
#include <io.h>
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/HostObject.h"
#include "host/PlugHostCommands.h"
#include "host/PlugLibrary.h"

namespace vb {
namespace {

LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_TIMER) DestroyWindow(w);  // --seconds ran out
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(w, m, wp, lp);
}

// The window the editor is shown in; closing it ends `show`.
HWND CreateFrame() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"VbPlugHostFrame";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"plughost", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                         CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr, wc.hInstance, nullptr);
}

class TWin32Platform final : public TPlugHostPlatform {
 public:
  std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& bottomUp, int width, int height) override;
  bool StderrIsTerminal() override { return _isatty(_fileno(stderr)) != 0; }

  void ShowEditor(THost& host, TPlugInstance& p, double seconds, bool& shown) override {
    (void)host;
    shown = false;
    HWND frame = CreateFrame();
    if (!frame) return;
    p.Command(hcEditor, 0, reinterpret_cast<intptr_t>(frame));
    if (p.Object()->EditorWindow) {
      shown = true;
      if (seconds > 0) SetTimer(frame, 1, static_cast<UINT>(seconds * 1000), nullptr);
      // Fit the frame to the editor, then run until the user closes it.
      int32_t size4[4] = {}, size2[2] = {};
      p.Command(hcEditorSize, reinterpret_cast<intptr_t>(size4), reinterpret_cast<intptr_t>(size2));
      if (size4[0] > 0 && size4[1] > 0) {
        RECT r = {0, 0, size4[0], size4[1]};
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        SetWindowPos(frame, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
      }
      ShowWindow(frame, SW_SHOW);
      MSG m;
      while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
      p.Command(hcEditor, 0, 0);
    }
    if (IsWindow(frame)) DestroyWindow(frame);
  }

  bool SnapshotEditor(THost& host, TPlugInstance& p, std::vector<uint8_t>& pixels, int& width,
                      int& height) override {
    if (!host.MainWindow()) return false;
    p.Command(hcEditor, 0, host.MainWindow());
    bool ok = false;
    if (p.Object()->EditorWindow) {
      int32_t size4[4] = {}, size2[2] = {};
      p.Command(hcEditorSize, reinterpret_cast<intptr_t>(size4), reinterpret_cast<intptr_t>(size2));
      if (size4[0] > 0 && size4[1] > 0 && size4[0] <= 8192 && size4[1] <= 8192) {
        pixels.assign(static_cast<size_t>(size4[0]) * size4[1] * 3, 0);
        TEditorSnapshot snap{pixels.data(), size4[0], size4[1], 0, 0, 0};
        p.Command(hcSnapshot, 0, reinterpret_cast<intptr_t>(&snap));
        if (snap.WidthWritten > 0 && snap.HeightWritten > 0 && snap.WidthWritten <= size4[0] &&
            snap.HeightWritten <= size4[1]) {
          width = snap.WidthWritten;
          height = snap.HeightWritten;
          pixels.resize(static_cast<size_t>(width) * height * 3);
          ok = true;
        }
      }
      p.Command(hcEditor, 0, 0);
    }
    return ok;
  }
};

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
