// 16-bit PCM WAV output with a hand-written RIFF header.
#pragma once

#include "AssetGen/Audio/Synth.h"

#include <string>

namespace AssetGen::Audio {

// The file's bytes: "RIFF" header, a 16-byte "fmt " chunk (PCM), then "data".
std::string EncodeWav(const Buffer& buffer);
bool WriteWav(const std::string& path, const Buffer& buffer, std::string* error);

}  // namespace AssetGen::Audio
