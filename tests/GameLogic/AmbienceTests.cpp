// The scene ambience on small templates of its own: clouds and props crossing, the depth
// scroller, the rotators, and cars driving their paths through the car pool.
#include "GameLogic/Ambience/AmbienceTypes.h"
#include "GameLogic/Ambience/BhvBackgroundScroller.h"
#include "GameLogic/Ambience/BhvCloud.h"
#include "GameLogic/Ambience/BhvResMove.h"
#include "GameLogic/Ambience/BhvRotators.h"
#include "GameLogic/Ambience/CarMover.h"
#include "GameLogic/Ambience/CarPool.h"
#include "GameLogic/Ambience/CarSpawner.h"
#include "Platform/Core/Random.h"
#include "Platform/Engine/Render/ParticleSystem.h"
#include "Platform/Engine/Render/RenderImage.h"
#include "Platform/Engine/Render/RenderTypes.h"
#include "Platform/Engine/Render/SpriteRenderer.h"
#include "Platform/Engine/SceneLoader.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/ResourceModule.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

namespace GameLogic {
namespace {

using Core::Vector3;

// Each test builds its objects from JSON text, while the templates and pictures they refer to lie
// in a temporary folder written by SetUp. Tests then step the app and compare positions with
// values worked out from speed and time.
class AmbienceTest : public ::testing::Test {
 protected:
  // The component types are registered before any JSON names them, and the asset root is set after
  // the files are written so that it finds them. The fixed seed makes the random choices repeat
  // from run to run.
  void SetUp() override {
    Engine::RegisterRenderTypes();
    RegisterAmbienceTypes();
    std::filesystem::create_directories(assets.Path() + "/Prefabs");
    std::filesystem::create_directories(assets.Path() + "/Textures");
    for (const char* name : {"cloud_a", "cloud_b"}) {
      Engine::RenderImage image(8, 4);
      ASSERT_TRUE(image.SavePng(assets.Path() + "/Textures/" + name + ".png"));
    }
    Write("PF_CloudSprite", R"({"name": "PF_CloudSprite", "components": [{"type": "SpriteRenderer"}]})");
    // The effect does not play by itself, so finding it playing later proves that the prop's mover
    // started it.
    Write("PF_Plane", R"({"name": "PF_Plane", "children": [{"name": "Tail", "components": [
        {"type": "ParticleSystem", "playOnAwake": false, "looping": true, "rateOverTime": 5}]}]})");
    Write("PF_TailNoEffect", R"({"name": "PF_TailNoEffect", "children": [{"name": "Tail"}]})");
    Write("PF_Plain", R"({"name": "PF_Plain"})");
    // All five cars drive at 2 units per second, which is 0.2 units per frame here. The distances
    // in the car tests rest on this.
    for (int i = 1; i <= 5; ++i)
      Write("PF_Car" + std::to_string(i), R"({"name": "PF_Car)" + std::to_string(i) +
                                               R"(", "components": [{"type": "CarMover", "speed": 2}]})");
    Framework::ModuleSystem::Get<Framework::ResourceModule>().SetAssetRoot(assets.Path());
    Core::Random::Shared().Seed(11);
  }

  void Write(const std::string& name, const std::string& json) {
    std::ofstream(assets.Path() + "/Prefabs/" + name + ".prefab.json") << json;
  }
  // Builds one object, with its children, from JSON whose top level is that object and not a
  // scene's list. The world owns the result; the reference is good only until the object is
  // destroyed.
  Engine::SceneObject& Build(const std::string& json) {
    auto doc = Engine::SceneLoader::Parse(json, "test.json");
    return app.World().Loader().BuildObject(doc, *doc, "test.json", "", nullptr, nullptr);
  }
  static float X(Engine::SceneObject& o) { return o.GetTransform().Position().x; }

  // Declared before app, so it is destroyed after it: the folder outlasts the application that
  // loads from it.
  Testing::TempDir assets;
  // Each frame advances 0.1 s, so Step(10) is one second at a time scale of 1.
  Testing::TestApp app{0.1};
  Testing::LogCapture log;
};

