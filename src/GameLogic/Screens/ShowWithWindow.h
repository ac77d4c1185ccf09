// Draws its object's sprite only while a window of the UI stack is open ("window": the
// window's qualified name, e.g. "GameLogic.MainMenuUI"). The menu scene's backdrop uses it,
// so the first frames of the game show the wipe over plain night, not a flash of the menu.
#pragma once

#include "Platform/Engine/Component.h"

#include <string>

namespace GameLogic {

class ShowWithWindow final : public Engine::Component {
 public:
  std::string Window;

  void Awake() override;
  void LateUpdate() override;
  void Deserialize(Engine::FieldReader& f) override;

 private:
  void Refresh();
};

}  // namespace GameLogic
