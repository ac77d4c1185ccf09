#include "Platform/Core/ListenerList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Core;

namespace {

struct Owner : Keyed {
  std::vector<std::string>* Calls = nullptr;
  void Hit() { Calls->push_back("owner"); }
};

using Fn = std::function<void()>;
CallbackId IdOf(uint64_t n) { return {0, n}; }

}  // namespace

TEST(ListenerListTest, CallsByOrderThenAdditionAndRefusesTheSameIdTwice) {
  ListenerList<Fn> list;
  std::string seen;
  EXPECT_TRUE(list.Add(IdOf(1), [&] { seen += "a"; }, 5));
  EXPECT_TRUE(list.Add(IdOf(2), [&] { seen += "b"; }, -1));
  EXPECT_TRUE(list.Add(IdOf(3), [&] { seen += "c"; }, 5));
  EXPECT_FALSE(list.Add(IdOf(1), [&] { seen += "x"; }));
  list.Dispatch([](const Fn& f) { f(); });
  EXPECT_EQ(seen, "bac");
  EXPECT_EQ(list.Count(), 3u);
}

// Every change a listener can make to its own list while it runs, and what the current
// and the next dispatch see.
TEST(ListenerListTest, ChangesDuringDispatchFollowOneRule) {
  ListenerList<Fn> list;
  std::string seen;
  list.Add(IdOf(1), [&] {
    seen += "1";
    list.Remove(IdOf(1));                                // itself: its body keeps running
    list.Remove(IdOf(3));                                // a later one: not called in this pass
    list.Add(IdOf(4), [&] { seen += "4"; });             // pending: from the next pass
    list.Add(IdOf(5), [&] { seen += "5"; }, -10);        // pending, then sorted first
    seen += list.Dispatching() ? "d" : "?";
  });
  list.Add(IdOf(2), [&] {
    seen += "2";
    list.Dispatch([&](const Fn&) { seen += "n"; });      // nested: no sweep until the outer returns
  });
  list.Add(IdOf(3), [&] { seen += "3"; });
  list.Dispatch([](const Fn& f) { f(); });
  EXPECT_EQ(seen, "1d2n");  // the nested pass sees only 2: 1 and 3 are flagged
  seen.clear();
  list.Dispatch([](const Fn& f) { f(); });
  EXPECT_EQ(seen, "52nnn4");  // the nested pass now sees all three
  EXPECT_EQ(list.Count(), 3u);
}

TEST(ListenerListTest, AnEntryAddedAndRemovedDuringOneDispatchNeverRuns) {
  ListenerList<Fn> list;
  int late = 0;
  list.Add(IdOf(1), [&] {
    list.Add(IdOf(2), [&] { ++late; });
    list.Remove(IdOf(2));
  });
  list.Dispatch([](const Fn& f) { f(); });
  list.Dispatch([](const Fn& f) { f(); });
  EXPECT_EQ(late, 0);
  EXPECT_FALSE(list.Contains(IdOf(2)));
}

TEST(ListenerListTest, ListenersOfAFreedOwnerAreSkippedAndSwept) {
  std::vector<std::string> calls;
  DelegateList<> list;
  auto owner = std::make_unique<Owner>();
  auto other = std::make_unique<Owner>();
  owner->Calls = other->Calls = &calls;
  list.Add([&] { owner.reset(); });  // frees the owner of the next one mid-dispatch
  list.Add(Action::Bind<&Owner::Hit>(owner.get()));
  // Identity is owner plus method: the same binding again is refused.
  EXPECT_FALSE(list.Add(Action::Bind<&Owner::Hit>(owner.get())));
  list.Add(Action::Bind<&Owner::Hit>(other.get()));
  list.Invoke({});
  EXPECT_EQ(calls, std::vector<std::string>({"owner"}));
  EXPECT_EQ(list.Count(), 2u);
  other.reset();
  EXPECT_EQ(list.Count(), 1u);
}

TEST(ListenerListTest, ClearingOrDestroyingTheListFromAListenerIsSafe) {
  // The entry being run owns state its body reads after the clear (ASan checks).
  ListenerList<std::shared_ptr<std::string>> list;
  std::string seen;
  list.Add(IdOf(1), std::make_shared<std::string>("kept"));
  list.Add(IdOf(2), std::make_shared<std::string>("never"));
  list.Dispatch([&](const std::shared_ptr<std::string>& s) {
    list.Clear();
    seen += *s;
  });
  EXPECT_EQ(seen, "kept");
  EXPECT_TRUE(list.Empty());

  auto owned = std::make_unique<ListenerList<Fn>>();
  int after = 0;
  owned->Add(IdOf(1), [&] { owned.reset(); });
  owned->Add(IdOf(2), [&] { ++after; });
  owned->Dispatch([](const Fn& f) { f(); });
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(after, 0);
}

TEST(ListenerListTest, ExceptionsAreLoggedUnderTheContextOrLeaveSettled) {
  ListenerList<Fn> list;
  int calls = 0;
  list.Add(IdOf(1), [&] {
    ++calls;
    list.Add(IdOf(3), [&] { ++calls; });
    throw std::runtime_error("boom");
  });
  list.Add(IdOf(2), [&] { ++calls; });
  std::vector<std::string> logged;
  uint32_t sub = Log::Subscribe([&](const LogEntry& e) { logged.push_back(e.Message); });
  list.Dispatch([](const Fn& f) { f(); }, "test listener");
  Log::Unsubscribe(sub);
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "test listener: boom");

  list.Remove(IdOf(3));
  EXPECT_THROW(list.Dispatch([](const Fn& f) { f(); }), std::runtime_error);
  EXPECT_FALSE(list.Dispatching());
  EXPECT_TRUE(list.Contains(IdOf(3)));  // the add made before the throw is settled
}
