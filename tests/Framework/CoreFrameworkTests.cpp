/*
 * Exercises the event dispatcher, runtime ids, module lookup, the per-frame driver, timers and the
 * pooled listener set through what a caller can observe: journal entries, counters and returned
 * values. The dispatcher tests use a dispatcher of their own, while the module tests first build a
 * test application and move it on with Step. Callbacks write to test locals through references or
 * pointers, so those locals must outlive the last call, including calls made at shutdown.
 */
#include "Platform/Framework/GameEvent.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/RuntimeId.h"
#include "Platform/Framework/TimerModule.h"
#include "Platform/Framework/UpdateDriver.h"
#include "Platform/Engine/Time.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

using namespace Framework;

namespace {

// Target for bound listeners. Journal must be set before the first call, because the methods
// dereference it unchecked. Two owners may share a journal: entries show method and argument, not
// which owner was called.
class Owner : public Core::Keyed {
 public:
  std::vector<std::string>* Journal = nullptr;
  void A(int v) { Journal->push_back("A" + std::to_string(v)); }
  void B(int v) { Journal->push_back("B" + std::to_string(v)); }
  void Tick() { Journal->push_back("tick"); }
};

}  // namespace

TEST(EventDispatcherTest, IdentityAddsOnceAndRemovesExactlyThatListener) {
  EventDispatcher d;
  std::vector<std::string> journal;
  Owner o1, o2;
  o1.Journal = o2.Journal = &journal;
  using D = Core::Delegate<void(int)>;
  EXPECT_TRUE(d.AddEventListener<int>(1, D::Bind<&Owner::A>(&o1)));
  // Each Bind builds a new delegate object, so the refusal depends on comparing owner and method,
  // not the objects.
  EXPECT_FALSE(d.AddEventListener<int>(1, D::Bind<&Owner::A>(&o1))) << "the same owner and method twice";
  d.AddEventListener<int>(1, D::Bind<&Owner::A>(&o2));
  d.AddEventListener<int>(1, D::Bind<&Owner::B>(&o1));
  d.Send(1, 7);
  // One A7 comes from o1 and one from o2; had the duplicate been kept there would be three.
  EXPECT_EQ(journal, (std::vector<std::string>{"A7", "A7", "B7"}));
  journal.clear();
  d.RemoveEventListener<int>(1, D::Bind<&Owner::A>(&o1));
  d.Send(1, 8);
  EXPECT_EQ(journal, (std::vector<std::string>{"A8", "B8"}));
}

TEST(EventDispatcherTest, AddsAndRemovesDuringDispatchTakeEffectSafely) {
  EventDispatcher d;
  std::vector<std::string> journal;
  Core::Delegate<void()> second([&] { journal.push_back("second"); });
  Core::Delegate<void()> added([&] { journal.push_back("added"); });
  Core::Delegate<void()> first([&] {
    journal.push_back("first");
    // A lambda has no owner and method to bind again, so it is removed through its id.
    d.RemoveEventListener(5, second.Id());  // not called in this dispatch any more
    d.AddEventListener<>(5, added);         // called from the next dispatch on
  });
  d.AddEventListener<>(5, first);
  d.AddEventListener<>(5, second);
  d.Send(5);
  EXPECT_EQ(journal, (std::vector<std::string>{"first"}));
  journal.clear();
  // In this round the first listener tries to add the same delegate again. The count stays at 2,
  // first and added, because the repeat is not stored.
  d.Send(5);
  EXPECT_EQ(journal, (std::vector<std::string>{"first", "added"}));
  EXPECT_EQ(d.ListenerCount(5), 2u);
}

TEST(EventDispatcherTest, ListenersOfAFreedOwnerAreNotCalled) {
  EventDispatcher d;
  std::vector<std::string> journal;
  auto owner = std::make_unique<Owner>();
  owner->Journal = &journal;
  d.AddEventListener<int>(2, Core::Delegate<void(int)>::Bind<&Owner::A>(owner.get()));
  // The delegate still holds the raw pointer here, so Send must notice that the owner is gone
  // before it calls A.
  owner.reset();
  d.Send(2, 1);
  EXPECT_TRUE(journal.empty());
}

