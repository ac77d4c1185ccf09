/*
 * Drives scene loading, picture preloading and audio playback through their modules and checks the
 * effect in the world, the asset cache and the audio device. Requests complete over frames, so the
 * tests start them, step the app, and then look at the outcome. Scene tests check what a load
 * replaces, reports and releases; audio tests compare the voices the device lists with what was
 * asked of the module. Several tests switch the resource module to PlayMode::Offline to make every
 * later load fail, which separates clips already decoded from those that still need loading.
 */
#include "FrameworkFixture.h"

#include "Platform/Engine/Audio/AudioDevice.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/Prefab.h"
#include "Platform/Engine/Render/RenderTypes.h"
#include "Platform/Engine/Render/SpriteRenderer.h"
#include "Platform/Engine/Render/Texture.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/AudioModule.h"
#include "Platform/Framework/SceneModule.h"

#include "Support/TestImages.h"

#include <SDL_mixer.h>

using namespace Framework;
using Testing::Capture;
using Testing::Outcome;

namespace {
class SceneModuleTest : public Testing::FrameworkTest {
 protected:
  static SceneModule& Scenes() { return ModuleSystem::Get<SceneModule>(); }
};

class AudioModuleTest : public Testing::FrameworkTest {
 protected:
  static AudioModule& Audio() { return ModuleSystem::Get<AudioModule>(); }
  static Engine::AudioDevice& Device() { return Engine::AudioDevice::Current(); }
  // Returns a copy taken at the time of the call. Fetch it again after changing a volume, stopping
  // a channel or stepping a frame.
  static std::vector<Engine::VoiceInfo> Voices(Engine::AudioChannel c) { return Device().Voices(c); }
};
// SDL_mixer keeps volumes as whole numbers from 0 to MIX_MAX_VOLUME (128), so a volume read back
// may be off by a fraction of one step. For example 0.4 * 128 = 51.2 becomes 51, which reads back
// as about 0.398.
constexpr float kMixStep = 1.0f / MIX_MAX_VOLUME;
}  // namespace

TEST_F(SceneModuleTest, AwaitedLoadResumesWithTheSceneInPlace) {
  Engine::SceneObject::Create("OldSceneThing");
  Outcome<bool> loaded;
  std::vector<float> progress;
  bool foundWhenResumed = false;
  // The captures live in the lambda object, not in the coroutine frame, so flow has to stay in
  // scope until the coroutine has finished.
  auto flow = [&]() -> Async::Task<void> {
    auto load =
        Scenes().LoadScene("MainUI", LoadSceneMode::Single, false, 100, true, [&](float p) { progress.push_back(p); });
    co_await load;
    // Looked up inside the coroutine, right after it resumes. A check after StepUntil could not
    // tell whether the scene was already there at that moment.
    foundWhenResumed = app.World().Find("MainMenuRoot") != nullptr;
  };
  Capture(flow(), &loaded).Forget();
  EXPECT_EQ(Scenes().PendingLoads(), 1);
  EXPECT_EQ(app.World().Find("MainMenuRoot"), nullptr);

  // The limit of 5 frames turns a load that never completes into a failed assertion instead of an
  // endless loop.
  app.StepUntil([&] { return loaded.Done; }, 5);
  ASSERT_TRUE(loaded.Done);
  EXPECT_TRUE(loaded.Value) << loaded.Error;
  EXPECT_TRUE(foundWhenResumed);
  EXPECT_EQ(app.World().Find("OldSceneThing"), nullptr);  // single mode replaced it
  EXPECT_EQ(Scenes().ActiveSceneName(), "MainUI");
  EXPECT_EQ(Scenes().PendingLoads(), 0);
  EXPECT_EQ(progress, (std::vector<float>{0.0f, 1.0f}));
}

