// The game camera's shake: asked for through ICameraLogic.Shake(time, power), it jolts
// the camera vertically by up to `power` for `time` seconds around the local position it
// had when it started, and ends exactly there. A new shake replaces one in progress.
// JSON: "duration" (0.3, recorded only), "magnitude" (0.2).
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Component.h"

namespace GameLogic {

class BhvCamera final : public Engine::Component {
 public:
  void OnShake(float time, float power);
  bool IsShaking() const { return _isShaking; }
  Core::Vector3 OriginalPos() const { return originalPos; }

  void Deserialize(Engine::FieldReader& fields) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  float _duration = 0.3f;
  float _magnitude = 0.2f;
  float _timer = 0;
  bool _isShaking = false;
  bool _listening = false;
  Core::Vector3 originalPos;
};

}  // namespace GameLogic
