/*
 * Stands between the menus and the audio module: reads come from the module, while a set goes to
 * the module and to the stored settings.
 */
#include "GameLogic/Screens/VolumeSettings.h"

#include "GameLogic/App/GameModule.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Framework/AudioModule.h"

namespace GameLogic {

float VolumeSettings::MusicVolume() { return GameModule::Audio()->MusicVolume(); }

float VolumeSettings::SoundVolume() { return GameModule::Audio()->SoundVolume(); }

void VolumeSettings::SetMusicVolume(float volume) {
  GameModule::Audio()->SetMusicVolume(volume);
  Core::StoredSettings::Shared().SetFloat(MusicVolumeKey, volume);
}

void VolumeSettings::SetSoundVolume(float volume) {
  GameModule::Audio()->SetSoundVolume(volume);
  Core::StoredSettings::Shared().SetFloat(SoundVolumeKey, volume);
}

// Kept apart from the setters so that dragging a slider does not write the store at each step.
void VolumeSettings::Save() {
  auto& settings = Core::StoredSettings::Shared();
  if (settings.HasUnsavedChanges()) settings.Save();
}

}  // namespace GameLogic
