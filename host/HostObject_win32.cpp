/*
 * Answers a plug-in's calls and logs them. The plug-in holds the address of a View whose first
 * field is a constant operation table; a thunk from that table casts the View back to its wrapper,
 * finds the owning THost and forwards to an On... method, which works out the answer and appends a
 * THostRecord. A validator then reads the log through Records, Count and the Last... getters. The
 * log, tags, menu and last hint are shared between threads under FLock, a non-recursive mutex, so
 * no method may call Record while holding it. Pointers handed out lead into the host's own
 * storage, so the host must outlive the plug-in.
 */
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/HostObject.h"
#include "host/PlugLibrary.h"

namespace vb {

// Results are string literals, so a caller may keep the pointer, and a code outside the list still
// gives printable text and not null.
const char* RequestName(int32_t code) noexcept {
  switch (code) {
    case hrMenuAction:
      return "hrMenuAction";
    case hrConstructStart:
      return "hrConstructStart";
    case hrMenuEntry:
      return "hrMenuEntry";
    case hrTextQuery:
      return "hrTextQuery";
    case hrConstructEnd:
      return "hrConstructEnd";
    case hrMainWindow:
      return "hrMainWindow";
    case hrAppIdle:
      return "hrAppIdle";
    case hrPathManager:
      return "hrPathManager";
    case hrSideInput:
      return "hrSideInput";
    case hrSideOutput:
      return "hrSideOutput";
    case hrException:
      return "hrException";
    case hrTranslator:
      return "hrTranslator";
  }
  return "unknown";
}

const char* CommandName(int32_t code) noexcept {
  switch (code) {
    case hcEditor:
      return "hcEditor";
    case hcReset:
      return "hcReset";
    case hcSampleRate:
      return "hcSampleRate";
    case hcEditorSize:
      return "hcEditorSize";
    case hcEnable:
      return "hcEnable";
    case hcFramePeriod:
      return "hcFramePeriod";
    case hcNavigate:
      return "hcNavigate";
    case hcSideIO:
      return "hcSideIO";
    case hcSnapshot:
      return "hcSnapshot";
    case hcProbe:
      return "hcProbe";
  }
  return "unknown";
}

namespace {

// The objects the plug-in sees: each starts with its operation table and is
// followed by the owning host, so the thunks find their way back.
struct THostObject {
  // View has to stay the first member: the plug-in passes back only the address of View, and the
  // thunks reinterpret that address as the whole object to reach Owner.
  THostObjectView View;
  THost* Owner;
};
struct TPathManagerObject {
  TPathManagerView View;
  THost* Owner;
};
struct TTranslatorObject {
  TTranslatorView View;
  THost* Owner;
};

THost* OwnerOf(THostObjectView* v) { return reinterpret_cast<THostObject*>(v)->Owner; }

intptr_t ThunkRequest(THostObjectView* h, intptr_t tag, int32_t code, intptr_t index, intptr_t value) {
  return OwnerOf(h)->OnRequest(tag, code, index, value);
}
void ThunkParamEdited(THostObjectView* h, intptr_t tag, int32_t index, int32_t value) {
  OwnerOf(h)->OnParamEdited(tag, index, value);
}
void ThunkHint(THostObjectView* h, intptr_t tag, const char* text) { OwnerOf(h)->OnHint(tag, text); }

const THostOperations kHostOperations = {ThunkRequest, ThunkParamEdited, ThunkHint};

// The two unnamed integers belong to the call's signature but play no part in the answer, and they
// are not recorded.
int32_t ThunkLookupPath(TPathManagerView* self, int32_t kind, const char* subPath, int32_t, int32_t,
                        char* buffer) {
  return reinterpret_cast<TPathManagerObject*>(self)->Owner->OnLookupPath(kind, subPath, buffer);
}

// The path manager's other slots are not part of what a plug-in may call;
// each one records its slot number if it is called anyway.
template <int Slot>
intptr_t UnexpectedPathSlot(TPathManagerView* self) {
  // The slot number is a template argument because the call itself carries nothing that tells
  // which table entry was used; one instance per slot bakes it in.
  reinterpret_cast<TPathManagerObject*>(self)->Owner->OnUnexpected(0, Slot);
  return 0;
}

// The position in this list must equal the template argument, or the record would name the wrong
// slot. The working lookup follows the six placeholders.
const TPathManagerOperations kPathOperations = {
    {reinterpret_cast<void*>(&UnexpectedPathSlot<0>), reinterpret_cast<void*>(&UnexpectedPathSlot<1>),
     reinterpret_cast<void*>(&UnexpectedPathSlot<2>), reinterpret_cast<void*>(&UnexpectedPathSlot<3>),
     reinterpret_cast<void*>(&UnexpectedPathSlot<4>), reinterpret_cast<void*>(&UnexpectedPathSlot<5>)},
    ThunkLookupPath};

void ThunkTranslate(TTranslatorView* self, const char* source, char* buffer, int32_t capacity) {
  reinterpret_cast<TTranslatorObject*>(self)->Owner->OnTranslate(source, buffer, capacity);
}
const TTranslatorOperations kTranslatorOperations = {ThunkTranslate};

LRESULT CALLBACK MainWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

HWND CreateMainWindow() {
  static const wchar_t* kClass = L"VbPlugHostMain";
  static bool registered = false;
  // A window class is registered once per process, while several hosts may each create a window of
  // it. A class that already exists under this name counts as registered.
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    registered = RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }
  // Without WS_VISIBLE the window stays hidden. A failure returns null, which the constructor
  // stores as 0, the same value as when no window was wanted.
  return CreateWindowExW(0, kClass, L"plughost", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Cuts text to at most capacity bytes without splitting a UTF-8 sequence.
size_t Utf8Fit(const std::string& text, size_t capacity) {
  if (text.size() <= capacity) return text.size();
  // text[n] is the first byte left out; while it is a continuation byte the cut lies inside a
  // character and moves back. For the bytes 61 C3 A9 and capacity 2, text[2] is A9, so n drops to
  // 1, where C3 starts a character, and only 61 is kept.
  size_t n = capacity;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

// Lives on the heap behind FParts, so the addresses given to the plug-in stay fixed for the host's
// lifetime. TextAnswer is the storage behind the hrTextQuery answer.
struct THost::TParts {
  THostObject Host;
  TPathManagerObject PathManager;
  TTranslatorObject Translator;
  std::string TextAnswer;
};

THost::THost(THostConfig config) : FConfig(std::move(config)), FParts(std::make_unique<TParts>()) {
  // The window comes first because its handle is copied into the host object below; created later,
  // the plug-in would see 0 there.
  if (FConfig.CreateWindows) FMainWindow = reinterpret_cast<intptr_t>(CreateMainWindow());
  FParts->Host = {{&kHostOperations, 0, FMainWindow}, this};
  FParts->PathManager = {{&kPathOperations}, this};
  FParts->Translator = {{&kTranslatorOperations}, this};
  FParts->TextAnswer = FConfig.TextQueryAnswer;
  // The argument is passed by value, so the list is copied before SetMenuEntries moves it back
  // into the same FConfig member.
  SetMenuEntries(FConfig.MenuEntries);
}

void THost::SetMenuEntries(std::vector<THostMenuItem> entries) {
  std::lock_guard lock(FLock);
  // FMenu holds pointers into the captions of FConfig.MenuEntries, so the new list has to be in
  // place before FMenu is rebuilt. Entry addresses answered earlier for hrMenuEntry are invalid
  // from here on.
  FConfig.MenuEntries = std::move(entries);
  FMenu.clear();
  for (const auto& item : FConfig.MenuEntries) FMenu.push_back({item.Caption.c_str(), item.Flags});
}

THost::~THost() {
  // Windows lets only the thread that created a window destroy it, so a host with a window must be
  // destroyed on the thread that constructed it.
  if (FMainWindow) DestroyWindow(reinterpret_cast<HWND>(FMainWindow));
}

THostObjectView* THost::Object() noexcept { return &FParts->Host.View; }
TPathManagerView* THost::PathManager() noexcept { return &FParts->PathManager.View; }
TTranslatorView* THost::Translator() noexcept { return &FParts->Translator.View; }

intptr_t THost::NextTag() noexcept {
  std::lock_guard lock(FLock);
  // Tags run 0x5100, 0x5101 and so on; Count treats tag 0 as "any tag", so a tag from here can be
  // used as a filter.
  return FNextTag++;
}

void THost::Record(THostRecord r) {
  std::lock_guard lock(FLock);
  FRecords.push_back(std::move(r));
}

std::vector<THostRecord> THost::Records() const {
  std::lock_guard lock(FLock);
  // Returns a copy made under the lock, so the caller can walk it while the plug-in keeps adding
  // records.
  return FRecords;
}

size_t THost::RecordCount() const {
  std::lock_guard lock(FLock);
  return FRecords.size();
}

size_t THost::Count(TRecordKind kind, int32_t code, intptr_t tag) const {
  std::lock_guard lock(FLock);
  return static_cast<size_t>(std::count_if(FRecords.begin(), FRecords.end(), [&](const THostRecord& r) {
    // A negative code and a zero tag are wildcards: Count(kind) counts all records of that kind,
    // while Count(kind, 3) also needs Code to be 3.
    return r.Kind == kind && (code < 0 || r.Code == code) && (tag == 0 || r.Tag == tag);
  }));
}

void THost::ClearRecords() {
  std::lock_guard lock(FLock);
  // Only the list is emptied; the last hint, the menu action count and the last menu action keep
  // their values.
  FRecords.clear();
}

std::string THost::LastHint() const {
  std::lock_guard lock(FLock);
  return FLastHint;
}

size_t THost::MenuActionCount() const {
  std::lock_guard lock(FLock);
  return FMenuActions;
}

std::pair<intptr_t, intptr_t> THost::LastMenuAction() const {
  std::lock_guard lock(FLock);
  return FLastMenuAction;
}

// Each request is recorded after its case has run, including codes that have no case, which answer
// 0. The record holds what was asked but not the answer.
intptr_t THost::OnRequest(intptr_t tag, int32_t code, intptr_t index, intptr_t value) {
  THostRecord r{TRecordKind::Request, tag, code, index, value, {}};
  intptr_t answer = 0;
  switch (code) {
    case hrMenuAction: {
      // The lock ends with this block; held any longer, it would deadlock with Record at the end
      // of the method.
      std::lock_guard lock(FLock);
      ++FMenuActions;
      FLastMenuAction = {index, value};
      break;
    }
    case hrMenuEntry: {
      // The entry stays readable until the list changes: it lives in the host.
      std::lock_guard lock(FLock);
      // An index past the last entry, or a negative one, answers 0, so a plug-in can ask for 0, 1,
      // 2 and so on until it gets 0.
      if (value >= 0 && static_cast<size_t>(value) < FMenu.size())
        answer = reinterpret_cast<intptr_t>(&FMenu[value]);
      break;
    }
    case hrTextQuery:
      answer = reinterpret_cast<intptr_t>(FParts->TextAnswer.c_str());
      break;
    case hrMainWindow:
      answer = FMainWindow;
      break;
    case hrPathManager:
      answer = reinterpret_cast<intptr_t>(PathManager());
      break;
    case hrTranslator:
      answer = FConfig.OfferTranslator ? reinterpret_cast<intptr_t>(Translator()) : 0;
      break;
    case hrException: {
      // For this code index and value are not numbers but addresses of UTF-16 texts: the message
      // and the stack trace. Both are converted now, while the call keeps them alive.
      const std::string message = Narrow(reinterpret_cast<const char16_t*>(index));
      r.Text = message;
      r.Trace = Narrow(reinterpret_cast<const char16_t*>(value));
      if (FConfig.EchoExceptions) {
        std::fprintf(stderr, "plug-in exception: %s\n", message.c_str());
        if (!r.Trace.empty()) std::fprintf(stderr, "%s\n", r.Trace.c_str());
      }
      r.Index = r.Value = 0;  // the texts are gone after the call
      break;
    }
    default:
      break;
  }
  Record(std::move(r));
  return answer;
}

void THost::OnParamEdited(intptr_t tag, int32_t index, int32_t value) {
  // The parameter index goes into Code as well as Index, because Count filters on Code.
  Record({TRecordKind::ParamEdited, tag, index, index, value, {}});
}

void THost::OnHint(intptr_t tag, const char* text) {
  // A null text is kept as an empty hint.
  const std::string t = text ? text : "";
  {
    // This scope releases the lock before Record takes it again. Between the two, another thread
    // can see the new LastHint before its record is in the list.
    std::lock_guard lock(FLock);
    FLastHint = t;
  }
  Record({TRecordKind::Hint, tag, 0, 0, 0, t});
}

int32_t THost::OnLookupPath(int32_t kind, const char* subPath, char* buffer) {
  std::string path;
  if (kind == pkCatalogueFolder && !FConfig.CatalogueFolder.empty()) {
    path = FConfig.CatalogueFolder;
    // Either slash counts as a separator, so none is doubled: "C:\Cat" with "a.bmp" gives
    // "C:\Cat\a.bmp", and "C:/Cat/" gives "C:/Cat/a.bmp". An empty or null subPath gives the
    // folder with its separator.
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    if (subPath && *subPath) path += subPath;
  }
  // Strictly less than the buffer size, because the copy adds a terminating zero. A path that is
  // too long fails as a whole and is not cut; the buffer is then left untouched.
  const bool ok = buffer && !path.empty() && path.size() < kLookupPathBufferSize;
  if (ok) std::memcpy(buffer, path.c_str(), path.size() + 1);
  // Value tells success (1) from failure (0), and a failed lookup is recorded with an empty text.
  Record({TRecordKind::LookupPath, 0, kind, 0, ok ? 1 : 0, ok ? path : std::string()});
  return ok ? 1 : 0;
}

void THost::OnTranslate(const char* source, char* buffer, int32_t capacity) {
  const std::string src = source ? source : "";
  // Recorded before the checks, so a call with a null buffer or a negative capacity still shows up
  // in the log.
  Record({TRecordKind::Translate, 0, 0, 0, capacity, src});
  if (!buffer || capacity < 0) return;
  const auto it = FConfig.Translations.find(src);
  const std::string& out = it == FConfig.Translations.end() ? src : it->second;
  const size_t n = Utf8Fit(out, static_cast<size_t>(capacity));
  std::memcpy(buffer, out.data(), n);
  // Capacity counts text bytes without the terminator: with capacity 4 up to four bytes of text
  // are written and the zero follows as a fifth.
  buffer[n] = 0;
}

void THost::OnUnexpected(int32_t where, int32_t slot) {
  // Code holds the slot and Index the place, so Count(Unexpected, slot) finds the calls to one
  // slot.
  Record({TRecordKind::Unexpected, 0, slot, where, 0, "path manager slot " + std::to_string(slot)});
}

}  // namespace vb
