// A recorded run: what the game needs to play the same run again and what it must come
// to. A run is reproducible from the moment its tower scene is ready: the random seed,
// the clocks and the fixed-step remainder at that moment, every later frame's real delta
// and time scale, and the frames at which a drop took effect. The landings and the end
// (rooms, longest combo, the random stream's state) are what a replay is checked against.
//
// A replay names the account that played it, and the run's random stream is seeded from
// the seed and that account together (RunSeed): a replay whose account was changed plays
// to another random stream and fails verification. The game's randomness is cosmetic, so
// this binds the file, not the inputs: the same inputs played again under another account
// give the same score (see ReplayInputs).
//
// File: "TSRP2\n", then one zstd frame holding the fields in order, integers as varints,
// frames delta-coded (a repeat of the previous frame is one byte). Format 1 had no account.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace GameLogic {

class ReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A replay in a format an older build wrote: refused rather than rejected.
class ReplayFormatError : public ReplayError {
 public:
  using ReplayError::ReplayError;
};

struct ReplayFrame {
  double Delta = 0;  // real seconds, before the time scale
  float Scale = 1;
  bool operator==(const ReplayFrame&) const = default;
};

struct ReplayLanding {
  uint32_t Frame = 0;  // 1-based frame after the start
  bool Landed = false;  // false: the room was lost
  float Offset = 0;
  int32_t Rooms = 0;
  int32_t Hp = 0;
  int32_t Combo = 0;
  bool operator==(const ReplayLanding&) const = default;
};

struct Replay {
  std::string Build;
  std::string Account;  // the union id signed in when the run started; empty: nobody
  uint64_t Seed = 0;
  int32_t MaxHomeLimit = 0;
  double StartTime = 0;
  double StartUnscaledTime = 0;
  double StartAccumulator = 0;
  float StartTimeScale = 1;
  std::vector<ReplayFrame> Frames;
  std::vector<uint32_t> Drops;  // ascending frames
  std::vector<ReplayLanding> Landings;
  int32_t Rooms = 0;
  int32_t MaxCombo = 0;
  uint64_t EndRandom = 0;
  bool operator==(const Replay&) const = default;

  // Seconds of game time the run lasted.
  double PlayedSeconds() const;
};

// The build whose logic a replay belongs to; a replay of another build is refused.
std::string ReplayBuild();

constexpr size_t kMaxReplayBytes = 4u << 20;       // compressed
constexpr size_t kMaxReplayFrames = 2'000'000;     // over nine hours at 60 frames a second
constexpr size_t kMaxReplayAccount = 64;

// The seed the run's random stream starts from: the replay's seed mixed with its account.
uint64_t RunSeed(const Replay& replay);
// The player's inputs alone, canonically encoded: the frames' deltas and time scales and
// the drop frames, nothing of the account, the seed or the outcome. Equal bytes are the
// same inputs (the service fingerprints them).
std::string ReplayInputs(const Replay& replay);

std::string EncodeReplay(const Replay& replay);
// Throws ReplayError on anything malformed or beyond the limits.
Replay DecodeReplay(std::string_view bytes);

}  // namespace GameLogic
