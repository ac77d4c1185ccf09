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
#include "Platform/Engine/Screen.h"
#include "ScreensFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace GameLogic;
namespace fs = std::filesystem;

class ScreensLayoutTest : public Testing::ScreensTest {};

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
      {"Panel/m_btnSetting", Kind::Button},
      {"m_btnQuit", Kind::Button}}},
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
    EXPECT_NE(root->GetComponent<UI::Raycaster>(), nullptr);
    auto it = kControls.find(name);
    if (it == kControls.end()) continue;
    for (const Control& c : it->second) {
      Engine::Transform* t = root->GetTransform().Find(c.Path);
      ASSERT_NE(t, nullptr) << c.Path;
      EXPECT_TRUE(HasKind(t->GetSceneObject(), c.Type)) << c.Path;
    }
    app.World().DestroyImmediate(*root);
  }
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 0u) << "every picture the layouts name exists";
  for (const auto& [name, controls] : kControls) EXPECT_TRUE(seen.count(name)) << "no layout for " << name;
}

// Every window opened through the UI module, each at its place in the stack.
struct Opened {
  std::string Name;
  UIWindow* Window;
};

class ScreensOnScreenTest : public Testing::ScreensTest {
 protected:
  std::vector<Opened> OpenAll() {
    std::vector<Opened> out;
    out.push_back({"RectWipeTransitionUI", Show<RectWipeTransitionUI>()});
    out.push_back({"LoginUI", Show<LoginUI>()});
    out.push_back({"MainMenuUI", Show<MainMenuUI>()});
    out.push_back({"SettingMenuUI", Show<SettingMenuUI>()});
    out.push_back({"BuildTowerUI", Show<BuildTowerUI>()});
    Hud().ChangeComboCount(3);  // the combo bar shows only during a combo
    out.push_back({"TipsUI", Show<TipsUI>()});
    out.push_back({"PauseMenuUI", Show<PauseMenuUI>()});
    out.push_back({"FinishUI", Show<FinishUI>()});
    return out;
  }
};

// On the portrait 540×960 window, a taller phone and a 3:4 tablet, every picture and
// label of every window lies on the screen.
TEST_F(ScreensOnScreenTest, EveryControlStaysOnTheScreenAtEveryAspectRatio) {
  std::vector<Opened> windows = OpenAll();
  for (auto [w, h] : {std::pair{540, 960}, std::pair{600, 1300}, std::pair{768, 1024}, std::pair{1080, 1920}}) {
    Engine::Screen::SetSize(w, h);
    UI::UISystem::Current().LayoutAll();
    for (const Opened& o : windows) {
      ASSERT_NE(o.Window, nullptr) << o.Name;
      ASSERT_TRUE(o.Window->IsPrepare()) << o.Name;
      for (UI::Graphic* g : o.Window->rootObject()->GetComponentsInChildren<UI::Graphic>()) {
        auto* rect = g->Rect();
        Core::Vector3 c[4];
        rect->GetWorldCorners(c);
        UI::Canvas& canvas = g->GetCanvas()->RootCanvas();
        Core::Vector2 lo = canvas.WorldToScreen(c[0]), hi = canvas.WorldToScreen(c[2]);
        SCOPED_TRACE(o.Name + "/" + g->GetSceneObject().Name() + " at " + std::to_string(w) + "x" + std::to_string(h));
        EXPECT_GE(lo.x, -1.0f);
        EXPECT_GE(lo.y, -1.0f);
        EXPECT_LE(hi.x, w + 1.0f);
        EXPECT_LE(hi.y, h + 1.0f);
        // Nothing of a window is squeezed to nothing.
        if (rect->LossyScale().x > 0 && rect->LossyScale().y > 0) {
          EXPECT_GT(hi.x - lo.x, 1.0f);
          EXPECT_GT(hi.y - lo.y, 1.0f);
        }
      }
    }
  }
  Engine::Screen::SetSize(540, 960);
}

// Renders every window over the menu scene, each at its main control: that spot looks
// different from the bare scene. With TS_SCREENSHOT_DIR set the frames are kept there.
class ScreensDrawTest : public ScreensOnScreenTest {
 protected:
  ScreensDrawTest() { withWindow = true; }
  Engine::RenderImage Capture(const std::string& name) {
    Engine::RenderImage out;
    Engine::Renderer::Current().RequestCapture(0, [&](const Engine::RenderImage& image) { out.CopyFrom(image); });
    app.Step();
    if (const char* dir = std::getenv("TS_SCREENSHOT_DIR")) {
      fs::create_directories(dir);
      out.SavePng(std::string(dir) + "/" + name + ".png");
    }
    return out;
  }
};

