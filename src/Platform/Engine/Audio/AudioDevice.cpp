/*
 * Plays clips on three groups of mixer channels and keeps one Voice per mixer channel for what was
 * started there. The first use that needs the mixer runs Open once; Play then picks a channel,
 * starts the clip as a chunk or a stream, and records its Voice. The mixer ends clips by itself,
 * so Sweep clears finished voices at the end of a frame and before the table is used. A streamed
 * clip is fed by StreamEffect from a Stream that lives until StreamDone.
 */
#include "Platform/Engine/Audio/AudioDevice.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/LazyLibrary.h"
#include "Platform/Engine/Audio/AudioClip.h"
#include "Platform/Engine/Sdl.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace Engine {

namespace {
// A sound server to talk to, or a sound card for ALSA to open.
bool SoundOutputLikely() {
  namespace fs = std::filesystem;
  // With an error code, exists() answers false for a path it cannot check instead of throwing.
  std::error_code ec;
  if (SDL_getenv("PULSE_SERVER") || SDL_getenv("PIPEWIRE_REMOTE")) return true;
  if (const char* runtime = SDL_getenv("XDG_RUNTIME_DIR"))
    for (const char* socket : {"pulse/native", "pipewire-0"})
      if (fs::exists(fs::path(runtime) / socket, ec)) return true;
  std::ifstream cards("/proc/asound/cards");
  std::string line;
  while (std::getline(cards, line))
    if (line.find('[') != std::string::npos) return true;  // " 0 [PCH            ]: HDA-Intel ..."
  return false;
}
}  // namespace

AudioDevice::AudioDevice() {
  int first = 0;
  const int counts[3] = {kMusicVoices, kSoundVoices, kUISoundVoices};
  // Gives each channel a consecutive range in AudioChannel order, which Settings relies on: Music
  // gets 0-1, Sound 2-17 and UISound 18-21, 22 voices in all.
  for (int i = 0; i < 3; ++i) {
    _channels[i].First = first;
    _channels[i].Count = counts[i];
    first += counts[i];
  }
  _voices.resize(static_cast<size_t>(first));
  _hook = Application::Current().AddHook(FramePhase::EndOfFrame, [this] { Sweep(); });
  if (!MixerLibrary().IsLoaded()) _preload = std::thread([] { MixerLibrary().Load(true); });
}

bool AudioDevice::EnsureOpen() const {
  // Opening is part of first use, not a change a caller could see through const.
  if (!_openTried) const_cast<AudioDevice*>(this)->Open();
  return _open;
}

void AudioDevice::Open() {
  // Set before trying, so a failed open is not repeated by each later query.
  _openTried = true;
  // The loading thread has to finish before the mixer is called from here.
  if (_preload.joinable()) _preload.join();
  std::string failure;
  if (!SDL_getenv("SDL_AUDIODRIVER") && !SoundOutputLikely()) {
    // Trying the real drivers first would fail anyway, and shutting down the one that
    // failed waits for its device-watching thread (about 100 ms at start-up).
    Core::Log::Warning("No audio device (no sound card or sound server found); sound goes to the silent dummy driver");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!TryOpen(failure)) Core::Log::Error("Audio device could not be opened: {}; no sound will play", failure);
  } else if (!TryOpen(failure)) {
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    // The dummy driver was already the one that failed, so there is nothing left to fall back to.
    if (driver && std::string(driver) == "dummy") {
      Core::Log::Error("Audio device could not be opened: {}; no sound will play", failure);
    } else {
      Core::Log::Warning("No audio device ({}); sound goes to the silent dummy driver", failure);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      if (!TryOpen(failure)) Core::Log::Error("Audio device could not be opened: {}; no sound will play", failure);
    }
  }
}

