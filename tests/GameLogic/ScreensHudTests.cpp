#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Screens/BuildTowerUI.h"
#include "GameLogic/Screens/PauseMenuUI.h"
#include "GameLogic/Screens/TipsUI.h"
#include "Platform/Engine/Render/Camera.h"
#include "Platform/Engine/Screen.h"
#include "Platform/Engine/Time.h"
#include "Platform/UI/UISystem.h"
#include "ScreensFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace GameLogic;

class ScreensHudTest : public Testing::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    hud = Show<BuildTowerUI>();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->IsPrepare());
  }
  // The frame first, then the hearts: whether each one draws.
  std::vector<bool> Lives() {
    std::vector<bool> shown;
    for (UI::Image* image : Child<UI::Image>(*hud, "m_imgHp").GetSceneObject().GetComponentsInChildren<UI::Image>())
      shown.push_back(image->IsActiveAndEnabled());
    return shown;
  }
  UI::Slider& Combo() { return Child<UI::Slider>(*hud, "m_sliderCombo"); }
  bool ComboShown() { return Combo().GetSceneObject().ActiveInHierarchy(); }
  std::string ComboText() { return Child<UI::Text>(*hud, "m_sliderCombo/m_tmpComboValue").GetText(); }
  std::string Rooms() { return Child<UI::Text>(*hud, "Image/m_textNumHome").GetText(); }

  BuildTowerUI* hud = nullptr;
};

TEST_F(ScreensHudTest, HeartsShowTheFrameAndOneHeartPerLifeLeft) {
  ASSERT_EQ(Lives().size(), 4u) << "one frame and three hearts";
  struct Case {
    int32_t Hp;
    std::vector<bool> Shown;
  };
  for (const Case& c :
       {Case{3, {true, true, true, true}}, Case{0, {true, false, false, false}}, Case{2, {true, true, true, false}},
        Case{5, {true, true, true, true}}, Case{1, {true, true, false, false}}}) {
    Hud().ChangeHp(c.Hp);
    EXPECT_EQ(Lives(), c.Shown) << "ChangeHp(" << c.Hp << ")";
  }
  Hud().ReSet();
  EXPECT_EQ(Lives(), (std::vector<bool>{true, true, true, true}));
}

TEST_F(ScreensHudTest, RoomCountShowsThePlainNumberAndResetsToZero) {
  EXPECT_EQ(Rooms(), "0");
  Hud().ChangeHomeCount(17);
  EXPECT_EQ(Rooms(), "17");
  Hud().ChangeHomeCount(120);
  EXPECT_EQ(Rooms(), "120");
  const std::string people = Child<UI::Text>(*hud, "m_textNumPeople").GetText();
  Hud().ChangePeopleCount(9);
  EXPECT_EQ(Child<UI::Text>(*hud, "m_textNumPeople").GetText(), people) << "the people count is not shown";
  Hud().ReSet();
  EXPECT_EQ(Rooms(), "0");
}

TEST_F(ScreensHudTest, ComboBarEmptiesOverThreeSecondsAndHidesOnlyWhenTheComboEnds) {
  EXPECT_FALSE(ComboShown()) << "hidden until the first combo";
  Hud().ChangeComboCount(1);
  EXPECT_TRUE(ComboShown());
  EXPECT_EQ(ComboText(), "x1");
  EXPECT_FLOAT_EQ(Combo().Value(), 1.0f);
  app.StepSeconds(1.5);
  EXPECT_NEAR(Combo().Value(), 0.5f, 0.01f);
  app.StepSeconds(1.6);
  EXPECT_EQ(Combo().Value(), 0.0f) << "clamped at its lowest value";
  EXPECT_TRUE(ComboShown()) << "the bar stays until the run ends the combo";
  EXPECT_EQ(ComboText(), "x1");

  // A new combo restarts the bar at full.
  Hud().ChangeComboCount(5);
  EXPECT_EQ(ComboText(), "x5");
  app.StepSeconds(0.75);
  EXPECT_NEAR(Combo().Value(), 0.75f, 0.01f);

  Hud().ChangeComboCount(0);
  EXPECT_FALSE(ComboShown());
  EXPECT_EQ(ComboText(), "0");
  EXPECT_EQ(Combo().Value(), 0.0f);
}

TEST_F(ScreensHudTest, ThePauseButtonStopsGameTimeUntilContinue) {
  Hud().ChangeComboCount(2);
  app.StepSeconds(1.0);
  Tap(Child<UI::Button>(*hud, "m_btnPause"));
  auto* pause = Window<PauseMenuUI>();
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
  const float held = Combo().Value();
  const double gameTime = Engine::Time::Now();
  app.StepSeconds(2.0);
  EXPECT_EQ(Combo().Value(), held) << "the combo bar waits with the run";
  EXPECT_EQ(Engine::Time::Now(), gameTime);

  Tap(Child<UI::Button>(*pause, "Panel/m_btnContinue"));
  EXPECT_FALSE(Ui().HasWindow<PauseMenuUI>());
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
  app.StepSeconds(0.5);
  EXPECT_LT(Combo().Value(), held);
}

