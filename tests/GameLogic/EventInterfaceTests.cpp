/*
 * Sends events through the interface proxies and checks what arrives at the listeners. A proxy
 * from GameEvent::Get sends each call under the method's runtime id, and the delegates registered
 * under that id get the arguments before the call returns. The listener notes each arrival as a
 * line of text, so one comparison covers order, number and values. The tests that send events
 * create a TestApp and run GameEventHelper::Init before they fetch a proxy; the id test needs
 * neither.
 */
#include "GameLogic/Events/EventInterfaces.h"
#include "Platform/Framework/GameEvent.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <set>

namespace GameLogic {
namespace {

class Listener : public Core::Keyed {
 public:
  std::vector<std::string> Calls;
  void OnDropSuccess(int32_t count, SceneObjectRef node) {
    // An empty reference is written as "none" instead of being dereferenced.
    Calls.push_back("DropSuccess " + std::to_string(count) + " " + (node ? node->Name() : "none"));
  }
  void OnFinish(int32_t a, int32_t b, int32_t c) {
    Calls.push_back("Finish " + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
  }
  void OnWipeIn(WipeCallback cb) {
    Calls.push_back("WipeIn");
    // Runs the callback inside the dispatch, so the sender sees its effect as soon as WipeIn
    // returns. An empty callback is skipped.
    if (cb) cb();
  }
};

}  // namespace

TEST(EventInterfaceTest, IdsAreDistinctAndStable) {
  const int32_t ids[] = {IBuildTowerLogic_Event::Drop,        IBuildTowerLogic_Event::OnDropCollide,
                         IBuildTowerLogic_Event::OnDropFailed, IBuildTowerLogic_Event::DropSuccess,
                         ICameraLogic_Event::Shake,            IBuildTowerUI_Event::ReSet,
                         IBuildTowerUI_Event::ChangeHp,        IBuildTowerUI_Event::ChangeHomeCount,
                         IBuildTowerUI_Event::ChangePeopleCount, IBuildTowerUI_Event::ChangeComboCount,
                         IFinishUI_Event::Finish,              IRectWipeTransitionUI_Event::WipeIn,
                         IRectWipeTransitionUI_Event::WipeOut};
  // A set drops duplicates: if two of the 13 ids were equal it would hold 12. Events sharing an id
  // would reach each other's listeners.
  std::set<int32_t> unique(std::begin(ids), std::end(ids));
  EXPECT_EQ(unique.size(), std::size(ids));
  // Asked twice on purpose: looking up a known name must give back its id, not hand out a new one.
  EXPECT_EQ(Framework::RuntimeId::ToRuntimeId("IBuildTowerUI_Event.ChangeHp"), IBuildTowerUI_Event::ChangeHp);
  EXPECT_EQ(Framework::RuntimeId::ToRuntimeId("IBuildTowerUI_Event.ChangeHp"), IBuildTowerUI_Event::ChangeHp);
}

TEST(EventInterfaceTest, ProxyCallsReachListenersWithTheirArguments) {
  Testing::TestApp app;
  GameEventHelper::Init();
  Listener l;
  using Framework::GameEvent;
  // The template arguments repeat the event's parameter list. Binding by method and object gives
  // the delegate an identity that can be built again later for removal.
  GameEvent::AddEventListener<int32_t, SceneObjectRef>(
      IBuildTowerLogic_Event::DropSuccess, Core::Delegate<void(int32_t, SceneObjectRef)>::Bind<&Listener::OnDropSuccess>(&l));
  GameEvent::AddEventListener<int32_t, int32_t, int32_t>(
      IFinishUI_Event::Finish, Core::Delegate<void(int32_t, int32_t, int32_t)>::Bind<&Listener::OnFinish>(&l));
  GameEvent::AddEventListener<WipeCallback>(IRectWipeTransitionUI_Event::WipeIn,
                                            Core::Delegate<void(WipeCallback)>::Bind<&Listener::OnWipeIn>(&l));

  Engine::SceneObject& node = Engine::SceneObject::Create("Room");
  GameEvent::Get<IBuildTowerLogic>()->DropSuccess(5, SceneObjectRef(&node));
  GameEvent::Get<IFinishUI>()->Finish(12, 30, 4);
  bool called = false;
  GameEvent::Get<IRectWipeTransitionUI>()->WipeIn([&] { called = true; });
  EXPECT_EQ(l.Calls, (std::vector<std::string>{"DropSuccess 5 Room", "Finish 12,30,4", "WipeIn"}));
  // No step is needed before this check, since the callback ran within the WipeIn call.
  EXPECT_TRUE(called);

  // Removing with the same identity removes exactly that listener.
  GameEvent::RemoveEventListener<int32_t, int32_t, int32_t>(
      IFinishUI_Event::Finish, Core::Delegate<void(int32_t, int32_t, int32_t)>::Bind<&Listener::OnFinish>(&l));
  GameEvent::Get<IFinishUI>()->Finish(1, 2, 3);
  // Still the three lines from before; a listener left on Finish would have added "Finish 1,2,3"
  // as a fourth.
  EXPECT_EQ(l.Calls.size(), 3u);
}

TEST(EventInterfaceTest, CallsWithoutListenersDoNothing) {
  Testing::TestApp app;
  Testing::LogCapture log;
  GameEventHelper::Init();
  auto* ui = Framework::GameEvent::Get<IBuildTowerUI>();
  // The proxy exists even when nobody listens, so senders need not check for listeners first.
  ASSERT_NE(ui, nullptr);
  ui->ChangePeopleCount(7);
  ui->ReSet();
  Framework::GameEvent::Get<IBuildTowerLogic>()->Drop();
  // Covers calls with and without an argument: an event nobody hears is not reported in the log
  // either.
  EXPECT_TRUE(log.Entries().empty());
  // The proxy is registered under the interface's full name.
  EXPECT_NE(Framework::EventMgr::Current().GetInterfaceImp("GameLogic.IBuildTowerUI"), nullptr);
}

}  // namespace GameLogic
