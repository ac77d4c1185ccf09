/*
 * Drives the UI toolkit through layouts written as JSON and checks the geometry, pointer handling
 * and draw list that come out. A test wraps its child objects in a canvas, has the scene loader
 * build them, then calls the UISystem directly, without running a frame or going through engine
 * input. Pointer positions are screen pixels counted from the bottom left, while sizes in the JSON
 * are canvas units, two to a pixel unless a test resizes the screen. Rectangles that give no
 * anchors sit centred on the canvas, so one of 400×400 units covers x 170..370 and y 380..580.
 */
#include "Platform/Engine/Screen.h"
#include "Platform/Engine/SceneLoader.h"
#include "Platform/Engine/World.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/UISystem.h"
#include "Platform/UI/UITypes.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

using namespace UI;
using Core::Vector2;

namespace {

// Records touch-downs, as the game's drop control does.
class DownProbe : public Engine::Component, public IPointerDownHandler {
 public:
  int Downs = 0;
  void OnPointerDown(PointerEventData&) override { ++Downs; }
};

// Google Test builds a new fixture for each test, so a test can't count on objects that an earlier
// one loaded.
class ToolkitTest : public ::testing::Test {
 protected:
  // The JSON names components by type, so the UI types must be registered before the first Load.
  void SetUp() override { RegisterUITypes(); }

  // A layout built from JSON, under a 1080×1920 reference canvas on the 540×960 screen
  // (scale factor 0.5: one screen pixel is two canvas units).
  Engine::SceneObject& Load(const std::string& text) {
    auto doc = Engine::SceneLoader::Parse(text, "layout.json");
    // The document is passed twice: as the whole and as the node to build from, which here is its
    // root.
    return app.World().Loader().BuildObject(doc, *doc, "layout.json", "", nullptr, nullptr);
  }

  // Wraps children, a comma-separated list of JSON objects without the brackets, in a canvas
  // object. The scaler gets no reference resolution, so these tests rest on its default of
  // 1080×1920. The text is joined unescaped and must already be valid JSON.
  static std::string Canvas(const std::string& children, int order = 0, int layer = 5) {
    return R"({"name": "Canvas", "layer": )" + std::to_string(layer) +
           R"(, "transform": {"type": "RectTransform"},
      "components": [{"type": "Canvas", "sortingOrder": )" +
           std::to_string(order) + R"(}, {"type": "CanvasScaler"}, {"type": "Raycaster"}],
      "children": [)" + children + "]}";
  }

  UISystem& Ui() { return UISystem::Current(); }
  Testing::TestApp app;
};

}  // namespace

// The panel is stretched to the canvas less its offsets: 1080 - 100 - 100 = 880 wide and 1920 -
// 200 - 200 = 1520 high.
TEST_F(ToolkitTest, ScalerMatchesReferenceResolutionAndChildrenFollowParentResize) {
  Engine::SceneObject& root = Load(Canvas(R"({"name": "Panel", "transform": {"type": "RectTransform",
      "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [100, 200], "offsetMax": [-100, -200]},
      "children": [{"name": "Corner", "transform": {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
        "pivot": [1, 1], "sizeDelta": [50, 50]}}]})"));
  // The UI:: is needed because inside the fixture plain Canvas finds the helper function, which
  // hides the component type.
  auto* canvas = root.GetComponent<UI::Canvas>();
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
  auto* panel = dynamic_cast<RectTransform*>(root.GetTransform().Find("Panel"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Size(), Vector2(880, 1520));
  auto* corner = dynamic_cast<RectTransform*>(root.GetTransform().Find("Panel/Corner"));
  // With its pivot at (1, 1), the corner's local origin is its own top right, which lies on the
  // panel's top right: (980, 1720) in units, halved to (490, 860) in pixels.
  EXPECT_EQ(canvas->WorldToScreen(corner->TransformPoint({0, 0, 0})), Vector2(490, 860));

  // A wider screen: the stretched panel and its anchored child follow.
  Engine::Screen::SetSize(1080, 960);
  // Lays out again for the new size before anything is read. The scale follows the width, 1080 /
  // 1080 = 1, although the height alone would give 960 / 1920 = 0.5. The canvas is now 960 units
  // high, which leaves the panel 960 - 400 = 560.
  Ui().LayoutAll();
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
  EXPECT_EQ(panel->Size(), Vector2(880, 560));
  EXPECT_EQ(canvas->WorldToScreen(corner->TransformPoint({0, 0, 0})), Vector2(980, 760));
}

// Back, Front and Ghost cover the same square at the screen's centre, so only sort order,
// raycastTarget and layer can decide which one is hit.
TEST_F(ToolkitTest, PointerHitsGoToTheTopmostTargetCanvasesBySortOrder) {
  Load(Canvas(R"({"name": "Back", "transform": {"type": "RectTransform", "sizeDelta": [400, 400]},
      "components": [{"type": "Image"}, {"type": "Button"}]})", 10));
  Engine::SceneObject& front = Load(Canvas(R"({"name": "Front", "transform": {"type": "RectTransform",
      "sizeDelta": [400, 400]}, "components": [{"type": "Image"}, {"type": "Button"}]},
      {"name": "Ghost", "transform": {"type": "RectTransform", "sizeDelta": [400, 400]},
       "components": [{"type": "Image", "raycastTarget": false}]})", 20));
  Vector2 centre{270, 480};
  Graphic* hit = Ui().RaycastTop(centre);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetSceneObject().Name(), "Front") << "higher sort order wins; non-targets are skipped";

  // Order 5 is below Back's 10, and the next hit test must see the change without a reload.
  front.GetComponent<UI::Canvas>()->SetSortingOrder(5);
  EXPECT_EQ(Ui().RaycastTop(centre)->GetSceneObject().Name(), "Back");
  // A canvas on render layer 2 is neither drawn nor hit.
  front.GetComponent<UI::Canvas>()->SetSortingOrder(50);
  // The order was first raised to 50, above Back, so that only the layer can explain why Front is
  // passed over.
  front.SetLayer(2);
  EXPECT_EQ(Ui().RaycastTop(centre)->GetSceneObject().Name(), "Back");
  EXPECT_EQ(Ui().RaycastTop({5, 5}), nullptr);
}

