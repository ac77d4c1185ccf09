// The UI root placed in the scene "MainUI". The UI module keeps the first one alive across
// scene loads; when the main menu's scene is loaded again, the copy it brings removes
// itself, so there is only ever one UI camera and one canvas for the windows.
#pragma once

#include "Platform/Engine/Component.h"

namespace GameLogic {

class BhvUIRoot final : public Engine::Component {
 public:
  void Awake() override;
};

}  // namespace GameLogic