AudioDevice::~AudioDevice() {
  if (auto* app = Application::TryCurrent()) app->RemoveHook(_hook);
  if (_preload.joinable()) _preload.join();
  if (!_open) return;
  // Playback stops before the voices let go of their clips, because the mixer reads the chunks
  // those clips free.
  Mix_HaltChannel(-1);
  _voices.clear();
  Mix_CloseAudio();
  if (_silence) Mix_FreeChunk(_silence);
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
    // SDL chooses its driver when the audio subsystem starts, so it is shut down here for a retry
    // to pick up a changed SDL_AUDIODRIVER.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  Mix_AllocateChannels(static_cast<int>(_voices.size()));
  for (int i = 0; i < 3; ++i) Mix_GroupChannels(_channels[i].First, _channels[i].First + _channels[i].Count - 1, i);
  Uint16 format = 0;
  // Reads back what was really opened, which may differ from the request; clip lengths are
  // computed from these values.
  Mix_QuerySpec(&_frequency, &format, &_outputChannels);
  _bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
  const char* driver = SDL_GetCurrentAudioDriver();
  _driver = driver ? driver : "";
  _open = true;
  Core::Log::Debug("Audio device open: driver {}, {} Hz, {} channels", _driver, _frequency, _outputChannels);
  return true;
}

// Scales to the mixer's 0-128 range: channel volume 0.5 and clip volume 0.5 give 32. A disabled
// channel gives 0, which mutes its clips without stopping them.
int AudioDevice::MixVolume(const ChannelSettings& settings, float clipVolume) const {
  if (!settings.Enabled) return 0;
  float v = std::clamp(settings.Volume, 0.0f, 1.0f) * std::clamp(clipVolume, 0.0f, 1.0f);
  return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

bool AudioDevice::IsSounding(int mixerChannel) const { return _open && Mix_Playing(mixerChannel) != 0; }

// Takes one real channel index, not the mixer's -1 for "all", since it also indexes _voices. The
// mixer stops first, and only then is the clip released.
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
  // clamp would let NaN through, so it is turned into 0 first.
  Settings(channel).Volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  ApplyVolumes(channel);
}

void AudioDevice::ApplyVolumes(AudioChannel channel) {
  // While the device is closed the setting is only stored; Play applies it when it starts a clip.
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
  // A null or silent clip returns before EnsureOpen, so it never opens the device.
  if (!clip || clip->IsSilent() || !EnsureOpen()) return -1;
  // Frees the channels of clips that have ended, so the search below does not cut a sounding clip
  // needlessly.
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
  // Starting a chunk on a channel that is still playing ends the old sound and drops the channel's
  // effects, including one PlayStreamed has just registered, so the channel is stopped first.
  Mix_HaltChannel(target);
  Mix_Volume(target, MixVolume(s, volume));
  int played = clip->Streamed() ? PlayStreamed(target, *clip, loop) : Mix_PlayChannel(target, clip->Chunk(), loop ? -1 : 0);
  if (played < 0) {
    Core::Log::Error("Audio clip '{}' could not be played: {}", clip->Name(), Mix_GetError());
    return -1;
  }
  // Counts successful starts only, and needs the name before the clip is moved into the voice.
  ++_starts[{static_cast<int>(channel), clip->Name()}];
  Voice& v = _voices[static_cast<size_t>(target)];
  v.Clip = std::move(clip);
  v.Loop = loop;
  v.Volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  // Serials only grow, so the lowest one in a range marks the oldest clip, both for making room
  // and for the order of Voices.
  v.Serial = ++_serial;
  return target;
}

namespace {
// A streamed clip plays as a silent chunk on its channel; an effect on the channel puts the
// clip's samples, converted as they are needed, in place of the silence before the mixer
// applies volume and fades.
constexpr int kSilenceBytes = 8192;

// State of one streamed playback. It shares the samples, so they outlive the clip if need be;
// Position is a byte offset into them. PlayStreamed creates it and StreamDone deletes it.
struct Stream {
  std::shared_ptr<const AudioClip::Samples> Samples;
  SDL_AudioStream* Converter = nullptr;
  size_t Position = 0;
  bool Loop = false;
  bool Flushed = false;
};

// Called by the mixer for each buffer. It drains the converter first and feeds it more source
// bytes only once it is empty, until the buffer is full or the clip runs out.
void StreamEffect(int, void* out, int length, void* data) {
  auto* s = static_cast<Stream*>(data);
  auto* dst = static_cast<Uint8*>(out);
  int filled = 0;
  while (filled < length) {
    int got = SDL_AudioStreamGet(s->Converter, dst + filled, length - filled);
    if (got < 0) break;
    filled += got;
    if (filled >= length || s->Flushed) break;
    if (got > 0) continue;
    size_t left = s->Samples->Length - s->Position;
    if (left == 0 && s->Loop) {
      // Rewinds without flushing, so the end and the start pass through the converter as one
      // continuous sound.
      s->Position = 0;
      continue;
    }
    if (left == 0) {
      // The converter may hold back some samples; flushing releases them, and one more pass
      // collects them.
      SDL_AudioStreamFlush(s->Converter);
      s->Flushed = true;
      continue;
    }
    size_t n = std::min<size_t>(left, 16384);
    SDL_AudioStreamPut(s->Converter, s->Samples->Data + s->Position, static_cast<int>(n));
    s->Position += n;
  }
  if (filled < length) std::fill(dst + filled, dst + length, Uint8{0});
}

// Frees the stream when the mixer drops the effect, because the channel ended or was halted.
// PlayStreamed calls it directly when registration fails.
void StreamDone(int, void* data) {
  auto* s = static_cast<Stream*>(data);
  if (s->Converter) SDL_FreeAudioStream(s->Converter);
  delete s;
}
}  // namespace

