/*
 * Shakes the camera on request. Start records the rest position and subscribes to the Shake event,
 * OnShake only arms the timer and strength, and Update does the moving until the time runs out.
 */
#include "GameLogic/Gameplay/BhvCamera.h"

#include "GameLogic/Events/EventInterfaces.h"
#include "Platform/Core/Random.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Framework/GameEvent.h"

namespace GameLogic {

namespace {
using ShakeHandler = Core::Delegate<void(float, float)>;
}

void BhvCamera::Deserialize(Engine::FieldReader& fields) {
  _duration = fields.Float("duration", _duration);
  _magnitude = fields.Float("magnitude", _magnitude);
}

void BhvCamera::Start() {
  // Read only once, so a shake discards any local position given to the camera later.
  originalPos = GetTransform().LocalPosition();
  _listening = Framework::GameEvent::AddEventListener<float, float>(ICameraLogic_Event::Shake,
                                                                    ShakeHandler::Bind<&BhvCamera::OnShake>(this));
}

void BhvCamera::OnDestroy() {
  if (_listening)
    Framework::GameEvent::RemoveEventListener<float, float>(ICameraLogic_Event::Shake,
                                                            ShakeHandler::Bind<&BhvCamera::OnShake>(this));
  _listening = false;
}

void BhvCamera::OnShake(float time, float power) {
  _duration = time;
  _magnitude = power;
  _timer = time;
  _isShaking = true;
}

void BhvCamera::Update() {
  if (!_isShaking) return;
  _timer -= Engine::Time::DeltaTime();
  const float r = Core::Random::Shared().Range(-1.0f, 1.0f);
  // Each offset is added to the rest position, not to the current one, so the random jolts cannot
  // add up to a drift.
  GetTransform().SetLocalPosition(originalPos + Core::Vector3(0, r * _magnitude, 0));
  if (_timer <= 0) {
    _isShaking = false;
    GetTransform().SetLocalPosition(originalPos);
  }
}

}  // namespace GameLogic
