// Every sound the generator makes: address, folder under Assets/Sounds, format and
// nominal length. Tests read the same table to check the committed files.
#pragma once

#include "AssetGen/Audio/Synth.h"

#include <functional>
#include <string>
#include <vector>

namespace AssetGen {

struct SoundAsset {
  std::string Name;
  std::string Folder;
  int SampleRate = 44100;
  int Channels = 1;
  double Seconds = 0;
  // Music that repeats: its end must run into its start without a click.
  bool Loops = false;
  std::function<Audio::Buffer()> Render;

  // "Sounds/<Folder>/<Name>.wav", relative to the assets root.
  std::string RelativePath() const;
};

const std::vector<SoundAsset>& SoundCatalog();

}  // namespace AssetGen
