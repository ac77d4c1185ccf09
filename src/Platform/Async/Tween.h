// Value tweens with easing curves.
//
//   Async::Tween::To([&] { return _progress; }, [&](float v) { _progress = v; }, 1.0f, 0.4f)
//       .SetTarget(*this).OnComplete(callback);
//   Async::Tween::Kill(*this);            // kill every tween of a target, not completing
//
// A tween reads its start value from the getter on its first step (the frame after it
// was made) and writes through the setter on every step; it runs on scaled game time
// unless SetUnscaled(true). Tweens advance at the Tasks phase, after task continuations.
// A duration of 0 or less jumps to the end value on the first step.
#pragma once

#include "Platform/Core/Keyed.h"
#include "Platform/Core/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Async {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// Eased fraction of `t` in [0, 1].
float Evaluate(Ease ease, float t);

namespace Detail {
struct TweenState;
}

// A handle to a running tween; stale handles are harmless.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<Detail::TweenState> s) : _state(std::move(s)) {}

  bool IsActive() const;
  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetTarget(const Core::Keyed& target);
  TweenHandle& SetTargetKey(uint64_t key);
  TweenHandle& SetUnscaled(bool unscaled = true);
  TweenHandle& SetDelay(float seconds);
  TweenHandle& OnComplete(std::function<void()> callback);
  // Stops it; with `complete` the end value is set and the completion callback runs.
  void Kill(bool complete = false);

 private:
  std::shared_ptr<Detail::TweenState> _state;
};

class Tween {
 public:
  static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
  static TweenHandle To(std::function<Core::Vector3()> getter, std::function<void(Core::Vector3)> setter,
                        Core::Vector3 end, float duration);
  static TweenHandle To(std::function<Core::Color()> getter, std::function<void(Core::Color)> setter, Core::Color end,
                        float duration);

  // Kills every tween bound to the target; returns how many.
  static int Kill(const Core::Keyed& target, bool complete = false);
  static int KillByKey(uint64_t targetKey, bool complete = false);
  static int ActiveCount();

  // Curve of tweens that set none (OutQuad unless changed).
  static Ease DefaultEase();
  static void SetDefaultEase(Ease ease);
};

// The per-application runner behind Tween (an Application service).
class TweenRunner {
 public:
  TweenRunner();
  ~TweenRunner();
  static TweenRunner& Current();

  void Add(std::shared_ptr<Detail::TweenState> state);
  void Step();
  int Kill(uint64_t targetKey, bool complete);
  int ActiveCount() const;

 private:
  uint32_t _hook = 0;
  std::vector<std::shared_ptr<Detail::TweenState>> _tweens;
  std::vector<std::shared_ptr<Detail::TweenState>> _added;
  bool _stepping = false;
};

}  // namespace Async
