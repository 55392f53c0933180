/*
 * Gives the plug-in a scripted host to talk to: tables of plain functions stand in for the host,
 * its path manager, its translator and a stream. The constructors at the end wire each object to
 * its table, and a call from the plug-in brings back the object's address, which is cast to the
 * test type to reach its settings and logs. Tests set the answers first, let the plug-in call,
 * then read what was recorded.
 */
#include "tests/plugin/TestHost.h"

#include <algorithm>
#include <cstring>

namespace vbtest {

namespace {

intptr_t HostRequest(THostObjectView* h, intptr_t tag, int32_t code, intptr_t index, intptr_t value) {
  auto* host = reinterpret_cast<TTestHost*>(h);
  // Logged before the switch, so requests answered with 0 show up in the log as well.
  host->Requests.push_back({tag, code, index, value});
  switch (code) {
    case hrMainWindow:
      return host->MainWindow;
    case hrPathManager:
      return reinterpret_cast<intptr_t>(host->PathManager);
    case hrTranslator:
      return reinterpret_cast<intptr_t>(host->Translator);
    case hrTextQuery:
      return reinterpret_cast<intptr_t>("Ulvar Studio test host");
    case hrMenuEntry:
      if (value < 0 || static_cast<size_t>(value) >= host->MenuEntries.size()) return 0;
      // The caption pointer borrows from MenuEntries, so the entries must stay unchanged while the
      // plug-in reads the answer.
      host->MenuAnswer = {host->MenuEntries[static_cast<size_t>(value)].Caption.c_str(),
                          host->MenuEntries[static_cast<size_t>(value)].Flags};
      return reinterpret_cast<intptr_t>(&host->MenuAnswer);
    case hrException:
      host->ExceptionMessages.emplace_back(reinterpret_cast<const char16_t*>(index));
      host->ExceptionTraces.emplace_back(reinterpret_cast<const char16_t*>(value));
      return 0;
    default:
      return 0;
  }
}

void ParamEdited(THostObjectView* h, intptr_t, int32_t index, int32_t value) {
  reinterpret_cast<TTestHost*>(h)->Edits.emplace_back(index, value);
}

void ShowHintText(THostObjectView* h, intptr_t, const char* text) {
  reinterpret_cast<TTestHost*>(h)->Hints.emplace_back(text);
}

int32_t LookupPath(TPathManagerView* self, int32_t kind, const char* sub, int32_t a, int32_t b,
                   char* buffer) {
  auto* pm = reinterpret_cast<TTestPathManager*>(self);
  ++pm->Calls;
  pm->LastKind = kind, pm->LastA = a, pm->LastB = b, pm->LastSubNull = sub == nullptr;
  // A buffer that does not start with 0 is refused like a failure, so the caller must clear it
  // first; the call is counted either way.
  if (pm->Fail || buffer[0] != 0) return 0;
  std::strncpy(buffer, pm->Answer.c_str(), kLookupPathBufferSize - 1);
  return 1;
}

void Translate(TTranslatorView* self, const char* source, char* buffer, int32_t capacity) {
  auto* t = reinterpret_cast<TTestTranslator*>(self);
  t->Asked.emplace_back(source);
  t->LastCapacity = capacity;
  auto it = t->Texts.find(source);
  // A text without an entry comes back as it was asked.
  const std::string answer = it == t->Texts.end() ? std::string(source) : it->second;
  const size_t n = std::min(answer.size(), static_cast<size_t>(capacity));
  std::memcpy(buffer, answer.data(), n);
  buffer[n] = 0;
}

// The three null slots only hold the places of IUnknown's methods, putting Read in slot 3 and
// Write in slot 4; calling one of them would crash.
struct TStreamOps {
  void* QueryInterface;
  void* AddRef;
  void* Release;
  int32_t (*Read)(TTestStream*, void*, uint32_t, uint32_t*);
  int32_t (*Write)(TTestStream*, const void*, uint32_t, uint32_t*);
};

int32_t StreamRead(TTestStream* s, void* buffer, uint32_t count, uint32_t* done) {
  if (s->Fail) return static_cast<int32_t>(0x80004005u);
  const size_t left = s->Data.size() - s->Position;
  // With 5 bytes held and Position at 4, a request for 4 delivers 1 byte and answers 1.
  const size_t n = std::min<size_t>({size_t{count}, left, size_t{s->DeliverAtMost}});
  std::memcpy(buffer, s->Data.data() + s->Position, n);
  s->Position += n;
  if (done) *done = static_cast<uint32_t>(n);
  return n < count ? 1 : 0;  // S_FALSE for a short read, as COM streams answer
}

int32_t StreamWrite(TTestStream* s, const void* buffer, uint32_t count, uint32_t* done) {
  if (s->Fail) return static_cast<int32_t>(0x80004005u);
  const auto* p = static_cast<const uint8_t*>(buffer);
  // Appends whatever Position is and leaves it alone, so a stream just written reads from its
  // start.
  s->Data.insert(s->Data.end(), p, p + count);
  if (done) *done = count;
  return 0;
}

const TStreamOps kStreamOps{nullptr, nullptr, nullptr, StreamRead, StreamWrite};

}  // namespace

// View holds the address of this object's own Ops, so a copy would still point into the original.
TTestPathManager::TTestPathManager() : View{&Ops}, Ops{} { Ops.LookupPath = LookupPath; }
TTestTranslator::TTestTranslator() : View{&Ops}, Ops{Translate} {}
TTestHost::TTestHost() : View{&Ops, 0, 0x7A11}, Ops{HostRequest, ParamEdited, ShowHintText} {}
TTestStream::TTestStream() : Operations(&kStreamOps) {}

std::vector<int32_t> TTestHost::Codes() const {
  std::vector<int32_t> codes;
  for (const TRequest& r : Requests) codes.push_back(r.Code);
  return codes;
}

}  // namespace vbtest
