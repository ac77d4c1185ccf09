/*
 * Turns sound bytes into clips the audio device can play. Load reads the bytes and passes them to
 * Decode, which keeps a long WAV as its own samples (TryStream) and has the mixer convert anything
 * else into a chunk. A missing file, a closed device or a failed decode ends in a silent clip with
 * the requested name. Decode asks the current AudioDevice whether it is open, and that question
 * opens it on first use.
 */
#include "Platform/Engine/Audio/AudioClip.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/Audio/AudioDevice.h"

#include <SDL_mixer.h>

#include <algorithm>

namespace Engine {

namespace {
// Built byte by byte, so the result does not depend on the host's byte order: 10 02 00 00 (hex)
// gives 0x210, or 528. The caller makes sure that four bytes exist at `at`.
uint32_t LittleEndian32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
}  // namespace

std::optional<std::pair<uint64_t, uint64_t>> WavDataShortfall(const std::string& bytes) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return std::nullopt;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    // Held in 64 bits so that adding a declared size near 4 GB to the offset cannot wrap.
    const uint64_t size = LittleEndian32(bytes, at + 4);
    const uint64_t start = at + 8;
    if (bytes.compare(at, 4, "data") == 0) {
      // With data starting at 44 in a 544-byte file and 1000 bytes declared, the result is (500,
      // 1000).
      const uint64_t present = bytes.size() - start;
      if (present < size) return std::make_pair(present, size);
      return std::nullopt;
    }
    // Chunks are padded to an even length.
    at = static_cast<size_t>(std::min<uint64_t>(start + size + (size & 1), bytes.size()));
  }
  return std::nullopt;
}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->_name = std::move(name);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& bytes, std::string name) {
  AudioDevice& device = AudioDevice::Current();
  // A device that could not open has said so once already; its clips are silent.
  if (!device.IsOpen()) return Silent(std::move(name));
  // The mixer plays what is there without a word; a cut file should say so.
  if (auto shortfall = WavDataShortfall(bytes))
    Core::Log::Warning("Audio clip '{}': the WAV data is shorter than its header says ({} of {} bytes)", name,
                       shortfall->first, shortfall->second);
  if (auto streamed = TryStream(bytes, name)) return streamed;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 hands `rw` to the mixer, which closes it on failure too.
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) {
    Core::Log::Error("Audio clip '{}' could not be decoded: {}", name, Mix_GetError());
    return Silent(std::move(name));
  }
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->_name = std::move(name);
  clip->_chunk = chunk;
  // The chunk is already in the output format, so its length follows from the device: at 44100 Hz,
  // stereo, 2 bytes per sample, 88200 bytes last 0.5 s.
  int bytesPerSecond = device.Frequency() * device.OutputChannels() * device.BytesPerSample();
  clip->_length = bytesPerSecond > 0 ? static_cast<float>(chunk->alen) / bytesPerSecond : 0.0f;
  return clip;
}

AudioClip::Samples::~Samples() {
  if (Data) SDL_FreeWAV(Data);
}

// Null means "decode it whole" and is not an error: the bytes are not WAV, SDL cannot read them,
// or the sound is too short.
std::shared_ptr<AudioClip> AudioClip::TryStream(const std::string& bytes, const std::string& name) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return nullptr;
  auto samples = std::make_shared<Samples>();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &samples->Format, &samples->Data, &samples->Length)) return nullptr;
  const SDL_AudioSpec& source = samples->Format;
  const int bytesPerSecond = source.freq * source.channels * (SDL_AUDIO_BITSIZE(source.format) / 8);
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
