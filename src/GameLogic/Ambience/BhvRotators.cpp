/*
 * Turns objects by rate times frame time, so the speed doesn't depend on the frame rate.
 */
#include "GameLogic/Ambience/BhvRotators.h"

#include "Platform/Core/Random.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"

namespace GameLogic {

void BhvRot::Deserialize(Engine::FieldReader& f) { rotSpeed = f.Float("rotSpeed", rotSpeed); }

void BhvRot::Update() { GetTransform().Rotate({0, 0, rotSpeed * Engine::Time::DeltaTime()}); }

void BhvRandomRot::Deserialize(Engine::FieldReader& f) {
  minSpeed = f.Float("minSpeed", minSpeed);
  maxSpeed = f.Float("maxSpeed", maxSpeed);
}

void BhvRandomRot::Start() {
  Core::Random& random = Core::Random::Shared();
  rotateSpeed.x = random.Range(minSpeed, maxSpeed);
  rotateSpeed.y = random.Range(minSpeed, maxSpeed);
  rotateSpeed.z = random.Range(minSpeed, maxSpeed);
  // The sign is drawn separately for each axis: with 10 and 50, a rate lies in 10 to 50 or -50 to
  // -10, so no axis comes near standing still.
  for (float* rate : {&rotateSpeed.x, &rotateSpeed.y, &rotateSpeed.z})
    if (!(random.Value() > 0.5f)) *rate = -*rate;
}

void BhvRandomRot::Update() { GetTransform().Rotate(rotateSpeed * Engine::Time::DeltaTime()); }

}  // namespace GameLogic
