#pragma once
// TVelkanPlug: the plug-in object exactly as the host sees it (VP_Def.h).
//
// The virtual functions below occupy vtable slots 0 to 19 in declaration order,
// so this class must not declare a virtual destructor (it would take two slots
// here); derived classes add theirs after their own slots. The host reads
// InstanceTag, PlugInfo and EditorWindow at offsets 8, 16 and 24 and never
// touches the reserved bytes; own fields of derived classes start at 168.
// Objects are zero-filled when allocated.

#include <cstddef>
#include <cstdint>

#include "plugin/VP_Def.h"

namespace vb {

class TVelkanPlug {
 public:
  TVelkanPlug(const TVelkanPlug&) = delete;
  TVelkanPlug& operator=(const TVelkanPlug&) = delete;

  // [ui-thread] Frees the object; the pointer is invalid afterwards.
  virtual void DestroyInstance() = 0;
  // [ui-thread] The framework answers first; a zero answer lets the effect handle it.
  virtual intptr_t HostCommand(int32_t command, intptr_t index, intptr_t value) = 0;
  virtual void HostPoll() = 0;
  // [ui-thread] saving != 0: write the state; else read and apply it.
  virtual void TransferState(IStream* stream, int32_t saving) = 0;
  virtual void QueryName(int32_t section, int32_t index, intptr_t value, char* text) = 0;
  virtual intptr_t HostEvent(int32_t event, int32_t value) = 0;
  // [ui-thread, may run while a block renders] Flags are tested in the order
  // paScaled, paSet (else paGet), paUpdate, paHint.
  virtual int32_t ParamAccess(int32_t index, int32_t value, uint32_t flags) = 0;
  // [audio-thread] Never allocates, locks or calls the system.
  virtual void RenderEffect(const TStereoFrame* source, TStereoFrame* destination, int32_t frames) = 0;
  // Slots 8 to 19 belong to the interface; an effect never implements them.
  // Each reports a programming error to the host when called and answers 0.
  virtual intptr_t Unimplemented8();
  virtual intptr_t Unimplemented9();
  virtual intptr_t Unimplemented10();
  virtual intptr_t Unimplemented11();
  virtual intptr_t Unimplemented12();
  virtual intptr_t Unimplemented13();
  virtual intptr_t Unimplemented14();
  virtual intptr_t Unimplemented15();
  virtual intptr_t Unimplemented16();
  virtual intptr_t Unimplemented17();
  virtual intptr_t Unimplemented18();
  virtual intptr_t Unimplemented19();

  intptr_t InstanceTag;
  const TPluginDescriptor* PlugInfo;
  intptr_t EditorWindow;
  uint8_t Reserved[kPlugReservedBytes];

  static void* operator new(size_t size);
  static void operator delete(void* p) noexcept;

 protected:
  explicit TVelkanPlug(intptr_t tag) noexcept;
  ~TVelkanPlug() = default;  // not virtual: see above; TNativeVelkanPlug has the virtual one
  // Called by the unimplemented slots: reports the error to the host and answers 0. Not
  // virtual, so that it takes no slot; defined with the framework object (every plug-in
  // object here is one).
  intptr_t ReportProgrammingError(int32_t slot) noexcept;
};

}  // namespace vb