// A zero scale leaves no area and can't be inverted to map a pointer into the rectangle, so this
// has to count as a miss and not as a hit everywhere.
TEST_F(ToolkitTest, ARectangleScaledToNothingCatchesNoPointer) {
  // A half-screen bar growing from the top edge, as the wipe transition's bars do.
  Engine::SceneObject& root = Load(Canvas(R"({"name": "Bar", "scale": [1, 0, 1], "transform": {"type": "RectTransform",
      "anchorMin": [0, 0.5], "anchorMax": [1, 1], "pivot": [0.5, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]},
      "components": [{"type": "Image"}]})"));
  Engine::Transform& bar = *root.GetTransform().Find("Bar");
  // All three points would hit the bar at full scale, where it fills y 480..960.
  for (Vector2 p : {Vector2{270, 480}, Vector2{270, 700}, Vector2{100, 950}}) EXPECT_EQ(Ui().RaycastTop(p), nullptr);
  // The pivot is on the top edge, so at half scale the 480 pixel bar shrinks upwards to y
  // 720..960: 900 is inside and 600 is not.
  bar.SetLocalScale({1, 0.5f, 1});
  EXPECT_NE(Ui().RaycastTop({270, 900}), nullptr) << "the top quarter";
  EXPECT_EQ(Ui().RaycastTop({270, 600}), nullptr);
}

TEST_F(ToolkitTest, ButtonClicksOnDownAndUpOverItAndShowsThePressedTint) {
  Engine::SceneObject& root = Load(Canvas(R"({"name": "m_btnTouch", "transform": {"type": "RectTransform",
      "sizeDelta": [400, 400]}, "components": [{"type": "Image"}, {"type": "Button"}]})"));
  Engine::SceneObject& btnObj = root.GetTransform().Find("m_btnTouch")->GetSceneObject();
  auto* button = btnObj.GetComponent<Button>();
  // Added after the button, to show that the button does not swallow the press for other handlers
  // on its object.
  auto& probe = btnObj.AddComponent<DownProbe>();
  int clicks = 0;
  button->OnClick.AddListener(Core::Action([&] { ++clicks; }));

  Ui().PointerDown({270, 480});
  EXPECT_EQ(probe.Downs, 1) << "a press handler beside a button gets the touch-down too";
  EXPECT_EQ(btnObj.GetComponent<Image>()->Tint(), button->PressedTint);
  EXPECT_EQ(clicks, 0) << "the click comes on release";
  // Released a few pixels from the press but still over the button, which must count as a click.
  Ui().PointerUp({272, 481});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(btnObj.GetComponent<Image>()->Tint(), Core::Color::White());

  // Released away from the button: no click.
  Ui().PointerDown({270, 480});
  // (10, 10) lies outside the button's square, so the count stays at 1 from the click before.
  Ui().PointerUp({10, 10});
  EXPECT_EQ(clicks, 1);
  // Not interactable: no click, no pressed tint.
  button->SetInteractable(false);
  Ui().PointerDown({270, 480});
  Ui().PointerUp({270, 480});
  EXPECT_EQ(clicks, 1);
}

