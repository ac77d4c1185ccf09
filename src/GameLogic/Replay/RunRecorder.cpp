/*
 * Drives two modes from the same build-run calls: with no replay loaded, it records the run into a
 * Replay; after BeginVerify it replays one and compares. Everything is keyed by FrameIndex, the
 * number of frames since RunStarted, so the start must come first. In verify mode NextDelta
 * supplies each frame's time, the late hook raises the drops, and Landed and RunEnded check the
 * outcome. The first verdict is final and quits the application.
 */
#include "GameLogic/Replay/RunRecorder.h"

#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Random.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Physics/PhysicsWorld.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/GameEvent.h"

#include <fmt/format.h>

namespace GameLogic {

namespace {
// Frames a verification may spend loading the tower scene before its run starts.
constexpr uint64_t kMaxLoadingFrames = 600;
constexpr double kLoadingDelta = 1.0 / 60.0;
}  // namespace

RunRecorder::RunRecorder() {
  auto& app = Engine::Application::Current();
  // Before anything of the frame can end the run; drops after the UI's own dispatch.
  _earlyHook = app.AddHook(Engine::FramePhase::UIPointer, [this] { CaptureFrame(); }, -1000);
  _lateHook = app.AddHook(Engine::FramePhase::UIPointer, [this] { OnFramePointer(); }, 1000);
}

// Both hooks capture this, so they have to go before the recorder does.
RunRecorder::~RunRecorder() {
  if (auto* app = Engine::Application::TryCurrent()) {
    app->RemoveHook(_earlyHook);
    app->RemoveHook(_lateHook);
  }
}

RunRecorder& RunRecorder::Current() { return Engine::Application::Current().Service<RunRecorder>(); }

RunRecorder* RunRecorder::TryCurrent() {
  auto* app = Engine::Application::TryCurrent();
  return app ? app->TryService<RunRecorder>() : nullptr;
}

// The frame in which RunStarted is called is 0. If that was engine frame 500, frame 503 has index
// 3 and its delta is stored in Frames[2].
uint32_t RunRecorder::FrameIndex() const { return static_cast<uint32_t>(Engine::Time::FrameCount() - _startFrame); }

// Both modes restart physics and reseed the random stream here, so recording and playback leave
// this method from the same state. The verify branch writes back the clocks, time scale and
// accumulator that the recording branch reads.
void RunRecorder::RunStarted(int32_t maxHomeLimit) {
  auto& app = Engine::Application::Current();
  auto& random = Core::Random::Shared();
  _startFrame = Engine::Time::FrameCount();
  _started = true;
  if (auto* physics = Engine::PhysicsWorld::TryCurrent()) physics->Restart();
  if (_verify) {
    if (maxHomeLimit != _verify->MaxHomeLimit) return Reject("the run has another room limit than the replay");
    random.Seed(RunSeed(*_verify));
    Engine::Time::RestoreClocks(_verify->StartTime, _verify->StartUnscaledTime, _verify->StartTimeScale);
    app.SetFixedAccumulator(_verify->StartAccumulator);
    return;
  }
  Replay r;
  r.Build = ReplayBuild();
  const auto& player = PlatformSdkMgr::UserInfo;
  r.Account = player ? player->UnionId.substr(0, kMaxReplayAccount) : std::string();
  // One draw from the running stream becomes the seed, and the stream then restarts from RunSeed.
  // Account must already be set, because RunSeed mixes it in and verification computes the same
  // value from the file.
  r.Seed = random.Next();
  random.Seed(RunSeed(r));
  r.MaxHomeLimit = maxHomeLimit;
  r.StartTime = Engine::Time::Now();
  r.StartUnscaledTime = Engine::Time::UnscaledNow();
  r.StartAccumulator = app.FixedAccumulator();
  r.StartTimeScale = Engine::Time::TimeScale();
  _recording = std::move(r);
}

// Safe to call repeatedly within a frame: it appends only until Frames has FrameIndex entries. The
// early hook calls it, and so do the event methods, so an event that arrives before the hook still
// finds its frame stored.
void RunRecorder::CaptureFrame() {
  if (!_recording || !_started) return;
  const ReplayFrame frame{Engine::Time::UnscaledDeltaSeconds(), Engine::Time::FrameTimeScale()};
  while (_recording->Frames.size() < FrameIndex()) _recording->Frames.push_back(frame);
  if (_recording->Frames.size() > kMaxReplayFrames) {
    Core::Log::Warning("[RunRecorder] the run is too long to record; it will not be replayable");
    _recording.reset();
  }
}

// While verifying, this only answers OnFramePointer, which clears the flag, raises the drop and
// then reads the flag straight away. While recording, the capture may discard an overlong run,
// hence the test after it.
void RunRecorder::Dropped() {
  if (_verify) {
    _dropTookEffect = true;
    return;
  }
  CaptureFrame();
  if (_recording) _recording->Drops.push_back(FrameIndex());
}

// Verification compares every field exactly, the float offset included, so a landing one frame
// late is already a rejection.
void RunRecorder::Landed(bool landed, float offset, int32_t rooms, int32_t hp, int32_t combo) {
  const ReplayLanding now{FrameIndex(), landed, offset, rooms, hp, combo};
  if (_verify) {
    if (_result.State != VerifyResult::Status::Pending) return;
    if (_nextLanding >= _verify->Landings.size())
      return Reject(fmt::format("room {} came down at frame {}, the replay has no more landings", _nextLanding + 1,
                                now.Frame));
    const ReplayLanding& want = _verify->Landings[_nextLanding++];
    if (!(want == now))
      Reject(fmt::format("landing {} differs: the replay has frame {} {} offset {} rooms {} lives {} combo {}, the run "
                         "gives frame {} {} offset {} rooms {} lives {} combo {}",
                         _nextLanding, want.Frame, want.Landed ? "landed" : "lost", want.Offset, want.Rooms, want.Hp,
                         want.Combo, now.Frame, now.Landed ? "landed" : "lost", now.Offset, now.Rooms, now.Hp,
                         now.Combo));
    return;
  }
  CaptureFrame();
  if (_recording) _recording->Landings.push_back(now);
}

// Checks go from frame count to landings, totals and random stream, so the reason names the
// earliest mismatch in that order. The run's own totals are stored first and stay in the result
// even when it is rejected.
void RunRecorder::RunEnded(int32_t rooms, int32_t maxCombo) {
  const uint64_t endRandom = Core::Random::Shared().Peek();
  if (_verify) {
    if (_result.State != VerifyResult::Status::Pending) return;
    _result.Rooms = rooms;
    _result.MaxCombo = maxCombo;
    _result.Frames = FrameIndex();
    if (FrameIndex() != _verify->Frames.size())
      return Reject(fmt::format("the run ended at frame {}, the replay at frame {}", FrameIndex(), _verify->Frames.size()));
    if (_nextLanding != _verify->Landings.size()) return Reject("the run ended before every recorded landing");
    if (rooms != _verify->Rooms || maxCombo != _verify->MaxCombo)
      return Reject(fmt::format("the run gives {} rooms and a longest combo of {}, the replay claims {} and {}", rooms,
                                maxCombo, _verify->Rooms, _verify->MaxCombo));
    if (endRandom != _verify->EndRandom) return Reject("the run's random stream ends elsewhere than the replay's");
    Decide(VerifyResult::Status::Verified);
    return;
  }
  CaptureFrame();
  if (!_recording) return;
  _recording->Rooms = rooms;
  _recording->MaxCombo = maxCombo;
  _recording->EndRandom = endRandom;
  _finished = std::move(_recording);
  // A moved-from optional still holds a value, so without this reset CaptureFrame would go on
  // appending to it.
  _recording.reset();
  _started = false;
  Core::Log::Info("[RunRecorder] run recorded: {} frames, {} drops, {} rooms", _finished->Frames.size(),
                  _finished->Drops.size(), rooms);
  // The listener gets a reference to _finished, which the next finished run overwrites; it must
  // copy what it wants to keep.
  if (_onFinished) _onFinished(*_finished);
}

void RunRecorder::RunAbandoned() {
  if (_verify) return Reject("the run was torn down before its end");
  _recording.reset();
  _started = false;
}

// With _started false, NextDelta counts loading frames until RunStarted arrives. Nothing in this
// class clears _verify again, so the recorder stays in verify mode.
void RunRecorder::BeginVerify(Replay replay) {
  _verify = std::move(replay);
  _recording.reset();
  _started = false;
  _nextDrop = _nextLanding = 0;
  _loadingFrames = 0;
  _result = {};
}

// Meant to be called once per frame, before the frame runs, since it counts loading frames and
// sets the time scale. Loading frames, and frames after a verdict, get a fixed 1/60 s; the 601st
// loading call rejects.
double RunRecorder::NextDelta() {
  if (!_verify || _result.State != VerifyResult::Status::Pending) return kLoadingDelta;
  if (!_started) {
    if (++_loadingFrames > kMaxLoadingFrames) Reject("the run did not start");
    return kLoadingDelta;
  }
  const uint32_t index = FrameIndex();  // the frame about to run is index + 1
  if (index >= _verify->Frames.size()) {
    Reject(fmt::format("the replay ends at frame {} before the run does", _verify->Frames.size()));
    return 0;
  }
  const ReplayFrame& f = _verify->Frames[index];
  Engine::Time::SetTimeScale(f.Scale);
  return f.Delta;
}

// Raises at most one drop per frame, when FrameIndex equals the next recorded drop frame.
void RunRecorder::OnFramePointer() {
  if (!_verify || !_started || _result.State != VerifyResult::Status::Pending) return;
  if (_nextDrop >= _verify->Drops.size() || _verify->Drops[_nextDrop] != FrameIndex()) return;
  ++_nextDrop;
  _dropTookEffect = false;
  if (auto* logic = Framework::GameEvent::Get<IBuildTowerLogic>()) logic->Drop();
  if (!_dropTookEffect)
    Reject(fmt::format("drop {} at frame {} found no room hanging on the crane", _nextDrop, FrameIndex()));
}

// Later differences are ignored once a verdict exists, so callers may reject without checking the
// state.
void RunRecorder::Reject(std::string reason) {
  if (_result.State != VerifyResult::Status::Pending) return;
  _result.Frames = _started ? FrameIndex() : 0;
  Decide(VerifyResult::Status::Rejected, std::move(reason));
}

// The verdict also becomes the exit code: 0 for verified, 1 for rejected.
void RunRecorder::Decide(VerifyResult::Status status, std::string reason) {
  _result.State = status;
  _result.Reason = std::move(reason);
  if (auto* app = Engine::Application::TryCurrent()) app->Quit(status == VerifyResult::Status::Verified ? 0 : 1);
}

}  // namespace GameLogic
