/*
 * Moves the crane's hook every frame and keeps the run's current swing width. Init looks up the
 * scene objects, listens for successful drops and hooks Tick into the update driver; Destroy
 * undoes both registrations. Tick derives the hook's position from game time, measures its
 * velocity against the previous frame and then stretches the cable. The first successful drop
 * starts a tween on the width that Tick reads, so the swing grows while it runs.
 */
#include "GameLogic/Gameplay/HomeSwingCtrl.h"

#include "GameLogic/App/GameModule.h"
#include "GameLogic/Gameplay/MoveGroupCtrl.h"
#include "GameLogic/Gameplay/RunState.h"
#include "Platform/Async/Tween.h"
#include "Platform/Engine/Render/LineRenderer.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/GameEvent.h"
#include "Platform/Framework/UpdateDriver.h"

#include <cmath>

namespace GameLogic {

namespace {
using DropSuccessHandler = Core::Delegate<void(int32_t, SceneObjectRef)>;
}

void HomeSwingCtrl::Init() {
  // A widening left over from the last run must not reach into this one.
  Async::Tween::Kill(*this);
  _currentSwingWidth = FirstSwingWidth;
  // These lookups throw when an object is absent, so a failed Init leaves before anything is
  // registered.
  SwingBaseNode = SceneObjectRef(FindSceneObject("SwingBaseNode", "HomeSwingCtrl"));
  SwingNode = SceneObjectRef(FindSceneObject("SpawnNode", "HomeSwingCtrl"));
  Engine::SceneObject& late = FindSceneObject("LateA", "HomeSwingCtrl");
  _lateA = Engine::Handle<Engine::LineRenderer>(late.GetComponent<Engine::LineRenderer>());
  if (_lateA) _lateA->TextureMode = Engine::LineTextureMode::Tile;

  auto handler = DropSuccessHandler::Bind<&HomeSwingCtrl::OnRefreshHomeNode>(this);
  // Removing first keeps a repeated Init from subscribing the handler twice; Bind on the same
  // object and method yields an equal delegate.
  Framework::GameEvent::RemoveEventListener<int32_t, SceneObjectRef>(IBuildTowerLogic_Event::DropSuccess, handler);
  Framework::GameEvent::AddEventListener<int32_t, SceneObjectRef>(IBuildTowerLogic_Event::DropSuccess, handler);
  GameModule::UpdateDriver()->AddUpdateListener(Core::Action::Bind<&HomeSwingCtrl::Tick>(this));
}

void HomeSwingCtrl::Destroy() {
  Framework::GameEvent::RemoveEventListener<int32_t, SceneObjectRef>(
      IBuildTowerLogic_Event::DropSuccess, DropSuccessHandler::Bind<&HomeSwingCtrl::OnRefreshHomeNode>(this));
  if (auto* driver = GameModule::UpdateDriver())
    driver->RemoveUpdateListener(Core::Action::Bind<&HomeSwingCtrl::Tick>(this));
}

// A running widening is stopped here or by the next Init, as Destroy leaves the tween alone.
void HomeSwingCtrl::OnRelease() { Async::Tween::Kill(*this); }

void HomeSwingCtrl::Tick() {
  if (!IsRunLoaded()) return;
  Engine::SceneObject* base = SwingBaseNode.Get();
  Engine::SceneObject* hook = SwingNode.Get();
  if (!base || !hook) return;

  const float t = static_cast<float>(Engine::Time::Now());
  const Core::Vector3 b = base->GetTransform().Position();
  // Sine and cosine share the rate 2.6, so the path closes about every 2.4 seconds. At phase 0 the
  // hook is 0.6 above the base; a quarter turn later it is level with it and one swing width (0.8
  // at first) to the right.
  const Core::Vector3 pos(b.x + _currentSwingWidth * std::sin(SwingSpeed * t),
                          b.y + FloatHeight * std::cos(FloatSpeed * t), b.z);
  hook->GetTransform().SetPosition(pos);
  // A paused frame has no time: keep the last measured velocity instead of dividing by zero.
  const float dt = Engine::Time::DeltaTime();
  if (dt > 0) SwingVelocity = (pos - _swingLastPos) / dt;
  _swingLastPos = pos;

  if (Engine::LineRenderer* cable = _lateA.Get()) {
    // Checking IsValid first avoids touching the singleton when it is not there; the cable's top
    // then hangs from the swing base instead.
    Engine::SceneObject* group = MoveGroupCtrl::IsValid() ? MoveGroupCtrl::Instance().MoveGroup.Get() : nullptr;
    const Core::Vector3 top = group ? group->GetTransform().Position() : b;
    cable->SetPositions({top + _lateOffset0, pos + _lateOffset1});
  }
}

void HomeSwingCtrl::OnRefreshHomeNode(int32_t curHomeCount, SceneObjectRef) {
  if (curHomeCount != 1) return;
  // The tween's lambdas hold a raw this, so they look at the life token before touching a member.
  // Once it has expired, the getter answers with the end value and the setter does nothing.
  std::weak_ptr<void> life = LifeToken();
  Async::Tween::To([this, life] { return life.expired() ? SwingWidth : _currentSwingWidth; },
                   [this, life](float v) {
                     if (!life.expired()) _currentSwingWidth = v;
                   },
                   SwingWidth, 1.5f)
      .SetEase(Async::Ease::OutSine)
      .SetTarget(*this);
}

}  // namespace GameLogic
