// Records each run of the build as a Replay, and plays a Replay back to check it.
//
// A recording names the account signed in (PlatformSdkMgr::UserInfo) when the run starts.
// The build run tells it when its tower scene is ready (the start), when a drop takes
// effect, how each room ended up and when the run is over. Recording, it reseeds the
// game's random stream for the run and keeps every frame's delta from the start on.
// Verifying (towerstack --verify-replay), it restores the recorded clocks and seed at the
// start, feeds the recorded deltas to the main loop, raises the drops at their frames
// and compares every landing and the end with the record; the first difference decides.
//
// One per application (an Application service).
#pragma once

#include "GameLogic/Replay/Replay.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace GameLogic {

struct VerifyResult {
  enum class Status { Pending, Verified, Rejected };
  Status State = Status::Pending;
  std::string Reason;  // why it was rejected
  int32_t Rooms = 0;
  int32_t MaxCombo = 0;
  uint64_t Frames = 0;
};

class RunRecorder {
 public:
  RunRecorder();
  ~RunRecorder();
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  // The running application's recorder (created on first use).
  static RunRecorder& Current();
  // The recorder, only if the application has one already.
  static RunRecorder* TryCurrent();

  // From the build run.
  void RunStarted(int32_t maxHomeLimit);
  void Dropped();
  void Landed(bool landed, float offset, int32_t rooms, int32_t hp, int32_t combo);
  void RunEnded(int32_t rooms, int32_t maxCombo);
  // The run was torn down before its end: its recording is dropped.
  void RunAbandoned();

  // Recording: the last finished run, and a listener told of each one.
  const std::optional<Replay>& LastReplay() const { return _finished; }
  void SetFinishedListener(std::function<void(const Replay&)> listener) { _onFinished = std::move(listener); }

  // Verifying: play `replay` back; the main loop must take its deltas from NextDelta.
  void BeginVerify(Replay replay);
  bool Verifying() const { return _verify.has_value(); }
  double NextDelta();
  const VerifyResult& Result() const { return _result; }

 private:
  uint32_t FrameIndex() const;
  void CaptureFrame();
  void OnFramePointer();
  void Reject(std::string reason);
  void Decide(VerifyResult::Status status, std::string reason = {});

  uint32_t _earlyHook = 0;
  uint32_t _lateHook = 0;
  // Recording.
  std::optional<Replay> _recording;
  std::optional<Replay> _finished;
  std::function<void(const Replay&)> _onFinished;
  uint64_t _startFrame = 0;
  bool _started = false;
  // Verifying.
  std::optional<Replay> _verify;
  size_t _nextDrop = 0;
  size_t _nextLanding = 0;
  bool _dropTookEffect = false;
  uint64_t _loadingFrames = 0;
  VerifyResult _result;
};

}  // namespace GameLogic
