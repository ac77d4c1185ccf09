/*
 * Draws small scenes into a 200×200 image and compares single pixels, whole images or the
 * renderer's counters with values worked out by hand. A test writes its textures, sets up a camera
 * and objects, then calls Capture() or steps the app and reads the result. With the fixture's
 * usual orthographic camera one world unit is 20 px and the world origin is at screen (100, 100),
 * y up, which is where most expected pixels come from. One test starts this program again on a
 * virtual display to cover the OpenGL renderers.
 */
#include "Platform/Core/Random.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Render/LineRenderer.h"
#include "Platform/Engine/Render/ParticleSystem.h"
#include "Platform/Engine/Render/RenderContext.h"
#include "Platform/Engine/Render/SpriteRenderer.h"
#include "Platform/Engine/SceneLoader.h"
#include "Platform/Engine/Screen.h"
#include "Platform/Engine/Sdl.h"
#include "Support/RenderFixture.h"
#include "Support/VirtualDisplay.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>

using namespace Engine;
using Testing::Near;

namespace {

// Alpha is part of a pixel comparison, so these are opaque like the captured image.
constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

// Gives the tests plain white, red and green textures to load by name. The files are written
// before UseAssets(); a test that adds its own files calls UseAssets() again afterwards.
class RenderTest : public Testing::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    WritePng("white", 10, 10, kWhite);
    WritePng("red", 10, 10, kRed);
    WritePng("green", 10, 10, kGreen);
    UseAssets();
  }

  // A sprite of `texture` (10×10 px at 100 px per unit) scaled to `size` world units.
  SpriteRenderer& MakeSprite(const std::string& texture, Core::Vector3 position, float size = 1.0f,
                             Transform* parent = nullptr) {
    auto& o = SceneObject::Create(texture, parent);
    o.GetTransform().SetPosition(position);
    // 10 px at 100 px per unit is 0.1 unit, hence the factor 10: size 0.25 gives scale 2.5 and a
    // sprite 0.25 units, or 5 px, wide.
    o.GetTransform().SetLocalScale({size * 10, size * 10, 1});
    auto& s = o.AddComponent<SpriteRenderer>();
    s.SetSprite(app.World().GetAssets().Load<Sprite>(texture));
    return s;
  }
};

TEST_F(RenderTest, CameraProjectsWorldPointsToTheExpectedPixels) {
  struct Case {
    const char* Name;
    bool Orthographic;
    float FieldOfView;
    Core::Vector3 World;
    Core::Vector2 Expected;
  };
  // Screen 200×200; orthographic size 5 is 20 px per unit; a 90° field of view has
  // half a screen per unit of depth.
  const Case cases[] = {
      {"ortho at z 0", true, 60, {2, 3, 0}, {140, 160}},
      {"ortho ignores depth", true, 60, {2, 3, 40}, {140, 160}},
      {"perspective at depth 10", false, 90, {2, 3, 0}, {120, 130}},
      {"perspective, twice as far and twice as wide", false, 90, {4, 6, 10}, {120, 130}},
      {"perspective, farther is nearer the centre", false, 90, {2, 3, 10}, {110, 115}},
  };
  // Orthographic: 100 + 2 × 20 = 140 and 100 + 3 × 20 = 160. At 90° the half height equals the
  // depth, so depth 10 gives 100 / 10 = 10 px per unit and (2, 3) lands on (120, 130). Depth 20
  // halves that to 5 px per unit, giving (110, 115).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Camera& camera = MakeCamera({0, 0, -10}, c.Orthographic);
    camera.FieldOfView = c.FieldOfView;
    Core::Vector3 screen = camera.WorldToScreenPoint(c.World);
    EXPECT_NEAR(screen.x, c.Expected.x, 1e-3);
    EXPECT_NEAR(screen.y, c.Expected.y, 1e-3);
    // Screen z carries the distance from the camera, which stands at z -10. ScreenToWorldPoint()
    // needs it to find the way back to the same point.
    EXPECT_NEAR(screen.z, c.World.z + 10, 1e-4);
    EXPECT_TRUE(Core::Vector3::Approximately(camera.ScreenToWorldPoint(screen), c.World, 1e-3f));

    // A sprite placed there is drawn there, and not elsewhere.
    SpriteRenderer& sprite = MakeSprite("white", c.World, c.Orthographic ? 0.25f : (c.World.z + 10) * 0.05f);
    // The sprite is 5 px wide in all the cases: 0.25 × 20 in orthographic, 0.5 × 10 at depth 10
    // and 1 × 5 at depth 20. A probe 6 px from its centre is therefore outside it, and so is the
    // middle of the screen.
    RenderImage image = Capture();
    EXPECT_EQ(image.AtScreen(static_cast<int>(c.Expected.x), static_cast<int>(c.Expected.y)), kWhite);
    EXPECT_EQ(image.AtScreen(static_cast<int>(c.Expected.x) + 6, static_cast<int>(c.Expected.y)), kBlack);
    EXPECT_EQ(image.AtScreen(100, 100), kBlack);
    // Removed at once, so the next case draws with one camera and one sprite.
    DestroyImmediate(sprite.GetSceneObject());
    DestroyImmediate(camera.GetSceneObject());
  }
}

TEST_F(RenderTest, ParentedCameraUsesItsWorldTransform) {
  auto& rig = SceneObject::Create("Rig");
  rig.GetTransform().SetPosition({3, -2, 0});
  Camera& camera = MakeCamera();
  camera.GetTransform().SetParent(&rig.GetTransform(), false);
  // Relative to the rig, so the camera stands at (3, -2, -10) in the world and the sprite at (3,
  // -2, 0) is in the middle of its view.
  camera.GetTransform().SetLocalPosition({0, 0, -10});
  MakeSprite("white", {3, -2, 0}, 0.25f);
  RenderImage image = Capture();
  EXPECT_EQ(image.AtScreen(100, 100), kWhite);
  rig.GetTransform().SetPosition({4, -2, 0});  // the world moves 1 unit (20 px) left on screen
  image = Capture();
  EXPECT_EQ(image.AtScreen(80, 100), kWhite);
  EXPECT_EQ(image.AtScreen(100, 100), kBlack);
}

