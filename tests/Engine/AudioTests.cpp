/*
 * Plays generated WAV clips through the audio device and checks which voices it reports, at what
 * volume and for how long. The fixture writes the clips to a temporary directory and makes that
 * the app's asset source; tests then load them by name, start them on a channel and read the state
 * back through Voices and IsPlaying. Playback runs in real time, so waits are chosen against the
 * clip lengths and fade times. The last test builds its own app, because the driver variable has
 * to be set before the device opens.
 */
#include "Platform/Engine/AssetSource.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/Audio/AudioClip.h"
#include "Platform/Engine/Audio/AudioDevice.h"
#include "Platform/Engine/World.h"
#include "Support/AudioFiles.h"
#include "Support/TestApp.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace Engine;

namespace {

// SDL_mixer volumes are whole numbers from 0 to 128, so a volume can be off by up to a step of
// 0.0078: 0.8 * 128 = 102.4 becomes 102, which reads back as 0.797.
constexpr float kMixStep = 1.0f / MIX_MAX_VOLUME;

class AudioTest : public ::testing::Test {
 protected:
  // The music clips last long enough to still be sounding after a test's short waits, while the
  // 0.1 second sound can end within one. The broken file has the first bytes of an Ogg stream and
  // nothing decodable after them.
  void SetUp() override {
    Testing::WriteWav(dir.File("music_a.wav"), 2.0f);
    Testing::WriteWav(dir.File("music_b.wav"), 2.0f);
    Testing::WriteWav(dir.File("sounds_short.wav"), 0.1f);
    std::ofstream(dir.File("sounds_broken.ogg")) << "OggS but not really a stream";
    app.World().SetAssetSource(std::make_shared<DirectoryAssetSource>(dir.Path()));
    RegisterAudioTypes(app.World().GetAssets());
  }
  std::shared_ptr<AudioClip> Clip(const std::string& name) { return app.World().GetAssets().Load<AudioClip>(name); }
  AudioDevice& Device() { return AudioDevice::Current(); }

  static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // Members are destroyed in reverse order, so the app goes first, while the directory its asset
  // source points at still exists.
  Testing::TempDir dir;
  Testing::TestApp app;
};

}  // namespace

TEST_F(AudioTest, PlaysStopsAndFadesOut) {
  auto music = Clip("music_a");
  // A silent clip would make the Play calls below return -1, so this has to hold first.
  ASSERT_FALSE(music->IsSilent());
  EXPECT_NEAR(music->Length(), 2.0f, 0.01f);
  ASSERT_GE(Device().Play(AudioChannel::Music, music, true, 0.6f), 0);
  ASSERT_GE(Device().Play(AudioChannel::Sound, Clip("sounds_short")), 0);

  auto voices = Device().Voices(AudioChannel::Music);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].Clip, "music_a");
  EXPECT_TRUE(voices[0].Looping);
  EXPECT_FLOAT_EQ(voices[0].Volume, 0.6f);
  EXPECT_TRUE(Device().IsPlaying(AudioChannel::Sound));
  EXPECT_FALSE(Device().IsPlaying(AudioChannel::UISound));

  // A short clip that is not looping ends by itself.
  Wait(400);
  EXPECT_FALSE(Device().IsPlaying(AudioChannel::Sound));
  EXPECT_TRUE(Device().IsPlaying(AudioChannel::Music));

  // Stop without fade-out is immediate; with fade-out the clip fades, then goes.
  Device().Play(AudioChannel::Sound, Clip("music_b"), true);
  Device().Stop(AudioChannel::Sound);
  EXPECT_TRUE(Device().Voices(AudioChannel::Sound).empty());
  Device().Stop(AudioChannel::Music, 100);
  voices = Device().Voices(AudioChannel::Music);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_TRUE(voices[0].FadingOut);
  // A voice that is fading out is still listed by Voices but no longer counts as playing.
  EXPECT_FALSE(Device().IsPlaying(AudioChannel::Music));
  // Well past the 100 ms fade, so the voice must have left the list.
  Wait(400);
  EXPECT_TRUE(Device().Voices(AudioChannel::Music).empty());
}

TEST_F(AudioTest, NewMusicReplacesOldButAFadingClipFadesBesideIt) {
  Device().Play(AudioChannel::Music, Clip("music_a"), true);
  Device().Play(AudioChannel::Music, Clip("music_b"), true);
  auto voices = Device().Voices(AudioChannel::Music);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].Clip, "music_b");

  // The one-second fade is still running when the next clip starts, which is what puts two voices
  // on the music channel.
  Device().StopAll(1000);
  Device().Play(AudioChannel::Music, Clip("music_a"), true, 0.8f);
  voices = Device().Voices(AudioChannel::Music);
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_EQ(voices[0].Clip, "music_b");
  EXPECT_TRUE(voices[0].FadingOut);
  EXPECT_EQ(voices[1].Clip, "music_a");
  EXPECT_FALSE(voices[1].FadingOut);
  // The old clip's fade must not pull down the volume of the new one.
  EXPECT_NEAR(voices[1].EffectiveVolume, 0.8f, kMixStep);
}