TEST_F(ScreensDrawTest, EveryWindowDrawsItsMainControlOverTheMenuScene) {
  const std::map<std::string, std::string> mainControl = {{"LoginUI", "m_btnLogin"},
                                                          {"MainMenuUI", "Panel/m_btnStartOnec"},
                                                          {"SettingMenuUI", "Panel/m_btnBack"},
                                                          {"BuildTowerUI", "m_imgHp/Heart1"},
                                                          {"TipsUI", "Hand"},
                                                          {"PauseMenuUI", "Panel/m_btnContinue"},
                                                          {"FinishUI", "Panel/m_btnAgain"}};
  std::vector<Opened> windows = OpenAll();
  Hud().ChangeHomeCount(17);
  Finish().Finish(35, 30, 6);
  // One window at a time, on top of the scene (with the menu open, so its backdrop shows).
  for (const Opened& o : windows) o.Window->SetVisible(false);
  app.Step();
  Engine::RenderImage bare = Capture("Scene");
  for (const Opened& o : windows) {
    auto it = mainControl.find(o.Name);
    if (it == mainControl.end()) continue;
    o.Window->SetVisible(true);
    Engine::RenderImage frame = Capture(o.Name);
    Core::Vector2 p = ScreenPoint(*o.Window->FindChild(it->second));
    Engine::Pixel before = bare.AtScreen(int(p.x), int(p.y)), now = frame.AtScreen(int(p.x), int(p.y));
    int diff = std::abs(before.R - now.R) + std::abs(before.G - now.G) + std::abs(before.B - now.B);
    EXPECT_GT(diff, 60) << o.Name << " at " << it->second;
    o.Window->SetVisible(false);
  }
  // The wipe, half and fully closed over the finish screen.
  windows.back().Window->SetVisible(true);
  windows.front().Window->SetVisible(true);
  Wipe().WipeIn(nullptr);
  app.StepSeconds(0.15);
  Engine::RenderImage half = Capture("RectWipeTransitionUI_half");
  // Closing in, the bars reach the very edges of the screen, and the middle is still open.
  const Engine::Pixel bar = half.AtScreen(3, 3);
  for (auto [x, y] : {std::pair{0, 480}, std::pair{539, 480}, std::pair{270, 0}, std::pair{270, 959}}) {
    Engine::Pixel p = half.AtScreen(x, y);
    EXPECT_TRUE(p.R == bar.R && p.G == bar.G && p.B == bar.B) << x << "," << y;
  }
  Engine::Pixel middle = half.AtScreen(270, 480);
  EXPECT_FALSE(middle.R == bar.R && middle.G == bar.G && middle.B == bar.B);
  app.StepSeconds(0.4);
  Engine::RenderImage covered = Capture("RectWipeTransitionUI_closed");
  Engine::Pixel centre = covered.AtScreen(270, 480), corner = covered.AtScreen(3, 3);
  EXPECT_EQ(centre.R, corner.R);
  EXPECT_EQ(centre.G, corner.G);
  EXPECT_EQ(centre.B, corner.B);
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 0u) << "every picture the layouts name exists";
}

// A 3:4 screen: the login backdrop is stretched over a larger area than its picture.
class ScreensTabletDrawTest : public ScreensDrawTest {
 protected:
  ScreensTabletDrawTest() { windowSize = {768, 1024}; }
};

TEST_F(ScreensTabletDrawTest, AStretchedBackdropDrawsSmoothlyInBothHalves) {
  Show<LoginUI>();
  Engine::RenderImage frame = Capture("LoginUI_768x1024");
  ASSERT_EQ(frame.Width(), 768);
  // The picture is soft gradients and clouds: neighbouring pixels hardly ever jump. Each
  // half of the quad (split along a diagonal) is checked away from the labels.
  auto jumps = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y += 3)
      for (int x = x0; x < x1; x += 3) {
        Engine::Pixel a = frame.AtScreen(x, y), b = frame.AtScreen(x + 1, y);
        n += std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B) > 60;
      }
    return n;
  };
  EXPECT_LE(jumps(20, 20, 200, 200), 3) << "lower left";
  EXPECT_LE(jumps(560, 20, 740, 200), 3) << "lower right";
  EXPECT_LE(jumps(560, 850, 740, 1000), 3) << "upper right";
  EXPECT_LE(jumps(20, 850, 200, 1000), 3) << "upper left";
}

}  // namespace

namespace {
using GameLogic::MainMenuUI;
using GameLogic::PauseMenuUI;

int Brightness(Engine::Pixel p) { return p.R + p.G + p.B; }
}  // namespace

// The pause menu's panel is opaque (the same pixels whatever is behind it) and the game
// around it is dimmed under a dark layer.
TEST_F(ScreensDrawTest, PanelsAreOpaqueOverADimmedGame) {
  Show<MainMenuUI>();  // the menu's bright backdrop
  app.Step();
  Engine::RenderImage bare = Capture("DimBare");
  auto* pause = Show<PauseMenuUI>();
  ASSERT_NE(pause, nullptr);
  app.Step();
  Engine::RenderImage overBackdrop = Capture("DimPause");
  Ui().CloseUI<MainMenuUI>();  // plain night behind now
  app.Step();
  Engine::RenderImage overNight = Capture("DimPauseNight");
  Engine::Transform* panel = pause->FindChild("Panel");
  ASSERT_NE(panel, nullptr);
  // Inside the panel, between its controls.
  for (Core::Vector2 at : {Core::Vector2{0.06f, 0.5f}, Core::Vector2{0.5f, 0.03f}, Core::Vector2{0.94f, 0.5f}}) {
    Core::Vector2 p = ScreenPoint(*panel, at);
    EXPECT_EQ(overBackdrop.AtScreen(int(p.x), int(p.y)), overNight.AtScreen(int(p.x), int(p.y)))
        << "the panel lets the scene through at " << at.x << "," << at.y;
  }
  // Outside it the scene shows, darker.
  int dimmed = 0, samples = 0;
  for (int y = 20; y < 960; y += 20)
    for (int x : {4, 16, 524, 536}) {  // beside the panel and its shadow
      int before = Brightness(bare.AtScreen(x, y)), now = Brightness(overBackdrop.AtScreen(x, y));
      if (before < 120) continue;
      ++samples;
      dimmed += now <= before * 0.3 + 45;  // at least about 70 % of a dark layer over it
    }
  ASSERT_GT(samples, 5);
  EXPECT_EQ(dimmed, samples) << "the dim layer does not darken the game around the panel";
}
