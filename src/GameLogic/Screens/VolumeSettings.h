// The volume sliders of the pause and settings menus: a change goes to the audio module's
// channel at once and into stored settings under the keys the start-up reads, so that
// the player's volume survives a restart. The menus save the store when they close.
#pragma once

namespace GameLogic {

class VolumeSettings {
 public:
  static constexpr const char* MusicVolumeKey = "Setting.MusicVolume";
  static constexpr const char* SoundVolumeKey = "Setting.SoundVolume";

  static float MusicVolume();
  static float SoundVolume();
  static void SetMusicVolume(float volume);
  static void SetSoundVolume(float volume);
  // Writes pending changes of the stored settings.
  static void Save();
};

}  // namespace GameLogic
