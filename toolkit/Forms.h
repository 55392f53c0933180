#pragma once
// Forms, data modules and the two process-wide objects: the application
// (message loop, idle, hints, the exception handler, the control under the
// mouse, the main form) and the screen (cursor table, monitors and work areas,
// the active form).
//
// Forms and data modules are built in code: their constructor makes the
// controls, and OnCreate (a form binds its FormCreate there) runs once the
// whole object exists, through CreateComponent or TApplication::CreateForm.
// OnDestroy runs before the destructors when they are freed with Free or by
// their owner.
//
// Threads: the user-interface thread only.

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Canvas.h"
#include "toolkit/Controls.h"

namespace vb {

class TCustomForm;

using TExceptionEvent = TEvent<TObject*, const std::exception&>;
using TIdleEvent = TEvent<TObject*, bool&>;
using TMessageEvent = TEvent<TObject*, TMsg&, bool&>;
using TGetHandleEvent = TEvent<TObject*, void*&>;
// A help topic asked for: handled tells whether the handler showed it.
using THelpEvent = TEvent<TObject*, THelpContext, bool&>;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;
  // The instance, or null before it exists and after it has gone.
  [[nodiscard]] static TApplication* Current() noexcept;

  [[nodiscard]] TWindowSystem& WindowSystem();
  // Replaces the window side (tests: a fresh headless one). Only while no
  // toolkit window exists.
  void SetWindowSystem(std::unique_ptr<TWindowSystem> value);

  // --- windows ----------------------------------------------------------------
  // The application window (a host gives its own).
  [[nodiscard]] void* Handle() const noexcept { return FHandle; }
  void SetHandle(void* value) noexcept { FHandle = value; }
  [[nodiscard]] TCustomForm* MainForm() const noexcept { return FMainForm; }
  [[nodiscard]] bool MainFormOnTaskBar() const noexcept { return FMainFormOnTaskBar; }
  void SetMainFormOnTaskBar(bool v) noexcept { FMainFormOnTaskBar = v; }
  // The window that owns the toolkit's top-level windows: the main form's,
  // as OnGetMainFormHandle may change it.
  [[nodiscard]] void* MainFormHandle();
  TGetHandleEvent OnGetMainFormHandle;
  // Makes a form owned by the application; the first one becomes the main form.
  template <class T, class... A>
  T* CreateForm(A&&... args);

  // --- messages ---------------------------------------------------------------
  // Takes one message and dispatches it; false when the queue was empty.
  bool ProcessMessage(TMsg& msg);
  void ProcessMessages();
  // One message, or the idle processing and a wait when there is none.
  void HandleMessage();
  // The idle processing: the hint of the control under the mouse (when
  // UpdateHintOnIdle), OnIdle, and a wait for the next message when done.
  void Idle();
  void Run();
  void Terminate();
  [[nodiscard]] bool Terminated() const noexcept { return FTerminated; }
  TMessageEvent OnMessage;
  TIdleEvent OnIdle;
  [[nodiscard]] int32_t ModalLevel() const noexcept { return FModalLevel; }
  void ModalStarted() noexcept { ++FModalLevel; }
  void ModalFinished() noexcept {
    if (FModalLevel > 0) --FModalLevel;
  }

  // --- hints ------------------------------------------------------------------
  [[nodiscard]] const std::string& Hint() const noexcept { return FHint; }
  // Stores the hint; OnHint runs only when the text changes.
  void SetHint(const std::string& value);
  TNotifyEvent OnHint;
  [[nodiscard]] bool UpdateHintOnIdle() const noexcept { return FUpdateHintOnIdle; }
  void SetUpdateHintOnIdle(bool v) noexcept { FUpdateHintOnIdle = v; }

  // --- help -------------------------------------------------------------------
  // Shows a help topic through OnHelp, the application's only way to help (a plug-in has
  // no help system of its own); answers whether the handler took it. Nothing for
  // context 0 or without a handler.
  bool HelpContext(THelpContext context);
  THelpEvent OnHelp;

  // --- exceptions -------------------------------------------------------------
  // Called inside a catch block: gives the exception in flight to OnException
  // (or ShowException without one). Nothing escapes from here.
  void HandleException(TObject* sender) noexcept;
  // Without a handler an exception is written to the debugger's output; a
  // plug-in must not stop its host with a message box.
  void ShowException(const std::exception& e);
  TExceptionEvent OnException;

  // --- mouse ------------------------------------------------------------------
  // The control under the mouse. Changing it sends CM_MOUSELEAVE to every
  // control the pointer left and CM_MOUSEENTER to every control it entered
  // (each once; parents shared by both keep quiet); the message's LParam is the
  // control that was left or entered.
  [[nodiscard]] TControl* MouseControl() const noexcept { return FMouseControl; }
  void SetMouseControl(TControl* value);
  // The control that holds the mouse capture, windowless ones included.
  [[nodiscard]] TControl* CaptureControl() const noexcept { return FCaptureControl; }
  void SetCaptureControl(TControl* value);
  // A toolkit window saw the mouse move over control (no capture: it becomes
  // the mouse control).
  void NoteMouseMove(TControl* control);
  // A control is going: every reference to it here is dropped, silently.
  void ControlDestroying(TControl* control) noexcept;
  // A control (with what lies inside it) leaves its parent: it loses the
  // capture, and the pointer counts as over the parent from now on (the
  // controls it left hear CM_MOUSELEAVE).
  void ControlLeavingTree(TControl* control);

 private:
  friend class TCustomForm;
  void Report(TObject* sender, const std::exception& e);