// The listener collects each reported value, so the length of the list shows which inputs notified
// and which did not.
TEST_F(ToolkitTest, SliderDraggedThroughPointerEventsReportsOnlyRealChanges) {
  Engine::SceneObject& root = Load(Canvas(R"({"name": "m_sliderMusic", "transform": {"type": "RectTransform",
      "sizeDelta": [800, 60]}, "components": [{"type": "Image"},
        {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.5, "fillRect": "m_sliderMusic/Fill Area/Fill",
         "handleRect": "m_sliderMusic/Handle Area/Handle"}],
      "children": [
        {"name": "Fill Area", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "children": [{"name": "Fill", "transform": {"type": "RectTransform", "sizeDelta": [0, 0]}, "components": [{"type": "Image"}]}]},
        {"name": "Handle Area", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "children": [{"name": "Handle", "transform": {"type": "RectTransform", "sizeDelta": [40, 0]}, "components": [{"type": "Image"}]}]}]})"));
  auto* slider = root.GetTransform().Find("m_sliderMusic")->GetSceneObject().GetComponent<Slider>();
  std::vector<float> seen;
  slider->OnValueChanged.AddListener(Core::Delegate<void(float)>([&](float v) { seen.push_back(v); }));
  // The track spans screen x 70..470 (800 units at 0.5 px per unit, centred on 270).
  Ui().PointerDown({170, 480});  // 25 %
  Ui().PointerMove({173, 480});  // below the drag threshold: no change yet
  Ui().PointerMove({370, 480});  // 75 %
  Ui().PointerMove({370, 480});  // same place: nothing new
  Ui().PointerMove({900, 480});  // beyond the end: clamped to 1
  Ui().PointerUp({900, 480});
  // Position maps to value as (x - 70) / 400: 170 gives 0.25, 370 gives 0.75, and 900 gives 2.075,
  // which is clamped to 1. The small move, the repeated move and the release add nothing.
  ASSERT_EQ(seen.size(), 3u) << ::testing::PrintToString(seen);
  EXPECT_NEAR(seen[0], 0.25f, 1e-4);
  EXPECT_NEAR(seen[1], 0.75f, 1e-4);
  EXPECT_FLOAT_EQ(seen[2], 1.0f);

  slider->SetValue(1.0f);
  EXPECT_EQ(seen.size(), 3u) << "setting the same value notifies nobody";
  // Out of range values are clamped first. The result, 0, differs from 1, so this one does notify.
  slider->SetValue(-3);
  EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
  EXPECT_EQ(seen.size(), 4u);
  // The fill's right edge follows the value.
  slider->SetValueWithoutNotify(0.3f);
  auto* fill = dynamic_cast<RectTransform*>(root.GetTransform().Find("m_sliderMusic/Fill Area/Fill"));
  // The fill is sized through its anchor, so it keeps its share of the track at any track width.
  EXPECT_NEAR(fill->AnchorMax().x, 0.3f, 1e-5);
  EXPECT_EQ(seen.size(), 4u);
}

// The bar is loaded first but has the higher order, so a list in load order would fail here.
TEST_F(ToolkitTest, DrawListFollowsDrawOrderAndFilledImagesShrinkAlongTheirAxis) {
  Load(Canvas(R"({"name": "Bar", "transform": {"type": "RectTransform", "sizeDelta": [400, 100]},
      "components": [{"type": "Image", "imageType": "Filled", "fillAmount": 0.25, "color": "#FF0000"}]})", 1));
  Load(Canvas(R"({"name": "Label", "transform": {"type": "RectTransform", "sizeDelta": [400, 100]},
      "components": [{"type": "Text", "text": "正在载入...50%", "fontSize": 40}]})", 0));
  DrawList list;
  Ui().BuildDrawList(list);
  ASSERT_EQ(list.Items.size(), 2u);
  EXPECT_EQ(list.Items[0].Type, DrawItem::Kind::Text) << "order 0 draws before order 1";
  // Font size scales with the canvas: 40 units × 0.5 = 20 pixels.
  EXPECT_EQ(list.Items[0].Text.SizePixels, 20);
  const DrawQuad& q = list.Items[1].Quad;
  // The full bar would span x 170..370. A fill of 0.25 keeps the left edge and 50 of the 200
  // pixels, so the right edge is at 220.
  EXPECT_FLOAT_EQ(q.Corners[0].x, 170);
  EXPECT_FLOAT_EQ(q.Corners[3].x, 220) << "a quarter of 200 screen pixels";
  EXPECT_EQ(q.Color, Core::Color(1, 0, 0, 1));
}
