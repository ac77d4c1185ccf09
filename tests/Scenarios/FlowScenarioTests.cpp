// The game from launch to exit, driven through input and read from the screen, the
// audio and the log.
#include "App/Autoplay.h"
#include "App/Startup.h"
#include "GameLogic/Core/SingletonSystem.h"
#include "GameLogic/Events/WindowNames.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Gameplay/HomeSwingCtrl.h"
#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Audio/AudioDevice.h"
#include "Platform/Engine/Render/SpriteRenderer.h"
#include "Platform/Engine/Sdl.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/AudioModule.h"
#include "Platform/Framework/Module.h"
#include "Platform/UI/Selectable.h"
#include "Scenarios/GameSession.h"

#include <gtest/gtest.h>

namespace {

using namespace GameLogic::WindowNames;

std::string PlayingMusic() {
  for (const auto& v : Engine::AudioDevice::Current().Voices(Engine::AudioChannel::Music))
    if (!v.FadingOut) return v.Clip;
  return "";
}

}  // namespace

TEST(FlowScenarioTest, FirstLaunchSignsInUnderTheWipeAndASecondLaunchGoesStraightToTheMenu) {
  Testing::TempDir data;
  {
    Testing::LogCapture log;
    Testing::GameSession game(data.Path());
    game.Enter();
    ASSERT_TRUE(game.WaitForWindow(kLogin));
    EXPECT_NE(game.Shown(kRectWipe), nullptr) << "the wipe stays open above everything";
    EXPECT_EQ(game.Shown(kMainMenu), nullptr);
    ASSERT_TRUE(game.Tap(kLogin, "m_btnLogin"));
    ASSERT_TRUE(game.WaitForWindow(kMainMenu));
    game.StepSeconds(1.0);
    EXPECT_EQ(game.Shown(kLogin), nullptr) << "the login window closed behind the wipe";
    EXPECT_EQ(PlayingMusic(), "music_menu_main");
    EXPECT_EQ(log.Count("登录成功，当前用户 ID："), 1u);
    // The player turns the music down in the settings; it is kept for the next launch.
    ASSERT_TRUE(game.Tap(kMainMenu, "Panel/m_btnSetting"));
    ASSERT_TRUE(game.WaitForWindow(kSettingMenu));
    auto* slider = game.Shown(kSettingMenu)
                       ->FindChildComponent<UI::Slider>("Panel/PanelMusic/m_sliderMusic");
    ASSERT_NE(slider, nullptr);
    slider->SetValue(0.3f);
    EXPECT_FLOAT_EQ(Framework::ModuleSystem::Get<Framework::AudioModule>().MusicVolume(), 0.3f);
    ASSERT_TRUE(game.Tap(kSettingMenu, "Panel/m_btnBack"));
  }
  Testing::LogCapture log;
  Testing::GameSession again(data.Path());
  EXPECT_FLOAT_EQ(Framework::ModuleSystem::Get<Framework::AudioModule>().MusicVolume(), 0.3f)
      << "the stored volume is applied at launch";
  again.Enter();
  ASSERT_TRUE(again.WaitForWindow(kMainMenu));
  EXPECT_EQ(log.Count("获取用户信息成功，当前用户 ID："), 1u);
  EXPECT_EQ(GameLogic::UIModule::Instance().GetWindow(kLogin), nullptr) << "no login window on a second launch";
}

TEST(FlowScenarioTest, TwoLoginSuccessesSwitchScenesOnce) {
  Testing::LogCapture log;
  Testing::GameSession game;
  game.Enter();
  ASSERT_TRUE(game.WaitForWindow(kLogin));
  size_t before = log.Count("Scene 'MainUI' loaded");
  GameLogic::PlatformSdkMgr::OnLoginSuccess.Raise();
  GameLogic::PlatformSdkMgr::OnLoginSuccess.Raise();
  ASSERT_TRUE(game.WaitForWindow(kMainMenu));
  game.StepSeconds(2.0);
  EXPECT_EQ(log.Count("Scene 'MainUI' loaded") - before, 1u);
}

