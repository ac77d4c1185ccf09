/*
 * Makes the upper part of the tower sway. AddShake and SubShake move a target angle, Tick glides
 * the real angle towards it and bends a chain of rooms along a sine wave, and each DropSuccess
 * picks the room where that chain starts. Init must run first, as it sets the root and hooks up
 * both the event and the per-frame tick; Destroy undoes the hooks and drops the handles.
 */
#include "GameLogic/Gameplay/BuildShakeCtrl.h"

#include "GameLogic/App/GameModule.h"
#include "GameLogic/Gameplay/GameRules.h"
#include "GameLogic/Gameplay/RunState.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/GameEvent.h"
#include "Platform/Framework/UpdateDriver.h"

#include <algorithm>
#include <cmath>

namespace GameLogic {

namespace {
using DropSuccessHandler = Core::Delegate<void(int32_t, SceneObjectRef)>;
}

void BuildShakeCtrl::Init(SceneObjectRef homeGroup) {
  _homeGroup = homeGroup;
  Engine::Transform* root = homeGroup ? &homeGroup->GetTransform() : nullptr;
  // Until a drop picks a room, the chain starts at the group root; with no group the handle stays
  // empty and Tick does nothing.
  _shakeTargetNode = Engine::Handle<Engine::Transform>(root);
  _shakeNode = Engine::Handle<Engine::Transform>(root);
  _shakeMinAngle = DefMinAngle;
  _shakeTargetAngle = DefMinAngle;
  // _shakeAngle is kept: it glides from where the last run left it.
  auto handler = DropSuccessHandler::Bind<&BuildShakeCtrl::TryRefreshShakeTargetNode>(this);
  Framework::GameEvent::RemoveEventListener<int32_t, SceneObjectRef>(IBuildTowerLogic_Event::DropSuccess, handler);
  Framework::GameEvent::AddEventListener<int32_t, SceneObjectRef>(IBuildTowerLogic_Event::DropSuccess, handler);
  GameModule::UpdateDriver()->AddUpdateListener(Core::Action::Bind<&BuildShakeCtrl::Tick>(this));
}

void BuildShakeCtrl::Destroy() {
  Framework::GameEvent::RemoveEventListener<int32_t, SceneObjectRef>(
      IBuildTowerLogic_Event::DropSuccess, DropSuccessHandler::Bind<&BuildShakeCtrl::TryRefreshShakeTargetNode>(this));
  if (auto* driver = GameModule::UpdateDriver())
    driver->RemoveUpdateListener(Core::Action::Bind<&BuildShakeCtrl::Tick>(this));
  _homeGroup.Reset();
  _shakeTargetNode.Reset();
  _shakeNode.Reset();
}

void BuildShakeCtrl::AddShake() {
  _shakeTargetAngle = std::min(_shakeTargetAngle + Rules::kSwayStepUp, ShakeMaxAngle);
  Core::Log::Info("[BuildShakeCtrl]摇晃角度增加: {}", _shakeTargetAngle);
}

void BuildShakeCtrl::SubShake() {
  // The floor is the value last set by Init or TryRefreshShakeTargetNode, so successive calls
  // settle there and not at zero.
  _shakeTargetAngle = std::max(_shakeTargetAngle - Rules::kSwayStepDown, _shakeMinAngle);
  Core::Log::Info("[BuildShakeCtrl]摇晃角度减少: {}", _shakeTargetAngle);
}

void BuildShakeCtrl::Tick() {
  if (!IsRunLoaded() || !_shakeTargetNode) return;
  _shakeAngle = Core::Mathf::MoveTowards(_shakeAngle, _shakeTargetAngle, Rules::kSwayGlidePerSecond * Engine::Time::DeltaTime());
  const float t = std::sin(ShakeSpeed * static_cast<float>(Engine::Time::Now()));
  // A new start is taken over only near the middle of the swing. Rooms below it are no longer
  // updated and keep their last rotation, so switching at full swing would freeze them tilted and
  // make the tower jump.
  if (std::fabs(t) < 0.1f || !_shakeNode) _shakeNode = _shakeTargetNode;
  ShakeRecursive(_shakeNode.Get(), 0, t);
}

void BuildShakeCtrl::ShakeRecursive(Engine::Transform* node, int32_t depth, float t) {
  // A room turns about the middle of its bottom edge, where it stands on the room below,
  // so the storeys stay joined and the tower bends as one body. The seat is found again
  // from the room's current placement, which keeps it wherever the build run put it.
  const Core::Vector3 halfUp(0, Rules::kRoomHeight * 0.5f, 0);
  while (node) {
    // The share of the angle grows by a tenth per storey: depth 0 stays upright, depth 5 gets half
    // and depth 10 the full angle. As these are local rotations, each room's tilt also adds to
    // those beneath it.
    const Core::Quaternion rotation =
        Core::Quaternion::Euler(0, 0, _shakeAngle * t * (static_cast<float>(depth) * 0.1f));
    // The old rotation locates the seat and the new one places the centre above it, so the
    // position must be worked out before the rotation is overwritten.
    const Core::Vector3 seat = node->LocalPosition() - node->LocalRotation() * halfUp;
    node->SetLocalPosition(seat + rotation * halfUp);
    node->SetLocalRotation(rotation);
    if (node->ChildCount() == 0) return;
    // Only the first child is followed, so the next room up has to be child 0 of its room.
    node = node->GetChild(0);
    ++depth;
  }
}

void BuildShakeCtrl::TryRefreshShakeTargetNode(int32_t curHomeCount, SceneObjectRef curNode) {
  if (!BuildTowerSystem::IsValid() || BuildTowerSystem::Instance().CurHomeCount < Rules::kSwayFloorFromRooms) return;
  if (!curNode) return;
  Engine::Transform* rootTransform = _homeGroup ? &_homeGroup->GetTransform() : nullptr;
  Engine::Transform* node = &curNode->GetTransform();
  // Climbs at most kSwayChainRooms parents from the new room and stops short of the group root, so
  // a low tower sways from its bottom room.
  for (int i = 0; i < Rules::kSwayChainRooms; ++i) {
    Engine::Transform* parent = node->Parent();
    if (!parent || parent == rootTransform) break;
    node = parent;
  }
  _shakeTargetNode = Engine::Handle<Engine::Transform>(node);
  _shakeMinAngle = Rules::SwayFloor(curHomeCount);
}

}  // namespace GameLogic
