#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/SceneLoader.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/UISystem.h"
#include "Platform/UI/UITypes.h"
#include "Support/RenderFixture.h"

#include <gtest/gtest.h>

namespace {

class CanvasRenderTest : public Testing::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    UI::RegisterUITypes();
  }
  Engine::SceneObject& Load(const std::string& text) {
    auto doc = Engine::SceneLoader::Parse(text, "layout.json");
    return app.World().Loader().BuildObject(doc, *doc, "layout.json", "", nullptr, nullptr);
  }
  // Pixels in a screen rectangle (origin bottom left) that differ from `background`.
  static int Lit(const Engine::RenderImage& img, int x0, int y0, int x1, int y1, Engine::Pixel background) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += !Testing::Near(img.AtScreen(x, y), background, 8);
    return n;
  }
};

// A 200×200 screen with a canvas of reference 200×200: one canvas unit is one pixel.
const char* kLayout = R"({"name": "Canvas", "layer": 5, "transform": {"type": "RectTransform"},
  "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [200, 200]}, {"type": "Raycaster"}],
  "children": [
    {"name": "Label", "transform": {"type": "RectTransform", "anchoredPosition": [0, 60], "sizeDelta": [200, 40]},
     "components": [{"type": "Text", "text": "正在载入...50%", "fontSize": 20, "color": "#FFFFFF"}]},
    {"name": "m_btnStart", "transform": {"type": "RectTransform", "anchoredPosition": [0, -40], "sizeDelta": [100, 50]},
     "components": [{"type": "Image", "color": "#FFFFFF"}, {"type": "Button", "pressedTint": "#808080"}]}]})";

}  // namespace

TEST_F(CanvasRenderTest, CanvasDrawsTextAndAButtonThatShowsItsPressedTint) {
  MakeCamera();
  Load(kLayout);
  Engine::RenderImage frame = Capture();
  Engine::Pixel black{0, 0, 0, 255};
  // The label's glyphs light pixels inside its rectangle (screen y 140..180) and only there.
  EXPECT_GT(Lit(frame, 10, 142, 190, 178, black), 150);
  EXPECT_EQ(Lit(frame, 0, 185, 200, 200, black), 0);
  // The button is a white block centred at (100, 60).
  EXPECT_TRUE(Testing::Near(frame.AtScreen(100, 60), {255, 255, 255, 255}));

  // A press through the engine's input shows the pressed tint while held.
  int clicks = 0;
  auto* button = app.World().Find("/Canvas/m_btnStart")->GetComponent<UI::Button>();
  button->OnClick.AddListener(Core::Action([&] { ++clicks; }));
  Engine::Input::Current().InjectPointerDown({100, 60});
  frame = Capture();
  EXPECT_TRUE(Testing::Near(frame.AtScreen(100, 60), {128, 128, 128, 255}, 3));
  Engine::Input::Current().InjectPointerUp({100, 60});
  frame = Capture();
  EXPECT_TRUE(Testing::Near(frame.AtScreen(100, 60), {255, 255, 255, 255}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasRenderTest, ACanvasOnALayerTheUICameraDoesNotDrawIsNotDrawn) {
  MakeCamera();
  Engine::SceneObject& canvas = Load(kLayout);
  canvas.SetLayer(2);
  Engine::RenderImage frame = Capture();
  EXPECT_EQ(Lit(frame, 0, 0, 200, 200, {0, 0, 0, 255}), 0);
}
