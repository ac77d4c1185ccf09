/*
 * Exercises the pause menu, the settings window and logout on a running app by tapping controls,
 * then reading back volumes, time scale, open windows and the log. The fixture first opens the
 * wipe window and sets known volumes; the tests then step frames until an expected state appears.
 * Waits are counted in frames of simulated time, except for avatar downloads, which are waited for
 * in real time. Tests that need a signed-in player call SignIn before they open the settings
 * window.
 */
#include "GameLogic/Screens/FinishUI.h"
#include "GameLogic/Screens/LoginUI.h"
#include "GameLogic/Screens/MainMenuUI.h"
#include "GameLogic/Screens/PauseMenuUI.h"
#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "GameLogic/Screens/SettingMenuUI.h"
#include "GameLogic/Screens/TipsUI.h"
#include "GameLogic/Screens/VolumeSettings.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/AudioModule.h"
#include "ScreensAvatarServer.h"
#include "ScreensFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace GameLogic;

class ScreensMenuTest : public Testing::ScreensTest {
 protected:
  // The two volumes differ, so a menu that mixed up the music and sound channels would fail. The
  // wipe is opened here because quitting and logging out are followed through its Progress().
  void SetUp() override {
    ScreensTest::SetUp();
    wipe = Show<RectWipeTransitionUI>();
    Audio().SetMusicVolume(0.6f);
    Audio().SetSoundVolume(0.25f);
  }
  Framework::AudioModule& Audio() { return *GameModule::Audio(); }
  // A press on the slider's track at a fraction of its length, as a finger would.
  void PressSlider(UI::Slider& slider, float at) {
    // The point is measured on FillArea, not on the slider's whole rectangle, so with a range of 0
    // to 1 a press at 0.3 gives a value of about 0.3. The 0.5 is the middle of the track's height.
    TapAt(ScreenPoint(*slider.GetTransform().Find("FillArea"), {at, 0.5f}));
  }
  // Steps with short sleeps until `done`, for answers that come over the network.
  bool StepUntilReal(const std::function<bool()>& done, double seconds = 10) {
    // The limit is wall-clock time, as a fixed number of steps could run out before a server has
    // answered. With half a millisecond of sleep per round, ten seconds allow at most about 20,000
    // steps.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      app.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // The condition is evaluated again here to tell success from a timeout, so it must be harmless
    // to call repeatedly.
    return done();
  }
  void SignIn() {
    PlatformSdkMgr::Login();
    // Success is read from the log, within 120 frames or 2 s. A failed ASSERT leaves only this
    // helper, so the calling test would carry on without a signed-in player.
    ASSERT_TRUE(app.StepUntil([&] { return log.Contains("登录成功"); }, 120));
  }

  // Kept across window changes and read long after SetUp, which relies on the wipe window staying
  // open while the menus around it close.
  RectWipeTransitionUI* wipe = nullptr;
};

// ---- pause menu ------------------------------------------------------------------------

TEST_F(ScreensMenuTest, PauseMenuShowsTheVolumesAndAMovedSliderSetsAndKeepsThem) {
  auto* pause = Show<PauseMenuUI>();
  UI::Slider& music = Child<UI::Slider>(*pause, "Panel/Panel/m_sliderMusic");
  UI::Slider& sound = Child<UI::Slider>(*pause, "Panel/Panel/m_sliderAudio");
  EXPECT_FLOAT_EQ(music.Value(), 0.6f);
  EXPECT_FLOAT_EQ(sound.Value(), 0.25f);
  EXPECT_EQ(music.MinValue(), 0.0f);
  EXPECT_EQ(music.MaxValue(), 1.0f);

  PressSlider(music, 0.3f);
  EXPECT_NEAR(music.Value(), 0.3f, 1e-3f);
  // Compared exactly, because the module must hold the slider's own value; the tolerance above
  // only covers where the press lands.
  EXPECT_EQ(Audio().MusicVolume(), music.Value()) << "the music channel follows at once";
  EXPECT_FLOAT_EQ(Audio().SoundVolume(), 0.25f);
  auto& settings = Core::StoredSettings::Shared();
  // The default of -1 lies outside the 0 to 1 range, so a key that was never stored cannot pass.
  EXPECT_EQ(settings.GetFloat(VolumeSettings::MusicVolumeKey, -1), music.Value());

  PressSlider(sound, 0.8f);
  EXPECT_NEAR(Audio().SoundVolume(), 0.8f, 1e-3f);
  EXPECT_EQ(settings.GetFloat(VolumeSettings::SoundVolumeKey, -1), Audio().SoundVolume());

  // Closing the menu writes the store: a fresh reader of the same file sees the volumes.
  Tap(Child<UI::Button>(*pause, "Panel/m_btnContinue"));
  EXPECT_FALSE(settings.HasUnsavedChanges());
  Core::StoredSettings reread;
  ASSERT_TRUE(reread.Open(settings.Path()));
  EXPECT_NEAR(reread.GetFloat(VolumeSettings::MusicVolumeKey, -1), 0.3f, 1e-3f);
  EXPECT_NEAR(reread.GetFloat(VolumeSettings::SoundVolumeKey, -1), 0.8f, 1e-3f);

  // Both menus read the audio module, so the settings window shows the same volumes.
  auto* again = Show<PauseMenuUI>();
  EXPECT_NEAR(Child<UI::Slider>(*again, "Panel/Panel/m_sliderMusic").Value(), 0.3f, 1e-3f);
  Ui().CloseUI<PauseMenuUI>();
  auto* setting = Show<SettingMenuUI>();
  EXPECT_NEAR(Child<UI::Slider>(*setting, "Panel/PanelMusic/m_sliderMusic").Value(), 0.3f, 1e-3f);
  EXPECT_NEAR(Child<UI::Slider>(*setting, "Panel/PanelAudio/m_sliderAudio").Value(), 0.8f, 1e-3f);
}

