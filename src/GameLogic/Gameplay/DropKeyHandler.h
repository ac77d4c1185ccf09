// In the tower scene: the primary action (Space, Enter, a gamepad's south button) drops
// the room like a touch on the drop control, except while a menu of the Top layer (the
// pause menu) is open over the run.
#pragma once

#include "Platform/Engine/Component.h"

namespace GameLogic {

class DropKeyHandler final : public Engine::Component {
 public:
  void Update() override;

  // A shown window of the Top layer covers the run.
  static bool IsMenuOpen();
};

}  // namespace GameLogic