TEST_F(RenderTest, FogBlendsTowardsItsColourByDepthAndFollowsRunTimeChanges) {
  MakeCamera();
  MakeSprite("red", {-3, 0, -7}, 2);  // depth 3: before the fog starts
  MakeSprite("red", {0, 0, 0}, 2);    // depth 10: half way
  MakeSprite("red", {3, 0, 10}, 2);   // depth 20: beyond its end
  FogSettings& fog = app.World().ActiveScene().Settings.Fog;
  // Fog runs from depth 5 to depth 15, so its share at depth 10 is (10 - 5) / 10 = 0.5: half of
  // the red is left and half of the blue is added, 128 each.
  fog = {true, Core::Color(0, 0, 1), 5, 15};

  RenderImage image = Capture();
  EXPECT_PRED3(Near, image.AtScreen(40, 100), kRed, 2);
  EXPECT_PRED3(Near, image.AtScreen(100, 100), (Pixel{128, 0, 128, 255}), 2);
  EXPECT_PRED3(Near, image.AtScreen(160, 100), kBlue, 2);
  EXPECT_EQ(image.AtScreen(100, 160), kBlack) << "fog colours only what is drawn";

  // The share at depth 10 falls to (10 - 5) / 100 = 0.05, which leaves about 242 red and adds
  // about 13 blue. The scene's settings are changed in place, so the next frame must read them
  // again.
  fog.End = 105;  // the game pushes the fog back as the tower grows
  image = Capture();
  EXPECT_PRED3(Near, image.AtScreen(100, 100), (Pixel{241, 0, 13, 255}), 2);

  fog.Enabled = false;
  image = Capture();
  // Compared exactly: without fog the sprite's colour must come through untouched at any depth.
  for (int x : {40, 100, 160}) EXPECT_EQ(image.AtScreen(x, 100), kRed) << x;
}

TEST_F(RenderTest, TiledLineRepeatsItsTextureAlongTheLine) {
  // 4×2 texture: two red columns, then two white ones.
  RenderImage stripes(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) stripes.Set(x, y, x < 2 ? kRed : kWhite);
  ASSERT_TRUE(stripes.SavePng(assets.File("stripes.png")));
  UseAssets();
  MakeCamera();
  auto& o = SceneObject::Create("Cable");
  auto& line = o.AddComponent<LineRenderer>();
  line.SetPositions({{-4, 0, 0}, {0, 0, 0}, {4, 0, 0}});
  line.Width = 0.5f;  // one tile = 0.5 × 4/2 = 1 unit = 20 px
  line.SetTexture(app.World().GetAssets().Load<Texture>("stripes"));
  // Without nearest filtering the red and white would blend where they meet and the exact
  // comparisons could fail.
  line.GetTexture()->SetFilterNearest(true);

  line.TextureMode = LineTextureMode::Tile;
  RenderImage image = Capture();
  // The line is 8 units long, so it holds 8 tiles. The probes at 5 and 15 px are the middles of a
  // tile's red and white halves. Tile 4 starts at the middle point of the line, so this also
  // checks that the pattern carries on across a joint.
  for (int tile = 0; tile < 8; ++tile) {
    int x = 20 + tile * 20;  // world -4 is screen x 20
    EXPECT_EQ(image.AtScreen(x + 5, 100), kRed) << "tile " << tile;
    EXPECT_EQ(image.AtScreen(x + 15, 100), kWhite) << "tile " << tile;
  }
  EXPECT_EQ(image.AtScreen(100, 110), kBlack) << "the line is 10 px wide";

  // The texture now covers the line once, from x 20 to x 180, so it is red up to x 100 and white
  // beyond.
  line.TextureMode = LineTextureMode::Stretch;
  image = Capture();
  EXPECT_EQ(image.AtScreen(35, 100), kRed);
  EXPECT_EQ(image.AtScreen(95, 100), kRed);
  EXPECT_EQ(image.AtScreen(105, 100), kWhite);
  EXPECT_EQ(image.AtScreen(175, 100), kWhite);
}

