/*
 * Stands in for real controls by turning virtual calls and dispatched messages into text lines, so
 * a test can wait for or compare strings such as "probe move 10,5". Messages find their handlers
 * through one static table per class, linked to the base class's table, and a handler hands a
 * message on by calling Inherited with its own class's table. The controls keep a plain pointer to
 * the log and do not own it, so the log must outlive them: the probe's destructor still writes to
 * it.
 */
#pragma once
// Controls for the toolkit's tests that write what happens to them into a
// shared log: a windowless probe and a windowed panel.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/Canvas.h"
#include "toolkit/Controls.h"

namespace vb::test {

constexpr uint32_t WM_PROBE = WM_USER + 7;
constexpr uint32_t WM_THROW = WM_USER + 8;

// Writes what happens to it into a shared log.
struct TLog {
  std::vector<std::string> Lines;
  void Add(const std::string& s) { Lines.push_back(s); }
  // Leaves the log empty, so a later Has sees only what happened after this call.
  std::vector<std::string> Take() { return std::exchange(Lines, {}); }
  // Compares whole lines: "probe move 10,5" is not found in "probe move 10,50".
  [[nodiscard]] bool Has(const std::string& line) const {
    for (const std::string& l : Lines)
      if (l == line) return true;
    return false;
  }
};

class TProbe : public TGraphicControl {
 public:
  TProbe(TComponent* owner, const std::string& name, TLog* log) : TGraphicControl(owner), Log(log) {
    SetName(name);
  }
  // A null log is accepted here, but painting and the mouse methods need a real one.
  ~TProbe() override {
    if (Log) Log->Add(Name() + " freed");
  }
  void Paint() override {
    const TRect c = Canvas()->ClipRect();
    Log->Add(Name() + " paint " + std::to_string(c.Left) + "," + std::to_string(c.Top) + "," +
             std::to_string(c.Right) + "," + std::to_string(c.Bottom));
  }
  static const TMessageMap& ClassMessages() {
    static const TMessageEntry e[] = {On<&TProbe::CMMouseEnter>(CM_MOUSEENTER),
                                      On<&TProbe::CMMouseLeave>(CM_MOUSELEAVE),
                                      On<&TProbe::WMProbe>(WM_PROBE), On<&TProbe::WMThrow>(WM_THROW)};
    // The first member links to the base class's table, so a class lists only the messages it
    // handles itself.
    static const TMessageMap m{&TGraphicControl::ClassMessages(), e, std::size(e)};
    return m;
  }
  const TMessageMap& Messages() const override { return ClassMessages(); }
  TLog* Log;
  bool ThrowOnDown = false;

 protected:
  void MouseDown(TMouseButton b, TShiftState, int32_t x, int32_t y) override {
    Log->Add(Name() + " down" + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    // Thrown after the line is logged, so a test can see both that the press arrived and that it
    // failed.
    if (ThrowOnDown) throw std::runtime_error(Name() + " down failed");
  }
  void MouseMove(TShiftState, int32_t x, int32_t y) override {
    Log->Add(Name() + " move " + std::to_string(x) + "," + std::to_string(y));
  }
  void MouseUp(TMouseButton b, TShiftState, int32_t x, int32_t y) override {
    Log->Add(Name() + " up" + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void Click() override { Log->Add(Name() + " click"); }
  void CMMouseEnter(TMessage& m) {
    Log->Add(Name() + " enter");
    Inherited(ClassMessages(), m);
  }
  void CMMouseLeave(TMessage& m) {
    Log->Add(Name() + " leave");
    Inherited(ClassMessages(), m);
  }
  void WMProbe(TMessage& m) { m.Result = 100 + intptr_t(m.WParam); }
  void WMThrow(TMessage&) { throw std::runtime_error("handler failed"); }
};

// A probe one class further down: its own handler for WM_PROBE continues with the base's.
class TDerivedProbe : public TProbe {
 public:
  using TProbe::TProbe;
  static const TMessageMap& ClassMessages() {
    static const TMessageEntry e[] = {On<&TDerivedProbe::WMProbe2>(WM_PROBE)};
    static const TMessageMap m{&TProbe::ClassMessages(), e, std::size(e)};
    return m;
  }
  const TMessageMap& Messages() const override { return ClassMessages(); }
  void WMProbe2(TMessage& m) {
    // The base handler assigns Result, so it has to run before the doubling: a WParam of 5 gives
    // 105, then 210.
    Inherited(ClassMessages(), m);
    m.Result *= 2;
  }
};

// A windowed panel that logs enter/leave and paints.
class TPanel : public TCustomControl {
 public:
  TPanel(TComponent* owner, const std::string& name, TLog* log) : TCustomControl(owner), Log(log) {
    SetName(name);
  }
  void Paint() override { Log->Add(Name() + " paint"); }
  static const TMessageMap& ClassMessages() {
    static const TMessageEntry e[] = {On<&TPanel::CMMouseEnter>(CM_MOUSEENTER),
                                      On<&TPanel::CMMouseLeave>(CM_MOUSELEAVE),
                                      On<&TPanel::WMThrow>(WM_THROW)};
    static const TMessageMap m{&TCustomControl::ClassMessages(), e, std::size(e)};
    return m;
  }
  const TMessageMap& Messages() const override { return ClassMessages(); }
  TLog* Log;
  // Unlike the probe's handlers, the panel's do not call Inherited, so the message ends here.
  void CMMouseEnter(TMessage&) { Log->Add(Name() + " enter"); }
  void CMMouseLeave(TMessage&) { Log->Add(Name() + " leave"); }
  // An int is not a std::exception, so this exercises the path for exceptions that carry no
  // message text.
  void WMThrow(TMessage&) { throw 42; }
};

}  // namespace vb::test
