// The audio device: SDL_mixer with three channels the game plays on.
//
//   Music    one clip at a time: a new clip replaces the one playing (a clip that is
//            fading out keeps fading beside it, so music can change behind a fade)
//   Sound    up to kSoundVoices clips at once (every collision plays one); when all are
//            busy the oldest is cut
//   UISound  up to kUISoundVoices clips at once, like Sound
//
// Each channel has an enabled flag and a volume (0 to 1), both applied at once to what
// is playing. A clip plays at channel volume × clip volume; a disabled channel is muted:
// its clips go on silently, so music comes back where it is when the channel is enabled.
//
// Opening: the device opens when a clip is first decoded or played, or its state is asked
// for (IsOpen, DriverName...), not when it is made: settings applied at start-up do not
// need it, and the mixer library is opened with it (see LazyLibrary.h). When no device
// can be opened (no sound card, ALSA unavailable) it sets SDL_AUDIODRIVER to "dummy",
// tries again and logs one Warning; if even that fails it logs an Error and plays
// nothing. It never throws. With the dummy driver clips still play and end in real time,
// so their state reads back as on a real device.
//
// All calls are from the main thread; the mixer's own thread only mixes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct Mix_Chunk;

namespace Engine {

class AudioClip;

enum class AudioChannel { Music, Sound, UISound };

// One clip on a channel, as read back from the mixer.
struct VoiceInfo {
  int MixerChannel = -1;
  std::string Clip;
  bool Looping = false;
  float Volume = 1;           // the clip volume given to Play
  float EffectiveVolume = 0;  // what the mixer applies now (0 when the channel is muted)
  bool FadingOut = false;
};

class AudioDevice {
 public:
  AudioDevice();
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // The device of the current application, opened on first use.
  static AudioDevice& Current();
  static AudioDevice* TryCurrent();

  // These open the device if no one has tried yet.
  bool IsOpen() const { return EnsureOpen(); }
  // SDL's name of the driver in use ("pulseaudio", "alsa", "dummy"...); "" when closed.
  const std::string& DriverName() const { return EnsureOpen(), _driver; }
  int Frequency() const { return EnsureOpen(), _frequency; }
  int OutputChannels() const { return EnsureOpen(), _outputChannels; }
  int BytesPerSample() const { return EnsureOpen(), _bytesPerSample; }

  void SetEnabled(AudioChannel channel, bool enabled);
  bool IsEnabled(AudioChannel channel) const { return Settings(channel).Enabled; }
  // Clamped to 0-1.
  void SetVolume(AudioChannel channel, float volume);
  float Volume(AudioChannel channel) const { return Settings(channel).Volume; }

  // Plays `clip` at `volume` (0-1), looping until stopped when `loop`. Returns the mixer
  // channel it plays on, or -1 when nothing plays (silent clip, no device).
  int Play(AudioChannel channel, std::shared_ptr<AudioClip> clip, bool loop = false, float volume = 1);
  // Stops every clip of the channel, at once or fading out over `fadeOutMs`.
  void Stop(AudioChannel channel, int fadeOutMs = 0);
  void StopAll(int fadeOutMs = 0);

  // A clip is playing on the channel and not fading out.
  bool IsPlaying(AudioChannel channel) const;
  // Clips still sounding on the channel (fading ones included), oldest first.
  std::vector<VoiceInfo> Voices(AudioChannel channel) const;
  // How many times `clip` has started on the channel since the device opened: a short clip
  // may have ended before anyone looks at Voices.
  size_t StartCount(AudioChannel channel, const std::string& clip) const;

  static constexpr int kMusicVoices = 2;
  static constexpr int kSoundVoices = 16;
  static constexpr int kUISoundVoices = 4;

 private:
  struct ChannelSettings {
    bool Enabled = true;
    float Volume = 1;
    int First = 0;  // mixer channels [First, First + Count)
    int Count = 0;
  };
  struct Voice {
    std::shared_ptr<AudioClip> Clip;
    bool Loop = false;
    float Volume = 1;
    uint64_t Serial = 0;
  };

  // Opens the device on the first call (with the dummy-driver fallback); whether it is open.
  bool EnsureOpen() const;
  void Open();
  bool TryOpen(std::string& failure);
  int PlayStreamed(int mixerChannel, const AudioClip& clip, bool loop);
  const ChannelSettings& Settings(AudioChannel c) const { return _channels[static_cast<int>(c)]; }
  ChannelSettings& Settings(AudioChannel c) { return _channels[static_cast<int>(c)]; }
  int MixVolume(const ChannelSettings& settings, float clipVolume) const;
  void ApplyVolumes(AudioChannel channel);
  // Forgets clips that have ended (the mixer's thread ends them).
  void Sweep() const;
  bool IsSounding(int mixerChannel) const;
  void Halt(int mixerChannel);

  ChannelSettings _channels[3];
  std::map<std::pair<int, std::string>, size_t> _starts;  // (channel, clip) → times started
  Mix_Chunk* _silence = nullptr;  // what streamed clips play over
  std::vector<uint8_t> _silenceBytes;
  mutable std::vector<Voice> _voices;  // one per mixer channel
  uint64_t _serial = 0;
  uint32_t _hook = 0;
  bool _open = false;
  bool _openTried = false;
  std::thread _preload;  // opens the mixer library while the first frames run
  std::string _driver;
  int _frequency = 0;
  int _outputChannels = 0;
  int _bytesPerSample = 0;
};

}  // namespace Engine
