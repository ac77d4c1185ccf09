// The boot component of the first scene: brings up the framework's core modules and
// starts the procedure chain from the procedure setting of the built-in resources
// ("Settings/ProcedureSetting"). It is kept across scene loads; a second copy (a scene
// that brings one again) removes itself and starts nothing.
#pragma once

#include "Platform/Engine/Component.h"

namespace Procedure {

class GameEntry final : public Engine::Component {
 public:
  static constexpr const char* kProcedureSettingLocation = "Settings/ProcedureSetting";
  void Awake() override;
};

}  // namespace Procedure
