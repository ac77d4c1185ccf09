// Spinning decorations. BhvRot turns its object about the local depth axis at `rotSpeed`
// degrees per second (a windmill, a fan). BhvRandomRot tumbles it about all three local
// axes at rates drawn once at start from [`minSpeed`, `maxSpeed`], each negated unless a
// coin toss says otherwise (leaves, debris). Both run on scaled game time.
// JSON: "rotSpeed"; "minSpeed", "maxSpeed".
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Component.h"

namespace GameLogic {

class BhvRot final : public Engine::Component {
 public:
  float rotSpeed = 10;

  void Deserialize(Engine::FieldReader& fields) override;
  void Update() override;
};

class BhvRandomRot final : public Engine::Component {
 public:
  float minSpeed = 10;
  float maxSpeed = 50;
  Core::Vector3 rotateSpeed;

  void Deserialize(Engine::FieldReader& fields) override;
  void Start() override;
  void Update() override;
};

}  // namespace GameLogic