TEST_F(AmbienceTest, CloudsCrossTheRangeOnGameTimeAndGoBackToThePool) {
  auto& spawner = Build(R"({"name": "Sky", "position": [1, 5, 3], "components": [{"type": "BhvCloud",
      "sprites": ["cloud_a", "cloud_b"], "moveRange": 4, "spawnInterval": 3, "cloudMoveTime": 2}]})");
  auto& clouds = *spawner.GetComponent<BhvCloud>();
  app.Step();  // start: the first cloud at the left end, moving from the next frame
  ASSERT_EQ(spawner.GetTransform().Children().size(), 1u);
  // The reference stays usable after the crossing because the cloud is parked in the pool, not
  // destroyed.
  Engine::SceneObject& cloud = spawner.GetTransform().Children()[0]->GetSceneObject();
  EXPECT_TRUE(Vector3::Approximately(cloud.GetTransform().Position(), {-3, 5, 3}, 1e-4f));
  ASSERT_NE(cloud.GetComponent<Engine::SpriteRenderer>()->GetSprite(), nullptr);
  app.Step(10);  // 1 s of 2: half way
  // The path runs from 1 - 4 = -3 to 1 + 4 = 5, so half of the 2 s puts the cloud back at the
  // spawner's x of 1.
  EXPECT_NEAR(X(cloud), 1, 1e-3f);
  EXPECT_FLOAT_EQ(cloud.GetTransform().Position().y, 5);

  Engine::Time::SetTimeScale(0);  // the pause menu stops the ambience with the game
  app.Step(10);
  EXPECT_NEAR(X(cloud), 1, 1e-3f);
  // The frames below count on game time running again.
  Engine::Time::SetTimeScale(1);

  // Ten frames finish the crossing and one more allows for rounding in the summed time.
  app.Step(11);
  EXPECT_FALSE(cloud.ActiveSelf()) << "parked once it arrived";
  EXPECT_EQ(cloud.GetTransform().Parent(), nullptr);
  EXPECT_EQ(clouds.CloudPool()->CountInactive(), 1);
  // 3 s of game time after the first: the second cloud, the parked one again.
  ASSERT_TRUE(app.StepUntil([&] { return cloud.ActiveSelf(); }, 12));
  EXPECT_NEAR(X(cloud), -3, 1e-3f);
  EXPECT_EQ(clouds.CloudPool()->CountInactive(), 0);
}

TEST_F(AmbienceTest, CloudEdgeCasesNeitherSpawnNonsenseNorMakeNaN) {
  auto& none = Build(R"({"name": "NoSprites", "components": [{"type": "BhvCloud"}]})");
  // With a crossing time of 0 there is no duration to divide the elapsed time by, so the cloud has
  // to arrive without a position being worked out from such a fraction.
  auto& instant = Build(R"({"name": "Instant", "components": [{"type": "BhvCloud", "sprites": ["cloud_a"],
      "moveRange": 2, "cloudMoveTime": 0}]})");
  app.Step();
  EXPECT_TRUE(none.GetTransform().Children().empty());
  EXPECT_EQ(log.Count("has no sprites"), 1u);
  ASSERT_EQ(instant.GetTransform().Children().size(), 1u);
  Engine::SceneObject& cloud = instant.GetTransform().Children()[0]->GetSceneObject();
  app.Step();
  EXPECT_FALSE(cloud.ActiveSelf()) << "a crossing of no time arrives at once";
  app.Step(50);
  EXPECT_EQ(log.Count("has no sprites"), 1u) << "one warning, not one per spawn";
}

// One row of the table below: the template, the direction, the x at each end of the crossing, and
// whether an effect on the child Tail should be playing.
struct PropCase {
  const char* Template;
  bool RightToLeft;
  float FromX, ToX;
  bool TailPlays;
};

