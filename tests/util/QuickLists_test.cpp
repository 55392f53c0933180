/*
 * Exercises a growable list of raw pointers and a list that hands out fixed-size record buffers.
 * Both either keep their order on deletion or fill the gap with the last entry, as the constructor
 * flag says. The record list keeps the buffer of a deleted entry just past its end, so a later Add
 * or Insert returns that same memory with its old contents. Several tests therefore compare buffer
 * addresses as well as values.
 */
#include "util/QuickLists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace vb {
namespace {

// Turns a small number into a pointer that serves only as a recognisable value; the tests never
// dereference it.
void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

std::vector<intptr_t> Items(const TQuickList& l) {
  std::vector<intptr_t> out;
  for (int32_t i = 0; i < l.Count(); ++i) out.push_back(reinterpret_cast<intptr_t>(l.Item(i)));
  return out;
}

TEST(QuickList, GrowsBySixteenUpToSixtyFourThenByAQuarter) {
  TQuickList list;
  struct Step {
    int adds;
    int capacity;
  };
  // capacity after the n-th add
  const Step steps[] = {{1, 16}, {16, 16}, {17, 32}, {64, 64}, {65, 80}, {80, 80}, {81, 100}, {101, 125}};
  int added = 0;
  for (const auto& s : steps) {
    while (added < s.adds) list.Add(P(++added));
    EXPECT_EQ(list.Capacity(), s.capacity) << "after " << s.adds << " adds";
  }
  EXPECT_EQ(list.Count(), 101);
  EXPECT_EQ(list.Item(100), P(101));
}

TEST(QuickList, DeleteKeepsOrderOrSwapsInTheLast) {
  TQuickList unordered(false), ordered(true);
  for (intptr_t v : {1, 2, 3}) {
    unordered.Add(P(v));
    ordered.Add(P(v));
  }
  unordered.Delete(0);
  ordered.Delete(0);
  EXPECT_EQ(Items(unordered), (std::vector<intptr_t>{3, 2}));
  EXPECT_EQ(Items(ordered), (std::vector<intptr_t>{2, 3}));

  ordered.Delete(1);  // the last entry: nothing moves
  EXPECT_EQ(Items(ordered), (std::vector<intptr_t>{2}));
  EXPECT_EQ(ordered.Capacity(), 16);  // removal never shrinks
}

TEST(QuickList, IndexOfAndRemove) {
  TQuickList list;
  list.Add(P(7));
  list.Add(P(8));
  list.Add(P(7));
  EXPECT_EQ(list.IndexOf(P(7)), 0);
  EXPECT_EQ(list.IndexOf(P(9)), -1);
  // Only the first of two equal entries goes. The remaining order 8, 7 also shows that a list
  // built without a flag keeps its order; swapping in the last would give 7, 8.
  EXPECT_EQ(list.Remove(P(7)), 0);
  EXPECT_EQ(Items(list), (std::vector<intptr_t>{8, 7}));
  EXPECT_EQ(list.Remove(P(9)), -1);
}

TEST(QuickList, BadIndexesThrowAndChangeNothing) {
  TQuickList list;
  list.Add(P(1));
  EXPECT_THROW(list.Delete(1), std::out_of_range);
  EXPECT_THROW(list.Delete(-1), std::out_of_range);
  EXPECT_THROW((void)list.Item(5), std::out_of_range);
  EXPECT_THROW(list.SetCount(-1), std::invalid_argument);
  EXPECT_EQ(Items(list), (std::vector<intptr_t>{1}));
}

TEST(QuickList, SetCountGrowsCapacityExactly) {
  TQuickList list;
  list.SetCount(40);
  // Exactly 40, not the 48 that steps of sixteen would reach.
  EXPECT_EQ(list.Capacity(), 40);
  list.SetCount(3);
  EXPECT_EQ(list.Capacity(), 40);
  list.SetCapacity(2);  // shrinking below the count cuts the count
  EXPECT_EQ(list.Count(), 2);
}

struct Rec {
  int a;
  int b;
};

TEST(BufList, AddAfterDeleteReusesTheBufferWithItsContents) {
  for (bool ordered : {false, true}) {
    TBufList list(sizeof(Rec), ordered);
    auto* r0 = static_cast<Rec*>(list.Add());
    auto* r1 = static_cast<Rec*>(list.Add());
    *r0 = {1, 2};
    *r1 = {3, 4};
    // The slots go from r0, r1 to r1 with r0 parked behind the count, so the next Add returns r0
    // uncleared. A caller has to initialise a reused record itself.
    list.Delete(0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(0), r1);
    auto* again = static_cast<Rec*>(list.Add());
    EXPECT_EQ(again, r0) << "ordered=" << ordered;
    EXPECT_EQ(again->a, 1);
    EXPECT_EQ(again->b, 2);
  }
}

TEST(BufList, OrderedDeleteMovesLaterRecordsDown) {
  TBufList list(sizeof(int), true);
  void* bufs[3];
  for (int i = 0; i < 3; ++i) *static_cast<int*>(bufs[i] = list.Add()) = i;
  list.Delete(0);
  EXPECT_EQ(list.Item(0), bufs[1]);
  EXPECT_EQ(list.Item(1), bufs[2]);
  // The freed buffer went behind both survivors, not back to the slot it came from.
  EXPECT_EQ(list.Add(), bufs[0]);
}

TEST(BufList, SetCountZeroKeepsBuffersForReuse) {
  TBufList list(16, false);
  std::vector<void*> first;
  for (int i = 0; i < 20; ++i) first.push_back(list.Add());
  list.SetCount(0);
  EXPECT_EQ(list.Capacity(), 32);
  // The buffers come back in their first order, because cutting the count to zero rearranges
  // nothing.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(list.Add(), first[static_cast<size_t>(i)]);
}

TEST(BufList, InsertMovesTheSpareBufferToTheIndex) {
  TBufList list(sizeof(int), true);
  void* a = list.Add();
  void* b = list.Add();
  void* spare = list.Add();
  list.Delete(2);  // spare now waits at slot 2
  // The spare moves from slot 2 to slot 0, and a and b each shift up by one; no record contents
  // need copying.
  void* inserted = list.Insert(0);
  EXPECT_EQ(inserted, spare);
  EXPECT_EQ(list.Item(1), a);
  EXPECT_EQ(list.Item(2), b);
  EXPECT_THROW(list.Insert(5), std::out_of_range);
  EXPECT_EQ(list.Count(), 3);
}

TEST(BufList, SetCountGivesEveryNewSlotABuffer) {
  TBufList list(8, false);
  list.SetCount(5);
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(list.Item(i), nullptr);
    std::memset(list.Item(i), 0xAB, 8);  // ASan catches a short buffer
  }
  // A record size of zero is refused at construction.
  EXPECT_THROW(TBufList(0, false), std::invalid_argument);
}

}  // namespace
}  // namespace vb