// Lines of several widths, directions and lengths, textured with stripes (red half,
// white half per tile): every tile on screen must show both halves, all along the line
// (a cable at width 0.2 used to show only its last tile).
void CheckEveryTileIsDrawn(Engine::World& world, Testing::TempDir& assets, const std::function<RenderImage()>& capture) {
  // The cable's proportions: 64×32, so one tile is twice the line's width.
  RenderImage stripes(64, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) stripes.Set(x, y, x < 32 ? kRed : kWhite);
  // A failed ASSERT here returns from this function, not from the test that called it.
  ASSERT_TRUE(stripes.SavePng(assets.File("stripes.png")));
  world.SetAssetSource(std::make_shared<DirectoryAssetSource>(assets.Path()));
  struct Case {
    Core::Vector3 From, To;
    float Width;
  };
  const Case cases[] = {
      {{0, 4, 0}, {0, -4, 0}, 0.2f},      // the cable: vertical, thin, downwards
      {{0, 40, 0}, {0, -4, 0}, 0.2f},     // starting far above the screen
      {{0, -4, 0}, {0, 4, 0}, 0.6f},      // upwards, wider
      {{-4, 0, 0}, {4, 0, 0}, 0.5f},      // horizontal
      {{-3, -3, 0}, {3.5f, 3.5f, 0}, 0.3f},  // diagonal, not a whole number of tiles
      {{3, 4, 0}, {-1, -4, 0}, 1.0f},     // steep, one tile every 2 units
  };
  auto& o = SceneObject::Create("Cable");
  auto& line = o.AddComponent<LineRenderer>();
  line.SetTexture(world.GetAssets().Load<Texture>("stripes"));
  line.GetTexture()->SetFilterNearest(true);
  line.TextureMode = LineTextureMode::Tile;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.Width << " from (" << c.From.x << "," << c.From.y << ") to ("
                                    << c.To.x << "," << c.To.y << ")");
    line.Width = c.Width;
    line.SetPositions({c.From, c.To});
    RenderImage image = capture();
    // A tile keeps the texture's 64:32 shape, so it is twice the line's width: 0.2 gives 0.4
    // units, or 8 px, and 20 tiles on a line of 8 units.
    const float length = Core::Vector3::Distance(c.From, c.To), tile = c.Width * 2;
    const Core::Vector3 dir = (c.To - c.From) / length;
    int checked = 0;
    // Counts whole tiles and leaves a cut-off last one unchecked. The diagonal is about 9.19 units
    // long with tiles of 0.6, so 15 tiles are checked and the remaining 0.19 is not.
    for (int k = 0; (k + 1) * tile <= length; ++k) {
      // A quarter and three quarters along a tile are the middles of its red and white halves, as
      // far as possible from a colour edge.
      for (float quarter : {0.25f, 0.75f}) {
        Core::Vector3 p = c.From + dir * ((static_cast<float>(k) + quarter) * tile);
        // Floor, not a plain cast: a cast would turn -0.4 into 0 and probe a point that is off the
        // screen, while floor gives -1 and the check below skips it.
        int x = static_cast<int>(std::floor(100 + p.x * 20)), y = static_cast<int>(std::floor(100 + p.y * 20));
        // The line that starts at y 40 begins 700 px above the top edge, so its first tiles cannot
        // be probed.
        if (x < 0 || x >= 200 || y < 0 || y >= 200) continue;
        ASSERT_EQ(image.AtScreen(x, y), quarter < 0.5f ? kRed : kWhite) << "tile " << k << " at (" << x << "," << y << ")";
        ++checked;
      }
    }
    // Keeps a case from passing with next to nothing probed. The steep line has the fewest
    // samples: 4 whole tiles, so 8 probes.
    EXPECT_GT(checked, 6);
  }
  // Nothing beside the line: a 0.2 line is 4 px wide.
  line.Width = 0.2f;
  line.SetPositions({{0, 4, 0}, {0, -4, 0}});
  // The line covers about x 98 to 102, so the probes at 95 and 104 lie just outside it on either
  // side.
  RenderImage image = capture();
  EXPECT_EQ(image.AtScreen(104, 100), kBlack);
  EXPECT_EQ(image.AtScreen(95, 100), kBlack);
}

TEST_F(RenderTest, TiledLineDrawsEveryTileAtAnyWidthAndLength) {
  MakeCamera();
  CheckEveryTileIsDrawn(app.World(), assets, [this] { return Capture(); });
}

// Run by the next test in a copy of this program with a real window under Xvfb.
TEST_F(RenderTest, DISABLED_TiledLineOnTheWindowsRenderer) {
  // On the headless software renderer the checks would say nothing about OpenGL, so the test stops
  // here.
  ASSERT_FALSE(Window::TryCurrent()->IsHeadless());
  const char* wanted = std::getenv("SDL_RENDER_DRIVER");
  // SDL may settle for another driver than the one asked for, and then the test would pass on the
  // wrong renderer. The null check covers an unset variable, for which getenv returns null.
  ASSERT_EQ(Window::TryCurrent()->RendererName(), wanted ? wanted : "");
  MakeCamera();
  CheckEveryTileIsDrawn(app.World(), assets, [this] { return Capture(); });
}

