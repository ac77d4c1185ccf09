// Props crossing the scene (a plane with a banner, birds, a balloon): every
// `spawnInterval` seconds of game time (the first at start) a copy of the template
// `resourceName` crosses the spawner's range of ±`moveRange` along world x in `moveTime`
// seconds, right to left or left to right, then goes back to the pool. A child named
// "Tail" with a particle system starts playing when the prop sets off.
// JSON: "resourceName", "moveRange", "spawnInterval", "moveTime", "isRightToLeft".
#pragma once

#include "GameLogic/Ambience/AmbientDrift.h"
#include "GameLogic/Core/SceneObjectPool.h"

#include <memory>
#include <string>

namespace GameLogic {

class BhvResMove final : public AmbientDrift {
 public:
  std::string resourceName = "PF_CloudSprite";
  float moveTime = 90;
  bool isRightToLeft = true;

  SceneObjectPoolT* Pool() const { return _pool.get(); }
  void Deserialize(Engine::FieldReader& fields) override;

 protected:
  bool Prepare() override;
  void SpawnOne() override;
  void ClearPool() override;
  float CrossingTime() const override { return moveTime; }

 private:
  std::shared_ptr<SceneObjectPoolT> _pool;
};

}  // namespace GameLogic
