/*
 * Drives a car from waypoint to waypoint, one step per frame, then hands it to the pool it came
 * from. The points arrive either through Deserialize or, together with a pool, through
 * SetWaypoints, which also restarts the index so that a reused car begins its new route at the
 * first point. That index is the only progress kept: once it equals the number of points, Update
 * returns at once until new points are set.
 */
#include "GameLogic/Ambience/CarMover.h"

#include "GameLogic/Ambience/CarPool.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/Time.h"

namespace GameLogic {

void CarMover::SetWaypoints(std::vector<Engine::Handle<Engine::Transform>> points, std::shared_ptr<CarPool> pool) {
  waypoints = std::move(points);
  _pool = std::move(pool);
  _currentIndex = 0;
}

void CarMover::Deserialize(Engine::FieldReader& f) {
  speed = f.Float("speed", speed);
  f.RefArray("waypoints", [this](std::vector<Engine::SceneObject*> objects) {
    waypoints.clear();
    for (Engine::SceneObject* o : objects) waypoints.emplace_back(&o->GetTransform());
  });
}

void CarMover::Update() {
  if (waypoints.empty() || _currentIndex < 0 || _currentIndex >= static_cast<int>(waypoints.size())) return;
  Engine::Transform& car = GetTransform();
  Engine::Transform* target = waypoints[static_cast<size_t>(_currentIndex)].Get();
  const float dt = Engine::Time::DeltaTime();
  float distance = 0;
  if (target) {  // a waypoint destroyed meanwhile counts as reached
    const Core::Vector3 goal = target->Position();
    Core::Vector3 at = Core::Vector3::MoveTowards(car.Position(), goal, speed * dt);
    car.SetPosition(at);
    const Core::Vector3 direction = goal - at;
    // When the car stands on its goal the direction has no length and gives no heading, so the car
    // keeps its rotation.
    if (direction.SqrMagnitude() >= 1e-10f) {
      const Core::Quaternion look = Core::Quaternion::LookRotation(direction);
      car.SetRotation(Core::Quaternion::RotateTowards(car.Rotation(), look, kTurnDegreesPerSecond * dt));
    }
    // This is what remains after the step; without a target it stays 0, which passes the arrival
    // test below.
    distance = direction.Magnitude();
  }
  if (distance >= kArriveDistance) return;
  if (++_currentIndex < static_cast<int>(waypoints.size())) return;
  // Released cars stop: the pool deactivates them until a spawner hands out new points.
  if (auto pool = _pool) pool->Release(Engine::Handle<Engine::SceneObject>(&GetSceneObject()));
}

}  // namespace GameLogic
