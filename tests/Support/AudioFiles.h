// Small sound files made on the fly for audio tests (no binary assets in the repository).
#pragma once

#include <string>

namespace Testing {

// A mono 16-bit PCM WAV file of a 440 Hz tone lasting `seconds`.
std::string MakeWav(float seconds, int sampleRate = 22050);
// Writes MakeWav(seconds) to `path`.
void WriteWav(const std::string& path, float seconds);

}  // namespace Testing
