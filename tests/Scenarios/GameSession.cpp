#include "Scenarios/GameSession.h"

#include "Procedure/Procedures.h"
#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/Procedure.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/StoreSdk/Sdk.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"

namespace Testing {

StoreSdk::ConfigOverrides GameSession::QuickStore() {
  StoreSdk::ConfigOverrides o;
  o.PlayerName = "Tester";
  o.LoginDelayMs = 0;
  return o;
}

GameSession::GameSession(std::string dataDir, bool openWindow) {
  _app = std::make_unique<TestApp>(1.0 / 60.0, std::move(dataDir));
  StoreSdk::Sdk::SetLaunchOverrides(QuickStore());
  App::Options options;
  options.Headless = true;
  options.AssetsDir = SourceAssetsDir();
  Framework::ModuleSystem::Get<Framework::ResourceModule>().SetBuiltInRoot(SourceBuiltInDir());
  EXPECT_TRUE(App::StartGame(options, openWindow));
}

GameSession::~GameSession() { _app.reset(); }

bool GameSession::Enter(int maxFrames) {
  // The boot runs from the first scene; it has entered the game once the last procedure
  // is current (the entry runs in the same frame).
  return _app->StepUntil(
      [] { return Framework::ModuleSystem::Get<Framework::ProcedureModule>().IsCurrent<Procedure::ProcedureStartGame>(); },
      maxFrames);
}

GameLogic::UIWindow* GameSession::Shown(const std::string& windowClass) const {
  if (!GameLogic::UIModule::IsValid()) return nullptr;
  GameLogic::UIWindow* w = GameLogic::UIModule::Instance().GetWindow(windowClass);
  return w && w->IsPrepare() && w->Visible() && !w->IsHide() ? w : nullptr;
}

bool GameSession::WaitForWindow(const std::string& windowClass, double seconds) {
  return _app->StepUntil([&] { return Shown(windowClass) != nullptr; }, static_cast<int>(seconds * 60));
}

std::optional<Core::Vector2> GameSession::ControlPosition(const std::string& windowClass,
                                                          const std::string& path) const {
  GameLogic::UIWindow* w = Shown(windowClass);
  if (!w || !w->rootTransform()) return std::nullopt;
  auto* rect = dynamic_cast<UI::RectTransform*>(w->rootTransform()->Find(path));
  if (!rect || !rect->GetSceneObject().ActiveInHierarchy()) return std::nullopt;
  auto* canvas = rect->GetSceneObject().GetComponentInParent<UI::Canvas>();
  Core::Vector3 c[4];
  rect->GetWorldCorners(c);
  return canvas->WorldToScreen((c[0] + c[2]) * 0.5f);
}

bool GameSession::ScreenUncovered() const {
  auto* w = dynamic_cast<GameLogic::RectWipeTransitionUI*>(
      GameLogic::UIModule::IsValid() ? GameLogic::UIModule::Instance().GetWindow("GameLogic.RectWipeTransitionUI")
                                     : nullptr);
  return !w || w->Progress() <= 0.0f;
}

bool GameSession::Tap(const std::string& windowClass, const std::string& path) {
  // A player waits for the wipe to open before tapping; a tap on its bars hits them.
  _app->StepUntil([&] { return ScreenUncovered(); }, 120);
  auto pos = ControlPosition(windowClass, path);
  if (!pos) return false;
  Engine::Input::Current().InjectPointerDown(*pos);
  Step();
  Engine::Input::Current().InjectPointerUp(*pos);
  Step();
  return true;
}

}  // namespace Testing
