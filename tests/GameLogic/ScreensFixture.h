// The game's screens on the real assets: the scene "MainUI" (its UI root, canvas and
// cameras), the window layouts of Assets/UI, the event proxies, the platform account
// service and the real build run, optionally in a headless window (540×960 unless a test
// asks for another size). Tests drive the windows through the UI module, the event
// interfaces and injected pointer input, and read what the screens show.
#pragma once

#include "App/GameTypes.h"
#include "App/UIInputDriver.h"
#include "GameLogic/App/GameModule.h"
#include "GameLogic/Core/SingletonSystem.h"
#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Gameplay/GameplayTypes.h"
#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "GameLogic/Screens/BuildTowerUI.h"
#include "GameLogic/Screens/ScreenTypes.h"
#include "GameLogic/Screens/TipsUI.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Engine/ComponentRegistry.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Physics/Physics.h"
#include "Platform/Engine/Render/RenderTypes.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/Window.h"
#include "Platform/Framework/GameEvent.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/Framework/RootModule.h"
#include "Platform/StoreSdk/Sdk.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/UISystem.h"
#include "Platform/UI/UITypes.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Testing {

class ScreensTest : public ::testing::Test {
 protected:
  explicit ScreensTest(double fixedDeltaTime = 1.0 / 60.0) : app(fixedDeltaTime) {}

  void SetUp() override {
    App::RegisterGameTypes();
    if (withWindow) {
      Engine::WindowOptions window;
      window.Headless = true;
      window.Width = windowSize.first;
      window.Height = windowSize.second;
      Engine::Window::Open(window);
    }
    GameLogic::GameModule::Resource()->SetAssetRoot(SourceAssetsDir());
    app.World().LoadSceneNow("MainUI");
    GameLogic::GameEventHelper::Init();
    StoreSdk::ConfigOverrides store;
    store.PlayerName = "小楼";
    store.PlayerAvatarUrl = avatarUrl;
    store.LoginDelayMs = 0;
    StoreSdk::Sdk::SetLaunchOverrides(store);
    GameLogic::PlatformSdkMgr::Init();
    StoreSdk::Sdk::SetLaunchOverrides({});
    Ui();  // finds the scene's UI root now
  }
  void TearDown() override { GameLogic::SingletonSystem::Release(); }

  GameLogic::UIModule& Ui() { return GameLogic::UIModule::Instance(); }
  template <class T>
  T* Window() {
    return static_cast<T*>(Ui().GetWindow(GameLogic::WindowType::Of<T>().QualifiedName));
  }
  template <class T>
  T* Show() {
    Ui().ShowUI<T>();
    return Window<T>();
  }
  template <class C>
  C& Child(GameLogic::UIWindow& window, const std::string& path) {
    C* c = window.FindChildComponent<C>(path);
    if (!c) throw std::runtime_error("no " + path + " in " + window.WindowName());
    return *c;
  }

  // Where a control shows on the screen (pixels, origin bottom left), at a fraction of
  // its rectangle (0.5, 0.5 is its centre).
  Core::Vector2 ScreenPoint(Engine::Transform& control, Core::Vector2 at = {0.5f, 0.5f}) {
    return App::UIInputDriver::ScreenPoint(control, at);
  }
  Core::Vector2 ScreenPoint(Engine::Component& control, Core::Vector2 at = {0.5f, 0.5f}) {
    return ScreenPoint(control.GetTransform(), at);
  }
  // A finger down and up, one frame each, as a player taps.
  void TapAt(Core::Vector2 p) { input.TapAt(p); }
  void Tap(Engine::Component& control, Core::Vector2 at = {0.5f, 0.5f}) { TapAt(ScreenPoint(control, at)); }
  void LoseFocus() { SendWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }
  void GainFocus() { SendWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }
  void SendWindowEvent(uint8_t event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
    app.Step();
  }

  // A run without room limit on the tower scene, its first room on the crane and the
  // first-play tips out of the way.
  void StartRun() {
    GameLogic::BuildTowerSystem::Instance().LoadRoom(0).Forget();
    ASSERT_TRUE(app.StepUntil(
        [] { return GameLogic::BuildTowerSystem::Instance().Steps == GameLogic::ESteps::WaitDrop; }, 300));
    Ui().CloseUI(GameLogic::WindowType::Of<GameLogic::TipsUI>());
    ASSERT_TRUE(Ui().HasWindow<GameLogic::BuildTowerUI>());
  }

  // What the screens asked of the build run.
  void ExpectRunStartedWithoutLimit() {
    ASSERT_TRUE(GameLogic::BuildTowerSystem::IsValid());
    EXPECT_NE(GameLogic::BuildTowerSystem::Instance().Steps, GameLogic::ESteps::None);
    EXPECT_TRUE(Ui().HasWindow<GameLogic::BuildTowerUI>());
  }
  void ExpectRunDestroyed() {
    EXPECT_EQ(GameLogic::BuildTowerSystem::Instance().Steps, GameLogic::ESteps::None);
    EXPECT_FALSE(Ui().HasWindow<GameLogic::BuildTowerUI>());
  }
  // Objects called "UIRoot" at the root of the loaded scenes.
  int UIRootCount() {
    int n = 0;
    for (Engine::Scene* scene : app.World().LoadedScenes())
      for (Engine::Transform* root : scene->Roots())
        n += root->GetSceneObject().Name() == "UIRoot" && !root->GetSceneObject().IsDestroying();
    return n;
  }

  GameLogic::IBuildTowerUI& Hud() { return *Framework::GameEvent::Get<GameLogic::IBuildTowerUI>(); }
  GameLogic::IFinishUI& Finish() { return *Framework::GameEvent::Get<GameLogic::IFinishUI>(); }
  GameLogic::IRectWipeTransitionUI& Wipe() { return *Framework::GameEvent::Get<GameLogic::IRectWipeTransitionUI>(); }

  // Set before SetUp: a headless 540×960 window (drawing every frame, focus events); the
  // local player's avatar.
  bool withWindow = false;
  std::pair<int, int> windowSize{540, 960};
  std::string avatarUrl;
  TestApp app;
  App::UIInputDriver input{[this] { app.Step(); }};
  LogCapture log;
};

}  // namespace Testing
