/*
 * Turns calls made by AudioType into calls on the current audio device, with clips fetched through
 * the resource module. Play either loads within the call or starts a coroutine, and both paths end
 * in PlayClip. They share the clip pool, the set of locations already reported and one stop
 * counter per type, which Stop advances to cancel plays that are still loading.
 */
#include "Platform/Framework/AudioModule.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Audio/AudioClip.h"
#include "Platform/Engine/Audio/AudioDevice.h"
#include "Platform/Async/Scheduler.h"
#include "Platform/Framework/ResourceModule.h"

namespace Framework {

namespace {
// Maps by name, so the two enums need not share an order; a value outside the three enumerators
// goes to the Sound channel.
Engine::AudioChannel ChannelOf(AudioType type) {
  switch (type) {
    case AudioType::Music:
      return Engine::AudioChannel::Music;
    case AudioType::Sound:
      return Engine::AudioChannel::Sound;
    case AudioType::UISound:
      return Engine::AudioChannel::UISound;
  }
  return Engine::AudioChannel::Sound;
}
}  // namespace

bool AudioModule::Enable(AudioType type) const { return Engine::AudioDevice::Current().IsEnabled(ChannelOf(type)); }

void AudioModule::SetEnable(AudioType type, bool enabled) {
  Engine::AudioDevice::Current().SetEnabled(ChannelOf(type), enabled);
}

float AudioModule::Volume(AudioType type) const { return Engine::AudioDevice::Current().Volume(ChannelOf(type)); }

void AudioModule::SetVolume(AudioType type, float volume) {
  Engine::AudioDevice::Current().SetVolume(ChannelOf(type), volume);
}

// A pooled clip is returned whatever `inPool` says; the flag only decides whether a fresh load is
// kept.
std::shared_ptr<Engine::AudioClip> AudioModule::LoadClip(const std::string& location, bool inPool) {
  if (auto it = _pool.find(location); it != _pool.end()) return it->second;
  auto clip = ModuleSystem::Get<ResourceModule>().LoadAsset<Engine::AudioClip>(location);
  // A silent clip is returned but not pooled, so the next request asks the resource module again
  // instead of getting the silence back.
  if (inPool && clip && !clip->IsSilent()) _pool[location] = clip;
  return clip;
}

void AudioModule::PlayClip(AudioType type, std::shared_ptr<Engine::AudioClip> clip, bool loop, float volume) {
  Engine::AudioDevice::Current().Play(ChannelOf(type), std::move(clip), loop, volume);
}

void AudioModule::Play(AudioType type, const std::string& location, bool loop, float volume, bool async, bool inPool) {
  if (async) {
    PlayAsync(type, location, loop, volume, inPool).Forget();
    return;
  }
  try {
    PlayClip(type, LoadClip(location, inPool), loop, volume);
    // Reached only when neither the load nor the play threw; forgetting the location lets a later
    // failure be logged again.
    _unplayable.erase(location);
  } catch (const std::exception& e) {
    ReportUnplayable(location, e.what());
  }
}

void AudioModule::ReportUnplayable(const std::string& location, const std::string& reason) {
  // Once per clip: a click sound missing from a broken package would log on every tap.
  if (_unplayable.insert(location).second)
    Core::Log::Warning("Audio '{}' could not be played: {}", location, reason);
}

// `location` is taken by value because the coroutine can outlive the caller's string.
Async::Task<void> AudioModule::PlayAsync(AudioType type, std::string location, bool loop, float volume, bool inPool) {
  // Taken before the load can suspend. If the count is 4 here and Stop makes it 5 during the load,
  // the comparison below fails and nothing plays.
  const uint64_t stops = _stopCount[static_cast<int>(type)];
  std::shared_ptr<Engine::AudioClip> clip;
  if (auto it = _pool.find(location); it != _pool.end()) {
    clip = it->second;
  } else {
    try {
      auto load = ModuleSystem::Get<ResourceModule>().LoadAssetAsync<Engine::AudioClip>(location);
      clip = co_await load;
    } catch (const std::exception& e) {
      ReportUnplayable(location, e.what());
      co_return;
    }
    _unplayable.erase(location);
    if (inPool && clip && !clip->IsSilent()) _pool[location] = clip;
  }
  // Comes after pooling, so a cancelled play still leaves its clip ready for the next one.
  if (stops != _stopCount[static_cast<int>(type)]) co_return;
  PlayClip(type, std::move(clip), loop, volume);
}

void AudioModule::Preload(std::vector<std::string> locations) { PreloadOneByOne(std::move(locations)).Forget(); }

Async::Task<void> AudioModule::PreloadOneByOne(std::vector<std::string> locations) {
  std::weak_ptr<void> life = LifeToken();
  for (const std::string& location : locations) {
    // Waits before each clip, the first included, so three locations are loaded over three frames.
    co_await Async::NextFrame();
    // The module may be gone after the wait; the weak token is a local, so it can be tested before
    // LoadClip touches any member.
    if (life.expired()) co_return;
    try {
      LoadClip(location, true);
    } catch (const std::exception&) {
      // Play reports it, once, when the clip is asked for.
    }
  }
}

void AudioModule::Stop(AudioType type, bool fadeout) {
  // Advances even when nothing is playing, since a clip may still be loading for this type.
  ++_stopCount[static_cast<int>(type)];
  Engine::AudioDevice::Current().Stop(ChannelOf(type), fadeout ? kFadeOutMilliseconds : 0);
}

void AudioModule::StopAll(bool fadeout) {
  for (AudioType t : {AudioType::Music, AudioType::Sound, AudioType::UISound}) Stop(t, fadeout);
}

void AudioModule::Shutdown() {
  // With no device there is nothing to stop, and the pool is still released.
  if (auto* device = Engine::AudioDevice::TryCurrent()) device->StopAll(0);
  _pool.clear();
}

}  // namespace Framework
