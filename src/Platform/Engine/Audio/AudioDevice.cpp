#include "Platform/Engine/Audio/AudioDevice.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Audio/AudioClip.h"
#include "Platform/Engine/Sdl.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Engine {

AudioDevice::AudioDevice() {
  int first = 0;
  const int counts[3] = {kMusicVoices, kSoundVoices, kUISoundVoices};
  for (int i = 0; i < 3; ++i) {
    _channels[i].First = first;
    _channels[i].Count = counts[i];
    first += counts[i];
  }
  _voices.resize(static_cast<size_t>(first));

  std::string failure;
  if (!TryOpen(failure)) {
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    if (driver && std::string(driver) == "dummy") {
      Core::Log::Error("Audio device could not be opened: {}; no sound will play", failure);
    } else {
      Core::Log::Warning("No audio device ({}); sound goes to the silent dummy driver", failure);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      if (!TryOpen(failure)) Core::Log::Error("Audio device could not be opened: {}; no sound will play", failure);
    }
  }
  _hook = Application::Current().AddHook(FramePhase::EndOfFrame, [this] { Sweep(); });
}

AudioDevice::~AudioDevice() {
  if (auto* app = Application::TryCurrent()) app->RemoveHook(_hook);
  if (!_open) return;
  Mix_HaltChannel(-1);
  _voices.clear();
  Mix_CloseAudio();
  Mix_Quit();
}

AudioDevice& AudioDevice::Current() { return Application::Current().Service<AudioDevice>(); }

AudioDevice* AudioDevice::TryCurrent() {
  auto* app = Application::TryCurrent();
  return app ? app->TryService<AudioDevice>() : nullptr;
}

