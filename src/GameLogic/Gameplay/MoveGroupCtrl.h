// The tower rise: the scene object "MoveGroup" (camera, crane base, cable top) glides up
// one room height for every room placed above the ground floor, at a fixed speed.
#pragma once

#include "GameLogic/Core/Singleton.h"
#include "GameLogic/Events/EventInterfaces.h"
#include "Platform/Core/Math.h"

namespace GameLogic {

class MoveGroupCtrl final : public Singleton<MoveGroupCtrl> {
 public:
  static constexpr float MoveGroupSpeed = 2.0f;

  SceneObjectRef MoveGroup;

  void Init();
  void Destroy();
  void MoveUp(float height);
  void Tick();

  Core::Vector3 TargetPosition() const { return _moveGroupTargetPos; }

 private:
  friend class Singleton<MoveGroupCtrl>;
  MoveGroupCtrl() = default;

  Core::Vector3 _moveGroupTargetPos;
};

}  // namespace GameLogic
