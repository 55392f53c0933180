/*
 * Checks ownership between components and the identity of bound events. A component joins the list
 * of the owner passed to its constructor and leaves it when deleted or given up; what is still
 * listed is deleted along with the owner. The probe adds to a caller's counter when destroyed, so
 * a test can tell how many went, and its handlers record the sender they received.
 */
#include "toolkit/Components.h"

#include <gtest/gtest.h>

#include "toolkit/Events.h"

namespace vb {
namespace {

struct TProbe : TComponent {
  explicit TProbe(TComponent* owner, int* deaths = nullptr) : TComponent(owner), Deaths(deaths) {}
  ~TProbe() override {
    if (Deaths) ++*Deaths;
  }
  void Handler(TObject* sender) { Last = sender; }
  void Other(TObject* sender) { Last = sender; }
  int* Deaths;
  TObject* Last = nullptr;
};

TEST(Components, OwnerFreesWhatItOwnsAndEarlyFreesLeaveIt) {
  int deaths = 0;
  auto* owner = new TComponent(nullptr);
  auto* a = new TProbe(owner, &deaths);
  new TProbe(owner, &deaths);
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(a->Owner(), owner);
  // Takes itself off the owner's list on the way out; were it still listed, deleting the owner
  // would delete it a second time.
  delete a;
  EXPECT_EQ(owner->ComponentCount(), 1);
  delete owner;
  EXPECT_EQ(deaths, 2);
}

TEST(Components, AComponentGivenUpOutlivesItsFormerOwner) {
  int deaths = 0;
  auto* owner = new TComponent(nullptr);
  auto* stranger = new TComponent(nullptr);
  auto* kept = new TProbe(owner, &deaths);
  auto* given = new TProbe(owner, &deaths);
  stranger->RemoveComponent(kept);  // not the stranger's: nothing
  owner->RemoveComponent(nullptr);
  owner->RemoveComponent(given);
  EXPECT_EQ(given->Owner(), nullptr);
  EXPECT_EQ(kept->Owner(), owner);
  EXPECT_EQ(owner->ComponentCount(), 1);
  delete owner;
  EXPECT_EQ(deaths, 1);  // kept went with it, given did not
  delete given;          // and freeing it later touches no owner
  EXPECT_EQ(deaths, 2);
  delete stranger;
}

TEST(Events, MethodReferencesCompareByObjectAndRoutine) {
  // No owner, because these live on the stack and an owner would delete them.
  TProbe p(nullptr), q(nullptr);
  const auto e1 = TNotifyEvent::Bind<TProbe, &TProbe::Handler>(&p);
  const auto e2 = TNotifyEvent::Bind<TProbe, &TProbe::Handler>(&p);
  const auto e3 = TNotifyEvent::Bind<TProbe, &TProbe::Handler>(&q);
  const auto e4 = TNotifyEvent::Bind<TProbe, &TProbe::Other>(&p);
  EXPECT_TRUE(e1 == e2);
  EXPECT_FALSE(e1 == e3);
  EXPECT_FALSE(e1 == e4);
  EXPECT_EQ(e3.Object(), &q);
  // Runs Handler on p with q as the sender, so the pointer to q lands in p.Last.
  e1(&q);
  EXPECT_EQ(p.Last, &q);
  TNotifyEvent none;
  EXPECT_FALSE(bool(none));
  none(&p);  // an unassigned event does nothing
}

}  // namespace
}  // namespace vb