TEST_F(ScreensMenuTest, PauseMenuHoldsGameTimeAndGivesBackTheSpeedItFound) {
  // Half speed tells restoring the earlier scale apart from simply setting it to 1. It has to be
  // set before the menu opens, since opening brings the scale to 0.
  Engine::Time::SetTimeScale(0.5f);
  auto* pause = Show<PauseMenuUI>();
  EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
  Tap(Child<UI::Button>(*pause, "Panel/m_btnContinue"));
  EXPECT_FALSE(Ui().HasWindow<PauseMenuUI>());
  EXPECT_EQ(Engine::Time::TimeScale(), 0.5f);
}

TEST_F(ScreensMenuTest, QuitFromThePauseMenuRestoresTimeAndReturnsToTheMainMenuUnscored) {
  StartRun();
  Tap(Child<UI::Button>(*Window<BuildTowerUI>(), "m_btnPause"));
  auto* pause = Window<PauseMenuUI>();
  ASSERT_NE(pause, nullptr);
  ASSERT_EQ(Engine::Time::TimeScale(), 0.0f);

  Tap(Child<UI::Button>(*pause, "Panel/m_btnQuit"));
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f) << "time runs again before the way back";
  EXPECT_GT(wipe->Progress(), 0.0f);
  ASSERT_TRUE(app.StepUntil([&] { return Ui().HasWindow<MainMenuUI>(); }, 600));
  EXPECT_FALSE(Ui().HasWindow<PauseMenuUI>());
  ExpectRunDestroyed();
  ASSERT_TRUE(app.StepUntil([&] { return wipe->Progress() == 0.0f; }, 120));
  // Two more seconds give a late finish window or score submission time to appear; without them
  // the negative checks below would prove little.
  app.StepSeconds(2.0);
  EXPECT_FALSE(Ui().HasWindow<FinishUI>());
  EXPECT_FALSE(log.Contains("分数提交")) << "an abandoned run is not submitted";
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
  EXPECT_EQ(UIRootCount(), 1);
}

// ---- settings --------------------------------------------------------------------------

TEST_F(ScreensMenuTest, SettingsWithNobodySignedInKeepTheLayoutsNameAndPlaceholder) {
  auto* settings = Show<SettingMenuUI>();
  // The name is taken right after opening and again ten frames later, so a refresh that overwrote
  // the layout's text would be noticed.
  const std::string layoutName = Child<UI::Text>(*settings, "Panel/PanelInfo/m_textName").GetText();
  app.Step(10);
  EXPECT_EQ(Child<UI::Text>(*settings, "Panel/PanelInfo/m_textName").GetText(), layoutName);
  EXPECT_EQ(layoutName, "未登录");
  UI::Image& avatar = Child<UI::Image>(*settings, "Panel/PanelInfo/Image/m_imgAvatar");
  EXPECT_EQ(avatar.GetSprite(), nullptr);
  EXPECT_FALSE(avatar.IsActiveAndEnabled()) << "no picture: the placeholder behind it shows";
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 0u);

  Tap(Child<UI::Button>(*settings, "Panel/m_btnBack"));
  EXPECT_FALSE(Ui().HasWindow<SettingMenuUI>());
}

