// The sound renderers. Effects are mono at 44.1 kHz; the music loops are mono at
// 22.05 kHz to keep them small. All are normalised to -3 dBFS.
#pragma once

#include "AssetGen/Audio/Synth.h"

namespace AssetGen::Audio {

Buffer Collision();
Buffer Combo();
Buffer Destroy();
Buffer Win();
Buffer Click();

Buffer MenuMusic();
Buffer BuildingMusic();

}  // namespace AssetGen::Audio
