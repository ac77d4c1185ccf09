// A desktop player's controls and languages, driven through keys, pads and taps and read
// from what is drawn, played and stored.
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Audio/AudioDevice.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Framework/LocalizationModule.h"
#include "Platform/Framework/Module.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/UISystem.h"
#include "Scenarios/GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

const std::string kLogin = "GameLogic.LoginUI";
const std::string kMenu = "GameLogic.MainMenuUI";
const std::string kSettings = "GameLogic.SettingMenuUI";
const std::string kPause = "GameLogic.PauseMenuUI";
const std::string kHud = "GameLogic.BuildTowerUI";
const std::string kTips = "GameLogic.TipsUI";

// Every text the UI would draw this frame.
std::vector<std::string> DrawnTexts() {
  UI::DrawList list;
  UI::UISystem::Current().BuildDrawList(list);
  std::vector<std::string> texts;
  for (const auto& item : list.Items)
    if (item.Type == UI::DrawItem::Kind::Text) texts.push_back(item.Text.Utf8);
  return texts;
}

// Matches a whole text, not a part of one: "Settings" is not found in a longer label that contains
// it.
bool Drawn(const std::string& text) {
  auto texts = DrawnTexts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Runs two frames, so the press has been handled when the caller looks. A check that needs the
// very frame of the press injects the key itself.
void PressKey(Testing::GameSession& game, SDL_Keycode key) {
  Engine::Input::Current().InjectKeyPress(key);
  game.Step(2);
}

// Counts the click voices present at this moment. They end in real time, not game time, so a
// caller compares with a count taken just before its press.
size_t ClickVoices() {
  size_t n = 0;
  for (const auto& v : Engine::AudioDevice::Current().Voices(Engine::AudioChannel::UISound))
    if (v.Clip == "sounds_click") ++n;
  return n;
}

// Works for a fresh player only: with a stored sign-in the login window does not open and the
// first wait fails.
void ToMenu(Testing::GameSession& game) {
  game.Enter();
  ASSERT_TRUE(game.WaitForWindow(kLogin));
  ASSERT_TRUE(game.Tap(kLogin, "m_btnLogin"));
  ASSERT_TRUE(game.WaitForWindow(kMenu));
  game.StepSeconds(1.0);
}

}  // namespace

TEST(DesktopScenarioTest, TheLanguageChoiceChangesEveryTextAtOnceAndIsKeptForTheNextLaunch) {
  // Declared outside the block so that the folder outlives the first session. Passing the same
  // path again is what makes the later session a second launch by the same player.
  Testing::TempDir data;
  {
    Testing::GameSession game(data.Path());
    // A fixed start makes the button's cycle predictable: the first tap gives Traditional Chinese,
    // the second English.
    Framework::ModuleSystem::Get<Framework::LocalizationModule>().SetLanguage(Framework::Language::ChineseSimplified);
    ToMenu(game);
    EXPECT_TRUE(Drawn("开始游戏"));
    ASSERT_TRUE(game.Tap(kMenu, "Panel/m_btnSetting"));
    ASSERT_TRUE(game.WaitForWindow(kSettings));
    game.StepSeconds(0.5);
    EXPECT_TRUE(Drawn("简体中文"));
    EXPECT_TRUE(Drawn("设置"));
    ASSERT_TRUE(game.Tap(kSettings, "Panel/PanelLanguage/m_btnLanguage"));
    game.Step(2);
    // The language's own name, the title and a row label are all checked while the window stays
    // open, so texts already on screen must change without being reopened.
    EXPECT_TRUE(Drawn("繁體中文"));
    EXPECT_TRUE(Drawn("設定"));
    EXPECT_TRUE(Drawn("音樂"));
    // Read right after the tap, with the settings still open: the choice is stored at once, not
    // when the window or the game closes.
    EXPECT_EQ(Core::StoredSettings::Shared().GetString("Setting.Language"), "ChineseTraditional");
    ASSERT_TRUE(game.Tap(kSettings, "Panel/PanelLanguage/m_btnLanguage"));
    game.Step(2);
    EXPECT_TRUE(Drawn("English"));
    EXPECT_TRUE(Drawn("Settings"));
    EXPECT_TRUE(Drawn("Music"));
    // The new texts alone would not show that the old ones are gone.
    EXPECT_FALSE(Drawn("设置"));
    EXPECT_EQ(Core::StoredSettings::Shared().GetString("Setting.Language"), "English");
  }
  Testing::GameSession again(data.Path());
  again.Enter();
  ASSERT_TRUE(again.WaitForWindow(kMenu)) << "a second launch goes straight to the menu";
  again.StepSeconds(1.0);
  EXPECT_TRUE(Drawn("Start game"));
  EXPECT_FALSE(Drawn("开始游戏"));
}