TEST(FlowScenarioTest, PausingOnTheTenthRoomStopsTimeAndQuittingSubmitsNoScore) {
  Testing::LogCapture log;
  Testing::GameSession game;
  game.Enter();
  ASSERT_TRUE(game.WaitForWindow(kLogin));
  ASSERT_TRUE(game.Tap(kLogin, "m_btnLogin"));
  ASSERT_TRUE(game.WaitForWindow(kMainMenu));
  game.StepSeconds(1.0);
  ASSERT_TRUE(game.Tap(kMainMenu, "Panel/m_btnStartOnec"));
  ASSERT_TRUE(game.WaitForWindow(kBuildTower));
  // The first run shows the tips over the HUD; a tap puts them away.
  ASSERT_TRUE(game.WaitForWindow(kTips));
  ASSERT_TRUE(game.Tap(kTips, "m_btnTouch"));
  auto& run = GameLogic::BuildTowerSystem::Instance();
  // Place nine rooms by landing them straight on top (the run's own landing path).
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(game.App().StepUntil([&] { return run.Steps == GameLogic::ESteps::WaitDrop; }, 600));
    run.OnDrop();
    run.OnDropSuccess(0.0f);
  }
  ASSERT_TRUE(game.App().StepUntil([&] { return run.Steps == GameLogic::ESteps::WaitDrop; }, 600));
  EXPECT_EQ(run.CurHomeCount, 9);
  ASSERT_TRUE(game.Tap(kBuildTower, "m_btnPause"));
  ASSERT_TRUE(game.WaitForWindow(kPauseMenu));
  double t = Engine::Time::Now();
  game.StepSeconds(2.0);
  EXPECT_DOUBLE_EQ(Engine::Time::Now(), t) << "game time stands still under the pause menu";
  ASSERT_TRUE(game.Tap(kPauseMenu, "Panel/m_btnContinue"));
  game.StepSeconds(0.5);
  EXPECT_GT(Engine::Time::Now(), t);
  ASSERT_TRUE(game.Tap(kBuildTower, "m_btnPause"));
  ASSERT_TRUE(game.WaitForWindow(kPauseMenu));
  ASSERT_TRUE(game.Tap(kPauseMenu, "Panel/m_btnQuit"));
  ASSERT_TRUE(game.WaitForWindow(kMainMenu));
  game.StepSeconds(2.0);
  EXPECT_EQ(run.Steps, GameLogic::ESteps::None);
  EXPECT_EQ(log.Count("分数提交"), 0u) << "an abandoned run is not scored";
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
}

TEST(FlowScenarioTest, ClosingTheWindowReleasesEverythingAndExitsCleanly) {
  Testing::LogCapture log;
  Testing::GameSession game("", /*openWindow=*/true);
  game.Enter();
  ASSERT_TRUE(game.WaitForWindow(kLogin));
  EXPECT_GT(GameLogic::SingletonSystem::SingletonCount(), 0u);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Engine::SdlSystem::Current().Dispatch(quit);
  int code = game.App().App().Run();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(log.Count("======= Release GameApp ======="), 1u);
  EXPECT_EQ(GameLogic::SingletonSystem::SingletonCount(), 0u);
  EXPECT_FALSE(GameLogic::UIModule::IsValid());
}

// The first frames show the wipe over plain night (the menu's backdrop waits for the
// menu); the menu's quit button then ends the game the way closing the window does.
TEST(FlowScenarioTest, TheBackdropWaitsForTheMenuWhoseQuitButtonClosesTheGameLikeTheWindow) {
  Testing::LogCapture log;
  Testing::GameSession game("", /*openWindow=*/true);
  game.Enter();
  auto backdropShown = [] {
    Engine::SceneObject* o = Engine::World::Current().Find("MenuBackdrop");
    auto* sprite = o ? o->GetComponent<Engine::SpriteRenderer>() : nullptr;
    return sprite && sprite->IsActiveAndEnabled();
  };
  game.Step(2);
  EXPECT_FALSE(backdropShown()) << "the menu's backdrop flashes before the wipe";
  ASSERT_TRUE(game.WaitForWindow(kLogin));
  EXPECT_FALSE(backdropShown());
  ASSERT_TRUE(game.Tap(kLogin, "m_btnLogin"));
  ASSERT_TRUE(game.WaitForWindow(kMainMenu));
  game.Step();
  EXPECT_TRUE(backdropShown());
  ASSERT_TRUE(game.Tap(kMainMenu, "m_btnQuit"));
  int code = game.App().App().Run();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(log.Count("======= Release GameApp ======="), 1u);
  EXPECT_EQ(GameLogic::SingletonSystem::SingletonCount(), 0u);
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 0u);
}

