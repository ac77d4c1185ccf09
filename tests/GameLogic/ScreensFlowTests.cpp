/*
 * Drives the finish, main menu, tips and login windows with taps and events, then checks which
 * windows are open, what they show and what became of the build run. The wipe transition is opened
 * before each flow test because the again, quit and start buttons change the screen behind it.
 * Those tests tap, step until the windows have changed, and step again until the wipe's progress
 * is back to 0. The login background has a fixture of its own, since its test depends on the frame
 * length.
 */
#include "GameLogic/Screens/FinishUI.h"
#include "GameLogic/Screens/LoginUI.h"
#include "GameLogic/Screens/MainMenuUI.h"
#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "GameLogic/Screens/SettingMenuUI.h"
#include "GameLogic/Screens/TipsUI.h"
#include "Platform/Engine/Time.h"
#include "ScreensFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace GameLogic;

// The wipe transition is open, as the game entry leaves it.
class ScreensFlowTest : public Testing::ScreensTest {
 protected:
  // The base SetUp loads the scene and finds its UI root, so it has to run before a window can be
  // shown.
  void SetUp() override {
    ScreensTest::SetUp();
    wipe = Show<RectWipeTransitionUI>();
    ASSERT_NE(wipe, nullptr);
  }
  RectWipeTransitionUI* wipe = nullptr;
};

// ---- finish screen ---------------------------------------------------------------------

TEST_F(ScreensFlowTest, FinishLabelsShowRoomsBestAndComboInFloors) {
  struct Case {
    int32_t Rooms, Best, Combo;
    const char *RoomsText, *BestText, *ComboText;
    bool NewBest;  // the "新纪录!" ribbon
  };
  // The best label shows the Best passed in even when the run beat it (35 against 30 reads 30),
  // but with Best 0 and 12 rooms it reads 12. The ribbon needs strictly more rooms than Best, so
  // 30 against 30 and 0 against 0 leave it off.
  for (const Case& c :
       {Case{12, 0, 4, "12 层", "12 层", "4 层", true}, Case{35, 30, 6, "35 层", "30 层", "6 层", true},
        Case{0, 0, 0, "0 层", "0 层", "0 层", false}, Case{7, 40, 0, "7 层", "40 层", "0 层", false},
        Case{30, 30, 2, "30 层", "30 层", "2 层", false}}) {
    auto* finish = Show<FinishUI>();
    ASSERT_NE(finish, nullptr);
    Finish().Finish(c.Rooms, c.Best, c.Combo);
    SCOPED_TRACE(c.RoomsText);
    EXPECT_EQ(Child<UI::Text>(*finish, "Panel/Panel/PanelHighes/m_textHighest").GetText(), c.RoomsText);
    EXPECT_EQ(Child<UI::Text>(*finish, "Panel/Panel/PanelHistoricalHigh/m_textHistoricalHigh").GetText(), c.BestText);
    EXPECT_EQ(Child<UI::Text>(*finish, "Panel/Panel/PanelCombo/m_textCombo").GetText(), c.ComboText);
    EXPECT_EQ(finish->FindChild("Panel/Panel/Ribbon")->GetSceneObject().ActiveSelf(), c.NewBest);
    Ui().CloseUI<FinishUI>();
  }
}

TEST_F(ScreensFlowTest, AgainCoversTheScreenThenReplacesTheRunWithOneWithoutLimitAndUncovers) {
  auto* finish = Show<FinishUI>();
  Finish().Finish(9, 20, 2);
  Tap(Child<UI::Button>(*finish, "Panel/m_btnAgain"));
  EXPECT_TRUE(Ui().HasWindow<FinishUI>()) << "nothing changes before the screen is covered";
  // Waiting for the window to go, not for a fixed number of frames, lets the next check read the
  // wipe at the changeover, when it must be fully closed.
  ASSERT_TRUE(app.StepUntil([&] { return !Ui().HasWindow<FinishUI>(); }, 60));
  EXPECT_EQ(wipe->Progress(), 1.0f) << "the run changes behind the covered screen";
  ASSERT_TRUE(app.StepUntil([&] { return wipe->Progress() == 0.0f; }, 600));
  ExpectRunStartedWithoutLimit();
}

