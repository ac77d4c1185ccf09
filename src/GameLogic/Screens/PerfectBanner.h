// The burst of text a perfect landing earns on the HUD: "完美!" (the child "Label", its text
// from the layout) and the combo count (the child "Count", set to "x" and the count). It
// follows IBuildTowerUI.ChangeComboCount: a count above 0 pops the banner in and fades it
// out over Seconds; 0 hides it at once.
#pragma once

#include "Platform/Engine/Component.h"

#include <cstdint>

namespace GameLogic {

class PerfectBanner final : public Engine::Component {
 public:
  static constexpr float Seconds = 1.1f;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  bool Showing() const { return _left > 0; }

 private:
  void OnCombo(int32_t value);
  void Apply();

  float _left = 0;
  bool _listening = false;
};

}  // namespace GameLogic