TEST_F(AmbienceTest, PropsCrossInTheirDirectionAndPlayATailEffectWhenThereIsOne) {
  // Covers a Tail with an effect in both directions, a Tail without one, and no Tail at all. The
  // spawner stands at the origin, so a moveRange of 3 gives ends at 3 and -3.
  for (const PropCase& c : {PropCase{"PF_Plane", true, 3, -3, true}, PropCase{"PF_Plane", false, -3, 3, true},
                            PropCase{"PF_TailNoEffect", false, -3, 3, false}, PropCase{"PF_Plain", true, 3, -3, false}}) {
    SCOPED_TRACE(std::string(c.Template) + (c.RightToLeft ? " right to left" : " left to right"));
    auto& spawner = Build(std::string(R"({"name": "Props", "components": [{"type": "BhvResMove", "resourceName": ")") +
                          c.Template + R"(", "moveRange": 3, "moveTime": 2, "isRightToLeft": )" +
                          (c.RightToLeft ? "true" : "false") + "}]}");
    app.Step();
    ASSERT_EQ(spawner.GetTransform().Children().size(), 1u);
    Engine::SceneObject& prop = spawner.GetTransform().Children()[0]->GetSceneObject();
    EXPECT_NEAR(X(prop), c.FromX, 1e-4f);
    app.Step(10);
    // After 1 s of 2 the prop is at the midpoint, which is 0 in each of these cases; the direction
    // shows in the starting x checked above.
    EXPECT_NEAR(X(prop), (c.FromX + c.ToX) / 2, 1e-3f);
    Engine::Transform* tail = prop.GetTransform().Find("Tail");
    // A missing child and a child without the component both end as null here, so neither is
    // dereferenced and both count as not playing.
    auto* effect = tail ? tail->GetSceneObject().GetComponent<Engine::ParticleSystem>() : nullptr;
    EXPECT_EQ(effect != nullptr && effect->IsPlaying(), c.TailPlays);
    app.Step(11);
    EXPECT_FALSE(prop.ActiveSelf());
    EXPECT_EQ(spawner.GetComponent<BhvResMove>()->Pool()->CountInactive(), 1);
    // Removes this case's spawner so that it does not run on while the next case steps.
    app.World().DestroyImmediate(spawner);
  }
  // Templates without a Tail or without an effect are valid input and must not log errors.
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 0u);
}

TEST_F(AmbienceTest, TheScrollerSlidesAlongDepthAndJumpsBackByOneTile) {
  // The expected z is 3 plus the distance travelled, wrapped at the tile length of 10. After 48
  // frames it is 3 + 9.6 = 12.6; after 51 frames 10.2 wraps to 0.2, giving 3.2. Frame 50 would
  // fall exactly on the wrap, where rounding decides the side, so the test steps past it.
  auto& layer = Build(R"({"name": "Layer", "position": [1, 2, 3], "components": [
      {"type": "BhvBackgroundScroller", "ScrollSpeed": 2, "TileSizeZ": 10}]})");
  // Nothing can be wrapped at a length of 0. The position is compared exactly, so even a small
  // drift would fail.
  auto& still = Build(R"({"name": "Still", "position": [0, 0, 7], "components": [
      {"type": "BhvBackgroundScroller", "ScrollSpeed": 2, "TileSizeZ": 0}]})");
  app.Step();  // start and the first 0.1 s
  auto z = [&] { return layer.GetTransform().Position().z; };
  EXPECT_NEAR(z(), 3.2f, 1e-3f);
  app.Step(9);
  EXPECT_NEAR(z(), 5, 1e-3f) << "2 units per second";
  app.Step(38);  // 4.8 s
  EXPECT_NEAR(z(), 12.6f, 1e-3f);
  app.Step(3);  // 5.1 s: one tile travelled, back to the start
  EXPECT_NEAR(z(), 3.2f, 1e-3f);
  EXPECT_FLOAT_EQ(layer.GetTransform().Position().x, 1);
  EXPECT_EQ(still.GetTransform().Position(), Vector3(0, 0, 7)) << "no tile length, no scroll";
}

TEST_F(AmbienceTest, RotatorsSpinAtTheirRates) {
  auto& windmill = Build(R"({"name": "Windmill", "components": [{"type": "BhvRot", "rotSpeed": 30}]})");
  auto& leaf = Build(R"({"name": "Leaf", "components": [{"type": "BhvRandomRot", "minSpeed": 20, "maxSpeed": 40}]})");
  app.Step(10);  // 1 s
  // 30 degrees per second for one second, about z alone, so the size of the frames makes no
  // difference to the result.
  Core::Quaternion expected = Core::Quaternion::Euler(0, 0, 30);
  EXPECT_LT(Core::Quaternion::Angle(windmill.GetTransform().LocalRotation(), expected), 0.05f);
  const Vector3 rates = leaf.GetComponent<BhvRandomRot>()->rotateSpeed;
  // Only the size of each rate is bounded by minSpeed and maxSpeed; the sign may be either, hence
  // the absolute value.
  for (float r : {rates.x, rates.y, rates.z}) {
    EXPECT_GE(std::fabs(r), 20);
    EXPECT_LE(std::fabs(r), 40);
  }
  Core::Quaternion tumble = Core::Quaternion::Identity();
  // Rotations about several axes do not commute, so one turn by the full second's angles would
  // give another result. The loop repeats the ten frame-sized turns, each multiplied on the right,
  // that is, applied in the object's own axes.
  for (int i = 0; i < 10; ++i) tumble = tumble * Core::Quaternion::Euler(rates * 0.1f);
  EXPECT_LT(Core::Quaternion::Angle(leaf.GetTransform().LocalRotation(), tumble), 0.05f);
}