// Runs the disabled test above in a child process once per driver, because the video and render
// drivers are chosen through environment variables that SDL reads as it starts. A machine without
// Xvfb skips the test, but an Xvfb that is installed and does not start is a failure.
TEST(AcceleratedRenderTest, TiledLineDrawsEveryTileOnTheOpenGlRenderers) {
  Testing::VirtualDisplay x;
  if (!x.Available()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(x.Start()) << "Xvfb did not start";
  for (const char* driver : {"opengl", "opengles2"}) {
    // The filter must spell the disabled test's name exactly: by default GoogleTest exits with 0
    // when a filter matches nothing, which would look like success here. The second flag is needed
    // because the DISABLED_ prefix keeps a test from running even when the filter names it.
    int code = Testing::RunSelf({"--gtest_filter=RenderTest.DISABLED_TiledLineOnTheWindowsRenderer",
                                 "--gtest_also_run_disabled_tests"},
                                {{"DISPLAY", x.Display()},
                                 {"SDL_VIDEODRIVER", "x11"},
                                 {"SDL_RENDER_DRIVER", driver},
                                 {"TOWERSTACK_TEST_WINDOWED", "1"},
                                 {"ASAN_OPTIONS", "detect_leaks=0"}},
                                60);
    EXPECT_EQ(code, 0) << "the tiled line test failed on the " << driver << " renderer (its output is above)";
  }
}

TEST_F(RenderTest, ParticleBurstIsDrawnThenDiesWithItsChildren) {
  MakeCamera();
  auto& effect = SceneObject::Create("Effect");
  auto& parent = effect.AddComponent<ParticleSystem>();
  parent.Duration = 0.2f;
  // A burst is a time and a count: 20 particles at time 0.
  parent.Bursts = {{0, 20}};
  parent.StartLifetime = {0.5f, 0.5f};
  // With no speed the particles stay on the emitter, so fixed pixels can be probed later on.
  parent.StartSpeed = {0, 0};
  // One unit is 20 px, so the parent's particles cover x 90 to 110 and the child's, half as large,
  // x 95 to 105. That is why x 108 shows the parent alone and x 100 shows the child.
  parent.StartSize = {1, 1};
  parent.StartColor = parent.EndColor = Core::Color(0, 1, 0);
  // Being below Effect in the hierarchy is what lets IsAlive(true) and Play() on the parent take
  // this system in.
  auto& sparks = SceneObject::Create("Sparks", &effect.GetTransform());
  auto& child = sparks.AddComponent<ParticleSystem>();
  child.Duration = 0.2f;
  child.Bursts = {{0, 5}};
  child.StartLifetime = {1, 1};
  child.StartSpeed = {0, 0};
  child.StartSize = {0.5f, 0.5f};
  child.StartColor = child.EndColor = Core::Color(0, 0, 1);

  RenderImage image = Capture();
  EXPECT_EQ(parent.ParticleCount(), 20);
  EXPECT_EQ(child.ParticleCount(), 5);
  EXPECT_EQ(image.AtScreen(100, 100), kBlue);  // the child draws after its parent
  EXPECT_EQ(image.AtScreen(108, 100), kGreen);
  EXPECT_TRUE(parent.IsAlive(true));

  // The parent's particles live 0.5 s and are gone by now, while the child's have about 0.4 s
  // left. IsAlive(false) looks at the parent alone, IsAlive(true) at its children too.
  app.StepSeconds(0.6);
  EXPECT_EQ(parent.ParticleCount(), 0);
  EXPECT_FALSE(parent.IsAlive(false));
  EXPECT_TRUE(parent.IsAlive(true)) << "the child's particles live 1 s";
  image = Capture();
  EXPECT_EQ(image.AtScreen(108, 100), kBlack);
  EXPECT_EQ(image.AtScreen(100, 100), kBlue);

  // About 1.1 s in all, past the 1 s life of the child's particles.
  app.StepSeconds(0.5);
  EXPECT_FALSE(parent.IsAlive(true));
  EXPECT_EQ(Capture().AtScreen(100, 100), kBlack);

  parent.Play();  // a finished effect plays again, children included
  app.Step();
  EXPECT_EQ(parent.ParticleCount(), 20);
  EXPECT_EQ(child.ParticleCount(), 5);
}

TEST_F(RenderTest, ParticleRateEmissionAndGravityAndSeededReproducibility) {
  MakeCamera();
  auto run = [&](uint64_t seed) {
    // Seeded before the system exists, so two runs with the same seed draw the same numbers from
    // the shared generator from the first particle on.
    Core::Random::Shared().Seed(seed);
    auto& o = SceneObject::Create("Fountain");
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.Duration = 1;
    ps.RateOverTime = 60;
    ps.SpreadAngle = 360;
    ps.StartSpeed = {1, 3};
    ps.StartLifetime = {2, 2};
    ps.StartSize = {0.2f, 0.4f};
    ps.GravityModifier = 0.5f;
    // 29 frames of 1/60 s at 60 particles per second make 29 particles. They live 2 s, so none has
    // died yet.
    app.Step(29);
    int count = ps.ParticleCount();
    RenderImage image = Capture();
    // Removed at once, or the next run's image would show this fountain as well.
    DestroyImmediate(o);
    return std::make_pair(count, image);
  };
  auto [countA, a] = run(42);
  EXPECT_EQ(countA, 29) << "60 per second for 29 frames of 1/60 s";
  auto [countB, b] = run(42);
  auto [countC, c] = run(7);
  EXPECT_EQ(countB, countA);
  EXPECT_EQ(0, std::memcmp(a.Data(), b.Data(), static_cast<size_t>(a.Pitch()) * a.Height()));
  // Another seed must change the image; otherwise the equality above could hold just because
  // nothing random was drawn.
  EXPECT_NE(0, std::memcmp(a.Data(), c.Data(), static_cast<size_t>(a.Pitch()) * a.Height()));
}

TEST_F(RenderTest, CullingDrawsOnlyWhatTheCameraSees) {
  for (bool orthographic : {true, false}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    Camera& camera = MakeCamera({0, 0, -10}, orthographic);
    camera.FieldOfView = 2 * std::atan(0.5f) * Core::Mathf::Rad2Deg;  // half height 5 at depth 10, like ortho
    auto& tower = SceneObject::Create("Tower");
    for (int i = 0; i < 1000; ++i)
      MakeSprite("white", {0, static_cast<float>(i - 500), 0}, 0.5f, &tower.GetTransform());
    app.Step();
    const auto& stats = Renderer::Current().LastFrame();
    // The view reaches from y -5 to 5 and the sprites stand one unit apart, 0.5 high. Those at -5
    // and 5 are half visible and count as drawn, while the one at 6 starts at 5.75 and is culled:
    // 11 drawn, 1000 - 11 = 989 culled.
    EXPECT_EQ(stats.Drawn, 11);  // y from -5 to 5
    EXPECT_EQ(stats.Culled, 989);
    EXPECT_EQ(stats.Quads, 11);

    camera.GetTransform().SetPosition({0, 300, -10});
    RenderImage image = Capture();
    EXPECT_EQ(Renderer::Current().LastFrame().Drawn, 11);
    EXPECT_EQ(image.AtScreen(100, 100), kWhite);  // the sprite at y 300

    // The mask has one bit per layer, so this camera draws all layers but 3, and the whole tower
    // is moved to that layer.
    camera.CullingMask = ~(1u << 3);
    for (Transform* t : tower.GetTransform().Children()) t->GetSceneObject().SetLayer(3);
    app.Step();
    EXPECT_EQ(Renderer::Current().LastFrame().Drawn, 0);
    EXPECT_EQ(Renderer::Current().LastFrame().Culled, 0) << "layers the camera does not draw are skipped first";
    // Destroyed before the perspective round, whose counts would otherwise include this tower.
    DestroyImmediate(tower);
    DestroyImmediate(camera.GetSceneObject());
  }
}

TEST_F(RenderTest, DrawsBackToFrontThenBySortingOrder) {
  MakeCamera();
  SpriteRenderer& red = MakeSprite("red", {0, 0, 0});
  SpriteRenderer& green = MakeSprite("green", {0, 0, 0});
  // Draws are ordered by distance first, then by SortingOrder, then by which came later; the steps
  // below break the ties one at a time.
  red.SortingOrder = 1;
  EXPECT_EQ(Capture().AtScreen(100, 100), kRed) << "same depth: higher sorting order on top";
  red.SortingOrder = 0;
  EXPECT_EQ(Capture().AtScreen(100, 100), kGreen) << "same depth and order: the later one on top";
  red.SortingOrder = 10;
  // At z 5 red is 15 units from the camera and green 10, so green covers it in spite of red's
  // order of 10.
  red.GetTransform().SetPosition({0, 0, 5});
  EXPECT_EQ(Capture().AtScreen(100, 100), kGreen) << "nearer wins over sorting order";
  // Half of the green texture over the red behind it: 255 × 0.5, or 128, in both channels.
  green.Color = Core::Color(1, 1, 1, 0.5f);
  EXPECT_PRED3(Near, Capture().AtScreen(100, 100), (Pixel{128, 128, 0, 255}), 2) << "colour alpha blends";
}

TEST_F(RenderTest, CameraOrderClearAndViewport) {
  Camera& world = MakeCamera();
  MakeSprite("red", {0, 0, 0}, 10);  // fills the screen
  auto& ui = SceneObject::Create("UICamera");
  ui.SetLayer(5);
  Camera& overlay = ui.AddComponent<Camera>();
  overlay.Orthographic = true;
  overlay.ClearFlags = CameraClear::Nothing;
  // The two masks are opposites: the overlay draws layer 5 alone and the world camera all but
  // layer 5, so neither draws the other's sprites.
  overlay.CullingMask = 1u << 5;
  overlay.Depth = 1;
  ui.GetTransform().SetPosition({100, 0, -10});
  SpriteRenderer& badge = MakeSprite("green", {100, 0, 0}, 1);
  badge.GetSceneObject().SetLayer(5);
  world.CullingMask = ~(1u << 5);
  RenderImage image = Capture();
  EXPECT_EQ(image.AtScreen(100, 100), kGreen) << "the higher depth camera draws over without clearing";
  EXPECT_EQ(image.AtScreen(20, 20), kRed);

  overlay.ClearFlags = CameraClear::SolidColor;
  overlay.BackgroundColor = Core::Color(0, 0, 1);
  // The viewport is in fractions of the screen from its bottom left, so this is the pixels from
  // 100 to 200 on both axes. Clearing must stay inside it, which is why (20, 20) is still red.
  overlay.Viewport = {0.5f, 0.5f, 0.5f, 0.5f};
  image = Capture();
  EXPECT_EQ(image.AtScreen(20, 20), kRed);
  EXPECT_EQ(image.AtScreen(190, 190), kBlue);
  EXPECT_EQ(image.AtScreen(150, 150), kGreen) << "the viewport's centre";

  world.Depth = 2;  // now the world camera draws last and covers everything
  EXPECT_EQ(Capture().AtScreen(150, 150), kRed);
}

TEST_F(RenderTest, PostRenderHookReceivesTheImageAndWritesWhatIsShown) {
  Camera& camera = MakeCamera();
  MakeSprite("white", {0, 0, 0}, 2);
  MakeSprite("red", {3, 3, 0}, 2);  // colours catch channel-order mistakes in the round trip
  camera.BackgroundColor = Core::Color(0, 0, 1);
  // Taken before a hook is set, as the reference for the pass-through comparison further down.
  RenderImage plain = Capture();

  Pixel seen;
  // The hook holds a reference to seen, so it must not run after this test's locals are gone; it
  // is replaced and then removed below.
  camera.SetPostRenderHook([&](const RenderImage& source, RenderImage& destination) {
    seen = source.AtScreen(100, 100);
    for (int y = 0; y < source.Height(); ++y)
      for (int x = 0; x < source.Width(); ++x) {
        // Source and destination are addressed with the same x and y, so it does not matter here
        // which way the rows run.
        Pixel p = source.At(x, y);
        destination.Set(
            x, y,
            {static_cast<uint8_t>(255 - p.R), static_cast<uint8_t>(255 - p.G), static_cast<uint8_t>(255 - p.B), 255});
      }
  });
  RenderImage inverted = Capture();
  EXPECT_EQ(seen, kWhite);
  EXPECT_EQ(inverted.AtScreen(100, 100), kBlack);
  // The blue background inverts to yellow and the red sprite to cyan. With red and blue swapped on
  // one side of the trip, these two would come out the other way round.
  EXPECT_EQ(inverted.AtScreen(10, 10), (Pixel{255, 255, 0, 255}));
  EXPECT_EQ(inverted.AtScreen(160, 160), (Pixel{0, 255, 255, 255}));

  camera.SetPostRenderHook([](const RenderImage& source, RenderImage& destination) { destination.CopyFrom(source); });
  RenderImage through = Capture();
  // A hook that merely copies must leave the frame the same byte for byte, so the way to the hook
  // and back may not round or reorder anything.
  EXPECT_EQ(0, std::memcmp(plain.Data(), through.Data(), static_cast<size_t>(plain.Pitch()) * plain.Height()));

  EXPECT_EQ(through.AtScreen(160, 160), kRed);
  // An empty function takes the hook off again and the camera draws directly.
  camera.SetPostRenderHook({});
  EXPECT_EQ(Capture().AtScreen(100, 100), kWhite);
}

TEST_F(RenderTest, ScreenshotSavesTheRequestedFrame) {
  MakeCamera();
  MakeSprite("red", {0, 0, 0}, 2);
  std::string path = assets.File("shot.png");
  // The 3 counts frames from now: two steps leave no file and the third writes it.
  Renderer::Current().RequestScreenshot(path, 3);
  app.Step(2);
  EXPECT_FALSE(std::filesystem::exists(path));
  app.Step();
  ASSERT_TRUE(std::filesystem::exists(path));
  SDL_Surface* shot = IMG_Load(path.c_str());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, kWidth);
  EXPECT_EQ(shot->h, kHeight);
  // RGBA32 puts the bytes in memory as red, green, blue, alpha on any byte order, so they can be
  // read one by one below.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
  // Rows are pitch bytes apart, which may be more than width × 4, so the step down uses pitch and
  // the step across 4 bytes per pixel.
  auto* centre = static_cast<uint8_t*>(rgba->pixels) + 100 * rgba->pitch + 100 * 4;
  EXPECT_EQ((Pixel{centre[0], centre[1], centre[2], centre[3]}), kRed);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(shot);
}

