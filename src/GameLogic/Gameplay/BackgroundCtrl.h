// The sky behind the tower: two star skies 102.4 units tall leap-frog upwards so the sky
// never runs out, fade in between rooms 60 and 90, and the fog recedes one unit per room
// from room 21 on.
#pragma once

#include "GameLogic/Core/Singleton.h"
#include "GameLogic/Events/EventInterfaces.h"

#include <array>

namespace Engine {
class SpriteRenderer;
}

namespace GameLogic {

class BackgroundCtrl final : public Singleton<BackgroundCtrl> {
 public:
  static constexpr float SkyHeight = 102.4f;

  void Init();
  void Destroy();
  void OnRefreshBackground(int32_t curHomeCount, SceneObjectRef curNode);
  void MoveBackground();
  void TweenShowBackground(Engine::SpriteRenderer& sky, float percent);

  Engine::SpriteRenderer* StarrySky1() const { return _spriteStarrySky1.Get(); }
  Engine::SpriteRenderer* StarrySky2() const { return _spriteStarrySky2.Get(); }
  Engine::SpriteRenderer* CheckSky() const { return _checkSky.Get(); }

 private:
  friend class Singleton<BackgroundCtrl>;
  BackgroundCtrl() = default;

  std::array<int32_t, 2> _doShowRange{60, 90};
  Engine::Handle<Engine::SpriteRenderer> _spriteStarrySky1;
  Engine::Handle<Engine::SpriteRenderer> _spriteStarrySky2;
  Engine::Handle<Engine::SpriteRenderer> _checkSky;
};

}  // namespace GameLogic