int AudioDevice::PlayStreamed(int mixerChannel, const AudioClip& clip, bool loop) {
  Uint16 format = 0;
  int frequency = 0, channels = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  const SDL_AudioSpec& source = clip.Streamed()->Format;
  auto stream = std::make_unique<Stream>();
  stream->Samples = clip.Streamed();
  stream->Loop = loop;
  stream->Converter = SDL_NewAudioStream(source.format, source.channels, source.freq, format, static_cast<Uint8>(channels), frequency);
  if (!stream->Converter) return -1;
  // Made once and shared by all streamed clips. The chunk points into _silenceBytes without
  // copying, so that vector must not be resized while the chunk exists.
  if (!_silence) {
    _silenceBytes.assign(kSilenceBytes, 0);
    _silence = Mix_QuickLoad_RAW(_silenceBytes.data(), static_cast<Uint32>(_silenceBytes.size()));
    if (!_silence) return -1;
  }
  // Enough silence to cover the clip, so it ends on its own (at most one chunk late).
  const double seconds = clip.Length();
  const double bytes = seconds * frequency * channels * (SDL_AUDIO_BITSIZE(format) / 8);
  // The mixer counts repeats after the first pass. Ten seconds at 44100 Hz, 16-bit stereo are
  // 1,764,000 bytes, or 215.3 chunks; rounded up to 216, that makes 215 loops.
  const int loops = loop ? -1 : std::max(0, static_cast<int>(std::ceil(bytes / kSilenceBytes)) - 1);
  // From here StreamDone owns the deletion, so each failure path below must lead to it exactly
  // once.
  Stream* raw = stream.release();
  if (!Mix_RegisterEffect(mixerChannel, &StreamEffect, &StreamDone, raw)) {
    StreamDone(mixerChannel, raw);
    return -1;
  }
  int played = Mix_PlayChannel(mixerChannel, _silence, loops);
  // Removing the effect runs StreamDone, which frees the stream.
  if (played < 0) Mix_UnregisterAllEffects(mixerChannel);
  return played;
}

void AudioDevice::Stop(AudioChannel channel, int fadeOutMs) {
  if (!_open) return;
  Sweep();
  const ChannelSettings& s = Settings(channel);
  for (int ch = s.First; ch < s.First + s.Count; ++ch) {
    if (!_voices[static_cast<size_t>(ch)].Clip) continue;
    if (fadeOutMs > 0) {
      // The voice stays in the table while it fades, and Sweep removes it once the mixer is done.
      // A fade already under way is not restarted, but a Stop without fade cuts it.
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

// Counts by name, so clips sharing a name on one channel share a count.
size_t AudioDevice::StartCount(AudioChannel channel, const std::string& clip) const {
  auto it = _starts.find({static_cast<int>(channel), clip});
  return it == _starts.end() ? 0 : it->second;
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
    // A volume of -1 only queries: 64 of 128 reads back as 0.5.
    info.EffectiveVolume = static_cast<float>(Mix_Volume(ch, -1)) / MIX_MAX_VOLUME;
    info.FadingOut = Mix_FadingChannel(ch) == MIX_FADING_OUT;
    out.push_back(std::move(info));
  }
  // Channels are reused, so their index says nothing about age; the serial does.
  std::sort(out.begin(), out.end(), [this](const VoiceInfo& a, const VoiceInfo& b) {
    return _voices[static_cast<size_t>(a.MixerChannel)].Serial < _voices[static_cast<size_t>(b.MixerChannel)].Serial;
  });
  return out;
}

}  // namespace Engine
