/*
 * Keeps one fixed table of sounds, built on the first call and shared by reference, in which each
 * entry carries the function that renders it, so reading the table makes no audio.
 */
#include "AssetGen/SoundCatalog.h"

#include "AssetGen/Audio/Sounds.h"

namespace AssetGen {

std::string SoundAsset::RelativePath() const { return "Sounds/" + Folder + "/" + Name + ".wav"; }

const std::vector<SoundAsset>& SoundCatalog() {
  // Values follow the field order of SoundAsset, so a new field in the middle shifts them.
  static const std::vector<SoundAsset> catalog{
      {"music_menu_main", "Music", 22050, 1, 30.0, true, Audio::MenuMusic},
      {"music_building", "Music", 22050, 1, 30.0, true, Audio::BuildingMusic},
      {"sounds_collision", "Effects", 44100, 1, 0.15, false, Audio::Collision},
      {"sounds_combo", "Effects", 44100, 1, 0.5, false, Audio::Combo},
      {"sounds_destroy", "Effects", 44100, 1, 0.6, false, Audio::Destroy},
      {"sounds_win", "Effects", 44100, 1, 1.5, false, Audio::Win},
      {"sounds_click", "Effects", 44100, 1, 0.05, false, Audio::Click},
  };
  return catalog;
}

}  // namespace AssetGen
