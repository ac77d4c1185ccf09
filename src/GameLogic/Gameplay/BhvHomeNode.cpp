#include "GameLogic/Gameplay/BhvHomeNode.h"

#include "GameLogic/Events/EventInterfaces.h"
#include "Platform/Engine/Physics/Rigidbody.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/GameEvent.h"

#include <cmath>

namespace GameLogic {

void BhvHomeNode::SetData(Core::Vector3 startPos) {
  _basePos = startPos;
  _watchRest = true;
  _restTime = 0;
}

void BhvHomeNode::OnContactBegin(Engine::SceneObject& other) {
  if (auto* logic = Framework::GameEvent::Get<IBuildTowerLogic>()) logic->OnDropCollide(Owner(), SceneObjectRef(&other));
}

void BhvHomeNode::ReportFailed() {
  _basePos = Core::Vector3::Zero();
  _watchRest = false;
  _restTime = 0;
  if (auto* logic = Framework::GameEvent::Get<IBuildTowerLogic>()) logic->OnDropFailed();
}

// Any change may make the room fall: the next Update looks again.
void BhvHomeNode::OnBodyChanged() { SetUpdatesPaused(false); }
void BhvHomeNode::OnEnable() { SetUpdatesPaused(false); }

void BhvHomeNode::Update() {
  // A room held kinematic (on the crane, or placed in the tower) is not falling: a tall,
  // hard-swaying tower must not report its own rooms as strays during a later drop.
  auto* body = GetComponent<Engine::Rigidbody>();
  const bool falling = !body || (body->GetBodyType() == Engine::BodyType::Dynamic && body->HasBody());
  if (!falling) {
    // Every Update would do the same until the body changes, which resumes them.
    _restTime = 0;
    SetUpdatesPaused(true);
    return;
  }
  const Core::Vector3 pos = GetTransform().Position();
  if (_basePos.SqrMagnitude() > 1e-10f && Core::Vector3::Distance(pos, _basePos) > StrayDistance) {
    ReportFailed();
    return;
  }
  if (!_watchRest || !body) return;
  const bool atRest = body->Velocity().Magnitude() < RestSpeed && std::fabs(body->AngularVelocity()) < RestAngularSpeed;
  _restTime = atRest ? _restTime + Engine::Time::DeltaTime() : 0.0f;
  if (_restTime >= RestSeconds) ReportFailed();
}

}  // namespace GameLogic
