// The gameplay's scene components by their JSON names, for the tower scene, the room
// templates and the HUD layout: "BhvHomeNode", "BhvCamera", "DropBtnPressHandler",
// "DropKeyHandler". Called once at start-up (and by test fixtures); again is harmless.
#pragma once

namespace GameLogic {

void RegisterGameplayTypes();

}  // namespace GameLogic
