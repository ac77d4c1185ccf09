// The screens a player sees, drawn by the software renderer with its cached copies and
// flattened layers (the world's and the overlay's), against the plain path that hands
// every quad to SDL as it is. They may differ by edge rounding, never by a missing, moved
// or recoloured picture.
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Scenarios/GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

struct Difference {
  double MeanPerChannel = 0;  // the largest of the three colour channels, in 0-255 levels
  double FarShare = 0;        // share of pixels with a channel off by more than 64 levels
};

Difference Compare(const Engine::RenderImage& a, const Engine::RenderImage& b) {
  Difference d;
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Empty()) return {255, 1};
  double sum[3] = {0, 0, 0};
  long far = 0;
  const long pixels = long(a.Width()) * a.Height();
  for (long i = 0; i < pixels; ++i) {
    bool off = false;
    for (int c = 0; c < 3; ++c) {
      int delta = std::abs(int(a.Data()[i * 4 + c]) - int(b.Data()[i * 4 + c]));
      sum[c] += delta;
      off |= delta > 64;
    }
    far += off;
  }
  d.MeanPerChannel = std::max({sum[0], sum[1], sum[2]}) / double(pixels);
  d.FarShare = double(far) / double(pixels);
  return d;
}

// `overlayLayer`: the screen's dialog stays while the world moves, so its unchanged draws
// must come from the overlay layer composed over the world.
void ExpectSameAsPlain(const std::string& screen, bool overlayLayer = false) {
  auto& renderer = Engine::Renderer::Current();
  Engine::RenderImage first = renderer.DrawNow();  // makes the cached copies
  renderer.SetCachedDrawing(true);                 // drawn in full, not repeated
  Engine::RenderImage cached = renderer.DrawNow();  // draws from them
  if (overlayLayer) {
    EXPECT_GT(renderer.LastFrame().OverlayFromLayer, 0) << screen;
  }
  renderer.SetCachedDrawing(false);
  Engine::RenderImage plain = renderer.DrawNow();
  renderer.SetCachedDrawing(true);
  for (const auto* image : {&first, &cached}) {
    Difference d = Compare(*image, plain);
    EXPECT_LE(d.MeanPerChannel, 1.0) << screen;
    EXPECT_LE(d.FarShare, 0.005) << screen;
  }
  if (const char* dir = std::getenv("TOWERSTACK_SCREEN_IMAGES")) {
    cached.SavePng(std::string(dir) + "/" + screen + "-cached.png");
    plain.SavePng(std::string(dir) + "/" + screen + "-plain.png");
  }
}

}  // namespace

TEST(ScreenImageTest, MainScreensLookTheSameOnTheCachedAndThePlainPath) {
  const std::string login = "GameLogic.LoginUI", menu = "GameLogic.MainMenuUI", hud = "GameLogic.BuildTowerUI",
                    tips = "GameLogic.TipsUI", pause = "GameLogic.PauseMenuUI", finish = "GameLogic.FinishUI";
  Testing::GameSession game("", /*openWindow=*/true);
  game.Enter();
  ASSERT_TRUE(game.WaitForWindow(login));
  game.StepSeconds(0.2);
  ExpectSameAsPlain("wipe");
  ASSERT_TRUE(game.Tap(login, "m_btnLogin"));
  ASSERT_TRUE(game.WaitForWindow(menu));
  game.StepSeconds(1.0);
  ExpectSameAsPlain("menu");
  ASSERT_TRUE(game.Tap(menu, "Panel/m_btnStartOnec"));
  ASSERT_TRUE(game.WaitForWindow(tips));
  game.StepSeconds(1.0);
  ExpectSameAsPlain("tips", /*overlayLayer=*/true);
  ASSERT_TRUE(game.Tap(tips, "m_btnTouch"));
  auto& run = GameLogic::BuildTowerSystem::Instance();
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(game.App().StepUntil([&] { return run.Steps == GameLogic::ESteps::WaitDrop; }, 600));
    run.OnDrop();
    run.OnDropSuccess(0.1f * float(i % 3));
  }
  ASSERT_TRUE(game.App().StepUntil([&] { return run.Steps == GameLogic::ESteps::WaitDrop; }, 600));
  game.StepSeconds(0.7);
  ExpectSameAsPlain("run", /*overlayLayer=*/true);  // the HUD
  ASSERT_TRUE(game.Tap(hud, "m_btnPause"));
  ASSERT_TRUE(game.WaitForWindow(pause));
  game.StepSeconds(0.5);
  ExpectSameAsPlain("pause", /*overlayLayer=*/true);
  ASSERT_TRUE(game.Tap(pause, "Panel/m_btnContinue"));
  // Three misses end the run.
  for (int i = 0; i < 3 && !game.Shown(finish); ++i) {
    ASSERT_TRUE(game.App().StepUntil([&] { return run.Steps == GameLogic::ESteps::WaitDrop || game.Shown(finish); }, 900));
    if (game.Shown(finish)) break;
    run.OnDrop();
    run.OnDropFailed();
  }
  ASSERT_TRUE(game.WaitForWindow(finish, 20));
  game.StepSeconds(1.0);
  ExpectSameAsPlain("finish", /*overlayLayer=*/true);
}
