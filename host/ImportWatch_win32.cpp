/*
 * Counts calls by swapping entries of a loaded module's import table. The constructor walks the PE
 * import descriptors, collects a slot for each import that points to code, builds a stub, a
 * counter and a target for each in one memory block, and only then redirects the entries. A call
 * from the module then bumps its counter and jumps on to the real function. The slot index ties
 * the arrays together, and Reset and Called work on the counters by that index. The destructor
 * puts the original addresses back.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "host/ImportWatch.h"

namespace vb {
namespace {

// One stub per import, 16 bytes of x64 code that leave every register and
// the stack as they were:
//   lock inc qword ptr [rip + counter]
//   jmp qword ptr [rip + target]
constexpr size_t kStubBytes = 16;

struct TSlot {
  void** Entry;      // the module's import-table entry
  void* Original;    // what it pointed to
  std::string Name;  // "DLL!function" or "DLL!#ordinal"
};

// Judges by page protection: a function's address lies in an executable page, an imported
// variable's does not. Redirecting a variable would make the module read stub bytes as its data.
bool IsCode(void* p) {
  MEMORY_BASIC_INFORMATION mbi;
  if (!VirtualQuery(p, &mbi, sizeof mbi) || mbi.State != MEM_COMMIT) return false;
  return (mbi.Protect &
          (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

void WriteEntry(void** entry, void* value) {
  DWORD old;
  // The import table may sit in read-only pages, so the protection is lifted for the write and
  // then put back.
  VirtualProtect(entry, sizeof(void*), PAGE_READWRITE, &old);
  *entry = value;
  VirtualProtect(entry, sizeof(void*), old, &old);
}

}  // namespace

struct TImportWatch::TImpl {
  std::vector<TSlot> Slots;
  uint8_t* Memory = nullptr;  // stubs, then counters, then targets
  uint64_t* Counters = nullptr;
  void** Targets = nullptr;
};

TImportWatch::TImportWatch(void* module) : FImpl(std::make_unique<TImpl>()) {
  auto* base = static_cast<uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // A null module or one without the DOS signature leaves the watch empty: Watched is 0 and the
  // other methods have nothing to loop over.
  if (!base || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    const char* dll = reinterpret_cast<const char*>(base + d->Name);
    auto* iat = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + d->FirstThunk);
    // In a loaded module FirstThunk holds resolved addresses, so the names are read from the
    // parallel OriginalFirstThunk list; both advance in step.
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA64*>(
        base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
    for (; iat->u1.Function; ++iat, ++names) {
      std::string name = dll;
      if (IMAGE_SNAP_BY_ORDINAL64(names->u1.Ordinal)) {
        name += "!#" + std::to_string(IMAGE_ORDINAL64(names->u1.Ordinal));
      } else {
        const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        name += "!" + std::string(reinterpret_cast<const char*>(byName->Name));
      }
      void** entry = reinterpret_cast<void**>(&iat->u1.Function);
      if (!IsCode(*entry)) continue;  // a data import: never redirect
      FImpl->Slots.push_back({entry, *entry, std::move(name)});
    }
  }
  const size_t n = FImpl->Slots.size();
  if (!n) return;
  // Each import takes 32 bytes: a 16-byte stub, an 8-byte counter and an 8-byte target. With three
  // imports the counters start at offset 48, the targets at 72, and the block ends at 96.
  FImpl->Memory = static_cast<uint8_t*>(
      VirtualAlloc(nullptr, n * (kStubBytes + 16), MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
  if (!FImpl->Memory) {
    // Without slots the destructor and the counter loops never touch the null arrays, and the
    // module stays unpatched.
    FImpl->Slots.clear();
    return;
  }
  FImpl->Counters = reinterpret_cast<uint64_t*>(FImpl->Memory + n * kStubBytes);
  FImpl->Targets = reinterpret_cast<void**>(FImpl->Memory + n * (kStubBytes + 8));
  for (size_t i = 0; i < n; ++i) {
    uint8_t* s = FImpl->Memory + i * kStubBytes;
    FImpl->Counters[i] = 0;
    FImpl->Targets[i] = FImpl->Slots[i].Original;
    // A rip-relative displacement counts from the end of its instruction, which is s + 8 for the
    // increment and s + 14 for the jump. With a single import the counter lies at 16 and the
    // target at 24, giving 8 and 10.
    const auto counterDisp = static_cast<int32_t>(reinterpret_cast<uint8_t*>(&FImpl->Counters[i]) - (s + 8));
    const auto targetDisp = static_cast<int32_t>(reinterpret_cast<uint8_t*>(&FImpl->Targets[i]) - (s + 14));
    const uint8_t code[kStubBytes] = {0xF0, 0x48, 0xFF, 0x05, 0, 0, 0, 0, 0xFF, 0x25, 0, 0, 0, 0, 0xCC, 0xCC};
    std::memcpy(s, code, kStubBytes);
    std::memcpy(s + 4, &counterDisp, 4);
    std::memcpy(s + 10, &targetDisp, 4);
  }
  FlushInstructionCache(GetCurrentProcess(), FImpl->Memory, n * kStubBytes);
  // Comes last: another thread may call through an entry the moment it changes, so its stub must
  // already be complete.
  for (size_t i = 0; i < n; ++i) WriteEntry(FImpl->Slots[i].Entry, FImpl->Memory + i * kStubBytes);
}

TImportWatch::~TImportWatch() {
  for (const auto& s : FImpl->Slots) WriteEntry(s.Entry, s.Original);
  // The stubs stay: a thread of the plug-in may still be inside one. They are
  // small and a watch lives as long as its module.
}

size_t TImportWatch::Watched() const noexcept { return FImpl->Slots.size(); }

void TImportWatch::Reset() noexcept {
  for (size_t i = 0; i < FImpl->Slots.size(); ++i)
    reinterpret_cast<volatile uint64_t*>(FImpl->Counters)[i] = 0;
}

std::vector<TImportCount> TImportWatch::Called() const {
  std::vector<TImportCount> out;
  for (size_t i = 0; i < FImpl->Slots.size(); ++i) {
    const uint64_t c = reinterpret_cast<volatile uint64_t*>(FImpl->Counters)[i];
    if (c) out.push_back({FImpl->Slots[i].Name, c});
  }
  // Sorts the copied counts, so calls arriving meanwhile cannot upset the order. Imports with
  // equal counts come in no fixed order.
  std::sort(out.begin(), out.end(),
            [](const TImportCount& a, const TImportCount& b) { return a.Calls > b.Calls; });
  return out;
}

}  // namespace vb
