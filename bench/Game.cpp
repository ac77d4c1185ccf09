// Whole headless frames (software renderer, 540×960, fixed frame time): a run with a tower
// of N rooms while the next room swings on the crane (culling keeps the cost flat as the
// tower grows), and the screens a signed-in player sees on the way: the main menu, the
// first-play tips over a run, the pause menu, the finish screen, and the wipe closing and
// opening over sign-in and over a run.
#include "Fixture.h"

#include "App/Stats.h"
#include "GameLogic/Gameplay/BackgroundCtrl.h"
#include "GameLogic/Gameplay/MoveGroupCtrl.h"
#include "GameLogic/Screens/MainMenuUI.h"
#include "GameLogic/Screens/TipsUI.h"
#include "Platform/Framework/GameEvent.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/SpriteRenderer.h"

#include <climits>

namespace {

using Bench::GameFixture;

// `rebuilds`: frames measured that drew the overlay layer anew.
void Counters(benchmark::State& state, int rebuilds) {
  state.counters["drawn"] = Engine::Renderer::Current().LastFrame().Drawn;
  state.counters["overlay_layered"] = Engine::Renderer::Current().LastFrame().OverlayFromLayer;
  state.counters["overlay_rebuilds"] = rebuilds;
  state.counters["hidden"] = Engine::Renderer::Current().LastFrame().Hidden;
  state.counters["rss_peak_mb"] = App::Stats::PeakRssMegabytes();
}

void BM_RunFrameWithTower(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  // The tower goes up without drawing; the window opens for the frames measured.
  GameFixture game(Bench::Start::Scene);
  GameLogic::BuildTowerSystem::Instance().LoadRoom(0).Forget();
  game.BuildTower(rooms);
  // The first-play tips came up with the first room; a run is measured without them.
  GameLogic::UIModule::Instance().CloseUI<GameLogic::TipsUI>();
  // Let the moving group (2 units/s) catch up with the tower and the star fade finish.
  auto& group = GameLogic::MoveGroupCtrl::Instance();
  while (!Core::Vector3::Approximately(group.MoveGroup->GetTransform().Position(), group.TargetPosition(), 1e-3f))
    game.Frames(1);
  game.Frames(120);
  // The same sky for every height, when asked: the stars fade in from room 61 and cost
  // the same whatever the height, so they would hide what the height itself costs.
  if (state.range(1) != 0) {
    auto& sky = GameLogic::BackgroundCtrl::Instance();
    for (auto* s : {sky.StarrySky1(), sky.StarrySky2()}) s->Color.a = 1.0f;
  }
  game.OpenWindow();
  // The world's share of the frame (processor time, input through late update, before the
  // first drawing).
  double frameStart = 0, updates = 0;
  auto& app = game.App();
  const auto startHook = app.AddHook(Engine::FramePhase::Input, [&] { frameStart = GameFixture::ThreadSeconds(); }, INT_MIN);
  const auto renderHook =
      app.AddHook(Engine::FramePhase::Render, [&] { updates += GameFixture::ThreadSeconds() - frameStart; }, INT_MIN);
  int rebuilds = 0;
  for (auto _ : state) {
    game.Frames(1);
    rebuilds += Engine::Renderer::Current().LastFrame().OverlayRebuilt;
  }
  app.RemoveHook(startHook);
  app.RemoveHook(renderHook);
  state.counters["update_us"] = updates * 1e6 / static_cast<double>(state.iterations());
  state.counters["rooms"] = rooms;
  state.counters["stars"] = static_cast<double>(state.range(1));
  state.counters["hud"] = GameLogic::UIModule::Instance().GetWindow(GameFixture::kHud) ? 1 : 0;
  Counters(state, rebuilds);
}
// (rooms, stars forced on): the game as it is, then the same sky at every height.
BENCHMARK(BM_RunFrameWithTower)
    ->Args({10, 0})
    ->Args({60, 0})
    ->Args({200, 0})
    ->Args({1000, 0})
    ->Args({10, 1})
    ->Args({60, 1})
    ->Args({200, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

enum Screen { kMenu, kTips, kPause, kFinish, kWipeOverSignIn, kWipeOverRun };
const char* const kScreenNames[] = {"main menu", "tips over a run", "pause menu over a run", "finish screen",
                                    "wipe over sign-in", "wipe over a run"};

// Takes a signed-in player from the main menu to `screen` through taps.
void GoTo(GameFixture& game, Screen screen) {
  auto& input = game.Input();
  if (screen == kMenu) return;
  GameFixture::Require(input.Tap(GameFixture::kMenu, "Panel/m_btnStartOnec"), "no start button");
  GameFixture::Require(input.WaitForWindow(GameFixture::kTips, 1200), "no tips on the first run");
  if (screen == kTips) return;
  GameFixture::Require(input.Tap(GameFixture::kTips, "m_btnTouch"), "the tips do not close");
  game.WaitForDrop();
  if (screen == kWipeOverRun) return;
  if (screen == kPause) {
    GameFixture::Require(input.Tap(GameFixture::kHud, "m_btnPause"), "no pause button");
    GameFixture::Require(input.WaitForWindow(GameFixture::kPause, 600), "no pause menu");
    return;
  }
  // Three misses end the run.
  auto& run = GameLogic::BuildTowerSystem::Instance();
  while (!GameFixture::Shown(GameFixture::kFinish)) {
    GameFixture::Require(
        input.StepUntil([&] { return run.Steps == GameLogic::ESteps::WaitDrop || GameFixture::Shown(GameFixture::kFinish); },
                        1200),
        "the run does not end");
    if (GameFixture::Shown(GameFixture::kFinish)) break;
    run.OnDrop();
    run.OnDropFailed();
  }
}

void BM_ScreenFrame(benchmark::State& state) {
  const auto screen = static_cast<Screen>(state.range(0));
  GameFixture game(screen == kWipeOverSignIn ? Bench::Start::SignIn : Bench::Start::SignedIn);
  if (screen != kWipeOverSignIn) GoTo(game, screen);
  // Settled: the wipe that brought the screen has opened, the screen's own entrance played.
  game.Frames(120);
  const bool wipe = screen == kWipeOverSignIn || screen == kWipeOverRun;
  auto* wipeUI = static_cast<GameLogic::RectWipeTransitionUI*>(
      GameLogic::UIModule::Instance().GetWindow(GameLogic::WindowType::Of<GameLogic::RectWipeTransitionUI>().QualifiedName));
  bool closing = false;
  int rebuilds = 0;
  for (auto _ : state) {
    if (wipe && wipeUI && (wipeUI->Progress() <= 0.0f || wipeUI->Progress() >= 1.0f)) {
      closing = !closing;
      auto* w = Framework::GameEvent::Get<GameLogic::IRectWipeTransitionUI>();
      if (closing)
        w->WipeIn(nullptr);
      else
        w->WipeOut(nullptr);
    }
    game.Frames(1);
    rebuilds += Engine::Renderer::Current().LastFrame().OverlayRebuilt;
  }
  state.SetLabel(kScreenNames[screen]);
  Counters(state, rebuilds);
}
BENCHMARK(BM_ScreenFrame)
    ->Arg(kMenu)
    ->Arg(kTips)
    ->Arg(kPause)
    ->Arg(kFinish)
    ->Arg(kWipeOverSignIn)
    ->Arg(kWipeOverRun)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