TEST_F(SceneModuleTest, FailedLoadsReachTheAwaiter) {
  // The file exists but does not parse, so this failure arises later than that of NoSuchScene,
  // where there is nothing to read.
  Write("Scenes/Garbled.scene.json", "{ not json");
  Engine::SceneObject::Create("Survivor");
  Outcome<bool> missing, garbled, additive, malformed;
  Capture(Scenes().LoadScene("NoSuchScene"), &missing).Forget();
  Capture(Scenes().LoadScene("Garbled"), &garbled).Forget();
  // MainUI itself can be loaded, so the error expected here is due to the additive mode.
  Capture(Scenes().LoadScene("MainUI", LoadSceneMode::Additive), &additive).Forget();
  app.Step(2);
  ASSERT_TRUE(missing.Done && garbled.Done && additive.Done);
  EXPECT_NE(missing.Error.find("NoSuchScene"), std::string::npos);
  EXPECT_NE(garbled.Error.find("Garbled"), std::string::npos) << garbled.Error;
  EXPECT_FALSE(additive.Error.empty());
  // A scene that cannot be read replaces nothing.
  EXPECT_NE(app.World().Find("Survivor"), nullptr);

  // Requested only after the Survivor check, so whatever this load does to the world cannot
  // disturb that check.
  Capture(Scenes().LoadScene("BadScene"), &malformed).Forget();
  app.Step(2);
  ASSERT_TRUE(malformed.Done);
  EXPECT_NE(malformed.Error.find("objects"), std::string::npos) << malformed.Error;
}

TEST_F(SceneModuleTest, GarbageCollectionAfterTheLoadDropsUnusedAssets) {
  // The manual collection afterwards shows what the load did: with collect true PF_Room is already
  // gone and 0 assets are dropped; with false it is still cached and 1 is dropped. Each round
  // loads PF_Room afresh.
  for (bool collect : {true, false}) {
    Resources().LoadAsset<Engine::Prefab>("PF_Room");  // held by the cache only
    Outcome<bool> loaded;
    Capture(Scenes().LoadScene("MainUI", LoadSceneMode::Single, false, 100, collect), &loaded).Forget();
    app.StepUntil([&] { return loaded.Done; }, 5);
    EXPECT_EQ(Resources().UnloadUnusedAssets(), collect ? 0u : 1u) << "gcCollect " << collect;
  }
}

TEST_F(SceneModuleTest, PreloadDecodesTheScenesPicturesAheadAndLetsGoOnceItHasLoaded) {
  Engine::RegisterRenderTypes();
  for (const char* name : {"sky", "ground", "crane", "unused"})
    Write(std::string("Textures/") + name + ".png", Testing::EncodeImage(4, 4, 0x336699ff));
  // Three distinct pictures are expected: sky, ground and the nested crane. The tag repeats the
  // word sky without raising the count, and the fourth file is named by no object, so it must not
  // be counted.
  Write("Scenes/Yard.scene.json", R"({"objects": [
      {"name": "Sky", "components": [{"type": "SpriteRenderer", "sprite": "sky"}]},
      {"name": "Ground", "tag": "sky", "components": [{"type": "SpriteRenderer", "sprite": "ground"}],
       "children": [{"name": "Crane", "components": [{"type": "SpriteRenderer", "sprite": "crane"}]}]}]})");
  Resources().SetAssetRoot(dir.Path());  // finds the new files
  Engine::Assets& assets = app.World().GetAssets();

  Scenes().PreloadPictures("Yard");
  Scenes().PreloadPictures("Yard");  // a second request joins the first
  EXPECT_EQ(Scenes().PreloadedCount("Yard"), 0u) << "nothing is decoded in the frame of the request";
  app.StepUntil([&] { return Scenes().PreloadedCount("Yard") == 3; }, 10);
  ASSERT_EQ(Scenes().PreloadedCount("Yard"), 3u);
  // Held: dropping unused assets keeps them, so the load finds them decoded.
  assets.UnloadUnused();
  // The weak pointer adds no owner itself, which lets the end of the test see the texture expire.
  // The temporary from lock() is the third owner counted below.
  std::weak_ptr<Engine::Texture> sky = assets.Load<Engine::Texture>("sky");
  EXPECT_EQ(sky.lock().use_count(), 3) << "the cache, the preload and this test";

  Outcome<bool> loaded;
  Capture(Scenes().LoadScene("Yard"), &loaded).Forget();
  app.StepUntil([&] { return loaded.Done; }, 5);
  ASSERT_TRUE(loaded.Value) << loaded.Error;
  // The preload gives up its hold once the scene is in place; from then on the sprites keep their
  // textures alive.
  EXPECT_EQ(Scenes().PreloadedCount("Yard"), 0u);
  Engine::SceneObject* crane = app.World().Find("/Ground/Crane");
  ASSERT_NE(crane, nullptr);
  auto* sprite = crane->GetComponent<Engine::SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(sprite->GetSprite(), nullptr);
  // Same object, not merely the same picture: the sprite uses the texture in the cache.
  EXPECT_EQ(sprite->GetSprite()->Tex.get(), assets.Load<Engine::Texture>("crane").get());
  // What only the preload held is gone after the load's collection.
  app.World().DestroyImmediate(*app.World().Find("/Sky"));
  assets.UnloadUnused();  // the sprite, then the picture only it held
  assets.UnloadUnused();
  EXPECT_TRUE(sky.expired());
}