TEST_F(AudioTest, SoundChannelMixesManyClipsAndCutsTheOldestWhenFull) {
  auto clip = Clip("music_a");
  std::vector<int> used;
  // The clip lasts two seconds, so no voice ends by itself while the channel is being filled.
  for (int i = 0; i < AudioDevice::kSoundVoices; ++i) used.push_back(Device().Play(AudioChannel::Sound, clip));
  EXPECT_EQ(Device().Voices(AudioChannel::Sound).size(), static_cast<size_t>(AudioDevice::kSoundVoices));
  int next = Device().Play(AudioChannel::Sound, clip, false, 0.5f);
  // The extra clip takes over the mixer channel of the first one started. Voices lists by age, not
  // by channel number, so it appears last although its number is the oldest.
  EXPECT_EQ(next, used.front());
  auto voices = Device().Voices(AudioChannel::Sound);
  EXPECT_EQ(voices.size(), static_cast<size_t>(AudioDevice::kSoundVoices));
  EXPECT_EQ(voices.back().MixerChannel, next);
  // Other channels are untouched by a full sound channel.
  EXPECT_TRUE(Device().Voices(AudioChannel::Music).empty());
}

TEST_F(AudioTest, VolumeAndEnabledApplyAtOnceToWhatIsPlaying) {
  Device().SetVolume(AudioChannel::Sound, 0.5f);
  Device().Play(AudioChannel::Sound, Clip("music_a"), true, 0.8f);
  Device().Play(AudioChannel::Music, Clip("music_b"), true, 1.0f);
  // Asks the device again on each call, so a changed setting shows; at(0) throws if the voice has
  // gone.
  auto sound = [&] { return Device().Voices(AudioChannel::Sound).at(0).EffectiveVolume; };
  // Channel volume times clip volume: 0.5 * 0.8 = 0.4, and after the change below 0.25 * 0.8 =
  // 0.2.
  EXPECT_NEAR(sound(), 0.4f, kMixStep);

  Device().SetVolume(AudioChannel::Sound, 0.25f);
  EXPECT_NEAR(sound(), 0.2f, kMixStep);
  Device().SetEnabled(AudioChannel::Sound, false);
  EXPECT_FLOAT_EQ(sound(), 0.0f);  // muted, still there
  EXPECT_TRUE(Device().IsPlaying(AudioChannel::Sound));
  Device().SetEnabled(AudioChannel::Sound, true);
  EXPECT_NEAR(sound(), 0.2f, kMixStep);

  Device().SetVolume(AudioChannel::Sound, 7.0f);  // clamped
  EXPECT_FLOAT_EQ(Device().Volume(AudioChannel::Sound), 1.0f);
  EXPECT_NEAR(Device().Voices(AudioChannel::Music).at(0).EffectiveVolume, 1.0f, kMixStep);
}

TEST_F(AudioTest, MissingOrUndecodableClipIsSilenceAndAnErrorNamingIt) {
  for (const char* name : {"sounds_missing", "sounds_broken"}) {
    // A new capture for each name, so the count of one error belongs to that clip alone.
    Testing::LogCapture log;
    auto clip = Clip(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->IsSilent());
    EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 1u) << name;
    EXPECT_TRUE(log.Contains(name));
    EXPECT_EQ(Device().Play(AudioChannel::Sound, clip), -1);
    EXPECT_TRUE(Device().Voices(AudioChannel::Sound).empty());
  }
}

TEST_F(AudioTest, AWavShorterThanItsHeaderSaysLoadsWithAWarning) {
  const std::string whole = Testing::MakeWav(0.2f);
  Testing::LogCapture log;
  auto full = AudioClip::Decode(whole, "sounds_whole");
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Warning), 0u);
  // The front half keeps the header, which still announces the full length of the data.
  const std::string half = whole.substr(0, whole.size() / 2);
  auto cut = AudioClip::Decode(half, "sounds_cut");
  EXPECT_EQ(log.Count("Audio clip 'sounds_cut': the WAV data is shorter than its header says"), 1u);
  EXPECT_EQ(WavDataShortfall(whole), std::nullopt);
  EXPECT_EQ(WavDataShortfall("not a wav"), std::nullopt);
  ASSERT_TRUE(WavDataShortfall(half));
  EXPECT_LT(WavDataShortfall(half)->first, WavDataShortfall(half)->second);
}

TEST(AudioDeviceOpen, FallsBackToTheDummyDriverWithOneWarning) {
  // Copied into a string at once, because setenv may invalidate the pointer getenv returned.
  std::string saved = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  {
    Testing::TestApp app;
    // Has to be listening before the device is first used below, or the warning would be missed.
    Testing::LogCapture log;
    AudioDevice& device = AudioDevice::Current();
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(device.DriverName(), "dummy");
    EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Warning), 1u);
    EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 0u);
    // The fallback also rewrites the variable, so the old value is put back after the app's scope
    // has ended.
    EXPECT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
  }
  if (saved.empty()) {
    unsetenv("SDL_AUDIODRIVER");
  } else {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  }
}