  std::unique_ptr<TWindowSystem> FWindowSystem;
  void* FHandle = nullptr;
  TCustomForm* FMainForm = nullptr;
  bool FMainFormOnTaskBar = false;
  bool FTerminated = false;
  bool FUpdateHintOnIdle = true;
  int32_t FModalLevel = 0;
  std::string FHint;
  TControl* FMouseControl = nullptr;
  TControl* FCaptureControl = nullptr;
};

// The process-wide application, made on first use.
[[nodiscard]] TApplication& Application();

class TScreen : public TComponent {
 public:
  TScreen();
  ~TScreen() override;
  [[nodiscard]] static TScreen* Current() noexcept;

  // --- cursors ----------------------------------------------------------------
  // The cursor handle for an identifier; an identifier without one gives the
  // default cursor. The table is filled on first use: the system's cursors,
  // then OnCursorsNeeded, which installs the toolkit's own with SetCursors.
  [[nodiscard]] void* Cursors(TCursor id);
  // Installs a cursor the table then owns (freed when replaced or at the end).
  void SetCursors(TCursor id, void* handle);
  // Empties the table; the next use fills it again.
  void ResetCursors();
  TNotifyEvent OnCursorsNeeded;
  // The cursor forced on every window (crDefault: each control's own).
  [[nodiscard]] TCursor Cursor() const noexcept { return FCursor; }
  void SetCursor(TCursor value);

  // --- monitors (read on first use; RefreshMonitors reads them again) ----------
  [[nodiscard]] int32_t MonitorCount();
  [[nodiscard]] const TMonitorInfo& Monitors(int32_t i);
  // The monitor that holds the point, or the nearest one.
  [[nodiscard]] const TMonitorInfo& MonitorFromPoint(TPoint p);
  [[nodiscard]] TRect WorkAreaRect();  // of the primary monitor
  [[nodiscard]] TRect DesktopRect();   // union of the monitors
  [[nodiscard]] TRect WorkAreaUnion();
  void RefreshMonitors();

  // --- forms ------------------------------------------------------------------
  [[nodiscard]] int32_t FormCount() const noexcept { return int32_t(FForms.size()); }
  [[nodiscard]] TCustomForm* Forms(int32_t i) const { return FForms.at(size_t(i)); }
  [[nodiscard]] TCustomForm* ActiveForm() const noexcept { return FActiveForm; }
  [[nodiscard]] TWinControl* ActiveControl() const noexcept { return FActiveControl; }

 private:
  friend class TCustomForm;
  friend class TWinControl;
  struct TCursorEntry {
    void* Handle = nullptr;
    bool Owned = false;
  };
  void EnsureCursors();
  void FreeCursors() noexcept;
  void EnsureMonitors();

  std::map<TCursor, TCursorEntry> FCursorTable;
  bool FCursorsReady = false;
  TCursor FCursor = crDefault;
  std::vector<TMonitorInfo> FMonitors;
  bool FMonitorsReady = false;
  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  TWinControl* FActiveControl = nullptr;
};

[[nodiscard]] TScreen& Screen();

// Scoped: the quick controls name their own border styles bsNone and bsSingle too.
enum class TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle : uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
using TCloseEvent = TEvent<TObject*, TCloseAction&>;
using TCloseQueryEvent = TEvent<TObject*, bool&>;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  [[nodiscard]] TFormBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle value);
  [[nodiscard]] TFormStyle FormStyle() const noexcept { return FFormStyle; }
  void SetFormStyle(TFormStyle value);
  [[nodiscard]] TWinControl* ActiveControl() const noexcept { return FActiveControl; }
  void SetActiveControl(TWinControl* value);
  [[nodiscard]] bool Active() const noexcept { return FActive; }
  // The size of the client area, the window growing or shrinking around it.
  void SetClientSize(int32_t width, int32_t height);
  void SetClientWidth(int32_t v) { SetClientSize(v, ClientHeight()); }
  void SetClientHeight(int32_t v) { SetClientSize(ClientWidth(), v); }

  void Show();
  void Hide() { SetVisible(false); }
  // Asks OnCloseQuery, then OnClose decides: hide (the default), free or nothing.
  void Close();
  // Frees the form once the messages already queued for it have been handled.
  void Release();
  void SetVisible(bool value) override;
  void Paint() override { OnPaint(this); }
  void PaintWindow(void* dc) override;

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

  TNotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnActivate, OnDeactivate, OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

 protected:
  void CreateParams(TCreateParams& params) override;
  [[nodiscard]] bool CanBeTopLevel() const noexcept override { return true; }
  virtual void DoCreate() { OnCreate(this); }
  virtual void DoDestroy() { OnDestroy(this); }
  virtual void DoShow() { OnShow(this); }
  virtual void DoHide() { OnHide(this); }
  virtual void Activate() { OnActivate(this); }
  virtual void Deactivate() { OnDeactivate(this); }

  void WMClose(TMessage& m);
  void WMActivate(TMessage& m);
  void CMRelease(TMessage& m);

 private:
  friend class TWinControl;
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
  TFormStyle FFormStyle = fsNormal;
  TWinControl* FActiveControl = nullptr;
  bool FActive = false;
  bool FCreated = false;
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

// The form that a control lives on, or null.
[[nodiscard]] TCustomForm* GetParentForm(const TControl* control) noexcept;

// A container of non-visual components, built in code like a form.
class TDataModule : public TComponent {
 public:
  using TComponent::TComponent;
  void AfterConstruction() override {
    TComponent::AfterConstruction();
    OnCreate(this);
  }
  void BeforeDestruction() override {
    OnDestroy(this);
    TComponent::BeforeDestruction();
  }
  TNotifyEvent OnCreate, OnDestroy;
};

template <class T, class... A>
T* TApplication::CreateForm(A&&... args) {
  T* form = CreateComponent<T>(this, std::forward<A>(args)...);
  if (!FMainForm) FMainForm = form;
  return form;
}

}  // namespace vb
