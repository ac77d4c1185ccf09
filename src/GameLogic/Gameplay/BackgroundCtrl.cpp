/*
 * Keeps the sky above the growing tower by reacting to each successful drop. Init finds the two
 * sky sprites and subscribes to DropSuccess; every event then goes through OnRefreshBackground,
 * which moves the fog, may lift the lower sky and may start a fade. Destroy unsubscribes but
 * leaves the sprite handles as they are.
 */
#include "GameLogic/Gameplay/BackgroundCtrl.h"

#include "GameLogic/Gameplay/RunState.h"
#include "Platform/Async/Tween.h"
#include "Platform/Engine/Render/SpriteRenderer.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/GameEvent.h"

#include <stdexcept>

namespace GameLogic {

namespace {
using DropSuccessHandler = Core::Delegate<void(int32_t, SceneObjectRef)>;

Engine::Handle<Engine::SpriteRenderer> SkySprite(const char* name) {
  auto* sprite = FindSceneObject(name, "BackgroundCtrl").GetComponent<Engine::SpriteRenderer>();
  if (!sprite) throw std::runtime_error(std::string("BackgroundCtrl needs a SpriteRenderer on \"") + name + "\"");
  return Engine::Handle<Engine::SpriteRenderer>(sprite);
}

float WorldY(const Engine::Component& c) { return c.GetTransform().Position().y; }
}  // namespace

void BackgroundCtrl::Init() {
  _spriteStarrySky1 = SkySprite("StarrySky1");
  _spriteStarrySky2 = SkySprite("StarrySky2");
  // StarrySky2 serves as the first threshold, so no sky moves until a room is placed above its
  // centre.
  _checkSky = _spriteStarrySky2;
  auto handler = DropSuccessHandler::Bind<&BackgroundCtrl::OnRefreshBackground>(this);
  // Removing the handler before adding it keeps a repeated Init from leaving the handler
  // registered twice.
  Framework::GameEvent::RemoveEventListener<int32_t, SceneObjectRef>(IBuildTowerLogic_Event::DropSuccess, handler);
  Framework::GameEvent::AddEventListener<int32_t, SceneObjectRef>(IBuildTowerLogic_Event::DropSuccess, handler);
}

void BackgroundCtrl::Destroy() {
  Framework::GameEvent::RemoveEventListener<int32_t, SceneObjectRef>(
      IBuildTowerLogic_Event::DropSuccess, DropSuccessHandler::Bind<&BackgroundCtrl::OnRefreshBackground>(this));
}

void BackgroundCtrl::OnRefreshBackground(int32_t curHomeCount, SceneObjectRef curNode) {
  if (curHomeCount > 20) Engine::World::Current().ActiveScene().Settings.Fog.End += 1;
  if (curNode && _checkSky && curNode->GetTransform().Position().y > WorldY(*_checkSky)) MoveBackground();
  if (curHomeCount > _doShowRange[0] && curHomeCount <= _doShowRange[1]) {
    // Both operands are cast because integer division would give 0 until the last room. Room 60 is
    // outside the range, room 75 gives 15/30 = 0.5 and room 90 gives 1.
    const float percent =
        static_cast<float>(curHomeCount - _doShowRange[0]) / static_cast<float>(_doShowRange[1] - _doShowRange[0]);
    if (_spriteStarrySky1) TweenShowBackground(*_spriteStarrySky1, percent);
    if (_spriteStarrySky2) TweenShowBackground(*_spriteStarrySky2, percent);
  }
}

void BackgroundCtrl::MoveBackground() {
  if (!_spriteStarrySky1 || !_spriteStarrySky2) return;
  const bool firstIsUpper = WorldY(*_spriteStarrySky1) > WorldY(*_spriteStarrySky2);
  Engine::Handle<Engine::SpriteRenderer> upper = firstIsUpper ? _spriteStarrySky1 : _spriteStarrySky2;
  Engine::Handle<Engine::SpriteRenderer> lower = firstIsUpper ? _spriteStarrySky2 : _spriteStarrySky1;
  Engine::Transform& t = lower->GetTransform();
  // With skies at y 0 and 102.4, a room above 102.4 sends the lower one to 204.8. That sky becomes
  // the next threshold, so the following move waits for a room above 204.8.
  t.SetPosition({0, WorldY(*upper) + SkyHeight, t.Position().z});
  _checkSky = lower;
}

void BackgroundCtrl::TweenShowBackground(Engine::SpriteRenderer& sky, float percent) {
  // An earlier fade on this sky is stopped first, otherwise two tweens would write its colour at
  // once during quick drops.
  Async::Tween::Kill(sky, false);
  Engine::Handle<Engine::SpriteRenderer> handle(&sky);
  Core::Color end = sky.Color;
  end.a = percent;
  // The lambdas hold a handle instead of the reference, so a sky destroyed during the one-second
  // fade is skipped.
  Async::Tween::To([handle] { return handle ? handle->Color : Core::Color::Clear(); },
                   [handle](Core::Color c) {
                     if (auto* s = handle.Get()) s->Color = c;
                   },
                   end, 1.0f)
      .SetTarget(sky);
}

}  // namespace GameLogic
