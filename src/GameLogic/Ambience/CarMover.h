// A car driving through its waypoints in order at `speed` units per second of game time,
// turning towards where it drives at up to 180 degrees per second, and going back to its
// pool after the last one. A car looks along its local +z, so a car template draws its
// side-view picture turned to face the camera when the car heads along +x.
// JSON: "waypoints" (paths to objects of the same file), "speed".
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

class CarMover final : public Engine::Component {
 public:
  static constexpr float kTurnDegreesPerSecond = 180;
  static constexpr float kArriveDistance = 0.1f;

  std::vector<Engine::Handle<Engine::Transform>> waypoints;
  float speed = 2;

  void SetWaypoints(std::vector<Engine::Handle<Engine::Transform>> points, std::shared_ptr<CarPool> pool);
  int CurrentIndex() const { return _currentIndex; }

  void Deserialize(Engine::FieldReader& fields) override;
  void Update() override;

 private:
  int _currentIndex = 0;
  std::shared_ptr<CarPool> _pool;
};

}  // namespace GameLogic
