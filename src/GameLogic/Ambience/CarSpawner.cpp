/*
 * Sends pooled cars along randomly chosen paths at random intervals. Start loads the templates and
 * builds the pool, Update counts game time and SpawnCar takes a car, places it and gives its mover
 * the points and a share of the pool. From then on the mover returns the car by itself, and the
 * spawner keeps no record of it.
 */
#include "GameLogic/Ambience/CarSpawner.h"

#include "GameLogic/Ambience/CarMover.h"
#include "GameLogic/Ambience/CarPool.h"
#include "GameLogic/App/GameModule.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Random.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Prefab.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/ResourceModule.h"

#include <string>

namespace GameLogic {

void CarSpawner::Deserialize(Engine::FieldReader& f) {
  f.RefArray("pathGroup", [this](std::vector<Engine::SceneObject*> objects) {
    pathGroup.clear();
    for (Engine::SceneObject* o : objects) pathGroup.emplace_back(&o->GetTransform());
  });
}

// One template that fails to load stops the whole spawner: _carPool stays null, which Update and
// OnDestroy both check.
void CarSpawner::Start() {
  _carTemplates.clear();
  Engine::World& world = GetSceneObject().GetWorld();
  try {
    for (int i = 1; i <= kCarTemplateCount; ++i) {
      const std::string address = "PF_Car" + std::to_string(i);
      GameModule::Resource()->LoadAsset<Engine::Prefab>(address);
      _carTemplates.emplace_back(&world.TemplateObject(address));
    }
  } catch (const std::exception& e) {
    Core::Log::Error("Car spawner '{}' sends no cars: {}", GetSceneObject().Name(), e.what());
    SetEnabled(false);
    return;
  }
  _carPool = std::make_shared<CarPool>(_carTemplates);
}

void CarSpawner::Update() {
  if (!_carPool) return;
  _timer += Engine::Time::ScaledDeltaSeconds();
  if (_timer < _spawnInterval) return;
  // Starting again from zero drops the overshoot, so a long frame yields one car and not several:
  // at 4.5 seconds with an interval of 2, the next wait still begins at 0.
  _timer = 0;
  _spawnInterval = Core::Random::Shared().Range(2.0f, 4.0f);
  SpawnCar();
}

std::vector<Engine::Handle<Engine::Transform>> CarSpawner::WaypointsOf(Engine::Transform& path) {
  std::vector<Engine::Handle<Engine::Transform>> points;
  // Depth first in child order; an inactive object hides its whole subtree.
  std::vector<Engine::Transform*> pending(path.Children().rbegin(), path.Children().rend());
  while (!pending.empty()) {
    Engine::Transform* t = pending.back();
    pending.pop_back();
    if (!t->GetSceneObject().ActiveInHierarchy()) continue;
    points.emplace_back(t);
    // Pushed in reverse so that the first child is popped first: children A (with A1 and A2) and B
    // come out as A, A1, A2, B.
    for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it) pending.push_back(*it);
  }
  return points;
}

void CarSpawner::SpawnCar() {
  if (pathGroup.empty()) return;
  const int pick = Core::Random::Shared().Range(0, static_cast<int>(pathGroup.size()));
  Engine::Transform* path = pathGroup[static_cast<size_t>(pick)].Get();
  if (!path || path->Children().empty()) return;
  Engine::Handle<Engine::SceneObject> car = _carPool->Get();
  if (!car) return;
  Engine::Transform& t = car->GetTransform();
  // With the car standing on the first child, that waypoint, if active, counts as reached in the
  // mover's first update.
  t.SetPosition(path->Children().front()->Position());
  t.SetRotation(Core::Quaternion::Identity());
  if (auto* mover = car->GetComponent<CarMover>()) {
    mover->SetWaypoints(WaypointsOf(*path), _carPool);
  } else {
    Core::Log::Warning("Car '{}' has no CarMover; it is parked again", car->Name());
    _carPool->Release(car);
  }
}

// Cars still on the road hold the pool through their movers, so it can outlive the spawner.
void CarSpawner::OnDestroy() {
  if (_carPool) _carPool->Clear();
}

}  // namespace GameLogic
