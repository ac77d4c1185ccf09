/*
 * Checks the scene-object pool against two prefabs that the fixture writes to a temporary assets
 * folder and the world then reads through a directory source. The tests take an item through get,
 * release and get again, fill the pool past its limit, and release an item through a condition
 * that is polled as frames run. The waiting tests and the check for destroyed items depend on
 * stepping the app, so the order of steps and expectations matters.
 */
#include "GameLogic/Core/SceneObjectPool.h"
#include "Platform/Engine/AssetSource.h"
#include "Platform/Engine/ComponentRegistry.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Physics/Physics.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace GameLogic {
namespace {

class Effect : public Engine::Component {
 public:
  bool Alive = true;
};

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The prefab files name their components by string, so the types are registered before a
    // template is loaded; "TestEffect" here must match the name in Spark.
    Engine::ComponentRegistry::Register<Effect>("TestEffect");
    Engine::RegisterPhysicsTypes();
    std::filesystem::create_directories(assets.Path() + "/Prefabs");
    std::ofstream(assets.Path() + "/Prefabs/PF_Box.prefab.json")
        << R"({"name": "PF_Box", "position": [3, 4, 0], "children": [{"name": "Inner"}],
               "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "size": [0.8, 0.8]}]})";
    std::ofstream(assets.Path() + "/Prefabs/Spark.prefab.json")
        << R"({"name": "Spark", "components": [{"type": "TestEffect"}]})";
    app.World().SetAssetSource(std::make_shared<Engine::DirectoryAssetSource>(assets.Path()));
  }
  Testing::TempDir assets;
  Testing::TestApp app;
};

}  // namespace

TEST_F(PoolTest, ReleasedItemsAreParkedAndGettingThemAgainOnlyReactivates) {
  auto pool = SceneObjectPool::Create(app.World().TemplateObject("PF_Box"));
  auto item = pool->Get();
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->ActiveInHierarchy());
  EXPECT_FALSE(item->GetComponent<Engine::Rigidbody>()->IsKinematic());
  EXPECT_EQ(item->GetTransform().Position(), Core::Vector3(3, 4, 0)) << "placed where the template says";

  Engine::SceneObject& parent = Engine::SceneObject::Create("parent");
  // Parent, rotation and scale are all changed so that each reset checked after the release has
  // something to undo.
  item->GetTransform().SetParent(&parent.GetTransform());
  item->GetTransform().SetLocalRotation(Core::Quaternion::Euler(0, 0, 30));
  item->GetTransform().SetLocalScale({2, 2, 2});
  pool->Release(item);
  EXPECT_FALSE(item->ActiveSelf());
  EXPECT_EQ(item->GetTransform().Parent(), nullptr);
  EXPECT_TRUE(Core::Vector3::Approximately(item->GetTransform().Position(), {0, -1000, 0}, 1e-3f));
  EXPECT_EQ(item->GetTransform().Rotation(), Core::Quaternion::Identity());
  EXPECT_EQ(item->GetTransform().LocalScale(), Core::Vector3::One());
  EXPECT_TRUE(item->GetComponent<Engine::Rigidbody>()->IsKinematic()) << "a parked room does not fall";

  auto again = pool->Get();
  EXPECT_EQ(again, item) << "reused, not a new copy";
  EXPECT_TRUE(again->ActiveSelf());
  // A reused item stays at the parking position instead of the template's (3, 4, 0), so whoever
  // gets it has to place it.
  EXPECT_TRUE(Core::Vector3::Approximately(again->GetTransform().Position(), {0, -1000, 0}, 1e-3f));
}

TEST_F(PoolTest, ReleasingBeyondTheMaximumDestroysTheItem) {
  auto pool = SceneObjectPool::CreateWhereComponent<Effect>(
      *app.World().TemplateObject("Spark").GetComponent<Effect>(), 4);
  EXPECT_EQ(pool->MaxSize(), 50);
  std::vector<Engine::Handle<Effect>> items;
  // All 51 items are out at once, one more than MaxSize, although the pool was created with 4. The
  // first 50 releases fill the pool and the last one finds it full.
  for (int i = 0; i < 51; ++i) items.push_back(pool->Get());
  for (auto& e : items) pool->Release(e);
  EXPECT_EQ(pool->CountInactive(), 50);
  app.Step();
  EXPECT_FALSE(items.back().IsAlive()) << "the 51st release destroyed its item";
  EXPECT_TRUE(items.front().IsAlive());
}

TEST_F(PoolTest, WaitAndReleaseWaitsForTheConditionPolledEachFrame) {
  auto pool = SceneObjectPool::CreateWhereComponent<Effect>(
      *app.World().TemplateObject("Spark").GetComponent<Effect>(), 1);
  auto effect = pool->Get();
  int polls = 0;
  SceneObjectPool::WaitAndRelease<Effect>(effect, pool, [&] {
    ++polls;
    return !effect->Alive;
  });
  // Four frames run in all, three with Alive true and one with it false, which is why four polls
  // are expected below.
  app.Step(3);
  EXPECT_EQ(pool->CountInactive(), 0);
  effect->Alive = false;
  app.Step();
  EXPECT_EQ(pool->CountInactive(), 1);
  EXPECT_EQ(polls, 4);
}

TEST_F(PoolTest, AFailingConditionEndsTheWaitWithoutReleasing) {
  Testing::LogCapture log;
  auto pool = SceneObjectPool::CreateWhereComponent<Effect>(
      *app.World().TemplateObject("Spark").GetComponent<Effect>(), 1);
  auto effect = pool->Get();
  // The exception must not come out of Step, which would fail the test; it ends in the log and the
  // item stays out of the pool.
  SceneObjectPool::WaitAndRelease<Effect>(effect, pool, []() -> bool { throw std::runtime_error("effect broke"); });
  app.Step(2);
  EXPECT_EQ(pool->CountInactive(), 0);
  EXPECT_TRUE(log.Contains("effect broke"));
}

}  // namespace GameLogic
