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
  if (auto streamed = TryStream(bytes, name)) return streamed;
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

AudioClip::Samples::~Samples() {
  if (Data) SDL_FreeWAV(Data);
}

std::shared_ptr<AudioClip> AudioClip::TryStream(const std::string& bytes, const std::string& name) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return nullptr;
  auto samples = std::make_shared<Samples>();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &samples->Spec, &samples->Data, &samples->Length)) return nullptr;
  const SDL_AudioSpec& spec = samples->Spec;
  const int bytesPerSecond = spec.freq * spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8);
  const float seconds = bytesPerSecond > 0 ? static_cast<float>(samples->Length) / bytesPerSecond : 0.0f;
  if (seconds < kStreamSeconds) return nullptr;  // short sounds are decoded whole
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->_name = name;
  clip->_streamed = std::move(samples);
  clip->_length = seconds;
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
