// The tower sway: an amplitude (degrees) that poor landings raise and perfect ones
// lower down to a floor that grows with the tower, applied down the chain of stacked
// rooms so that each room leans a little more than the one below it. The swaying root
// moves up with the tower only while the tower is near upright, so nothing jumps.
#pragma once

#include "GameLogic/Core/Singleton.h"
#include "GameLogic/Events/EventInterfaces.h"

namespace GameLogic {

class BuildShakeCtrl final : public Singleton<BuildShakeCtrl> {
 public:
  static constexpr float ShakeSpeed = 1.2f;
  static constexpr float ShakeMaxAngle = 12.0f;
  static constexpr float DefMinAngle = 0.4f;

  void Init(SceneObjectRef homeGroup);
  void Destroy();
  void AddShake();
  void SubShake();
  void Tick();
  void ShakeRecursive(Engine::Transform* node, int32_t depth, float t);
  void TryRefreshShakeTargetNode(int32_t curHomeCount, SceneObjectRef curNode);

  float ShakeMinAngle() const { return _shakeMinAngle; }
  float ShakeTargetAngle() const { return _shakeTargetAngle; }
  float ShakeAngle() const { return _shakeAngle; }
  Engine::Transform* ShakeTargetNode() const { return _shakeTargetNode.Get(); }
  Engine::Transform* ShakeNode() const { return _shakeNode.Get(); }

 private:
  friend class Singleton<BuildShakeCtrl>;
  BuildShakeCtrl() = default;

  float _shakeMinAngle = DefMinAngle;
  float _shakeTargetAngle = DefMinAngle;
  float _shakeAngle = 0;
  Engine::Handle<Engine::Transform> _shakeTargetNode;
  Engine::Handle<Engine::Transform> _shakeNode;
  SceneObjectRef _homeGroup;
};

}  // namespace GameLogic
