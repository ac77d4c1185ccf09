// A broken or missing file never leaves the player on a blank screen: the notice says what
// is broken and offers the way back to the menu (where there is one) and out.
#include "GameLogic/UI/BrokenFileUI.h"
#include "Platform/Engine/Application.h"
#include "Platform/Framework/LocalizationModule.h"
#include "Platform/Framework/Module.h"
#include "Platform/UI/Graphic.h"
#include "Scenarios/GameSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

const std::string kLogin = "GameLogic.LoginUI";
const std::string kMenu = "GameLogic.MainMenuUI";
const std::string kNotice = "GameLogic.BrokenFileUI";

// The repository's assets, linked file by file, with one file replaced (or left out when
// `content` is empty).
class BrokenAssets {
 public:
  // Mirrors the tree under the same relative paths. The iterator yields a directory before what is
  // in it, so each subfolder exists by the time its files are linked. `relative` is compared as a
  // path from the assets root, such as "UI/MainMenuUI.prefab.json".
  BrokenAssets(const std::string& relative, const std::string& content) {
    const fs::path source = Testing::SourceAssetsDir();
    for (const auto& e : fs::recursive_directory_iterator(source)) {
      const fs::path rel = fs::relative(e.path(), source);
      if (e.is_directory()) {
        fs::create_directories(Dir() / rel);
      } else if (rel != fs::path(relative)) {
        fs::create_symlink(e.path(), Dir() / rel);
      }
    }
    // The loop left this path unlinked, so the stream creates a new file. Through a link it would
    // overwrite the repository's own asset.
    if (!content.empty()) std::ofstream(Dir() / relative) << content;
  }
  fs::path Dir() const { return fs::path(_dir.Path()) / "Assets"; }

 private:
  Testing::TempDir _dir;
};

// A failed ASSERT returns from this helper only, not from the calling test, which then goes on to
// its own wait for a window.
void SignIn(Testing::GameSession& game) {
  game.Enter();
  ASSERT_TRUE(game.WaitForWindow(kLogin));
  ASSERT_TRUE(game.Tap(kLogin, "m_btnLogin"));
}

// The cast gives null both for no window and for a window of another class. The empty result then
// makes the callers' find() return npos, so the check fails instead of crashing.
std::string NoticeText() {
  auto* notice = dynamic_cast<GameLogic::BrokenFileUI*>(GameLogic::UIModule::Instance().GetWindow(kNotice));
  return notice ? notice->Message() : "";
}

}  // namespace

TEST(BrokenFileScenarioTest, ABrokenRunSceneOrRoomTemplateShowsTheNoticeAndTheMenuComesBack) {
  struct Case {
    std::string File, Content, Named;
  };
  // The first file is valid JSON with an unknown component type. The second has empty content, so
  // it is left out of the tree altogether.
  const std::vector<Case> cases = {
      {"Scenes/BuildTower.scene.json", R"({"objects": [{"name": "x", "components": [{"type": "Nope"}]}]})",
       "BuildTower.scene.json"},
      {"Prefabs/PF_HomeNodeBtm.prefab.json", "", "PF_HomeNodeBtm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    // Declared before the session so that it is destroyed after it: the game reads from this
    // folder as long as it runs.
    BrokenAssets assets(c.File, c.Content);
    Testing::GameSession game("", false, assets.Dir().string());
    SignIn(game);
    ASSERT_TRUE(game.WaitForWindow(kMenu));
    ASSERT_TRUE(game.Tap(kMenu, "Panel/m_btnStartOnec"));
    ASSERT_TRUE(game.WaitForWindow(kNotice));
    EXPECT_NE(NoticeText().find(c.Named), std::string::npos) << NoticeText();
    ASSERT_TRUE(game.Tap(kNotice, "Panel/m_btnMenu"));
    ASSERT_TRUE(game.WaitForWindow(kMenu)) << "the way back leads to the menu";
    EXPECT_EQ(game.Shown(kNotice), nullptr);
  }
}

TEST(BrokenFileScenarioTest, ABrokenWindowLayoutShowsTheNoticeAndQuitEndsTheGame) {
  // The text stops inside the open "children" array, so unlike the unknown type above this is not
  // even valid JSON.
  BrokenAssets assets("UI/SettingMenuUI.prefab.json", R"({"name": "SettingMenuUI", "children": [)");
  Testing::GameSession game("", false, assets.Dir().string());
  SignIn(game);
  // Set after sign-in, because the boot applies a language of its own, and before the notice
  // opens, because its intro is compared in English.
  Framework::ModuleSystem::Get<Framework::LocalizationModule>().SetLanguage(Framework::Language::English);
  ASSERT_TRUE(game.WaitForWindow(kMenu));
  ASSERT_TRUE(game.Tap(kMenu, "Panel/m_btnSetting"));
  ASSERT_TRUE(game.WaitForWindow(kNotice));
  EXPECT_NE(NoticeText().find("SettingMenuUI"), std::string::npos) << NoticeText();
  // Message() leaves out the intro, as the exact comparison below shows, so these words must come
  // from the description of the fault itself.
  EXPECT_NE(NoticeText().find("missing or broken"), std::string::npos) << NoticeText();
  // In English the intro is translated, the file's name and fault are
  // shown as they are.
  auto* notice = dynamic_cast<GameLogic::BrokenFileUI*>(GameLogic::UIModule::Instance().GetWindow(kNotice));
  ASSERT_TRUE(notice);
  auto* shown = notice->FindChildComponent<UI::Text>("Panel/m_textMessage");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->GetText(), "A file the game needs is missing or broken:\n" + NoticeText());
  EXPECT_FALSE(shown->Localized);
  // The main menu is intact here, so the notice still has its menu button, although this test
  // leaves by the other one.
  EXPECT_TRUE(game.ControlPosition(kNotice, "Panel/m_btnMenu"));
  ASSERT_TRUE(game.Tap(kNotice, "Panel/m_btnQuit"));
  EXPECT_TRUE(game.App().App().IsQuitting());
}

TEST(BrokenFileScenarioTest, ABrokenMainMenuOffersOnlyTheWayOut) {
  // This layout parses and has its canvas and panel, but none of the buttons. The fault is a
  // control the window looks for and does not find, and the message has to name both the window
  // class and the control's path.
  BrokenAssets assets("UI/MainMenuUI.prefab.json", R"({"name": "MainMenuUI", "components": [{"type": "Canvas"}],
    "children": [{"name": "Panel", "transform": {"type": "RectTransform"}}]})");
  Testing::GameSession game("", false, assets.Dir().string());
  SignIn(game);
  ASSERT_TRUE(game.WaitForWindow(kNotice));
  EXPECT_NE(NoticeText().find("GameLogic.MainMenuUI"), std::string::npos) << NoticeText();
  EXPECT_NE(NoticeText().find("no UI.Button at \"Panel/m_btnStart\""), std::string::npos) << NoticeText();
  EXPECT_FALSE(game.ControlPosition(kNotice, "Panel/m_btnMenu")) << "no menu to go back to";
  ASSERT_TRUE(game.Tap(kNotice, "Panel/m_btnQuit"));
  EXPECT_TRUE(game.App().App().IsQuitting());
}
