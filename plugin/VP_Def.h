#pragma once
// The binary contract between a host and a plug-in library.
//
// Everything that crosses the boundary is a plain integer, pointer,
// zero-terminated text or fixed record; no exception and no class of the
// implementation crosses it. Both objects that cross it (the plug-in object
// and the host object) start with a pointer to their table of operations;
// each operation receives the object pointer first (the x64 calling
// convention; on Windows x64 it is the same for C functions and virtual
// member functions, so the C-style views below and the C++ classes agree).
//
// Threads: RenderEffect runs on the host's audio thread; every other
// operation on the host's user-interface thread, possibly while a block is
// being rendered.

#include <cstddef>
#include <cstdint>

#include "audio/AudioTypes.h"

struct IStream;  // the host's COM stream (Windows); opaque to portable code

namespace vb {

// --- Commands from the host (HostCommand) ----------------------------------
enum THostCommand : int32_t {
  hcEditor = 0,        // value: window handle to show the editor in, or 0 to take it away
  hcReset = 2,         // smoothed gains jump to their targets
  hcSampleRate = 4,    // value: sample rate in Hz
  hcEditorSize = 5,    // index: int32[4] (w, h, w, h); value: int32[2] (1, 1); only with an editor window
  hcEnable = 11,       // value: 0 or non-zero
  hcFramePeriod = 21,  // value: display frame period in milliseconds
  hcNavigate = 23,     // index: action code; value: amount; answers 1 while a popup menu is open
  hcSideIO = 25,       // value: flag word; bit value 2 = announce side inputs and outputs again
  hcSnapshot = 35,     // value: TEditorSnapshot*
  hcProbe = 50,        // answers 1
};

// --- Requests to the host (HostRequest) -------------------------------------
enum THostRequestCode : int32_t {
  hrMenuAction = 0,       // index: parameter; value: host menu entry number
  hrConstructStart = 13,  // first step of constructing the framework object
  hrMenuEntry = 18,       // index: parameter; value: entry 0, 1, 2 ...; answer: THostMenuEntry* or 0
  hrTextQuery = 29,       // answer: zero-terminated UTF-8, readable during the call
  hrConstructEnd = 33,    // value 1: last step of constructing the effect
  hrMainWindow = 46,      // answer: the host's main window handle
  hrAppIdle = 59,         // the toolkit's application object ran its idle step
  hrPathManager = 71,     // answer: TPathManagerView*
  hrSideInput = 72,       // index: side input identifier; value 1
  hrSideOutput = 73,      // index: side output identifier; value 1
  hrException = 85,       // index: UTF-16 message; value: UTF-16 stack trace
  hrTranslator = 86,      // answer: TTranslatorView* or 0
};

// --- ParamAccess flags, tested in the order paScaled, paSet (else paGet), paUpdate, paHint
enum TParamFlag : uint32_t {
  paSet = 0x01,
  paGet = 0x02,
  paHint = 0x04,
  paUpdate = 0x10,
  paScaled = 0x20,  // the value is a fraction of 2^30: 0 = minimum, 1073741824 = maximum
};
inline constexpr uint32_t paUserEdit = paSet | paHint | paUpdate;  // 21
inline constexpr uint32_t paApplyState = paSet | paUpdate;         // 17
inline constexpr int32_t kScaledOne = 1 << 30;

// QueryName sections
inline constexpr int32_t qnParamName = 0;

// Folder kind asked of the path manager for the translation catalogues
inline constexpr int32_t pkCatalogueFolder = 1039;

// --- Records -----------------------------------------------------------------
#pragma pack(push, 1)
struct TPluginDescriptor {
  int32_t LayoutVersion;  // 1
  const char* LongName;   // "Velkan Balance"
  const char* ShortName;  // "Balance"
  uint32_t Flags;         // 0x00400000
  int32_t ParamCount;     // 2
  int32_t Reserved[33];   // zero
};
#pragma pack(pop)
static_assert(sizeof(TPluginDescriptor) == 160);
static_assert(offsetof(TPluginDescriptor, LongName) == 4);
static_assert(offsetof(TPluginDescriptor, ShortName) == 12);
static_assert(offsetof(TPluginDescriptor, Flags) == 20);
static_assert(offsetof(TPluginDescriptor, ParamCount) == 24);

// hcSnapshot: the plug-in draws into the host's buffer of 24-bit pixels (blue,
// green, red), rows of exactly width * 3 bytes, the bottom row first.
struct TEditorSnapshot {
  uint8_t* Pixels;
  int32_t MaxWidth;
  int32_t MaxHeight;
  int32_t Unused;
  int32_t WidthWritten;  // must be 0 on entry, otherwise the request is ignored
  int32_t HeightWritten;
};
static_assert(sizeof(TEditorSnapshot) == 32);
static_assert(offsetof(TEditorSnapshot, WidthWritten) == 20);

struct THostMenuEntry {
  const char* Caption;  // UTF-8
  uint32_t Flags;       // hmDisabled, hmChecked
};
static_assert(offsetof(THostMenuEntry, Flags) == 8);
inline constexpr uint32_t hmDisabled = 1;
inline constexpr uint32_t hmChecked = 2;

// Audio: interleaved stereo frames of two 32-bit floats, left then right
// (TStereoFrame, audio/AudioTypes.h).

// --- C-style views of the two objects ------------------------------------------
// A host sees the plug-in object only through these; the plug-in's own C++
// classes must lay out to match (checked in their tests).

struct TPlugObjectView;

struct TPlugOperations {
  void (*DestroyInstance)(TPlugObjectView* self);
  intptr_t (*HostCommand)(TPlugObjectView* self, int32_t command, intptr_t index, intptr_t value);
  void (*HostPoll)(TPlugObjectView* self);
  void (*TransferState)(TPlugObjectView* self, IStream* stream, int32_t saving);
  void (*QueryName)(TPlugObjectView* self, int32_t section, int32_t index, intptr_t value, char* text);
  intptr_t (*HostEvent)(TPlugObjectView* self, int32_t event, int32_t value);
  int32_t (*ParamAccess)(TPlugObjectView* self, int32_t index, int32_t value, uint32_t flags);
  void (*RenderEffect)(TPlugObjectView* self, const TStereoFrame* source, TStereoFrame* destination,
                       int32_t frames);
  void* Unimplemented[12];  // slots 8 to 19: an effect never implements them
};
static_assert(sizeof(TPlugOperations) == 20 * sizeof(void*));

inline constexpr size_t kPlugReservedBytes = 136;
inline constexpr size_t kPlugOwnFieldsOffset = 168;

struct TPlugObjectView {
  const TPlugOperations* Operations;
  intptr_t InstanceTag;
  const TPluginDescriptor* PlugInfo;  // valid from the end of construction
  intptr_t EditorWindow;              // editor panel's window handle; 0 until the first hcEditor
  uint8_t Reserved[kPlugReservedBytes];
};
static_assert(sizeof(TPlugObjectView) == kPlugOwnFieldsOffset);
static_assert(offsetof(TPlugObjectView, EditorWindow) == 24);

struct THostObjectView;

struct THostOperations {
  intptr_t (*HostRequest)(THostObjectView* host, intptr_t tag, int32_t code, intptr_t index, intptr_t value);
  void (*ParamEdited)(THostObjectView* host, intptr_t tag, int32_t index, int32_t value);
  void (*ShowHintText)(THostObjectView* host, intptr_t tag, const char* text);
};

struct THostObjectView {
  const THostOperations* Operations;
  intptr_t Unused;
  intptr_t AppWindow;  // the host's application window handle
};
static_assert(offsetof(THostObjectView, AppWindow) == 16);

// The path manager (answer to hrPathManager): LookupPath is slot 6.
struct TPathManagerView;
struct TPathManagerOperations {
  void* Other[6];
  // kind; sub-path (UTF-8 or null); two words passed as 0 and 4; buffer of at
  // least 1024 bytes whose first byte is 0 on entry. Non-zero: the buffer holds a path.
  int32_t (*LookupPath)(TPathManagerView* self, int32_t kind, const char* subPath, int32_t a, int32_t b,
                        char* buffer);
};
struct TPathManagerView {
  const TPathManagerOperations* Operations;
};
inline constexpr size_t kLookupPathBufferSize = 1024;

// The translator (answer to hrTranslator): Translate is slot 0; capacity does
// not count the terminating zero.
struct TTranslatorView;
struct TTranslatorOperations {
  void (*Translate)(TTranslatorView* self, const char* source, char* buffer, int32_t capacity);
};
struct TTranslatorView {
  const TTranslatorOperations* Operations;
};

// The library's only export.
using TCreatePlugInstance = TPlugObjectView* (*)(THostObjectView* host, intptr_t instanceTag);
inline constexpr const char* kCreatePlugInstanceName = "CreatePlugInstance";

}  // namespace vb