TEST(FlowScenarioTest, TheBotPlaysAWholeRunThroughInputAndClosesTheGame) {
  Testing::LogCapture log;
  Testing::GameSession game;
  game.Enter();
  App::AutoplayOptions options;
  options.Skill = 0.7f;
  options.Runs = 1;
  options.Seed = 11;
  App::Autoplay bot(options);
  Core::Random::Shared().Seed(11);
  // Sign-in, menu, a whole run until the lives are gone, the finish screen, back to the
  // menu: a few minutes of game time.
  bool quit = game.App().StepUntil([&] { return game.App().App().IsQuitting(); }, 60 * 60 * 12);
  ASSERT_TRUE(quit) << "the bot did not finish its run";
  EXPECT_EQ(bot.RunsFinished(), 1);
  EXPECT_GE(log.Count("[BuildTowerSystem] 放置成功，偏移: "), 2u);
  EXPECT_GE(log.Count("[BuildTowerSystem] 开始丢落: "), 4u);
  EXPECT_EQ(log.Count("分数提交成功"), 1u) << "a first run's count is a new best";
  EXPECT_NE(game.Shown(kMainMenu), nullptr) << "the bot went back to the menu before closing";
}

// Every autoplayed run ends: a bot whose tower leans out of the crane's reach drops at its
// best moment after a few swings instead of waiting for a good one forever.
TEST(FlowScenarioTest, EveryAutoplayedRunEndsWhateverTheSeedAndSkill) {
  const std::pair<uint64_t, float> cases[] = {{7, 0.8f}, {3, 1.0f}, {21, 0.5f}, {5, 0.0f}};
  for (auto [seed, skill] : cases) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", skill " + std::to_string(skill));
    Testing::LogCapture log;
    Testing::GameSession game;
    Core::Random::Shared().Seed(seed);
    App::AutoplayOptions options;
    options.Skill = skill;
    options.Seed = seed;
    options.StartedInRun = true;
    App::Autoplay bot(options);
    App::EnterRunDirectly();
    // How long a room hung on the crane before the bot let go, the longest of the run.
    double hangingSince = -1, longestHang = 0;
    auto watch = [&] {
      const bool hanging = GameLogic::BuildTowerSystem::IsValid() &&
                           GameLogic::BuildTowerSystem::Instance().Steps == GameLogic::ESteps::WaitDrop;
      if (!hanging) {
        hangingSince = -1;
      } else if (hangingSince < 0) {
        hangingSince = Engine::Time::Now();
      } else {
        longestHang = std::max(longestHang, Engine::Time::Now() - hangingSince);
      }
      return game.App().App().IsQuitting();
    };
    // 20 minutes of game time is far more than any run needs once drops are bounded.
    ASSERT_TRUE(game.App().StepUntil(watch, 60 * 60 * 20)) << "the run did not end";
    const double swing = 2 * 3.14159265 / GameLogic::HomeSwingCtrl::SwingSpeed;
    EXPECT_LT(longestHang, 4 * swing) << "a room hung for more than a few swings";
    EXPECT_EQ(bot.RunsFinished(), 1);
    EXPECT_GE(log.Count("[BuildTowerSystem] 开始丢落: "), log.Count("[BuildTowerSystem] 放置成功，偏移: ") + 3u)
        << "it ended by losing the lives (more than three when some came back)";
  }
}