TEST_F(RenderTest, MissingOrBrokenTextureIsAPlaceholderAndAnError) {
  WriteFile("broken.png", "not a png at all");
  UseAssets();
  Testing::LogCapture log;
  auto& assetsCache = app.World().GetAssets();
  // Two ways to fail: nope has no file at all, and broken has one that cannot be decoded. Both
  // must still give a usable sprite.
  for (const char* name : {"nope", "broken"}) {
    SCOPED_TRACE(name);
    auto sprite = assetsCache.Load<Sprite>(name);
    ASSERT_TRUE(sprite && sprite->Tex);
    EXPECT_TRUE(sprite->Tex->IsPlaceholder());
    bool named = false;
    // The log gathers the messages of both rounds, so the error has to contain this round's name
    // to count.
    for (auto& e : log.Entries())
      named |= e.Level == Core::LogLevel::Error && e.Message.find(name) != std::string::npos;
    EXPECT_TRUE(named);
  }
  MakeCamera();
  auto& o = SceneObject::Create("Missing");
  o.GetTransform().SetLocalScale({10, 10, 1});
  o.AddComponent<SpriteRenderer>().SetSprite(assetsCache.Load<Sprite>("nope"));
  // The placeholder is magenta, so a missing picture stands out on screen instead of leaving a
  // gap.
  EXPECT_EQ(Capture().AtScreen(100, 100), (Pixel{255, 0, 255, 255}));
}

