#include "Platform/Engine/Audio/AudioClip.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/Audio/AudioDevice.h"

#include <SDL_mixer.h>

namespace Engine {

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->_name = std::move(name);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& bytes, std::string name) {
  AudioDevice& device = AudioDevice::Current();
  // A device that could not open has said so once already; its clips are silent.
  if (!device.IsOpen()) return Silent(std::move(name));
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) {
    Core::Log::Error("Audio clip '{}' could not be decoded: {}", name, Mix_GetError());
    return Silent(std::move(name));
  }
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->_name = std::move(name);
  clip->_chunk = chunk;
  int bytesPerSecond = device.Frequency() * device.OutputChannels() * device.BytesPerSample();
  clip->_length = bytesPerSecond > 0 ? static_cast<float>(chunk->alen) / bytesPerSecond : 0.0f;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& address, AssetSource& source) {
  auto bytes = source.Read(address);
  if (!bytes) {
    Core::Log::Error("Audio clip '{}' not found", address);
    return Silent(address);
  }
  return Decode(*bytes, address);
}

AudioClip::~AudioClip() {
  // Safe after the mixer closed: SDL_mixer only frees memory then.
  if (_chunk) Mix_FreeChunk(_chunk);
}

void RegisterAudioTypes(Assets& assets) {
  if (!assets.HasLoader<AudioClip>()) assets.RegisterLoader<AudioClip>(&AudioClip::Load);
}

}  // namespace Engine