TEST_F(SceneModuleTest, PreloadOfAMissingOrBrokenSceneHoldsNothingAndTheLoadStillReports) {
  Write("Scenes/Garbled.scene.json", "{ not json");
  Resources().SetAssetRoot(dir.Path());
  for (const char* scene : {"NoSuchScene", "Garbled"}) {
    Scenes().PreloadPictures(scene);
    // Gives the preload several frames to run into the failure. It stays quiet towards the caller,
    // and the load that follows must still deliver its own error.
    app.Step(3);
    EXPECT_EQ(Scenes().PreloadedCount(scene), 0u) << scene;
    Outcome<bool> loaded;
    Capture(Scenes().LoadScene(scene), &loaded).Forget();
    app.StepUntil([&] { return loaded.Done; }, 5);
    EXPECT_FALSE(loaded.Value) << scene;
    EXPECT_FALSE(loaded.Error.empty()) << scene;
  }
}

TEST_F(AudioModuleTest, ChannelSettingsReachTheDevice) {
  Audio().SetSoundVolume(0.5f);
  Audio().SetMusicEnable(false);
  Audio().SetUISoundVolume(0.3f);
  EXPECT_FLOAT_EQ(Device().Volume(Engine::AudioChannel::Sound), 0.5f);
  EXPECT_FALSE(Device().IsEnabled(Engine::AudioChannel::Music));
  EXPECT_FLOAT_EQ(Audio().UISoundVolume(), 0.3f);
  EXPECT_TRUE(Audio().SoundEnable());

  Audio().Play(AudioType::Sound, "sounds_hit", false, 0.8f);
  Audio().Play(AudioType::Music, "music_building", true, 0.6f);
  auto sound = Voices(Engine::AudioChannel::Sound);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0].Clip, "sounds_hit");
  // Channel volume times play volume: 0.5 * 0.8 = 0.4.
  EXPECT_NEAR(sound[0].EffectiveVolume, 0.4f, kMixStep);
  auto music = Voices(Engine::AudioChannel::Music);
  ASSERT_EQ(music.size(), 1u);
  EXPECT_TRUE(music[0].Looping);
  // A disabled channel still starts and keeps its voice, only at volume 0. That is why enabling it
  // below brings the music to 0.6 without another Play.
  EXPECT_FLOAT_EQ(music[0].EffectiveVolume, 0.0f);
  Audio().SetMusicEnable(true);
  EXPECT_NEAR(Voices(Engine::AudioChannel::Music)[0].EffectiveVolume, 0.6f, kMixStep);
}

TEST_F(AudioModuleTest, StopAllFadesWhileNewMusicStartsAndStopCutsAtOnce) {
  Audio().Play(AudioType::Music, "music_menu_main", true, 0.8f);
  Audio().Play(AudioType::Sound, "sounds_hit");
  // The order matters: only voices that exist at this point fade. The music started on the next
  // line has to play on beside the fading one.
  Audio().StopAll(true);
  Audio().Play(AudioType::Music, "music_building", true, 0.6f);
  auto music = Voices(Engine::AudioChannel::Music);
  ASSERT_EQ(music.size(), 2u);
  EXPECT_EQ(music[0].Clip, "music_menu_main");
  EXPECT_TRUE(music[0].FadingOut);
  EXPECT_EQ(music[1].Clip, "music_building");
  EXPECT_FALSE(music[1].FadingOut);

  Audio().Play(AudioType::Sound, "sounds_hit");
  // Without a fade the channel must be empty at once, with no Sound voice left from before StopAll
  // or from the line above.
  Audio().Stop(AudioType::Sound, false);
  EXPECT_TRUE(Voices(Engine::AudioChannel::Sound).empty());
}

