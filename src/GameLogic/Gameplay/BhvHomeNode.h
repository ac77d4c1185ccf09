// The room component on every room template. It reports each contact its room begins
// as IBuildTowerLogic.OnDropCollide(self, other), and a failed drop as
// IBuildTowerLogic.OnDropFailed, once per arming, while the room falls freely (its body
// is dynamic: dropped and not yet judged; on the crane and in the tower it is kinematic):
//   - straying: more than 10 units from the armed start point (a start at the world
//     origin means unarmed and is never reported);
//   - resting: at rest for 1 s, balanced on an edge or leaning on the tower, so that
//     no landing and no straying will ever come.
// Held kinematic it has nothing to do, so its updates pause until its body changes: a
// tall tower's rooms cost nothing per frame.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Physics/ContactListener.h"
#include "Platform/Engine/Physics/Rigidbody.h"

namespace GameLogic {

class BhvHomeNode final : public Engine::Component, public Engine::IContactListener, public Engine::IBodyListener {
 public:
  static constexpr float StrayDistance = 10.0f;
  static constexpr float RestSeconds = 1.0f;
  // Below these a room counts as at rest (world units and degrees per second).
  static constexpr float RestSpeed = 0.05f;
  static constexpr float RestAngularSpeed = 3.0f;

  // Arms the room with the point it was spawned at (the crane's swing base).
  void SetData(Core::Vector3 startPos);
  Core::Vector3 BasePos() const { return _basePos; }
  float RestTime() const { return _restTime; }

  void OnContactBegin(Engine::SceneObject& other) override;
  void OnBodyChanged() override;
  void OnEnable() override;
  void Update() override;

 private:
  void ReportFailed();

  Core::Vector3 _basePos;
  bool _watchRest = false;
  float _restTime = 0;
};

}  // namespace GameLogic