TEST_F(RenderTest, SpriteSidecarAndSceneJson) {
  RenderImage heart(20, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) heart.Set(x, y, x < 10 ? kRed : kGreen);
  ASSERT_TRUE(heart.SavePng(assets.File("heart.png")));
  // Only the left (red) half, pivot at its bottom left, 10 px per unit.
  WriteFile("heart.sprite.json", R"({"pivot": [0, 0], "pixelsPerUnit": 10, "region": [0, 0, 10, 10]})");
  Testing::LogCapture log;
  UseAssets();
  auto sprite = app.World().GetAssets().Load<Sprite>("heart");
  EXPECT_EQ(sprite->PixelsPerUnit, 10);
  EXPECT_EQ(sprite->Pivot, (Core::Vector2{0, 0}));
  // The 10×10 px region at 10 px per unit makes 1×1 unit. Measured from the whole 20 px image it
  // would be 2 units wide.
  EXPECT_EQ(sprite->WorldSize(), (Core::Vector2{1, 1}));

  auto doc = SceneLoader::Parse(R"({"name": "Heart", "position": [0, 0, 0], "components": [
      {"type": "SpriteRenderer", "sprite": "heart", "color": "#FFFFFF", "sortingOrder": 2}]})",
                                "heart.json");
  SceneObject& o = app.World().Loader().BuildObject(doc, *doc, "heart.json", "", nullptr, nullptr);
  EXPECT_EQ(o.GetComponent<SpriteRenderer>()->SortingOrder, 2);
  MakeCamera();
  RenderImage image = Capture();
  // The pivot sits at the world origin, screen (100, 100), so the sprite covers 100 to 120 on both
  // axes. The probe at x 125 would be green if the region were ignored.
  EXPECT_EQ(image.AtScreen(110, 110), kRed);    // one unit (20 px) up and right of the pivot
  EXPECT_EQ(image.AtScreen(90, 110), kBlack);   // nothing left of the pivot
  EXPECT_EQ(image.AtScreen(125, 110), kBlack);  // the green half is outside the region
  // The streamed text is evaluated when the expectation fails, so front() is not called on an
  // empty log here.
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 0u) << log.Messages().front();
}

TEST_F(RenderTest, ATemplateSizeHoldsWhenTheSpriteSettingsFileIsMissing) {
  RenderImage plain(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) plain.Set(x, y, kRed);
  ASSERT_TRUE(plain.SavePng(assets.File("plain.png")));
  Testing::LogCapture log;
  UseAssets();
  // 20 px at the default 100 px per unit would be 0.2 units; the template means 0.1.
  auto doc = SceneLoader::Parse(R"({"name": "P", "components": [
      {"type": "SpriteRenderer", "sprite": "plain", "size": [0.1, 0.1]}]})",
                                "plain.prefab.json");
  SceneObject& o = app.World().Loader().BuildObject(doc, *doc, "plain.prefab.json", "", nullptr, nullptr);
  // The size from the template applies to this object's sprite alone; the last check loads the
  // same asset again and still gets 20 / 100 = 0.2 units.
  EXPECT_NEAR(o.GetComponent<SpriteRenderer>()->GetSprite()->WorldSize().x, 0.1f, 1e-6f);
  // The missing file is reported once, with the template's file and the path of the component
  // inside it.
  EXPECT_EQ(log.Count("plain.prefab.json: at /components/0: sprite 'plain' has no settings file (plain.sprite.json)"), 1u)
      << (log.Messages().empty() ? "" : log.Messages().front());
  EXPECT_NEAR(app.World().GetAssets().Load<Sprite>("plain")->WorldSize().x, 0.2f, 1e-6f) << "the shared sprite is unchanged";
}

