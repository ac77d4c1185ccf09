#include "Platform/Framework/RootModule.h"

#include "Platform/Engine/ComponentRegistry.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Time.h"

namespace Framework {

void RootModule::SetGameSpeed(float speed) {
  _gameSpeed = speed < 0 ? 0 : speed;
  Engine::Time::SetTimeScale(_gameSpeed);
}

void RootModule::Awake() { SetGameSpeed(_gameSpeed); }

void RootModule::Deserialize(Engine::FieldReader& f) {
  _frameRate = f.Int("frameRate", _frameRate);
  _gameSpeed = f.Float("gameSpeed", _gameSpeed);
}

void RootModule::RegisterType() { Engine::ComponentRegistry::Register<RootModule>("RootModule"); }

}  // namespace Framework
