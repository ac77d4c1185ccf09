// The "像素风" switch of the settings menu: stored, off by default, and while on the
// world camera of the loaded scene draws through the pixelate effect.
#include "Effects/PixelatePostEffect.h"
#include "GameLogic/Screens/PixelateSetting.h"
#include "GameLogic/Screens/SettingMenuUI.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Render/Camera.h"
#include "ScreensFixture.h"

namespace GameLogic {
namespace {

class PixelateSettingTest : public Testing::ScreensTest {
 protected:
  void SetUp() override {
    // Has to be set before the base SetUp, which is where the application is built. The effect
    // type and the setting are registered after it, and TearDown undoes the setting before the
    // application goes.
    withWindow = true;
    ScreensTest::SetUp();
    Effects::RegisterEffectTypes();
    PixelateSetting::Install();
  }
  void TearDown() override {
    PixelateSetting::Uninstall();
    ScreensTest::TearDown();
  }
  // Looked up anew on each call, so it also gives the right camera after another scene has been
  // loaded.
  Engine::Camera& WorldCamera() { return *app.World().Find("MainCamera")->GetComponent<Engine::Camera>(); }
  UI::Text& State(SettingMenuUI& menu) { return Child<UI::Text>(menu, "Panel/PanelPixel/m_btnPixel/Text"); }
};

TEST_F(PixelateSettingTest, TheSwitchIsStoredAndPixelatesTheWorldCameraWhileOn) {
  app.Step(2);
  EXPECT_FALSE(PixelateSetting::Enabled()) << "off by default";
  EXPECT_FALSE(WorldCamera().HasPostRenderHook());
  auto* menu = Show<SettingMenuUI>();
  ASSERT_NE(menu, nullptr);
  app.Step();
  EXPECT_EQ(State(*menu).GetText(), "关");

  Tap(Child<UI::Button>(*menu, "Panel/PanelPixel/m_btnPixel"));
  EXPECT_EQ(State(*menu).GetText(), "开");
  // The fallback is the opposite of the expected value, here and in the check for 0 below, so a
  // missing key can't pass for a stored choice.
  EXPECT_EQ(Core::StoredSettings::Shared().GetInt(PixelateSetting::Key, 0), 1);
  // The camera is checked a frame after the tap, to give the setting time to reach it.
  app.Step();
  ASSERT_NE(WorldCamera().GetSceneObject().GetComponent<Effects::PixelatePostEffect>(), nullptr);
  EXPECT_TRUE(WorldCamera().HasPostRenderHook());
  EXPECT_EQ(WorldCamera().PostRenderWidth(), PixelateSetting::PixelSize) << "4-pixel blocks on the 540-pixel screen";
  Engine::Camera* ui = Ui().UICamera();
  ASSERT_NE(ui, nullptr);
  EXPECT_FALSE(ui->HasPostRenderHook()) << "the windows stay sharp";

  Tap(Child<UI::Button>(*menu, "Panel/PanelPixel/m_btnPixel"));
  EXPECT_EQ(State(*menu).GetText(), "关");
  EXPECT_EQ(Core::StoredSettings::Shared().GetInt(PixelateSetting::Key, 1), 0);
  app.Step(2);
  // Switching off removes the component altogether, so no hook is left on the camera.
  EXPECT_EQ(WorldCamera().GetSceneObject().GetComponent<Effects::PixelatePostEffect>(), nullptr);
  EXPECT_FALSE(WorldCamera().HasPostRenderHook());
}

TEST_F(PixelateSettingTest, AStoredChoiceCarriesOverToTheNextScene) {
  // Set before the load, so the camera of the new scene has to pick up the stored choice without
  // any tap.
  PixelateSetting::SetEnabled(true);
  app.World().LoadSceneNow("MainUI");
  app.Step(2);
  EXPECT_NE(WorldCamera().GetSceneObject().GetComponent<Effects::PixelatePostEffect>(), nullptr);
}

}  // namespace
}  // namespace GameLogic