TEST_F(ScreensFlowTest, QuitGoesBackToTheMainMenuBehindTheWipeWithOneUIRoot) {
  auto* finish = Show<FinishUI>();
  Finish().Finish(9, 20, 2);
  Tap(Child<UI::Button>(*finish, "Panel/m_btnQuit"));
  ASSERT_TRUE(app.StepUntil([&] { return Ui().HasWindow<MainMenuUI>(); }, 600));
  EXPECT_FALSE(Ui().HasWindow<FinishUI>());
  ExpectRunDestroyed();
  ASSERT_TRUE(app.StepUntil([&] { return wipe->Progress() == 0.0f; }, 120));
  // The scene came again with a UI root of its own; the kept one is the only one left.
  app.Step();
  EXPECT_EQ(UIRootCount(), 1);
  EXPECT_TRUE(Window<MainMenuUI>()->Visible());
  // The menu has to hang under the UI root that UIModule holds, not under the one that came with
  // the reloaded scene.
  EXPECT_EQ(&Window<MainMenuUI>()->rootTransform()->Parent()->GetSceneObject(), &UIModule::UIRoot()->GetSceneObject());
}

// ---- main menu -------------------------------------------------------------------------

TEST_F(ScreensFlowTest, StartCoversTheScreenClosesTheMenuAndStartsOneRunWithoutLimit) {
  auto* menu = Show<MainMenuUI>();
  UI::Button& start = Child<UI::Button>(*menu, "Panel/m_btnStartOnec");
  Tap(start);
  Tap(start);  // a second press while the wipe closes in
  EXPECT_TRUE(Ui().HasWindow<MainMenuUI>());
  ASSERT_TRUE(app.StepUntil([&] { return !Ui().HasWindow<MainMenuUI>(); }, 60));
  EXPECT_EQ(wipe->Progress(), 1.0f);
  ASSERT_TRUE(app.StepUntil([&] { return wipe->Progress() == 0.0f; }, 600));
  // The extra second lets anything the second press set off run its course before the state is
  // checked.
  app.StepSeconds(1.0);
  ExpectRunStartedWithoutLimit();
  EXPECT_TRUE(Ui().HasWindow<TipsUI>()) << "a first run without room limit shows the tips";
}

TEST_F(ScreensFlowTest, MenuButtonsOpenTheLeaderboardAndTheSettings) {
  auto* menu = Show<MainMenuUI>();
  EXPECT_FALSE(Child<UI::Button>(*menu, "Panel/m_btnStart").GetSceneObject().ActiveInHierarchy())
      << "the plain start button is kept out of sight";
  Tap(Child<UI::Button>(*menu, "Panel/m_btnLeaderboard"));
  app.Step(2);
  EXPECT_TRUE(StoreSdk::Sdk::Current().Local()->Screen().IsOpen());
  // The leaderboard is closed and a frame stepped first, so that the settings button is tried
  // without that screen open.
  StoreSdk::Sdk::Current().Local()->Screen().Close();
  app.Step();

  Tap(Child<UI::Button>(*menu, "Panel/m_btnSetting"));
  // No further step is needed: a tap runs one frame for the press and one for the release, and the
  // window is expected to be open by then.
  auto* settings = Window<SettingMenuUI>();
  ASSERT_NE(settings, nullptr);
  EXPECT_GT(settings->Depth(), menu->Depth()) << "the settings window stands above the menu";
  EXPECT_TRUE(Ui().HasWindow<MainMenuUI>());
}

// ---- tips ------------------------------------------------------------------------------

