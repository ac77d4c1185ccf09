/*
 * Links sign-in, the wipe transition and the main menu through callbacks. Entrance opens the wipe
 * window and starts StartLoginLogic without waiting for it; that either goes on to StartGameLogic
 * directly or subscribes to the login event and shows the login window behind the wipe. Both
 * routes meet in StartGameLogic, which leaves the scene change to SceneSwitch.
 */
#include "GameLogic/App/GameApp.h"

#include "GameLogic/App/GameModule.h"
#include "GameLogic/App/SceneSwitch.h"
#include "GameLogic/Core/SingletonSystem.h"
#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/Events/WindowNames.h"
#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Core/Log.h"
#include "Platform/Framework/GameEvent.h"
#include "Platform/Framework/UpdateDriver.h"

namespace GameLogic {

namespace {
// Owner of the flow's callbacks, so each is created once and keeps one identity.
class Flow : public Core::Keyed {
 public:
  void OnLoginSuccess() { GameApp::OnLoginSuccess(); }
  void Release() { GameApp::Release(); }
  // The static handler binds the this of the first call, which holds because TheFlow gives out a
  // single Flow. Subscribe and Unsubscribe thus receive the same action.
  const Core::Action& LoginSuccessHandler() {
    static const Core::Action handler = Core::Action::Bind<&Flow::OnLoginSuccess>(this);
    return handler;
  }
};
Flow& TheFlow() {
  static Flow flow;
  return flow;
}

// Covered: every window but the wipe goes, the login window comes, then uncover.
const WipeCallback& ShowLoginCallback() {
  static const WipeCallback callback = [] {
    UIModule* ui = GameModule::UI();
    // The wipe window is spared because it covers the screen at this moment and still has to play
    // WipeOut.
    ui->CloseAllWithOutType(WindowType::Named(WindowNames::kRectWipe));
    ui->ShowUI(WindowType::Named(WindowNames::kLogin));
    Framework::GameEvent::Get<IRectWipeTransitionUI>()->WipeOut(nullptr);
  };
  return callback;
}

// SceneSwitch runs this once the screen is covered, before it loads the scene, on the signed-in
// route too, where no login window was opened.
const std::function<void()>& CloseLoginCallback() {
  static const std::function<void()> callback = [] { GameModule::UI()->CloseUI(WindowType::Named(WindowNames::kLogin)); };
  return callback;
}
}  // namespace

void GameApp::Entrance(std::vector<std::any> objects) {
  GameEventHelper::Init();
  if (!objects.empty()) _hotfixAssembly = objects.front();
  Core::Log::Warning("======= 看到此条日志代表你成功运行了热更新代码 =======");
  Core::Log::Warning("======= Entrance GameApp =======");
  GameModule::UpdateDriver()->AddDestroyListener(Core::Action::Bind<&Flow::Release>(&TheFlow()));
  PlatformSdkMgr::Init();
  SceneSwitch::OfferWayBackFromBrokenFiles();
  // Must come before the login flow, since each of its branches sends the wipe an event.
  GameModule::UI()->ShowUI(WindowType::Named(WindowNames::kRectWipe));
  StartLoginLogic().Forget();
}

Async::Task<void> GameApp::StartLoginLogic() {
  bool signedIn = co_await PlatformSdkMgr::CheckLogin();
  if (signedIn) {
    StartGameLogic();
    co_return;
  }
  // Subscribed before the window is shown, so a login made there finds its listener.
  PlatformSdkMgr::OnLoginSuccess.Subscribe(TheFlow().LoginSuccessHandler());
  Framework::GameEvent::Get<IRectWipeTransitionUI>()->WipeIn(ShowLoginCallback());
}

void GameApp::OnLoginSuccess() {
  // Unsubscribe first, so that a second login does not switch scenes twice.
  PlatformSdkMgr::OnLoginSuccess.Unsubscribe(TheFlow().LoginSuccessHandler());
  StartGameLogic();
}

void GameApp::StartGameLogic() { SceneSwitch::Instance().MainUI(CloseLoginCallback()); }

// SingletonSystem hooks its own release to the same driver event; whichever runs second finds the
// singleton lists already empty.
void GameApp::Release() {
  SingletonSystem::Release();
  Core::Log::Warning("======= Release GameApp =======");
}

}  // namespace GameLogic