class CarTest : public AmbienceTest {
 protected:
  // Creates one scene object per position and returns handles to their transforms in the order
  // given, which is the order of driving.
  std::vector<Engine::Handle<Engine::Transform>> Points(std::initializer_list<Vector3> at) {
    std::vector<Engine::Handle<Engine::Transform>> out;
    for (Vector3 p : at) {
      auto& o = Engine::SceneObject::Create("Waypoint");
      o.GetTransform().SetPosition(p);
      out.emplace_back(&o.GetTransform());
    }
    return out;
  }
  // The pool gets five templates to make cars from. It is shared because the mover is handed it
  // too, so that a car can be parked at the end of its path.
  std::shared_ptr<CarPool> Pool() {
    std::vector<Engine::Handle<Engine::SceneObject>> templates;
    for (int i = 1; i <= 5; ++i) templates.emplace_back(&app.World().TemplateObject("PF_Car" + std::to_string(i)));
    return std::make_shared<CarPool>(templates);
  }
};

TEST_F(CarTest, ACarFollowsItsPathTurningTowardsWhereItDrivesAndIsParkedAtTheEnd) {
  auto pool = Pool();
  Engine::Handle<Engine::SceneObject> car = pool->Get();
  car->GetTransform().SetPosition({0, 0, 0});
  // Stays valid to the end of the test, since the finished car is parked and not destroyed.
  auto& mover = *car->GetComponent<CarMover>();
  mover.SetWaypoints(Points({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}), pool);
  auto& t = car->GetTransform();

  app.Step();  // already at waypoint 0: on to waypoint 1 without moving or turning
  EXPECT_EQ(mover.CurrentIndex(), 1);
  EXPECT_EQ(t.Position(), Vector3(0, 0, 0));
  EXPECT_EQ(t.Rotation(), Core::Quaternion::Identity());

  // Three frames of 0.2 units give 0.6, and 54 degrees in three frames is 18 a frame, or 180
  // degrees per second. The quarter turn is therefore complete after five frames.
  app.Step(3);  // 0.3 s at 2 units/s, turned 54° of the 90° towards +x
  EXPECT_TRUE(Vector3::Approximately(t.Position(), {0.6f, 0, 0}, 1e-4f));
  EXPECT_NEAR(Core::Quaternion::Angle(t.Rotation(), Core::Quaternion::Identity()), 54, 0.1f);
  app.Step(3);  // facing +x from 0.5 s on
  EXPECT_TRUE(Vector3::Approximately(t.Rotation() * Vector3::Forward(), {1, 0, 0}, 1e-4f));

  // 3 + 3 + 14 = 20 frames at 0.2 units cover the 4 units of the first leg. The index has already
  // moved on in the frame of arrival.
  app.Step(14);  // 20 frames of driving: at the corner, heading for the last point
  EXPECT_TRUE(Vector3::Approximately(t.Position(), {4, 0, 0}, 1e-4f));
  EXPECT_EQ(mover.CurrentIndex(), 2);
  // Five frames are 5 * 0.2 = 1 unit and 5 * 18 = 90 degrees, so the turn back to +z has just
  // finished.
  app.Step(5);  // 1 unit up the second leg and turned back to +z
  EXPECT_TRUE(Vector3::Approximately(t.Position(), {4, 0, 1}, 1e-4f));
  EXPECT_TRUE(Vector3::Approximately(t.Rotation() * Vector3::Forward(), {0, 0, 1}, 1e-4f));

  // The remaining 3 units take 15 frames. A parked car is switched off and moved far below the
  // scene.
  app.Step(15);  // the end of the path
  EXPECT_FALSE(car->ActiveSelf());
  EXPECT_TRUE(Vector3::Approximately(t.Position(), {0, -1000, 0}, 1e-3f));
  EXPECT_EQ(pool->CountInactive(), 1);
}

