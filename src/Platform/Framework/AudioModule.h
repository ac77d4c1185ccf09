// The audio module: what game code uses to play sounds, over the audio device.
//
//   auto& audio = Framework::ModuleSystem::Get<Framework::AudioModule>();
//   audio.StopAll(true);                                              // fade everything out
//   audio.Play(Framework::AudioType::Music, "music_building", true, 0.6f);
//   audio.Play(Framework::AudioType::Sound, "sounds_collision");
//   audio.Stop(Framework::AudioType::Sound, false);                   // at once
//
// Clips are loaded by location through the resource module. A clip that cannot be had
// plays nothing and logs a Warning, once until it loads again; Play never throws. The three channels' enabled flags
// and volumes are the device's (see Engine/Audio/AudioDevice.h): a change applies at
// once to what is playing, and a disabled channel is muted.
#pragma once

#include "Platform/Async/Task.h"
#include "Platform/Framework/Module.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Engine {
class AudioClip;
}

namespace Framework {

enum class AudioType { Sound = 0, UISound = 1, Music = 2 };

class AudioModule final : public Module {
 public:
  // Length of every fade-out asked for with `fadeout` true.
  static constexpr int kFadeOutMilliseconds = 500;

  bool MusicEnable() const { return Enable(AudioType::Music); }
  void SetMusicEnable(bool enabled) { SetEnable(AudioType::Music, enabled); }
  float MusicVolume() const { return Volume(AudioType::Music); }
  void SetMusicVolume(float volume) { SetVolume(AudioType::Music, volume); }
  bool SoundEnable() const { return Enable(AudioType::Sound); }
  void SetSoundEnable(bool enabled) { SetEnable(AudioType::Sound, enabled); }
  float SoundVolume() const { return Volume(AudioType::Sound); }
  void SetSoundVolume(float volume) { SetVolume(AudioType::Sound, volume); }
  bool UISoundEnable() const { return Enable(AudioType::UISound); }
  void SetUISoundEnable(bool enabled) { SetEnable(AudioType::UISound, enabled); }
  float UISoundVolume() const { return Volume(AudioType::UISound); }
  void SetUISoundVolume(float volume) { SetVolume(AudioType::UISound, volume); }

  bool Enable(AudioType type) const;
  void SetEnable(AudioType type, bool enabled);
  float Volume(AudioType type) const;
  void SetVolume(AudioType type, float volume);

  // Plays the clip at `location` on the channel of `type`. `async` loads it at a later
  // frame first (a Stop of the channel meanwhile cancels the play); `inPool` keeps the
  // clip loaded for later plays until the module shuts down (ClearPool drops them).
  void Play(AudioType type, const std::string& location, bool loop = false, float volume = 1.0f, bool async = false,
            bool inPool = false);
  // Stops the channel, with a fade-out of kFadeOutMilliseconds when `fadeout`.
  void Stop(AudioType type, bool fadeout);
  void StopAll(bool fadeout);

  // Decodes the clips at `locations` ahead of their first play, one per frame from the
  // next frame on, and keeps them in the pool: a sound first heard at the end of a run
  // then costs no decode in that frame. Ones that cannot be had are left to Play to report.
  void Preload(std::vector<std::string> locations);

  size_t PooledClipCount() const { return _pool.size(); }
  void ClearPool() { _pool.clear(); }

  void Shutdown() override;

 private:
  std::shared_ptr<Engine::AudioClip> LoadClip(const std::string& location, bool inPool);
  void PlayClip(AudioType type, std::shared_ptr<Engine::AudioClip> clip, bool loop, float volume);
  Async::Task<void> PlayAsync(AudioType type, std::string location, bool loop, float volume, bool inPool);
  Async::Task<void> PreloadOneByOne(std::vector<std::string> locations);
  void ReportUnplayable(const std::string& location, const std::string& reason);

  std::map<std::string, std::shared_ptr<Engine::AudioClip>> _pool;
  uint64_t _stopCount[3] = {0, 0, 0};  // bumped by Stop, so a pending async play knows
  std::set<std::string> _unplayable;   // reported already
};

}  // namespace Framework
