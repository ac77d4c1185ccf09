// The framework's root component, placed once in the first scene: frame-rate cap and
// game speed for the whole program.
#pragma once

#include "Platform/Engine/Component.h"

namespace Framework {

class RootModule final : public Engine::Component {
 public:
  int FrameRate() const { return _frameRate; }
  float GameSpeed() const { return _gameSpeed; }
  // The time scale of the game; 0 stops game time.
  void SetGameSpeed(float speed);

  void Awake() override;
  void Deserialize(Engine::FieldReader& f) override;

  static void RegisterType();

 private:
  int _frameRate = 60;
  float _gameSpeed = 1.0f;
};

}  // namespace Framework
