/*
 * Glides the move group towards a target height that is stored apart from its actual position.
 * Init takes the object's starting position as the target, MoveUp raises the target, and Tick
 * closes the gap while a run is loaded.
 */
#include "GameLogic/Gameplay/MoveGroupCtrl.h"

#include "GameLogic/App/GameModule.h"
#include "GameLogic/Gameplay/RunState.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/UpdateDriver.h"

namespace GameLogic {

void MoveGroupCtrl::Init() {
  MoveGroup = SceneObjectRef(FindSceneObject("MoveGroup", "MoveGroupCtrl"));
  _moveGroupTargetPos = MoveGroup->GetTransform().Position();
  GameModule::UpdateDriver()->AddUpdateListener(Core::Action::Bind<&MoveGroupCtrl::Tick>(this));
}

void MoveGroupCtrl::Destroy() {
  if (auto* driver = GameModule::UpdateDriver())
    driver->RemoveUpdateListener(Core::Action::Bind<&MoveGroupCtrl::Tick>(this));
  MoveGroup.Reset();
}

// Adding to the target, not to the current position, lets rises that arrive during a glide add up
// in full.
void MoveGroupCtrl::MoveUp(float height) { _moveGroupTargetPos.y += height; }

void MoveGroupCtrl::Tick() {
  if (!IsRunLoaded()) return;
  Engine::SceneObject* group = MoveGroup.Get();
  if (!group) return;
  Engine::Transform& t = group->GetTransform();
  // MoveTowards stops at the target without overshooting; a 0.02 second frame moves at most 0.04
  // units.
  t.SetPosition(
      Core::Vector3::MoveTowards(t.Position(), _moveGroupTargetPos, MoveGroupSpeed * Engine::Time::DeltaTime()));
}

}  // namespace GameLogic
