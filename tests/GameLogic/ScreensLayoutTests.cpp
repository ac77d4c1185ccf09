#include "GameLogic/Screens/BuildTowerUI.h"
#include "GameLogic/Screens/FinishUI.h"
#include "GameLogic/Screens/LoginUI.h"
#include "GameLogic/Screens/MainMenuUI.h"
#include "GameLogic/Screens/PauseMenuUI.h"
#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "GameLogic/Screens/SettingMenuUI.h"
#include "GameLogic/Screens/TipsUI.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Render/RenderImage.h"
#include "Platform/Engine/SceneLoader.h"
#include "ScreensFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace GameLogic;
namespace fs = std::filesystem;

class ScreensLayoutTest : public Testing::ScreensTest {
 protected:
  ScreensLayoutTest() { withWindow = true; }
};

// What each screen finds by path: the control and the kind it must be.
enum class Kind { Image, Text, Button, Slider };
struct Control {
  const char* Path;
  Kind Type;
};
const std::map<std::string, std::vector<Control>> kControls = {
    {"BuildTowerUI",
     {{"m_btnTouch", Kind::Button},
      {"m_sliderCombo", Kind::Slider},
      {"m_sliderCombo/m_tmpComboValue", Kind::Text},
      {"m_imgHp", Kind::Image},
      {"m_textNumPeople", Kind::Text},
      {"m_btnPause", Kind::Button},
      {"Image/m_textNumHome", Kind::Text}}},
    {"FinishUI",
     {{"Panel/Panel/PanelHighes/m_textHighest", Kind::Text},
      {"Panel/Panel/PanelHistoricalHigh/m_textHistoricalHigh", Kind::Text},
      {"Panel/Panel/PanelCombo/m_textCombo", Kind::Text},
      {"Panel/m_btnAgain", Kind::Button},
      {"Panel/m_btnQuit", Kind::Button}}},
    {"RectWipeTransitionUI",
     {{"m_imgTop", Kind::Image},
      {"m_imgBottom", Kind::Image},
      {"m_imgLeft", Kind::Image},
      {"m_imgRight", Kind::Image}}},
    {"LoginUI", {{"m_imgBg", Kind::Image}, {"m_btnLogin", Kind::Button}}},
    {"MainMenuUI",
     {{"Panel/m_btnStart", Kind::Button},
      {"Panel/m_btnStartOnec", Kind::Button},
      {"Panel/m_btnLeaderboard", Kind::Button},
      {"Panel/m_btnSetting", Kind::Button}}},
    {"TipsUI", {{"m_btnTouch", Kind::Button}}},
    {"PauseMenuUI",
     {{"Panel/m_btnContinue", Kind::Button},
      {"Panel/Panel/m_sliderMusic", Kind::Slider},
      {"Panel/Panel/m_sliderAudio", Kind::Slider},
      {"Panel/m_btnQuit", Kind::Button}}},
    {"SettingMenuUI",
     {{"Panel/PanelMusic/m_sliderMusic", Kind::Slider},
      {"Panel/PanelAudio/m_sliderAudio", Kind::Slider},
      {"Panel/PanelInfo/Image/m_imgAvatar", Kind::Image},
      {"Panel/PanelInfo/m_textName", Kind::Text},
      {"Panel/PanelInfo/m_btnLogout", Kind::Button},
      {"Panel/m_btnBack", Kind::Button}}},
};

bool HasKind(Engine::SceneObject& o, Kind k) {
  switch (k) {
    case Kind::Image:
      return o.GetComponent<UI::Image>() != nullptr;
    case Kind::Text:
      return o.GetComponent<UI::Text>() != nullptr;
    case Kind::Button:
      return o.GetComponent<UI::Button>() != nullptr;
    case Kind::Slider:
      return o.GetComponent<UI::Slider>() != nullptr;
  }
  return false;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(ScreensLayoutTest, EveryLayoutLoadsOnLayerFiveWithACanvasAndTheControlsItsScreenFinds) {
  std::set<std::string> seen;
  for (const auto& entry : fs::directory_iterator(Testing::SourceAssetsDir() + "/UI")) {
    std::string file = entry.path().filename().string();
    std::string name = file.substr(0, file.find('.'));
    SCOPED_TRACE(file);
    Engine::SceneObject* root = nullptr;
    try {
      auto doc = Engine::SceneLoader::Parse(ReadFile(entry.path()), file);
      root = &app.World().Loader().BuildObject(doc, *doc, file, "", UIModule::UIRoot(), nullptr);
    } catch (const Engine::LoadError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    seen.insert(name);
    EXPECT_EQ(root->Layer(), 5);
    EXPECT_NE(root->GetComponent<UI::Canvas>(), nullptr);
    EXPECT_NE(root->GetComponent<UI::GraphicRaycaster>(), nullptr);
    auto it = kControls.find(name);
    if (it == kControls.end()) continue;
    for (const Control& c : it->second) {
      Engine::Transform* t = root->GetTransform().Find(c.Path);
      ASSERT_NE(t, nullptr) << c.Path;
      EXPECT_TRUE(HasKind(t->GetSceneObject(), c.Type)) << c.Path;
    }
    app.World().DestroyImmediate(*root);
  }
  for (const auto& [name, controls] : kControls) EXPECT_TRUE(seen.count(name)) << "no layout for " << name;
}

// Renders every window over the menu scene; with TS_SCREENSHOT_DIR set the frames are
// kept there as PNGs to look at.
TEST_F(ScreensLayoutTest, Screenshots) {
  const char* dir = std::getenv("TS_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "set TS_SCREENSHOT_DIR to write the screenshots";
  fs::create_directories(dir);
  auto shot = [&](const std::string& name) {
    app.Step();
    Engine::Renderer::Current().RequestScreenshot(std::string(dir) + "/" + name + ".png");
    app.Step();
  };
  shot("Scene");
  Show<RectWipeTransitionUI>();
  Show<LoginUI>();
  shot("LoginUI");
  Ui().CloseUI<LoginUI>();
  Show<MainMenuUI>();
  shot("MainMenuUI");
  Show<SettingMenuUI>();
  shot("SettingMenuUI");
  Ui().CloseUI<SettingMenuUI>();
  Ui().CloseUI<MainMenuUI>();
  Show<BuildTowerUI>();
  Hud().ReSet();
  Hud().ChangeHp(2);
  Hud().ChangeHomeCount(17);
  Hud().ChangeComboCount(3);
  app.StepSeconds(1.0);
  shot("BuildTowerUI");
  Show<TipsUI>();
  shot("TipsUI");
  Ui().CloseUI<TipsUI>();
  Show<PauseMenuUI>();
  shot("PauseMenuUI");
  Ui().CloseUI<PauseMenuUI>();
  Show<FinishUI>();
  Finish().Finish(35, 30, 6);
  shot("FinishUI");
  Wipe().WipeIn(nullptr);
  app.StepSeconds(0.2);
  shot("RectWipeTransitionUI_half");
  app.StepSeconds(0.3);
  shot("RectWipeTransitionUI_closed");
}

}  // namespace
