// Cost of one physics step with a tower of kinematic rooms in a chain (each room a child
// of the one below, as the game stacks them) and one room falling onto it. As in the
// game, the top ten rooms sway every step; with the second argument 1 the root tilts too,
// so every body of the tower follows a moved transform (the worst case).
#include "Platform/Engine/Physics/Physics.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/SceneObject.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_PhysicsStepSwayingTower(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  const bool swayAll = state.range(1) != 0;
  Engine::ApplicationOptions options;
  options.FixedDeltaTime = 0.02;
  Engine::Application app(options);
  Engine::SceneObject& ground = Engine::SceneObject::Create("Ground");
  ground.GetTransform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<Engine::BoxCollider>().SetSize({20, 1});

  std::vector<Engine::Transform*> chain;
  Engine::Transform* parent = nullptr;
  for (int i = 0; i < rooms; ++i) {
    Engine::SceneObject& room = Engine::SceneObject::Create("Room", parent);
    room.GetTransform().SetLocalPosition({0, parent ? 0.8f : 0.4f, 0});
    room.AddComponent<Engine::BoxCollider>().SetSize({1.2f, 0.8f});
    room.AddComponent<Engine::Rigidbody>().SetIsKinematic(true);
    parent = &room.GetTransform();
    chain.push_back(parent);
  }
  Engine::SceneObject& falling = Engine::SceneObject::Create("Falling");
  falling.AddComponent<Engine::BoxCollider>().SetSize({1.2f, 0.8f});
  auto& body = falling.AddComponent<Engine::Rigidbody>();

  auto& physics = Engine::PhysicsWorld::Current();
  float t = 0;
  int step = 0;
  for (auto _ : state) {
    t += 0.02f;
    float tilt = 2.0f * std::sin(1.2f * t);
    size_t swayRoot = chain.size() > 10 ? chain.size() - 10 : 0;
    for (size_t k = swayRoot; k < chain.size(); ++k)
      chain[k]->SetLocalEulerAngles({0, 0, tilt * 0.1f * (k - swayRoot)});
    if (swayAll) chain[0]->SetLocalEulerAngles({0, 0, 0.2f * tilt});
    // Drop a fresh room from just above the top every second.
    if (step++ % 50 == 0) {
      Core::Vector3 top = chain.back()->Position();
      falling.GetTransform().SetPosition({top.x, top.y + 3, 0});
      body.SetVelocity({0, -10, 0});
    }
    physics.Step(0.02f);
  }
  state.SetItemsProcessed(state.iterations() * (rooms + 1));
  state.counters["bodies"] = static_cast<double>(physics.BodyCount());
}
BENCHMARK(BM_PhysicsStepSwayingTower)
    ->ArgsProduct({{10, 100, 500}, {0, 1}})
    ->ArgNames({"rooms", "swayAll"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
