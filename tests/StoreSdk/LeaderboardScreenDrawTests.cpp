#include "Platform/Engine/Render/RenderContext.h"
#include "Platform/Engine/Render/RenderImage.h"
#include "Platform/Engine/Render/RenderTypes.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/Window.h"
#include "Platform/StoreSdk/LeaderboardScreen.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace StoreSdk;

namespace {

Engine::Pixel ToPixel(Core::Color c) {
  auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {b(c.r), b(c.g), b(c.b), 255};
}

bool Near(Engine::Pixel a, Engine::Pixel b, int tolerance = 3) {
  return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

std::string Show(Engine::Pixel p) {
  return "(" + std::to_string(p.R) + "," + std::to_string(p.G) + "," + std::to_string(p.B) + ")";
}

class LeaderboardScreenDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::RegisterRenderTypes();  // as the program does: the font loader among them
    Engine::WindowOptions options;
    options.Headless = true;
    options.Width = kWidth;
    options.Height = kHeight;
    Engine::Window::Open(options);
    // A full-screen canvas just below the overlay's order.
    Engine::Renderer::Current().AddPass(LeaderboardScreen::kDrawOrder - 1, [](Engine::RenderContext& c) {
      c.FillRect({0, 0, float(c.Width()), float(c.Height())}, Core::Color(1, 0, 0, 1));
    });
  }
  Engine::RenderImage Capture() {
    Engine::RenderImage out;
    Engine::Renderer::Current().RequestCapture(0, [&](const Engine::RenderImage& image) { out.CopyFrom(image); });
    app.Step();
    return out;
  }
  // The pixel just inside a rectangle's left edge, half way up.
  static Engine::Pixel LeftEdge(const Engine::RenderImage& image, Core::Rect r) {
    return image.AtScreen(static_cast<int>(r.x) + 2, static_cast<int>(r.y + r.height / 2));
  }
  static int Differing(const Engine::RenderImage& image, Core::Rect r, Engine::Pixel background) {
    int n = 0;
    for (int y = int(r.y) + 1; y < int(r.YMax()) - 1; ++y)
      for (int x = int(r.x) + 1; x < int(r.XMax()) - 1; ++x) n += !Near(image.AtScreen(x, y), background, 40);
    return n;
  }

  static constexpr int kWidth = 540, kHeight = 960;
  Testing::TestApp app;
};

TEST_F(LeaderboardScreenDrawTest, DrawsAboveTheCanvasesWithTheCurrentPlayersRowMarked) {
  LeaderboardScreen screen;
  const auto layout = LeaderboardLayout::For(kWidth, kHeight);
  const Engine::Pixel red{255, 0, 0, 255};

  auto closed = Capture();
  ASSERT_FALSE(closed.Empty());
  EXPECT_TRUE(Near(closed.AtScreen(kWidth / 2, kHeight / 2), red)) << "nothing drawn while closed";

  LeaderboardView view;
  view.Title = "排行榜";
  view.Hint = "点击任意位置关闭";
  view.Rows = {{1, "ann", "90", false}, {2, "我", "55", true}, {3, "<color=#00ff00>bob</color>", "12", false}};
  screen.Open(view);
  auto open = Capture();

  const Core::Color dim = LeaderboardColors::Dim;
  const Engine::Pixel dimmedRed =
      ToPixel({1 - dim.a + dim.r * dim.a, dim.g * dim.a, dim.b * dim.a, 1});  // the dark layer over red
  EXPECT_TRUE(Near(open.AtScreen(3, 3), dimmedRed)) << "the canvas beneath is dimmed: " << Show(open.AtScreen(3, 3));
  EXPECT_TRUE(Near(LeftEdge(open, layout.Rows[0]), ToPixel(LeaderboardColors::Row)))
      << Show(LeftEdge(open, layout.Rows[0]));
  EXPECT_TRUE(Near(LeftEdge(open, layout.Rows[1]), ToPixel(LeaderboardColors::CurrentRow)))
      << "the current player's row is marked: " << Show(LeftEdge(open, layout.Rows[1]));
  EXPECT_TRUE(Near(LeftEdge(open, layout.Rows[2]), ToPixel(LeaderboardColors::Row)));
  EXPECT_TRUE(Near(LeftEdge(open, layout.Rows[3]), ToPixel(LeaderboardColors::Panel))) << "no fourth row";
  if (const char* dir = std::getenv("TS_SCREENSHOT_DIR")) open.SavePng(std::string(dir) + "/Leaderboard.png");
  // Below the game's title, which takes the top quarter of the screen.
  EXPECT_LE(layout.Panel.YMax(), kHeight * 0.75f);
  // Medals behind the first three ranks, beside the digit.
  const Core::Color medals[3] = {LeaderboardColors::Gold, LeaderboardColors::Silver, LeaderboardColors::Bronze};
  for (int i = 0; i < 3; ++i) {
    const Core::Rect r = layout.Rows[i];
    const float rankW = r.width * 0.15f, d = std::min(r.height * 0.86f, rankW * 0.8f);
    Engine::Pixel p = open.AtScreen(int(r.x + rankW * 0.5f - d * 0.32f), int(r.y + r.height * 0.5f));
    EXPECT_TRUE(Near(p, ToPixel(medals[i]), 6)) << "no medal for place " << i + 1 << ": " << Show(p);
  }

  // Text: the title and every row have glyphs; a name's tags are shown, not obeyed.
  EXPECT_GT(Differing(open, layout.Title, ToPixel(LeaderboardColors::Header)), 50);
  for (int i = 0; i < 3; ++i)
    EXPECT_GT(Differing(open, layout.Rows[i], LeftEdge(open, layout.Rows[i])), 20) << "row " << i;
  int green = 0;
  const Core::Rect bob = layout.Rows[2];
  for (int y = int(bob.y); y < int(bob.YMax()); ++y)
    for (int x = int(bob.x); x < int(bob.XMax()); ++x) {
      auto p = open.AtScreen(x, y);
      green += p.G > 200 && p.R < 80 && p.B < 80;
    }
  EXPECT_EQ(green, 0);

  screen.Close();
  auto again = Capture();
  EXPECT_TRUE(Near(again.AtScreen(kWidth / 2, kHeight / 2), red));
}

TEST_F(LeaderboardScreenDrawTest, AnEmptyBoardSaysSo) {
  LeaderboardScreen screen;
  const auto layout = LeaderboardLayout::For(kWidth, kHeight);
  LeaderboardView view;
  view.Title = "Leaderboard";
  view.EmptyText = "No scores yet";
  screen.Open(view);
  auto image = Capture();
  Core::Rect middle = layout.Rows[LeaderboardScreen::kMaxRows / 2 - 1];
  EXPECT_GT(Differing(image, middle, ToPixel(LeaderboardColors::Panel)), 20);
  EXPECT_TRUE(Near(LeftEdge(image, layout.Rows[0]), ToPixel(LeaderboardColors::Panel)));
}

}  // namespace
