// The "像素风" setting: off by default, stored under "Setting.Pixelate" (1 on, 0 off).
// While it is on, every world camera (one that does not draw the UI layer) of whatever
// scene is loaded carries a PixelatePostEffect with the material "PixelateMaterial"
// (PixelSize blocks across, ColorLevels levels per channel);
// turning it off removes the effects it added (a scene's own effect stays).
#pragma once

#include "Platform/Engine/Object.h"

#include <cstdint>
#include <vector>

namespace Effects {
class PixelatePostEffect;
}

namespace GameLogic {

class PixelateSetting {
 public:
  static constexpr const char* Key = "Setting.Pixelate";
  static constexpr const char* MaterialName = "PixelateMaterial";
  // 4-pixel blocks on the 540-pixel-wide reference screen; 8 levels keep the dusk
  // gradients readable (4 bands them harshly).
  static constexpr int PixelSize = 135;
  static constexpr int ColorLevels = 8;

  static bool Enabled();
  // Stores the choice and applies it from this frame on.
  static void SetEnabled(bool on);

  // Keeps the world cameras in line with the setting once per frame (idempotent).
  static void Install();
  static void Uninstall();
  // One pass of that check (tests call it directly).
  static void Apply();

 private:
  static inline uint32_t _hook = 0;
  static inline std::vector<Engine::Handle<Effects::PixelatePostEffect>> _added;
};

}  // namespace GameLogic