bool AudioDevice::TryOpen(std::string& failure) {
  // Quiet: a failure here has a fallback and is reported by the caller.
  if (!SdlSystem::Current().Require(SDL_INIT_AUDIO, false)) {
    failure = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    failure = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  Mix_AllocateChannels(static_cast<int>(_voices.size()));
  for (int i = 0; i < 3; ++i) Mix_GroupChannels(_channels[i].First, _channels[i].First + _channels[i].Count - 1, i);
  Uint16 format = 0;
  Mix_QuerySpec(&_frequency, &format, &_outputChannels);
  _bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
  const char* driver = SDL_GetCurrentAudioDriver();
  _driver = driver ? driver : "";
  _open = true;
  Core::Log::Debug("Audio device open: driver {}, {} Hz, {} channels", _driver, _frequency, _outputChannels);
  return true;
}

int AudioDevice::MixVolume(const ChannelSettings& settings, float clipVolume) const {
  if (!settings.Enabled) return 0;
  float v = std::clamp(settings.Volume, 0.0f, 1.0f) * std::clamp(clipVolume, 0.0f, 1.0f);
  return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

bool AudioDevice::IsSounding(int mixerChannel) const { return _open && Mix_Playing(mixerChannel) != 0; }

void AudioDevice::Halt(int mixerChannel) {
  if (_open) Mix_HaltChannel(mixerChannel);
  _voices[static_cast<size_t>(mixerChannel)] = Voice{};
}

void AudioDevice::Sweep() const {
  for (size_t i = 0; i < _voices.size(); ++i)
    if (_voices[i].Clip && !IsSounding(static_cast<int>(i))) _voices[i] = Voice{};
}

void AudioDevice::SetEnabled(AudioChannel channel, bool enabled) {
  Settings(channel).Enabled = enabled;
  ApplyVolumes(channel);
}

void AudioDevice::SetVolume(AudioChannel channel, float volume) {
  Settings(channel).Volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  ApplyVolumes(channel);
}

void AudioDevice::ApplyVolumes(AudioChannel channel) {
  if (!_open) return;
  Sweep();
  const ChannelSettings& s = Settings(channel);
  for (int ch = s.First; ch < s.First + s.Count; ++ch) {
    const Voice& v = _voices[static_cast<size_t>(ch)];
    // A fading clip belongs to the fade; the mixer restores its volume when it ends.
    if (v.Clip && Mix_FadingChannel(ch) != MIX_FADING_OUT) Mix_Volume(ch, MixVolume(s, v.Volume));
  }
}

int AudioDevice::Play(AudioChannel channel, std::shared_ptr<AudioClip> clip, bool loop, float volume) {
  if (!_open || !clip || clip->IsSilent()) return -1;
  Sweep();
  const ChannelSettings& s = Settings(channel);
  if (channel == AudioChannel::Music) {
    for (int ch = s.First; ch < s.First + s.Count; ++ch)
      if (_voices[static_cast<size_t>(ch)].Clip && Mix_FadingChannel(ch) != MIX_FADING_OUT) Halt(ch);
  }
  int target = -1;
  for (int ch = s.First; ch < s.First + s.Count && target < 0; ++ch)
    if (!_voices[static_cast<size_t>(ch)].Clip) target = ch;
  if (target < 0) {
    // All busy: the oldest clip makes room.
    target = s.First;
    for (int ch = s.First; ch < s.First + s.Count; ++ch)
      if (_voices[static_cast<size_t>(ch)].Serial < _voices[static_cast<size_t>(target)].Serial) target = ch;
    Halt(target);
  }
  Mix_HaltChannel(target);
  Mix_Volume(target, MixVolume(s, volume));
  if (Mix_PlayChannel(target, clip->Chunk(), loop ? -1 : 0) < 0) {
    Core::Log::Error("Audio clip '{}' could not be played: {}", clip->Name(), Mix_GetError());
    return -1;
  }
  Voice& v = _voices[static_cast<size_t>(target)];
  v.Clip = std::move(clip);
  v.Loop = loop;
  v.Volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  v.Serial = ++_serial;
  return target;
}

void AudioDevice::Stop(AudioChannel channel, int fadeOutMs) {
  if (!_open) return;
  Sweep();
  const ChannelSettings& s = Settings(channel);
  for (int ch = s.First; ch < s.First + s.Count; ++ch) {
    if (!_voices[static_cast<size_t>(ch)].Clip) continue;
    if (fadeOutMs > 0) {
      if (Mix_FadingChannel(ch) != MIX_FADING_OUT) Mix_FadeOutChannel(ch, fadeOutMs);
    } else {
      Halt(ch);
    }
  }
}

void AudioDevice::StopAll(int fadeOutMs) {
  for (AudioChannel c : {AudioChannel::Music, AudioChannel::Sound, AudioChannel::UISound}) Stop(c, fadeOutMs);
}

bool AudioDevice::IsPlaying(AudioChannel channel) const {
  for (const VoiceInfo& v : Voices(channel))
    if (!v.FadingOut) return true;
  return false;
}

std::vector<VoiceInfo> AudioDevice::Voices(AudioChannel channel) const {
  std::vector<VoiceInfo> out;
  if (!_open) return out;
  Sweep();
  const ChannelSettings& s = Settings(channel);
  for (int ch = s.First; ch < s.First + s.Count; ++ch) {
    const Voice& v = _voices[static_cast<size_t>(ch)];
    if (!v.Clip) continue;
    VoiceInfo info;
    info.MixerChannel = ch;
    info.Clip = v.Clip->Name();
    info.Looping = v.Loop;
    info.Volume = v.Volume;
    info.EffectiveVolume = static_cast<float>(Mix_Volume(ch, -1)) / MIX_MAX_VOLUME;
    info.FadingOut = Mix_FadingChannel(ch) == MIX_FADING_OUT;
    out.push_back(std::move(info));
  }
  std::sort(out.begin(), out.end(), [this](const VoiceInfo& a, const VoiceInfo& b) {
    return _voices[static_cast<size_t>(a.MixerChannel)].Serial < _voices[static_cast<size_t>(b.MixerChannel)].Serial;
  });
  return out;
}

}  // namespace Engine