TEST(RuntimeIdTest, DistinctTextsGetDistinctIdsAndTheSameTextTheSameId) {
  int32_t a = RuntimeId::ToRuntimeId("Test.Alpha");
  int32_t b = RuntimeId::ToRuntimeId("Test.Beta");
  EXPECT_NE(a, b);
  EXPECT_EQ(a, RuntimeId::ToRuntimeId("Test.Alpha"));
  EXPECT_EQ(RuntimeId::ToText(b), "Test.Beta");
}

TEST(ModuleSystemTest, GetCreatesOnceAndModulesAreFreshPerApplication) {
  // Compared only inside the inner scope, while the application that owns the driver lives.
  UpdateDriver* first;
  {
    Testing::TestApp app;
    first = &ModuleSystem::Get<UpdateDriver>();
    EXPECT_EQ(first, &ModuleSystem::Get<UpdateDriver>());
  }
  Testing::TestApp app;
  // TryGet does not create the module; Get would, and would hide whether the old one was gone.
  EXPECT_EQ(ModuleSystem::TryGet<UpdateDriver>(), nullptr);
}

TEST(UpdateDriverTest, ListenersRunInRegistrationOrderAndExitListenersAtShutdown) {
  std::vector<std::string> journal;
  Owner o;
  o.Journal = &journal;
  {
    // The scope ends the application before the last check, while the journal and the owner,
    // declared outside, are still alive for the exit listener.
    Testing::TestApp app;
    auto& driver = ModuleSystem::Get<UpdateDriver>();
    driver.AddUpdateListener([&] { journal.push_back("1"); });
    driver.AddUpdateListener(Core::Action::Bind<&Owner::Tick>(&o));
    driver.AddUpdateListener([&] { journal.push_back("3"); });
    driver.AddDestroyListener([&] { journal.push_back("exit"); });
    app.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"1", "tick", "3"}));
    driver.RemoveUpdateListener(Core::Action::Bind<&Owner::Tick>(&o));
    journal.clear();
    app.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"1", "3"}));
    journal.clear();
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"exit"}));
}

TEST(TimerModuleTest, OneShotLoopingScaledAndUnscaled) {
  Testing::TestApp app(0.1);
  auto& timers = ModuleSystem::Get<TimerModule>();
  int once = 0, loops = 0, unscaled = 0;
  int id = timers.AddTimer([&](auto&) { ++once; }, 0.5f);
  EXPECT_GT(id, 0);
  int loopId = timers.AddTimer([&](auto&) { ++loops; }, 0.2f, true);
  timers.AddTimer([&](auto&) { ++unscaled; }, 0.3f, false, true);
  // Ten steps of 0.1 cover 1.0: the 0.5 timer fires once and is dropped, the 0.2 loop fires five
  // times.
  app.Step(10);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(loops, 5);
  EXPECT_FALSE(timers.HasTimer(id));
  timers.RemoveTimer(loopId);
  Engine::Time::SetTimeScale(0);
  int paused = 0;
  timers.AddTimer([&](auto&) { ++paused; }, 0.1f);
  app.Step(10);
  EXPECT_EQ(paused, 0) << "scaled timers wait while time is stopped";
  EXPECT_EQ(loops, 5);
  EXPECT_EQ(unscaled, 1);
}

TEST(GameEventMgrTest, ReleasingTheSetRemovesEveryListenerItAdded) {
  Testing::TestApp app;
  int calls = 0;
  auto set = MemoryPool::Acquire<GameEventMgr>();
  set->AddEvent<>(9, Core::Action([&] { ++calls; }));
  set->AddEvent<int>(10, Core::Delegate<void(int)>([&](int) { ++calls; }));
  GameEvent::Send(9);
  GameEvent::Send(10, 1);
  EXPECT_EQ(calls, 2);
  // Moves ownership to the pool, so the set must not be used below. The unchanged count of 2 shows
  // that both listeners went with it.
  MemoryPool::Release(std::move(set));
  GameEvent::Send(9);
  GameEvent::Send(10, 1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(MemoryPool::FreeCount<GameEventMgr>(), 1u);
  auto again = MemoryPool::Acquire<GameEventMgr>();
  EXPECT_EQ(again->Count(), 0u) << "a reused set starts empty";
}
