/*
 * Implements growing arrays of pointers, in a plain form and in one that owns a buffer per slot.
 * Adding goes through Grow, which calls the virtual SetCapacity so each class resizes its own way.
 * In the owning list, slots from the count up to the capacity hold either null or a spare buffer,
 * and the operations there preserve this.
 */
#include "util/QuickLists.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace vb {
namespace {

// A failed realloc leaves the old block valid, and the throw comes before the caller assigns
// FItems, so the list keeps its entries. Zero is handled apart because realloc with size zero is
// not portable.
void** ReallocItems(void** items, int32_t n) {
  if (n == 0) {
    std::free(items);
    return nullptr;
  }
  auto* p = static_cast<void**>(std::realloc(items, sizeof(void*) * static_cast<size_t>(n)));
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void TCustomQuickList::Grow() {
  // Capacity 0 becomes 16, 64 becomes 80 and 100 becomes 125.
  const int32_t delta = FCapacity <= 64 ? 16 : FCapacity / 4;
  SetCapacity(FCapacity + delta);
}

void TCustomQuickList::CheckIndex(int32_t index, int32_t limit) const {
  if (index < 0 || index >= limit)
    throw std::out_of_range("list index out of bounds (" + std::to_string(index) + ")");
}

// Removing index 1 from A B C D leaves A C D when ordered, A D C otherwise.
void TCustomQuickList::Delete(int32_t index) {
  CheckIndex(index, FCount);
  --FCount;
  if (index == FCount) return;
  if (FOrdered)
    std::memmove(FItems + index, FItems + index + 1, sizeof(void*) * static_cast<size_t>(FCount - index));
  else
    FItems[index] = FItems[FCount];
}

int32_t TCustomQuickList::IndexOf(const void* item) const noexcept {
  for (int32_t i = 0; i < FCount; ++i)
    if (FItems[i] == item) return i;
  return -1;
}

// Runs from the derived destructors because both setters are virtual and no longer reachable in
// the base destructor.
void TCustomQuickList::Clear() {
  SetCount(0);
  SetCapacity(0);
}

// --- TQuickList -------------------------------------------------------------

TQuickList::~TQuickList() { Clear(); }

void TQuickList::SetCapacity(int32_t n) {
  if (n < 0) throw std::invalid_argument("negative list capacity");
  if (n == FCapacity) return;
  FItems = ReallocItems(FItems, n);
  FCapacity = n;
  if (FCount > n) FCount = n;
}

void TQuickList::SetCount(int32_t n) {
  if (n < 0) throw std::invalid_argument("negative list count");
  if (n > FCapacity) SetCapacity(n);
  FCount = n;
}

int32_t TQuickList::Add(void* item) {
  if (FCount == FCapacity) Grow();
  FItems[FCount] = item;
  return FCount++;
}

void* TQuickList::Item(int32_t index) const {
  CheckIndex(index, FCount);
  return FItems[index];
}

void TQuickList::SetItem(int32_t index, void* item) {
  CheckIndex(index, FCount);
  FItems[index] = item;
}

int32_t TQuickList::Remove(void* item) {
  const int32_t i = IndexOf(item);
  if (i >= 0) Delete(i);
  return i;
}

// --- TBufList ---------------------------------------------------------------

TBufList::TBufList(int32_t recordSize, bool ordered) : TCustomQuickList(ordered), FRecordSize(recordSize) {
  if (recordSize <= 0) throw std::invalid_argument("record size must be positive");
}

TBufList::~TBufList() { Clear(); }

void* TBufList::NewBuffer() const {
  void* p = std::malloc(static_cast<size_t>(FRecordSize));
  if (!p) throw std::bad_alloc();
  return p;
}

void TBufList::SetCapacity(int32_t n) {
  if (n < 0) throw std::invalid_argument("negative list capacity");
  if (n == FCapacity) return;
  // Buffers past the new end, spares included, are freed while the array still holds their
  // pointers.
  for (int32_t i = n; i < FCapacity; ++i) std::free(FItems[i]);
  FItems = ReallocItems(FItems, n);
  // New slots must read as null, since that is how the other methods know to allocate.
  for (int32_t i = FCapacity; i < n; ++i) FItems[i] = nullptr;
  FCapacity = n;
  if (FCount > n) FCount = n;
}

void TBufList::SetCount(int32_t n) {
  if (n < 0) throw std::invalid_argument("negative list count");
  if (n > FCapacity) SetCapacity(n);
  for (int32_t i = FCount; i < n; ++i)
    if (!FItems[i]) FItems[i] = NewBuffer();
  FCount = n;
}

void* TBufList::Add() {
  if (FCount == FCapacity) Grow();
  if (!FItems[FCount]) FItems[FCount] = NewBuffer();
  return FItems[FCount++];
}

// The spare behind the last record moves into the gap: A B C with spare S, inserted at 1, becomes
// A S B C. An index equal to the count appends.
void* TBufList::Insert(int32_t index) {
  if (index < 0 || index > FCount)
    throw std::out_of_range("list index out of bounds (" + std::to_string(index) + ")");
  if (FCount == FCapacity) Grow();
  if (index < FCount) {
    void* spare = FItems[FCount];
    std::memmove(FItems + index + 1, FItems + index, sizeof(void*) * static_cast<size_t>(FCount - index));
    FItems[index] = spare;
  }
  if (!FItems[index]) FItems[index] = NewBuffer();
  ++FCount;
  return FItems[index];
}

void TBufList::Delete(int32_t index) {
  CheckIndex(index, FCount);
  void* removed = FItems[index];
  --FCount;
  if (index == FCount) return;
  if (FOrdered) {
    std::memmove(FItems + index, FItems + index + 1, sizeof(void*) * static_cast<size_t>(FCount - index));
  } else {
    FItems[index] = FItems[FCount];
  }
  // The removed buffer is parked as a spare. Without this the last pointer would stand in two
  // slots and be freed twice, while the removed one leaked.
  FItems[FCount] = removed;
}

void* TBufList::Item(int32_t index) const {
  CheckIndex(index, FCount);
  return FItems[index];
}

}  // namespace vb
