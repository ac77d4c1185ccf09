// Cars along the street: one second after start, then every 2 to 4 seconds of game time
// (drawn afresh each time), a car from "PF_Car1" … "PF_Car5" starts at the first waypoint
// of a path picked at random and drives through the path's active descendants in
// hierarchy order. Cars are not children of the spawner; parked ones wait in the pool.
// JSON: "pathGroup" (paths to the path objects of the same file).
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"

#include <memory>
#include <vector>

namespace Engine {
class Transform;
}

namespace GameLogic {

class CarPool;

class CarSpawner final : public Engine::Component {
 public:
  static constexpr int kCarTemplateCount = 5;

  std::vector<Engine::Handle<Engine::Transform>> pathGroup;

  CarPool* Pool() const { return _carPool.get(); }
  float SpawnInterval() const { return _spawnInterval; }
  // The waypoints a car on `path` drives through (every active transform below it).
  static std::vector<Engine::Handle<Engine::Transform>> WaypointsOf(Engine::Transform& path);

  void Deserialize(Engine::FieldReader& fields) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SpawnCar();

  std::vector<Engine::Handle<Engine::SceneObject>> _carTemplates;
  float _spawnInterval = 1;
  double _timer = 0;
  std::shared_ptr<CarPool> _carPool;
};

}  // namespace GameLogic
