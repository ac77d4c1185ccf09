// How the tower scene looks as the tower grows: no seam row and no hard edge in the sky
// between rooms 30 and 100, and storeys dressed as they are hung and placed.
#include "GameplayFixture.h"
#include "GameLogic/Screens/BuildTowerUI.h"
#include "GameLogic/Screens/TipsUI.h"
#include "Platform/Engine/Render/RenderImage.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/SpriteRenderer.h"
#include "Platform/Engine/Render/Window.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace GameLogic::Testing {
namespace {

class GameplaySkyTest : public GameplayTest {
 protected:
  Engine::RenderImage Capture() {
    Engine::RenderImage out;
    Engine::Renderer::Current().RequestCapture(0, [&](const Engine::RenderImage& image) { out.CopyFrom(image); });
    app.Step();
    return out;
  }
  // Brightness of a row of the sky beside the tower (both margins of the screen): the
  // median, so that stars do not count and a seam across the row does.
  static double RowBrightness(const Engine::RenderImage& image, int y) {
    std::vector<int> values;
    for (int x = 0; x < image.Width(); ++x) {
      if (x >= 70 && x < image.Width() - 70) continue;
      Engine::Pixel p = image.AtScreen(x, y);
      values.push_back(p.R + p.G + p.B);
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2] / 3.0;
  }
};

TEST_F(GameplaySkyTest, NoSeamOrEdgeInTheSkyFromRoom30To100) {
  Engine::WindowOptions window;
  window.Headless = true;
  Engine::Window::Open(window);
  StartRun();
  // Only the sky is looked at: the windows, the crane and its room are put away.
  UIModule::Instance().CloseUI<TipsUI>();
  UIModule::Instance().CloseUI<BuildTowerUI>();
  Find("SpawnNode").SetActive(false);
  Find("LateA").SetActive(false);
  Engine::SceneObject& group = Find("MoveGroup");
  auto* sky1 = Find("StarrySky1").GetComponent<Engine::SpriteRenderer>();
  auto* sky2 = Find("StarrySky2").GetComponent<Engine::SpriteRenderer>();
  Engine::FogSettings& fog = app.World().ActiveScene().Settings.Fog;
  const float fogEnd = fog.End;
  // Runs and rooms are not what is checked: the view is put where a tower of n rooms has
  // it, with the stars' alpha and the fog the background controller gives that height.
  for (int rooms = 30; rooms <= 100; rooms += 3) {
    SCOPED_TRACE("rooms " + std::to_string(rooms));
    group.GetTransform().SetPosition({0, 0.8f * static_cast<float>(rooms - 1), 0});
    const float alpha = std::clamp((rooms - 60) / 30.0f, 0.0f, 1.0f);
    sky1->Color.a = sky2->Color.a = alpha;
    fog.End = fogEnd + static_cast<float>(rooms - 20);
    Engine::RenderImage image = Capture();
    if (const char* dir = std::getenv("TS_SCREENSHOT_DIR"))
      image.SavePng(std::string(dir) + "/sky_" + std::to_string(rooms) + ".png");
    // Below the HUD band, above the tower's top.
    for (int y = 260; y < image.Height() - 160; ++y) {
      const double above = RowBrightness(image, y + 1), here = RowBrightness(image, y),
                   below = RowBrightness(image, y - 1);
      // A seam or an edge is a row or a step that stands out from the gentle gradient.
      ASSERT_LT(std::abs(here - (above + below) / 2), 2.0) << "a seam row at screen y " << y;
      ASSERT_LT(std::abs(above - below), 3.0) << "an edge at screen y " << y;
    }
  }
}

}  // namespace
}  // namespace GameLogic::Testing

namespace GameLogic::Testing {
namespace {

std::string SpriteOf(const SceneObjectRef& room) {
  auto* sprite = room->GetComponent<Engine::SpriteRenderer>();
  return sprite && sprite->GetSprite() && sprite->GetSprite()->Tex ? sprite->GetSprite()->Tex->Name() : "";
}

// Storeys are dressed as they are hung: a wall colour never the same as the one below,
// a milestone storey at every tenth room, gold trim for a perfect landing; the ground
// floor keeps its own look.
TEST_F(GameplayTest, StoreysGetWallColoursMilestonesAndGoldForPerfectLandings) {
  StartRun();
  app.Step();
  Place(0);
  EXPECT_EQ(SpriteOf(Run().LastHomeNode()), "room_ground");
  std::string below;
  for (int room = 2; room <= 21; ++room) {
    SCOPED_TRACE("room " + std::to_string(room));
    app.Step();  // the decorator dresses the storey on the crane
    const std::string hung = SpriteOf(Run().CurHomeNode());
    const bool perfect = room % 4 == 0;
    Place(perfect ? 0.05f : 0.25f);
    const std::string placed = SpriteOf(Run().LastHomeNode());
    if (room % 10 == 0) {
      EXPECT_EQ(hung, "room_milestone");
      EXPECT_EQ(placed, "room_milestone");
    } else if (perfect) {
      EXPECT_EQ(placed, "room_body_gold");
    } else {
      EXPECT_EQ(placed, hung);
      EXPECT_NE(hung, below) << "two storeys of one colour in a row";
      EXPECT_TRUE(hung.rfind("room_body", 0) == 0) << hung;
    }
    below = hung;
  }
}

}  // namespace
}  // namespace GameLogic::Testing