TEST_F(CarTest, ThePoolKeepsFortyIdleCarsAndIgnoresADoubleRelease) {
  auto pool = Pool();
  std::vector<Engine::Handle<Engine::SceneObject>> cars;
  // All 45 are taken before any is released, so the pool has to create 45 different cars; on
  // release it keeps 40 and destroys 5.
  for (int i = 0; i < 45; ++i) cars.push_back(pool->Get());
  for (auto& car : cars) pool->Release(car);
  EXPECT_EQ(pool->CountInactive(), CarPool::kMaxSize);
  app.Step();
  EXPECT_EQ(std::count_if(cars.begin(), cars.end(), [](auto& c) { return c.IsAlive(); }), 40)
      << "released beyond the maximum: destroyed";
  // The first car released is among the 40 that were kept, so this handle is alive and its car is
  // already parked.
  Engine::Handle<Engine::SceneObject> parked = cars.front();
  pool->Release(parked);
  EXPECT_EQ(pool->CountInactive(), CarPool::kMaxSize) << "already parked: not parked twice";
  std::set<Engine::SceneObject*> handedOut;
  // A car parked twice would be handed out twice, and the set, which drops duplicates, would end
  // with fewer than 40 entries.
  for (int i = 0; i < CarPool::kMaxSize; ++i) handedOut.insert(pool->Get().Get());
  EXPECT_EQ(handedOut.size(), 40u) << "each parked car handed out once";
}

TEST_F(CarTest, TheSpawnerSendsCarsAlongActivePathPointsAndReusesParkedOnes) {
  auto& street = Build(R"({"name": "Street", "components": [{"type": "CarSpawner", "pathGroup": ["Street/Path"]}],
      "children": [{"name": "Path", "children": [
        {"name": "A", "position": [-1, 0, 0], "children": [{"name": "A1", "position": [0, 0, 0]}]},
        {"name": "Off", "active": false, "position": [5, 5, 5]},
        {"name": "B", "position": [1, 0, 0]}]}]})");
  auto& spawner = *street.GetComponent<CarSpawner>();
  auto points = CarSpawner::WaypointsOf(*spawner.pathGroup.front());
  // Four objects lie below Path, and the inactive one is left out. The order is depth first with a
  // parent before its children: A, A1, B. Path itself is not a waypoint.
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0]->GetSceneObject().Name(), "A");
  EXPECT_EQ(points[1]->GetSceneObject().Name(), "A1");
  EXPECT_EQ(points[2]->GetSceneObject().Name(), "B");

  // The pool is tested first because it may not exist yet in the early frames.
  ASSERT_TRUE(app.StepUntil([&] { return spawner.Pool() && spawner.Pool()->CountActive() == 1; }, 12))
      << "the first car one second after start";
  EXPECT_EQ(spawner.Pool()->CountActive(), 1);
  EXPECT_GE(spawner.SpawnInterval(), 2);
  EXPECT_LE(spawner.SpawnInterval(), 4);
  // From x = -1 to 1 takes about 10 frames. 15 leaves room for the frame spent at the first
  // waypoint, yet stays below the shortest interval of 2 s, so no second car is on the road.
  app.Step(15);  // 2 units at 2 units/s: the path is driven and the car parked
  EXPECT_EQ(spawner.Pool()->CountInactive(), 1);
  // 40 frames are 4 s, the longest interval the spawner may choose.
  ASSERT_TRUE(app.StepUntil([&] { return spawner.Pool()->CountActive() == 1; }, 40));
  EXPECT_EQ(spawner.Pool()->CountInactive(), 0) << "the parked car is sent again";
  std::vector<CarMover*> movers;
  for (Engine::SceneObject* o : app.World().FindWithTag("Untagged"))
    if (auto* m = o->GetComponent<CarMover>(); m && o->ActiveSelf()) movers.push_back(m);
  ASSERT_EQ(movers.size(), 1u);
  // The reused car had finished its last path, so a low index shows that it was reset. It may be 1
  // already, since the first frame at waypoint 0 moves on to the next.
  EXPECT_LE(movers[0]->CurrentIndex(), 1) << "fresh waypoints from index 0";
  EXPECT_EQ(movers[0]->waypoints.size(), 3u);
}

}  // namespace
}  // namespace GameLogic
