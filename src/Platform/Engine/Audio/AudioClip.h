// Audio clips: a sound decoded into the mixer's format (WAV or OGG), loaded by address
// through the asset cache like any other asset. A long WAV (music) is kept as the file's
// own samples and converted while it plays (AudioDevice streams it), so a 30-second
// track costs its file size rather than four times that.
//
// A clip that is missing or cannot be decoded logs one Error naming it and becomes a
// silent clip (IsSilent): playing it does nothing, so a broken sound never stops the game.
// Decoding needs the audio device, so the first clip load opens it (see AudioDevice.h).
#pragma once

#include <SDL_audio.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

struct Mix_Chunk;

namespace Engine {

class Assets;
class AssetSource;

// For a RIFF/WAVE file whose data chunk is cut short: (bytes present, bytes its header
// declares). None for a whole file or anything that is not WAV.
std::optional<std::pair<uint64_t, uint64_t>> WavDataShortfall(const std::string& bytes);

class AudioClip {
 public:
  // The stand-in for a clip that could not be had.
  static std::shared_ptr<AudioClip> Silent(std::string name);
  // Decodes WAV or OGG bytes; logs an Error and returns a silent clip on failure.
  static std::shared_ptr<AudioClip> Decode(const std::string& bytes, std::string name);
  // The loader registered for AudioClip assets.
  static std::shared_ptr<AudioClip> Load(const std::string& address, AssetSource& source);

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& Name() const { return _name; }
  bool IsSilent() const { return _chunk == nullptr && _streamed == nullptr; }
  // Seconds of sound (0 for a silent clip).
  float Length() const { return _length; }
  Mix_Chunk* Chunk() const { return _chunk; }

  // The samples of a streamed clip as in the file; null for a decoded one.
  struct Samples {
    SDL_AudioSpec Format{};
    Uint8* Data = nullptr;
    Uint32 Length = 0;
    ~Samples();
  };
  const std::shared_ptr<const Samples>& Streamed() const { return _streamed; }
  // WAVs at least this long are streamed.
  static constexpr float kStreamSeconds = 8.0f;

 private:
  AudioClip() = default;
  std::string _name;
  static std::shared_ptr<AudioClip> TryStream(const std::string& bytes, const std::string& name);

  Mix_Chunk* _chunk = nullptr;
  std::shared_ptr<const Samples> _streamed;
  float _length = 0;
};

// Registers the AudioClip loader with an asset cache (the world's, the built-in one).
// Calling it again is harmless.
void RegisterAudioTypes(Assets& assets);

}  // namespace Engine
