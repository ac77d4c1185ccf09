// The one way back to the main menu: behind the wipe transition, run the caller's
// clean-up, load the scene "MainUI", open the main menu, start its music, uncover.
#pragma once

#include "GameLogic/Core/Singleton.h"

#include <functional>

namespace GameLogic {

class SceneSwitch final : public Singleton<SceneSwitch> {
 public:
  void MainUI(std::function<void()> callback);
  // Makes this the way back offered by the broken-file notice, with the caller's clean-up
  // (a run tears itself down).
  static void OfferWayBackFromBrokenFiles(std::function<void()> cleanup = {});
};

}  // namespace GameLogic