// The local player's avatar comes from a test server.
class ScreensAvatarTest : public ScreensMenuTest {
 protected:
  // A test of this class must call ScreensMenuTest::SetUp() itself after setting avatarUrl;
  // otherwise wipe stays null and the base fixture is never set up.
  void SetUp() override {}  // each test names the avatar first, then sets up
  Testing::AvatarServer server;
};

TEST_F(ScreensAvatarTest, SettingsShowTheSignedInNameAndAnAvatarThatCouldNotBeHadStaysEmpty) {
  avatarUrl = server.Url("/gone.png");
  ScreensMenuTest::SetUp();
  SignIn();
  auto* settings = Show<SettingMenuUI>();
  ASSERT_TRUE(StepUntilReal([&] { return log.Contains("头像下载失败"); }));
  // Two further frames, so a change made to the image just after the failure was logged would
  // still be seen.
  app.Step(2);
  EXPECT_EQ(Child<UI::Text>(*settings, "Panel/PanelInfo/m_textName").GetText(), "小楼");
  UI::Image& avatar = Child<UI::Image>(*settings, "Panel/PanelInfo/Image/m_imgAvatar");
  EXPECT_EQ(avatar.GetSprite(), nullptr);
  EXPECT_FALSE(avatar.IsActiveAndEnabled());
  // Exactly one error is expected, for the one failed download.
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 1u);
}

TEST_F(ScreensAvatarTest, SettingsShowTheDownloadedAvatar) {
  avatarUrl = server.Url("/me.png");
  ScreensMenuTest::SetUp();
  SignIn();
  auto* settings = Show<SettingMenuUI>();
  UI::Image& avatar = Child<UI::Image>(*settings, "Panel/PanelInfo/Image/m_imgAvatar");
  ASSERT_TRUE(StepUntilReal([&] { return avatar.GetSprite() != nullptr; }));
  EXPECT_EQ(avatar.GetSprite()->Tex->Width(), 8);
  EXPECT_TRUE(avatar.IsActiveAndEnabled());
  EXPECT_EQ(Child<UI::Text>(*settings, "Panel/PanelInfo/m_textName").GetText(), "小楼");

  // A refresh still under way when the window closes touches nothing of it.
  Ui().CloseUI<SettingMenuUI>();
  Show<SettingMenuUI>();
  Ui().CloseUI<SettingMenuUI>();
  // Half a second gives the interrupted refresh time to resume after its window is gone.
  app.StepSeconds(0.5);
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 0u);
}

TEST_F(ScreensMenuTest, LogoutShowsTheLoginWindowAndClosesTheMenuOverTheSameScene) {
  SignIn();
  auto* menu = Show<MainMenuUI>();
  Tap(Child<UI::Button>(*menu, "Panel/m_btnSetting"));
  auto* settings = Window<SettingMenuUI>();
  ASSERT_NE(settings, nullptr);
  Tap(Child<UI::Button>(*settings, "Panel/PanelInfo/m_btnLogout"));
  ASSERT_TRUE(app.StepUntil([&] { return Ui().HasWindow<LoginUI>(); }, 600));
  EXPECT_FALSE(Ui().HasWindow<MainMenuUI>());
  EXPECT_FALSE(Ui().HasWindow<SettingMenuUI>());
  EXPECT_TRUE(Ui().HasWindow<RectWipeTransitionUI>());
  EXPECT_NE(app.World().Find("/MenuBackdrop"), nullptr) << "the main menu's scene stays loaded";
  ASSERT_TRUE(app.StepUntil([&] { return wipe->Progress() == 0.0f; }, 120));
  // The check is started without awaiting it, and the three frames let it run before UserInfo is
  // read.
  PlatformSdkMgr::CheckLogin().Forget();
  app.Step(3);
  EXPECT_FALSE(PlatformSdkMgr::UserInfo) << "signed out";

  // Signing in again leads back to the main menu (and ends the flow's wait for a login).
  Tap(Child<UI::Button>(*Window<LoginUI>(), "m_btnLogin"));
  ASSERT_TRUE(app.StepUntil([&] { return Ui().HasWindow<MainMenuUI>(); }, 600));
  // The login window may outlast the main menu's arrival, so its absence is checked a second
  // later.
  app.StepSeconds(1.0);
  EXPECT_FALSE(Ui().HasWindow<LoginUI>());
}

}  // namespace