TEST(DesktopScenarioTest, KeysMoveAVisibleFocusPressButtonsWithTheClickSoundAndEscapeBacksOut) {
  Testing::GameSession game;
  ToMenu(game);
  auto& ui = UI::UISystem::Current();
  EXPECT_EQ(ui.Focused(), nullptr) << "no focus until the keyboard is used";
  size_t quadsBefore = 0, quadsAfter = 0;
  {
    UI::DrawList list;
    ui.BuildDrawList(list);
    quadsBefore = list.Items.size();
  }
  PressKey(game, SDLK_TAB);
  ASSERT_NE(ui.Focused(), nullptr);
  {
    UI::DrawList list;
    ui.BuildDrawList(list);
    quadsAfter = list.Items.size();
  }
  // The lists count every item drawn, so only the Tab press may come between them: anything else
  // appearing or vanishing would shift the difference of four.
  EXPECT_EQ(quadsAfter, quadsBefore + 4) << "the focus ring is drawn";
  // Down to the settings button (the last one), then Enter.
  for (int i = 0; i < 8 && ui.Focused() && ui.Focused()->GetSceneObject().Name() != "m_btnSetting"; ++i)
    PressKey(game, SDLK_DOWN);
  // The loop above ends on the settings button, after eight presses or when focus is lost. These
  // two checks tell which it was.
  ASSERT_NE(ui.Focused(), nullptr);
  ASSERT_EQ(ui.Focused()->GetSceneObject().Name(), "m_btnSetting");
  // The sign-in button's click (50 ms of real time) may still be playing on a fast machine.
  for (int i = 0; i < 100 && ClickVoices() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The wait above gives up after 100 sleeps of 5 ms, half a second, so the count is read again
  // rather than taken to be zero.
  size_t clicks = ClickVoices();
  // Checked in the frame of the press: the click is 50 ms of real time.
  Engine::Input::Current().InjectKey(SDLK_RETURN, true);
  game.Step();
  EXPECT_EQ(ClickVoices(), clicks + 1) << "the click sound plays on the UI channel";
  // Press and release are injected apart so that just one frame runs before the voices are
  // counted.
  Engine::Input::Current().InjectKey(SDLK_RETURN, false);
  game.Step();
  ASSERT_TRUE(game.WaitForWindow(kSettings));
  game.StepSeconds(0.5);
  PressKey(game, SDLK_ESCAPE);
  game.StepSeconds(0.5);
  EXPECT_EQ(game.Shown(kSettings), nullptr) << "Escape backs out of the settings";
  EXPECT_NE(game.Shown(kMenu), nullptr);
}

TEST(DesktopScenarioTest, SpaceDismissesTheTipsWithoutDroppingAndEscapeAndThePadsStartPause) {
  Testing::LogCapture log;
  Testing::GameSession game;
  ToMenu(game);
  ASSERT_TRUE(game.Tap(kMenu, "Panel/m_btnStartOnec"));
  ASSERT_TRUE(game.WaitForWindow(kHud));
  ASSERT_TRUE(game.WaitForWindow(kTips));
  auto& run = GameLogic::BuildTowerSystem::Instance();
  // A room must be hanging, ready to drop, before Space is pressed. Otherwise the zero count of
  // drops below would prove nothing. The limit of 600 frames is ten seconds at 60 frames a second.
  ASSERT_TRUE(game.App().StepUntil([&] { return run.Steps == GameLogic::ESteps::WaitDrop; }, 600));
  PressKey(game, SDLK_SPACE);
  game.StepSeconds(0.5);
  EXPECT_EQ(game.Shown(kTips), nullptr) << "Space dismisses the tips";
  EXPECT_EQ(log.Count("开始丢落"), 0u) << "and does not also drop a room";
  PressKey(game, SDLK_SPACE);
  ASSERT_TRUE(game.App().StepUntil([&] { return log.Count("开始丢落") == 1; }, 60)) << "the next Space drops";

  // Waits for the next room to hang, so that the Space under the pause menu has something it could
  // drop. The count staying at one then shows that the menu held it back.
  ASSERT_TRUE(game.App().StepUntil([&] { return run.Steps == GameLogic::ESteps::WaitDrop; }, 600));
  PressKey(game, SDLK_ESCAPE);
  ASSERT_TRUE(game.WaitForWindow(kPause));
  PressKey(game, SDLK_SPACE);
  EXPECT_EQ(log.Count("开始丢落"), 1u) << "no drop under the pause menu";
  PressKey(game, SDLK_ESCAPE);
  game.StepSeconds(0.5);
  EXPECT_EQ(game.Shown(kPause), nullptr) << "Escape closes the pause menu";
  // The button is held for one frame and then let go, and the wait for the window runs the frames
  // that follow.
  Engine::Input::Current().InjectGamepadButton(SDL_CONTROLLER_BUTTON_START, true);
  game.Step();
  Engine::Input::Current().InjectGamepadButton(SDL_CONTROLLER_BUTTON_START, false);
  ASSERT_TRUE(game.WaitForWindow(kPause)) << "the pad's start button pauses";
}