TEST_F(ScreensHudTest, TheDropControlSitsUnderTheOtherControlsAndTapsOnLabelsReachIt) {
  // A tap on the room count or the hearts still lands on the drop control.
  UI::Canvas* canvas = hud->WindowCanvas();
  ASSERT_NE(canvas, nullptr);
  UI::Button& touch = Child<UI::Button>(*hud, "m_btnTouch");
  for (const char* path :
       {"Image/m_textNumHome", "m_imgHp", "m_sliderCombo/Background", "m_sliderCombo/m_tmpComboValue"}) {
    Hud().ChangeComboCount(1);
    Engine::Component& over = Child<UI::Graphic>(*hud, path);
    UI::Graphic* hit = UI::UISystem::Current().RaycastTop(ScreenPoint(over));
    ASSERT_NE(hit, nullptr) << path;
    EXPECT_EQ(UI::FindHandlerObject<UI::IPointerDownHandler>(&hit->GetSceneObject()), &touch.GetSceneObject()) << path;
  }
  UI::Graphic* onPause = UI::UISystem::Current().RaycastTop(ScreenPoint(Child<UI::Button>(*hud, "m_btnPause")));
  ASSERT_NE(onPause, nullptr);
  EXPECT_EQ(UI::FindHandlerObject<UI::IPointerDownHandler>(&onPause->GetSceneObject()),
            &Child<UI::Button>(*hud, "m_btnPause").GetSceneObject());
}

// In a window that reports focus changes.
class ScreensHudFocusTest : public Testing::ScreensTest {
 protected:
  ScreensHudFocusTest() { withWindow = true; }
};

TEST_F(ScreensHudFocusTest, LosingFocusDuringARunOpensThePauseMenuOnce) {
  Show<BuildTowerUI>();
  LoseFocus();
  EXPECT_FALSE(Ui().HasWindow<PauseMenuUI>()) << "no run, nothing to pause";
  GainFocus();
  Ui().CloseUI<BuildTowerUI>();

  StartRun();
  LoseFocus();
  auto* pause = Window<PauseMenuUI>();
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
  GainFocus();
  LoseFocus();
  EXPECT_EQ(Window<PauseMenuUI>(), pause) << "the open menu stays as it is";
  Tap(Child<UI::Button>(*pause, "Panel/m_btnContinue"));
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
  GainFocus();

  // A run that has ended waits for its finish screen, not for a pause.
  const ESteps step = BuildTowerSystem::Instance().Steps;
  BuildTowerSystem::Instance().Steps = ESteps::Fail;
  LoseFocus();
  EXPECT_FALSE(Ui().HasWindow<PauseMenuUI>());
  GainFocus();
  BuildTowerSystem::Instance().Steps = step;

  // Torn down, the run takes the HUD with it, and focus changes reach nothing of it.
  BuildTowerSystem::Instance().DestroyRoom();
  ASSERT_FALSE(Ui().HasWindow<BuildTowerUI>());
  LoseFocus();
  EXPECT_FALSE(Ui().HasWindow<PauseMenuUI>());
}

}  // namespace

// ---- the hook's swing and the HUD ----------------------------------------------------------

class ScreensHudSwingTest : public Testing::ScreensTest {
 protected:
  // Screen rectangle of a HUD picture or label.
  static Core::Rect ScreenRect(UI::Graphic& g) {
    Core::Vector3 c[4];
    g.Rect()->GetWorldCorners(c);
    UI::Canvas& canvas = g.GetCanvas()->RootCanvas();
    Core::Vector2 lo = canvas.WorldToScreen(c[0]), hi = canvas.WorldToScreen(c[2]);
    return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y)};
  }
  static bool Overlap(const Core::Rect& a, const Core::Rect& b) {
    return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
  }
};

