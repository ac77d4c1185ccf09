// The crane swing: the hook ("SpawnNode") traces an ellipse around "SwingBaseNode" on
// game time, its measured velocity is what a dropped room keeps sideways, the swing
// widens once the first room stands, and the cable ("LateA") runs from the top of the
// moving group down to the hook.
#pragma once

#include "GameLogic/Core/Singleton.h"
#include "GameLogic/Events/EventInterfaces.h"
#include "Platform/Core/Math.h"

namespace Engine {
class LineRenderer;
}

namespace GameLogic {

class HomeSwingCtrl final : public Singleton<HomeSwingCtrl> {
 public:
  static constexpr float SwingSpeed = 2.6f;
  static constexpr float FirstSwingWidth = 0.8f;
  static constexpr float SwingWidth = 1.4f;
  static constexpr float FloatSpeed = 2.6f;
  static constexpr float FloatHeight = 0.6f;

  SceneObjectRef SwingBaseNode;
  SceneObjectRef SwingNode;
  // The hook's velocity measured in the last frame.
  Core::Vector3 SwingVelocity;

  void Init();
  void Destroy();
  void Tick();
  void OnRefreshHomeNode(int32_t curHomeCount, SceneObjectRef curNode);

  float CurrentSwingWidth() const { return _currentSwingWidth; }

 protected:
  void OnRelease() override;

 private:
  friend class Singleton<HomeSwingCtrl>;
  HomeSwingCtrl() = default;

  Core::Vector3 _swingLastPos;
  float _currentSwingWidth = FirstSwingWidth;
  Core::Vector3 _lateOffset0{0, 12, 0};
  Core::Vector3 _lateOffset1{0, 1.04f, 0};
  Engine::Handle<Engine::LineRenderer> _lateA;
};

}  // namespace GameLogic
