// What the game really plays: SDL's disk audio driver records the whole mix (44.1 kHz,
// signed 16-bit, stereo) to a file while the program runs, and the test measures it.
#include "Desktop/XvfbSession.h"
#include "Platform/Core/StoredSettings.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

struct Recording {
  std::vector<int16_t> Samples;
  double Rms(size_t from = 0, size_t count = SIZE_MAX) const {
    from = std::min(from, Samples.size());
    const size_t to = from + std::min(count, Samples.size() - from);
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(Samples[i]) * Samples[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
  }
  // Where the first sound begins (the size when there is none).
  size_t Onset() const {
    for (size_t i = 0; i < Samples.size(); ++i)
      if (std::abs(static_cast<int>(Samples[i])) > 64) return i;
    return Samples.size();
  }
  int Peak() const {
    int peak = 0;
    for (int16_t s : Samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
  }
};

class SoundTest : public ::testing::Test {
 protected:
  // Runs the program headless with the disk audio driver; its output and what it played.
  Recording Record(const std::vector<std::string>& args, std::string* output = nullptr) {
    std::string file = _data.Path() + "/mix-" + std::to_string(++_runs) + ".raw";
    std::vector<std::string> argv = {"--headless", "--data-dir", _data.Path(), "--store-login-delay-ms", "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> full = {TOWERSTACK_BINARY};
    full.insert(full.end(), argv.begin(), argv.end());
    Testing::ChildProcess game(full, {{"SDL_VIDEODRIVER", "dummy"},
                                      {"SDL_AUDIODRIVER", "disk"},
                                      {"SDL_DISKAUDIOFILE", file},
                                      {"SDL_DISKAUDIODELAY", ""}});
    std::optional<int> code = game.WaitForExit(60);
    EXPECT_EQ(code.value_or(-99), 0) << game.Output();
    if (output) *output = game.Output();
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Recording r;
    r.Samples.resize(bytes.size() / 2);
    std::memcpy(r.Samples.data(), bytes.data(), r.Samples.size() * 2);
    return r;
  }

  void Store(const std::function<void(Core::StoredSettings&)>& change) {
    Core::StoredSettings settings;
    ASSERT_TRUE(settings.Open(_data.Path() + "/settings.db"));
    change(settings);
    ASSERT_TRUE(settings.Save());
    settings.Close();
  }

  Testing::TempDir _data;
  int _runs = 0;
};

constexpr size_t kHalfSecond = 44100;  // stereo samples

}  // namespace

TEST_F(SoundTest, TheMenuPlaysMusicAtTheStoredMusicVolume) {
  // The bot signs in once, so the next launches open at the menu.
  std::string out;
  Record({"--autoplay", "--frames", "100", "--fixed-dt", "0.0166667"}, &out);
  ASSERT_NE(out.find("登录成功"), std::string::npos) << out;

  Store([](Core::StoredSettings& s) { s.SetFloat("Setting.MusicVolume", 1.0f); });
  Recording full = Record({"--frames", "120"});
  Store([](Core::StoredSettings& s) { s.SetFloat("Setting.MusicVolume", 0.25f); });
  Recording quiet = Record({"--frames", "120"});
  // The same stretch of music in both: from where it starts, which depends on how fast the
  // menu loaded, not on a fixed time.
  const size_t loudFrom = full.Onset(), softFrom = quiet.Onset();
  ASSERT_GE(full.Samples.size(), loudFrom + kHalfSecond) << "the menu plays no half second of music";
  ASSERT_GE(quiet.Samples.size(), softFrom + kHalfSecond) << "the menu plays no half second of music";
  double loud = full.Rms(loudFrom, kHalfSecond), soft = quiet.Rms(softFrom, kHalfSecond);
  EXPECT_GT(loud, 1000) << "the menu plays music";
  RecordProperty("menu_music_rms_volume_1", std::to_string(loud));
  RecordProperty("menu_music_rms_volume_0_25", std::to_string(soft));
  EXPECT_NEAR(soft / loud, 0.25, 0.08) << "the music volume scales the level (" << soft << " / " << loud << ")";
}

TEST_F(SoundTest, ARunPlaysItsDropAndLandingSoundsUnlessTheyAreMuted) {
  Store([](Core::StoredSettings& s) { s.SetInt("Setting.MusicMuted", 1); });
  std::string out;
  Recording effects = Record({"--start-run", "--autoplay", "--frames", "180"}, &out);
  ASSERT_NE(out.find("开始丢落"), std::string::npos) << "the bot dropped no room: " << out;
  EXPECT_GT(effects.Peak(), 3000) << "drops and landings are heard";
  EXPECT_GT(effects.Rms(), 100);

  Store([](Core::StoredSettings& s) { s.SetInt("Setting.SoundMuted", 1); });
  Recording silent = Record({"--start-run", "--autoplay", "--frames", "180"}, &out);
  EXPECT_NE(out.find("开始丢落"), std::string::npos);
  EXPECT_LT(silent.Peak(), 50) << "with music and sound muted the run is silent";
}