// At every portrait aspect ratio the layouts support, the hook with its hanging room never
// passes under a HUD element anywhere on its swing (narrow and wide), the whole swing stays
// on screen, and the hearts and the room counter do not overlap.
TEST_F(ScreensHudSwingTest, TheHooksWholeSwingStaysClearOfTheHudAtEveryAspectRatio) {
  BuildTowerSystem::Instance().LoadRoom(0).Forget();
  ASSERT_TRUE(app.StepUntil([] { return BuildTowerSystem::Instance().Steps == ESteps::WaitDrop; }, 240));
  auto* hud = Window<BuildTowerUI>();
  ASSERT_NE(hud, nullptr);
  Hud().ChangeComboCount(3);  // the combo bar shows only during a combo
  Engine::Camera* camera = Engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  Engine::SceneObject* base = app.World().Find("SwingBaseNode");
  ASSERT_NE(base, nullptr);
  for (auto [w, h] : {std::pair{540, 960}, std::pair{600, 1300}, std::pair{768, 1024}, std::pair{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Engine::Screen::SetSize(w, h);
    app.Step();  // the camera fits its view to the new shape
    UI::UISystem::Current().LayoutAll();
    std::vector<std::pair<std::string, Core::Rect>> hudRects;
    for (UI::Graphic* g : hud->rootObject()->GetComponentsInChildren<UI::Graphic>()) {
      const std::string& name = g->GetSceneObject().Name();
      if (name == "m_btnTouch" || !g->IsActiveAndEnabled()) continue;  // the full-screen drop control is invisible
      if (g->GetTransform().Parent() && g->GetTransform().Parent()->GetSceneObject().Name() == "PerfectBanner")
        continue;  // a moment's celebration over the tower, not over the hook
      hudRects.push_back({name, ScreenRect(*g)});
    }
    ASSERT_GT(hudRects.size(), 8u);
    const Core::Vector3 b = base->GetTransform().Position();
    for (float width : {0.8f, 1.4f}) {
      for (int k = 0; k < 72; ++k) {
        const float phase = static_cast<float>(k) * 6.2831853f / 72;
        // The hook's path (see the crane swing); the hanging room spans 0.4 around it, the
        // hook and shackle reach 1.04 above it.
        const Core::Vector3 at{b.x + width * std::sin(phase), b.y + 0.6f * std::cos(phase), b.z};
        Core::Vector3 lo = camera->WorldToScreenPoint({at.x - 0.4f, at.y - 0.4f, at.z});
        Core::Vector3 hi = camera->WorldToScreenPoint({at.x + 0.4f, at.y + 1.04f, at.z});
        const Core::Rect swing{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        ASSERT_GE(swing.x, 0.0f) << "the swing leaves the screen";
        ASSERT_LE(swing.XMax(), static_cast<float>(w));
        ASSERT_LE(swing.YMax(), static_cast<float>(h));
        for (const auto& [name, r] : hudRects)
          ASSERT_FALSE(Overlap(swing, r)) << name << " covers the hook at width " << width << ", phase " << k;
      }
    }
    Core::Rect hearts = ScreenRect(Child<UI::Image>(*hud, "m_imgHp"));
    Core::Rect counter = ScreenRect(*hud->FindChild("Image")->GetSceneObject().GetComponent<UI::Graphic>());
    EXPECT_FALSE(Overlap(hearts, counter)) << "the hearts and the room counter overlap";
    // On phone shapes the rooms read: about a fifth of the screen's width or more.
    Core::Vector3 r0 = camera->WorldToScreenPoint({-0.4f, 0, 0}), r1 = camera->WorldToScreenPoint({0.4f, 0, 0});
    if (h * 9 >= w * 16) {
      EXPECT_GE((r1.x - r0.x) / static_cast<float>(w), 0.19f);
    }
  }
  Engine::Screen::SetSize(540, 960);
}

// A perfect landing (a combo) pops "完美!" with the combo count, which fades within about a
// second; a reset hides it at once.
TEST_F(ScreensHudTest, APerfectLandingShowsTheBannerWithTheComboCountForAMoment) {
  Engine::Transform* banner = hud->FindChild("PerfectBanner");
  ASSERT_NE(banner, nullptr);
  auto alpha = [&](const char* child) {
    return banner->Find(child)->GetSceneObject().GetComponent<UI::Graphic>()->Color().a;
  };
  app.Step();
  EXPECT_EQ(alpha("Label"), 0.0f) << "hidden until a perfect landing";
  Hud().ChangeComboCount(4);
  app.Step();
  EXPECT_EQ(banner->Find("Label")->GetSceneObject().GetComponent<UI::Text>()->GetText(), "完美!");
  EXPECT_EQ(banner->Find("Count")->GetSceneObject().GetComponent<UI::Text>()->GetText(), "x4");
  EXPECT_EQ(alpha("Label"), 1.0f);
  EXPECT_EQ(alpha("Count"), 1.0f);
  app.StepSeconds(1.3);
  EXPECT_EQ(alpha("Label"), 0.0f);
  Hud().ChangeComboCount(5);
  app.Step();
  EXPECT_GT(alpha("Count"), 0.9f);
  Hud().ChangeComboCount(0);
  EXPECT_EQ(alpha("Count"), 0.0f);
}