TEST_F(AudioModuleTest, MissingClipsAreSilentAndAsyncPlaysWaitForTheirLoad) {
  {
    Testing::LogCapture log;
    Audio().Play(AudioType::Sound, "sounds_nowhere");
    // This clip exists, so the single error counted below belongs to the missing one, and a failed
    // play does not block the next.
    Audio().Play(AudioType::Sound, "sounds_hit", false, 1, false, false);
    EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("sounds_nowhere"));
    ASSERT_EQ(Voices(Engine::AudioChannel::Sound).size(), 1u);
  }

  // The fifth argument makes the play asynchronous: no voice exists until a frame has completed
  // the load.
  Audio().Play(AudioType::UISound, "sounds_hit", false, 1, true, true);
  EXPECT_TRUE(Voices(Engine::AudioChannel::UISound).empty());
  app.Step();
  EXPECT_EQ(Voices(Engine::AudioChannel::UISound).size(), 1u);
  EXPECT_EQ(Audio().PooledClipCount(), 1u);

  // A stop before the load finishes wins over the pending play.
  Audio().Play(AudioType::Music, "music_building", true, 1, true);
  Audio().Stop(AudioType::Music, false);
  // One frame was enough for the asynchronous play above, so after two the load has had its chance
  // to start the music.
  app.Step(2);
  EXPECT_TRUE(Voices(Engine::AudioChannel::Music).empty());
}

TEST_F(AudioModuleTest, PreloadedClipsAreDecodedFrameByFrameBeforeTheirFirstPlay) {
  // The missing clip sits in the middle on purpose: the count goes from 1 to 2 only if the queue
  // carries on past it to music_building.
  Audio().Preload({"sounds_hit", "sounds_nowhere", "music_building"});
  EXPECT_EQ(Audio().PooledClipCount(), 0u) << "nothing is decoded in the frame that asks";
  app.Step();
  EXPECT_EQ(Audio().PooledClipCount(), 1u) << "one clip a frame";
  {
    // Opened after the first frame, so the message must come from the later frames that reach the
    // missing clip.
    Testing::LogCapture log;
    app.Step(3);
    EXPECT_TRUE(log.Contains("sounds_nowhere")) << "a missing clip is still named";
  }
  EXPECT_EQ(Audio().PooledClipCount(), 2u) << "the missing one is not kept";
  // With every load failing from here on, the preloaded clips still play: they were decoded
  // before, not at their first play.
  Resources().SetPlayMode(PlayMode::Offline);
  // Both plays are synchronous and no frame follows, so the voices must exist as soon as the calls
  // return.
  Audio().Play(AudioType::Sound, "sounds_hit");
  Audio().Play(AudioType::Music, "music_building", true);
  ASSERT_EQ(Voices(Engine::AudioChannel::Sound).size(), 1u);
  EXPECT_EQ(Voices(Engine::AudioChannel::Sound)[0].Clip, "sounds_hit");
  EXPECT_EQ(Voices(Engine::AudioChannel::Music).size(), 1u);
}

TEST_F(AudioModuleTest, AClipThatCannotBeHadIsReportedOnceUntilItPlaysAgain) {
  // A package that is not open (a broken one, while the boot shows its box): every load
  // fails, and a click sound is asked for on every tap.
  Testing::LogCapture log;
  Resources().SetPlayMode(PlayMode::Offline);
  // Three rounds make six failed requests for sounds_hit, half direct and half asynchronous, and
  // three for music_building. Each name may be reported once, whichever way it was requested. The
  // step lets the asynchronous failures arrive before the next round.
  for (int i = 0; i < 3; ++i) {
    Audio().Play(AudioType::UISound, "sounds_hit");
    Audio().Play(AudioType::UISound, "sounds_hit", false, 1, true);
    Audio().Play(AudioType::Sound, "music_building", false, 1, true);
    app.Step();
  }
  EXPECT_TRUE(Voices(Engine::AudioChannel::UISound).empty());
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 0u);
  EXPECT_EQ(log.Count("Audio 'sounds_hit' could not be played"), 1u);
  EXPECT_EQ(log.Count("Audio 'music_building' could not be played"), 1u);
  for (const Core::LogEntry& e : log.Entries())
    if (e.Message.find("could not be played") != std::string::npos) EXPECT_EQ(e.Level, Core::LogLevel::Warning);

  // Once it has played, the same fault is news again.
  Resources().SetPlayMode(PlayMode::EditorSimulate);
  // A successful play clears the mark for this name, so the failure after it is logged again and
  // the count reaches 2. music_building is not requested again and stays at 1.
  Audio().Play(AudioType::UISound, "sounds_hit");
  EXPECT_EQ(Voices(Engine::AudioChannel::UISound).size(), 1u);
  Resources().SetPlayMode(PlayMode::Offline);
  Audio().Play(AudioType::UISound, "sounds_hit");
  EXPECT_EQ(log.Count("Audio 'sounds_hit' could not be played"), 2u);
  EXPECT_EQ(log.Count("Audio 'music_building' could not be played"), 1u);
}
