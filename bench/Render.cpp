// Headless frame cost with the software renderer at 540×960.
//   BM_TowerFrame/1000 vs BM_TowerFrame/20: a tower of rooms (each a sprite, each the child
//     of the room below, fog on) of which the camera sees 20; culling should make the
//     1000-room frame cost about the same as the 20-room one.
//   BM_HudText: 10 text labels (CJK and a colour tag) redrawn every frame from the glyph cache.
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Render/Camera.h"
#include "Platform/Engine/Render/RenderContext.h"
#include "Platform/Engine/Render/RenderTypes.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/SpriteRenderer.h"
#include "Platform/Engine/Render/Text.h"
#include "Platform/Engine/Render/Window.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/World.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace Engine;

namespace {

std::unique_ptr<Application> MakeApp() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ApplicationOptions options;
  options.FixedDeltaTime = 1.0 / 60.0;
  auto app = std::make_unique<Application>(options);
  RegisterRenderTypes();
  WindowOptions window;
  window.Headless = true;
  Window::Open(window);
  return app;
}

std::shared_ptr<Sprite> RoomSprite() {
  // 160×50 px room: a body with a darker roof line.
  auto tex = Texture::CreateBlank(160, 50, "room");
  SDL_Surface* s = tex->Surface();
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      bool roof = y < 8;
      p[0] = roof ? 120 : 220;
      p[1] = roof ? 60 : 180;
      p[2] = roof ? 40 : 140;
      p[3] = 255;
    }
  return Sprite::Create(tex, {0, 0, 160, 50});
}

void BM_TowerFrame(benchmark::State& state) {
  auto app = MakeApp();
  World& world = app->GetWorld();
  world.ActiveScene().Settings.Fog = {true, Core::Color(0.6f, 0.7f, 0.9f), 5, 40};
  auto& cam = SceneObject::Create("Camera");
  cam.GetTransform().SetPosition({0, 0, -10});
  Camera& camera = cam.AddComponent<Camera>();
  camera.Orthographic = true;
  camera.OrthographicSize = 5;
  auto sprite = RoomSprite();
  // Rooms 0.5 high stacked from y = -4.75: exactly 20 fit the 10-unit view.
  Transform* below = nullptr;
  for (int i = 0; i < state.range(0); ++i) {
    auto& room = SceneObject::Create("Room", below);
    room.GetTransform().SetLocalPosition(below ? Core::Vector3{0, 0.5f, 0} : Core::Vector3{0, -4.75f, 0});
    room.AddComponent<SpriteRenderer>().SetSprite(sprite);
    below = &room.GetTransform();
  }
  app->RunFrame();
  for (auto _ : state) app->RunFrame();
  state.counters["drawn"] = Renderer::Current().LastFrame().Drawn;
  state.counters["culled"] = Renderer::Current().LastFrame().Culled;
}
BENCHMARK(BM_TowerFrame)->Arg(0)->Arg(20)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The floor under BM_HudText: the screen cleared and presented, nothing drawn.
void BM_EmptyFrame(benchmark::State& state) {
  auto app = MakeApp();
  Renderer::Current().AddPass(0, [](RenderContext&) {});
  for (auto _ : state) app->RunFrame();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_HudText(benchmark::State& state) {
  auto app = MakeApp();
  auto font = TextRenderer::Current().DefaultFont();
  if (!font) {
    state.SkipWithError("the built-in font is missing");
    return;
  }
  int score = 0;
  Renderer::Current().AddPass(0, [&](RenderContext& ctx) {
    TextStyle style;
    style.Size = 28;
    for (int i = 0; i < 10; ++i)
      ctx.DrawText(
          font.get(),
          "房屋 " + std::to_string(score % 100 + i) + " <color=#FFCC00>连击 x" + std::to_string(i) + "</color>",
          {20, 900.0f - i * 60, 500, 50}, style);
  });
  app->RunFrame();
  uint64_t before = TextRenderer::Current().Rasterisations();
  for (auto _ : state) {
    ++score;
    app->RunFrame();
  }
  state.counters["new_glyphs"] = static_cast<double>(TextRenderer::Current().Rasterisations() - before);
}
BENCHMARK(BM_HudText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