TEST_F(RenderTest, OverlayPassesRunInOrderWithClippingAndYUp) {
  RenderImage twoRows(2, 2);  // top row red, bottom row green (rows run top down)
  twoRows.Set(0, 0, kRed);
  twoRows.Set(1, 0, kRed);
  twoRows.Set(0, 1, kGreen);
  twoRows.Set(1, 1, kGreen);
  ASSERT_TRUE(twoRows.SavePng(assets.File("rows.png")));
  UseAssets();
  auto rows = app.World().GetAssets().Load<Texture>("rows");
  rows->SetFilterNearest(true);
  Renderer& renderer = Renderer::Current();
  // Added first but with the higher number, so it must run after the pass of order 5. The clip
  // cuts its full-screen fill down to the bottom left quarter.
  auto late = renderer.AddPass(10, [](RenderContext& ctx) {
    ctx.PushClip({0, 0, 100, 100});
    ctx.FillRect({0, 0, 200, 200}, Core::Color(0, 0, 1));
    ctx.PopClip();
  });
  renderer.AddPass(5, [&](RenderContext& ctx) { ctx.DrawTexture(*rows, {0, 0, 200, 200}); });
  RenderImage image = Capture();
  EXPECT_EQ(image.AtScreen(50, 50), kBlue);
  EXPECT_EQ(image.AtScreen(150, 150), kRed) << "the texture's top is up";
  EXPECT_EQ(image.AtScreen(150, 50), kGreen);
  // The handle from AddPass() takes off this pass alone; the texture drawn by the other one shows
  // where the blue was.
  renderer.RemovePass(late);
  EXPECT_EQ(Capture().AtScreen(50, 50), kGreen);
}

TEST_F(RenderTest, OverlayDrawsThatStayComeFromOneLayerOverAMovingWorld) {
  // A dialog (dim, tinted picture, opaque panel) above a moving world, and a bar that
  // moves every frame after it (a wipe): the dialog is drawn into the layer once and
  // composed; the bar is drawn as it comes; what the panel hides of the world is not
  // drawn. The layer holds no draw from one with a blend mode it cannot hold on.
  MakeCamera();
  SpriteRenderer& world = MakeSprite("green", {0, 0, 0}, 2.0f);
  MakeSprite("white", {0, 3, 0});  // under the panel
  auto red = app.World().GetAssets().Load<Texture>("red");
  Renderer& renderer = Renderer::Current();
  int frame = 0;
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  renderer.AddPass(0, [&](RenderContext& ctx) {
    // The mode is set again on each run of the pass because the loop below changes it between
    // cases. GpuTexture() can return null, and then there is nothing to set.
    if (SDL_Texture* t = red->GpuTexture(ctx.Device())) SDL_SetTextureBlendMode(t, mode);
    ctx.FillRect({0, 0, 200, 200}, Core::Color(0, 0, 0, 0.5f));
    ctx.DrawTexture(*red, {20, 20, 100, 60}, Core::Color(1, 1, 1, 0.6f));
    ctx.FillRect({0, 128, 200, 72}, Core::Color(0, 0, 1));
  });
  // Starts at most at x 149 and is 30 px wide, so the bar stays on the 200 px screen wherever the
  // frame counter puts it.
  renderer.AddPass(1, [&](RenderContext& ctx) { ctx.FillRect({float(frame % 150), 0, 30, 200}, Core::Color(1, 1, 1, 0.3f)); });
  const struct {
    SDL_BlendMode Mode;
    int Layered;  // draws from the layer while the bar moves
  } cases[] = {{SDL_BLENDMODE_BLEND, 3}, {SDL_BLENDMODE_ADD, 3}, {SDL_BLENDMODE_MOD, 1}};
  // The first pass makes three draws: dim, picture and panel. All three come from the layer with
  // the first two modes. With MOD the picture cannot be held, and the panel after it must not jump
  // ahead of it, so the dim alone does.
  for (const auto& c : cases) {
    mode = c.Mode;
    SCOPED_TRACE(int(c.Mode));
    int rebuilt = 0;
    for (int i = 0; i < 12; ++i) {
      ++frame;
      // Moves the sprite below the overlay each frame, to show that a change in the world does not
      // make the layer be built again.
      world.GetTransform().SetPosition({0.05f * float(frame % 40), 0, 0});
      app.Step();
      // Summed over the 12 frames: 1 means the layer was built once after the mode changed and
      // then reused.
      rebuilt += renderer.LastFrame().OverlayRebuilt;
    }
    EXPECT_EQ(renderer.LastFrame().OverlayFromLayer, c.Layered);
    EXPECT_EQ(rebuilt, 1) << "the moving bar stays out of the layer";
    // The panel covers y 128 to 200 and the white sprite y 150 to 170, so that sprite is hidden
    // completely and need not be drawn. With MOD the panel is not in the layer and nothing is
    // counted as hidden.
    EXPECT_EQ(renderer.LastFrame().Hidden, c.Mode == SDL_BLENDMODE_MOD ? 0 : 1);
    world.GetTransform().SetPosition({-0.5f, 0, 0});  // the frame compared moves the world too
    RenderImage cached = renderer.DrawNow();
    if (c.Mode == SDL_BLENDMODE_MOD) continue;  // cached copies modulate unlike SDL's plain path
    // The background here is black, dimmed or not, so what is left is the red at 0.6: 0.6 × 255 =
    // 153.
    EXPECT_TRUE(Near(cached.AtScreen(100, 50), {153, 0, 0, 255}, 3)) << "the tinted picture over the dim";
    // The same frame is drawn again without the cache; neither the bar nor the world moves in
    // between, so a difference can come from the caching alone. The setting is put back for the
    // next case.
    renderer.SetCachedDrawing(false);
    RenderImage plain = renderer.DrawNow();
    renderer.SetCachedDrawing(true);
    int worst = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        Pixel a = cached.At(x, y), b = plain.At(x, y);
        worst = std::max({worst, std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
      }
    // The largest difference in a single colour channel over the whole image; up to 2 is allowed
    // for rounding in the extra blending step.
    EXPECT_LE(worst, 2);
  }
}

TEST_F(RenderTest, WindowEventsQuitAndFocusAndFullscreen) {
  Window& window = *Window::TryCurrent();
  EXPECT_TRUE(window.IsHeadless());
  EXPECT_EQ(window.RendererName(), "software");
  EXPECT_EQ(Screen::Width(), kWidth);
  std::vector<bool> focus;
  window.AddFocusListener([&](bool f) { focus.push_back(f); });
  // Dispatched straight to the SDL system, so the listeners have run when send() returns and no
  // frame has to be stepped.
  auto send = [](SDL_Event e) { SdlSystem::Current().Dispatch(e); };
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  send(e);
  // The event is reused: its type stays SDL_WINDOWEVENT and just the kind of window event changes,
  // here and for the close below.
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  send(e);
  EXPECT_EQ(focus, (std::vector<bool>{false, true}));

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F11;
  send(key);
  EXPECT_TRUE(window.IsFullscreen());
  // A second key press toggles back, even with no release sent in between.
  send(key);
  EXPECT_FALSE(window.IsFullscreen());

  window.SetSize(300, 120);
  EXPECT_EQ(Screen::Width(), 300);
  EXPECT_EQ(Capture().Width(), 300);

  // Checked first, so that the quit seen below is known to come from the close event.
  EXPECT_FALSE(app.App().IsQuitting());
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  send(e);
  EXPECT_TRUE(app.App().IsQuitting());
}

}  // namespace