TEST_F(ScreensFlowTest, ATapHidesTheTipsAtOnceAndTheyCloseTenSecondsLater) {
  auto* hud = Show<BuildTowerUI>();
  auto* tips = Show<TipsUI>();
  // The tips must lie above the HUD, or the tap would land on the HUD's own control and say
  // nothing about the tips.
  ASSERT_GT(tips->Depth(), hud->Depth());
  UI::Button& touch = Child<UI::Button>(*tips, "m_btnTouch");
  Tap(touch);
  EXPECT_TRUE(tips->IsHide());
  EXPECT_FALSE(tips->Visible());
  // Taps reach the HUD's drop control again.
  UI::Graphic* hit = UI::UISystem::Current().RaycastTop({270, 480});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(&hit->GetSceneObject(), &Child<UI::Button>(*hud, "m_btnTouch").GetSceneObject());
  // The tap only hid the window, which stays open until its delay has passed. The 0.1 s beyond ten
  // seconds is a margin of six frames at 1/60 s.
  app.StepSeconds(10.1);
  EXPECT_FALSE(Ui().HasWindow<TipsUI>());
}

// ---- login -----------------------------------------------------------------------------

TEST_F(ScreensFlowTest, EachPressOfTheLoginButtonStartsASignIn) {
  auto* login = Show<LoginUI>();
  UI::Button& button = Child<UI::Button>(*login, "m_btnLogin");
  Tap(button);
  Tap(button);
  // Success lines in the captured log are counted because two presses must give two sign-ins, not
  // one merged sign-in.
  ASSERT_TRUE(app.StepUntil([&] { return log.Count("登录成功") == 2; }, 120));
  ASSERT_TRUE(PlatformSdkMgr::UserInfo);
  EXPECT_EQ(PlatformSdkMgr::UserInfo->Name, "小楼");
  EXPECT_TRUE(Ui().HasWindow<LoginUI>()) << "the sign-in flow closes the window, not the window itself";
}

// Frames of 2π/360 s, so that game time reaches exactly 2π.
class ScreensLoginDriftTest : public Testing::ScreensTest {
 protected:
  ScreensLoginDriftTest() : ScreensTest(2 * std::numbers::pi / 360) {}
};

TEST_F(ScreensLoginDriftTest, TheBackgroundCirclesItsStartOnGameTime) {
  Engine::Time::SetTimeScale(0);  // game time stays at 0 for the first frame
  auto* login = Show<LoginUI>();
  Engine::Transform& bg = Child<UI::Image>(*login, "m_imgBg").GetTransform();
  // The start is read before a frame runs, because the first frame already moves the background by
  // (0, 1), even at game time 0.
  const Core::Vector3 start = bg.Position();
  app.Step();
  ASSERT_EQ(Engine::Time::Now(), 0.0);
  Core::Vector3 atZero = bg.Position() - start;
  EXPECT_NEAR(atZero.x, 0, 1e-4);
  EXPECT_NEAR(atZero.y, 1, 1e-4);
  EXPECT_NEAR(atZero.z, 0, 1e-4);

  // The frame at scale 0 added nothing to game time, so the 360 frames from here add up to 2π.
  Engine::Time::SetTimeScale(1);
  app.Step(360);
  ASSERT_NEAR(Engine::Time::Now(), 2 * std::numbers::pi, 1e-6);
  // The offset goes from (0, 1) at time 0 to (1, 0) at 2π, which fits (sin a, cos a) with a going
  // from 0 to π/2.
  Core::Vector3 atTwoPi = bg.Position() - start;
  EXPECT_NEAR(atTwoPi.x, std::sin(std::numbers::pi / 2), 1e-3);
  EXPECT_NEAR(atTwoPi.y, 0, 1e-3);
  // Layout passes in between keep the moved position.
  UI::UISystem::Current().LayoutAll();
  EXPECT_NEAR((bg.Position() - start).x, 1, 1e-3);
}

}  // namespace
