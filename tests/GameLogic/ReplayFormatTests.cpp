// The replay file: what is written is read back exactly (fixed and real-time frames,
// time-scale changes, landings), compactly, and broken or oversized files are refused.
#include "GameLogic/Replay/Replay.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace GameLogic;

Replay Sample() {
  Replay r;
  r.Build = ReplayBuild();
  r.Account = "0123456789abcdef0123456789abcdef";
  r.Seed = 0x1234567890ABCDEFull;
  r.StartTime = 12.345678901234;
  r.StartUnscaledTime = 15.5;
  r.StartAccumulator = 0.0071;
  r.Rooms = 4;
  r.MaxCombo = 2;
  r.EndRandom = 42;
  return r;
}

TEST(ReplayFormat, RoundTripsEveryKindOfFrame) {
  Replay r = Sample();
  // Real-time frames (whole microseconds), a pause (scale 0), fixed frames, a clamp.
  for (double d : {0.016667, 0.016702, 0.015999, 0.0333, 0.1}) r.Frames.push_back({d, 1.0f});
  r.Frames.push_back({0.016667, 0.0f});
  r.Frames.push_back({0.016667, 0.0f});
  r.Frames.push_back({1.0 / 60.0, 1.0f});
  r.Frames.push_back({1.0 / 60.0, 1.0f});
  r.Frames.push_back({0.2, 0.5f});
  r.Drops = {2, 5, 9};
  r.Landings = {{3, true, 0.125f, 1, 3, 0}, {7, false, 0.0f, 1, 2, 0}, {10, true, 0.01f, 2, 2, 1}};
  Replay back = DecodeReplay(EncodeReplay(r));
  EXPECT_EQ(back, r);
}

TEST(ReplayFormat, AMinuteOfFixedFramesTakesFewBytes) {
  Replay r = Sample();
  r.Frames.assign(3600, {1.0 / 60.0, 1.0f});
  for (uint32_t f = 60; f < 3600; f += 90) r.Drops.push_back(f);
  EXPECT_LT(EncodeReplay(r).size(), 300u);
  Replay jittery = Sample();
  for (int i = 0; i < 3600; ++i) jittery.Frames.push_back({(16600 + (i * 37) % 200) / 1e6, 1.0f});
  // Real-time frames: about a byte or two each before compression.
  EXPECT_LT(EncodeReplay(jittery).size(), 3600u * 2);
  EXPECT_EQ(DecodeReplay(EncodeReplay(jittery)), jittery);
}

TEST(ReplayFormat, BrokenFilesAreRefused) {
  Replay r = Sample();
  r.Frames.assign(10, {1.0 / 60.0, 1.0f});
  r.Drops = {3};
  const std::string good = EncodeReplay(r);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"another magic", "TSRP9\n" + good.substr(6)},
      {"cut short", good.substr(0, good.size() - 5)},
      {"not compressed", "TSRP2\nhello"},
      {"oversized", "TSRP2\n" + std::string(kMaxReplayBytes, 'x')},
  };
  for (const auto& [name, bytes] : cases) EXPECT_THROW(DecodeReplay(bytes), ReplayError) << name;
  // An older build's file is told apart from a broken one.
  EXPECT_THROW(DecodeReplay("TSRP1\n" + good.substr(6)), ReplayFormatError);
  Replay longName = r;
  longName.Account.assign(kMaxReplayAccount + 1, 'a');
  EXPECT_THROW(DecodeReplay(EncodeReplay(longName)), ReplayError);
}

// The account steers the random stream; the inputs are the frames and drops alone.
TEST(ReplayFormat, TheAccountSeedsTheRunAndTheInputsLeaveItOut) {
  Replay r = Sample();
  r.Frames.assign(10, {1.0 / 60.0, 1.0f});
  r.Frames[4].Delta = 0.0171;
  r.Drops = {3, 7};
  Replay other = r;
  other.Account = "fedcba9876543210fedcba9876543210";
  EXPECT_NE(RunSeed(other), RunSeed(r));
  other.Account = "";
  EXPECT_NE(RunSeed(other), RunSeed(r));
  // Another account, seed and outcome: the same inputs.
  other.Seed ^= 1;
  other.Rooms += 1;
  other.Landings.push_back({5, true, 0.5f, 1, 3, 0});
  other.EndRandom = 7;
  EXPECT_EQ(ReplayInputs(other), ReplayInputs(r));
  const std::vector<std::pair<const char*, std::function<void(Replay&)>>> changes = {
      {"a frame a microsecond longer", [](Replay& x) { x.Frames[4].Delta += 1e-6; }},
      {"a drop a frame later", [](Replay& x) { x.Drops[1] += 1; }},
      {"one frame more", [](Replay& x) { x.Frames.push_back(x.Frames.back()); }},
      {"another time scale", [](Replay& x) { x.Frames[2].Scale = 0.5f; }},
  };
  for (const auto& [name, change] : changes) {
    Replay changed = r;
    change(changed);
    EXPECT_NE(ReplayInputs(changed), ReplayInputs(r)) << name;
  }
}

}  // namespace