namespace {

TEST_F(RenderTest, ComponentsReadTheirFieldsFromJson) {
  // The cable below names this texture; its width of 4 px later shows that the real file was
  // loaded.
  WritePng("stripes", 4, 2, kWhite);
  UseAssets();
  auto doc = SceneLoader::Parse(R"({"name": "Rig", "children": [
    {"name": "Cam", "components": [{"type": "Camera", "projection": "orthographic", "orthographicSize": 7.5,
      "near": 0.1, "far": 50, "depth": 3, "clearFlags": "solidColor", "backgroundColor": "#102030",
      "cullingLayers": [0, 5], "viewport": [0, 0.5, 1, 0.5]}]},
    {"name": "Cable", "components": [{"type": "LineRenderer", "points": [[0, 0, 0], [1, 2]], "useWorldSpace": false,
      "width": 0.2, "color": "#FF0000", "texture": "stripes", "textureMode": "tile", "sortingOrder": 4}]},
    {"name": "Puff", "components": [{"type": "ParticleSystem", "duration": 2, "looping": true, "playOnAwake": false,
      "startLifetime": [0.5, 1.5], "startSpeed": 3, "startSize": 0.3, "startColor": "#FFFFFF", "endColor": "#FFFFFF00",
      "gravityModifier": 1, "rateOverTime": 5, "bursts": [{"time": 0.5, "count": 3}, {"time": 0, "count": 8}],
      "spreadAngle": 90, "maxParticles": 50}]}]})",
                                "rig.json");
  SceneObject& rig = app.World().Loader().BuildObject(doc, *doc, "rig.json", "", nullptr, nullptr);
  auto* cam = rig.GetTransform().Find("Cam")->GetSceneObject().GetComponent<Camera>();
  EXPECT_TRUE(cam->Orthographic);
  EXPECT_EQ(cam->OrthographicSize, 7.5f);
  EXPECT_EQ(cam->Depth, 3);
  EXPECT_EQ(cam->ClearFlags, CameraClear::SolidColor);
  // Layer numbers become bits: 0 and 5 give 1 + 32 = 33.
  EXPECT_EQ(cam->CullingMask, (1u << 0) | (1u << 5));
  EXPECT_EQ(cam->Viewport, (Core::Rect{0, 0.5f, 1, 0.5f}));
  // The upper half of the 200×200 screen: y starts at 0.5 × 200 = 100 and the height is 100.
  EXPECT_EQ(cam->PixelRect(), (Core::Rect{0, 100, 200, 100}));
  auto* line = rig.GetTransform().Find("Cable")->GetSceneObject().GetComponent<LineRenderer>();
  EXPECT_EQ(line->PositionCount(), 2);
  // The file gives this point two numbers, and the missing z is read as 0.
  EXPECT_EQ(line->Positions()[1], (Core::Vector3{1, 2, 0}));
  EXPECT_FALSE(line->UseWorldSpace);
  EXPECT_EQ(line->TextureMode, LineTextureMode::Tile);
  EXPECT_EQ(line->GetTexture()->Width(), 4);
  EXPECT_EQ(line->SortingOrder, 4);
  auto* puff = rig.GetTransform().Find("Puff")->GetSceneObject().GetComponent<ParticleSystem>();
  EXPECT_TRUE(puff->Looping);
  EXPECT_FALSE(puff->IsPlaying()) << "playOnAwake false";
  EXPECT_EQ(puff->StartLifetime.Min, 0.5f);
  EXPECT_EQ(puff->StartLifetime.Max, 1.5f);
  // The file has a plain 3 here, where startLifetime has a pair: a range can be written either
  // way.
  EXPECT_EQ(puff->StartSpeed.Min, 3);
  // The last two hex digits are the alpha, so #FFFFFF00 fades the particles out to nothing.
  EXPECT_EQ(puff->EndColor.a, 0);
  ASSERT_EQ(puff->Bursts.size(), 2u);
  // The file lists the burst at 0.5 s first; after loading, the one at time 0 with 8 particles
  // comes first.
  EXPECT_EQ(puff->Bursts[0].Count, 8) << "sorted by time";

  // A misspelt field is a load error naming it.
  auto bad =
      SceneLoader::Parse(R"({"name": "X", "components": [{"type": "SpriteRenderer", "colour": "#FFFFFF"}]})", "x.json");
  try {
    app.World().Loader().BuildObject(bad, *bad, "x.json", "", nullptr, nullptr);
    // Reached when nothing was thrown; without it a silently ignored field would let the test
    // pass.
    FAIL() << "expected a LoadError";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("colour"), std::string::npos) << e.what();
  }
}

}  // namespace
