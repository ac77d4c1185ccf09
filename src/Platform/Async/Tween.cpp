/*
 * Animates a value from what its getter returns to a fixed end, one step per frame. Tween::To
 * wraps getter, setter and interpolation in a TweenState and adds it to the TweenRunner; the
 * returned handle adjusts that same state, so options can be chained before the first step. Step
 * advances the clock and passes a linear fraction to Apply, which bends it with the curve. Natural
 * ends and completing kills share Finish, which clears Active, and inactive states are erased only
 * when no step is walking the list.
 */
#include "Platform/Async/Tween.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Time.h"

#include <cstdint>  // tweeny needs it before its own headers
#include <tweeny/easing.h>

#include <algorithm>

namespace Async {

namespace Detail {
struct TweenState {
  std::function<void()> Capture;          // reads the start value
  std::function<void(float)> Apply;       // writes the value for an eased fraction
  std::function<void()> Complete;         // user callback
  float Duration = 0;
  // Seconds still to wait; Step counts it down.
  float Delay = 0;
  // Seconds animated so far, without the delay.
  float Elapsed = 0;
  Ease Curve = Ease::OutQuad;
  bool Unscaled = false;
  // Set just before Capture, so Step reads the getter only once.
  bool Started = false;
  // Once false it stays false; Step skips the state and then erases it.
  bool Active = true;
  // 0 means no target, a key that Kill ignores.
  uint64_t Target = 0;
};
}  // namespace Detail

namespace {
Ease gDefaultEase = Ease::OutQuad;

template <class E>
float Run(float t) {
  return E::template run<float>(t, 0.0f, 1.0f);
}
}  // namespace

// The input is clamped but the result is not: back and elastic curves leave 0..1 on the way, so
// setters can receive values beyond the end. A value outside the enum gives linear.
float Evaluate(Ease ease, float t) {
  using E = tweeny::easing;
  t = Core::Mathf::Clamp01(t);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return Run<E::sinusoidalInEasing>(t);
    case Ease::OutSine: return Run<E::sinusoidalOutEasing>(t);
    case Ease::InOutSine: return Run<E::sinusoidalInOutEasing>(t);
    case Ease::InQuad: return Run<E::quadraticInEasing>(t);
    case Ease::OutQuad: return Run<E::quadraticOutEasing>(t);
    case Ease::InOutQuad: return Run<E::quadraticInOutEasing>(t);
    case Ease::InCubic: return Run<E::cubicInEasing>(t);
    case Ease::OutCubic: return Run<E::cubicOutEasing>(t);
    case Ease::InOutCubic: return Run<E::cubicInOutEasing>(t);
    case Ease::InQuart: return Run<E::quarticInEasing>(t);
    case Ease::OutQuart: return Run<E::quarticOutEasing>(t);
    case Ease::InOutQuart: return Run<E::quarticInOutEasing>(t);
    case Ease::InQuint: return Run<E::quinticInEasing>(t);
    case Ease::OutQuint: return Run<E::quinticOutEasing>(t);
    case Ease::InOutQuint: return Run<E::quinticInOutEasing>(t);
    case Ease::InExpo: return Run<E::exponentialInEasing>(t);
    case Ease::OutExpo: return Run<E::exponentialOutEasing>(t);
    case Ease::InOutExpo: return Run<E::exponentialInOutEasing>(t);
    case Ease::InCirc: return Run<E::circularInEasing>(t);
    case Ease::OutCirc: return Run<E::circularOutEasing>(t);
    case Ease::InOutCirc: return Run<E::circularInOutEasing>(t);
    case Ease::InBack: return Run<E::backInEasing>(t);
    case Ease::OutBack: return Run<E::backOutEasing>(t);
    case Ease::InOutBack: return Run<E::backInOutEasing>(t);
    case Ease::InElastic: return Run<E::elasticInEasing>(t);
    case Ease::OutElastic: return Run<E::elasticOutEasing>(t);
    case Ease::InOutElastic: return Run<E::elasticInOutEasing>(t);
    case Ease::InBounce: return Run<E::bounceInEasing>(t);
    case Ease::OutBounce: return Run<E::bounceOutEasing>(t);
    case Ease::InOutBounce: return Run<E::bounceInOutEasing>(t);
  }
  return t;
}

// ---- handle ------------------------------------------------------------------------

bool TweenHandle::IsActive() const { return _state && _state->Active; }

// Apply reads the curve at each step, so a change on a running tween shows from the next step on.
TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (_state) _state->Curve = ease;
  return *this;
}
TweenHandle& TweenHandle::SetTarget(const Core::Keyed& target) { return SetTargetKey(target.Key()); }
TweenHandle& TweenHandle::SetTargetKey(uint64_t key) {
  if (_state) _state->Target = key;
  return *this;
}
TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
  if (_state) _state->Unscaled = unscaled;
  return *this;
}
// Step counts down this same field, so setting it on a running tween holds the current value for
// that long. Negative values become 0.
TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (_state) _state->Delay = std::max(0.0f, seconds);
  return *this;
}
// Replaces an earlier callback. It runs on a natural end or Kill(true), not on a plain kill.
TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (_state) _state->Complete = std::move(callback);
  return *this;
}

namespace {
void Finish(Detail::TweenState& s, bool complete) {
  if (!s.Active) return;
  // Cleared before any callback, so a setter or completion callback that kills this tween again
  // returns at the check above.
  s.Active = false;
  if (!complete) return;
  if (!s.Started && s.Capture) s.Capture();
  s.Apply(1.0f);
  if (s.Complete) {
    // Moved out of the state first, so what the callback captured is released once it has run.
    auto cb = std::move(s.Complete);
    cb();
  }
}
}  // namespace

void TweenHandle::Kill(bool complete) {
  if (_state) Finish(*_state, complete);
}

// ---- construction ------------------------------------------------------------------

namespace {
template <class T, class Lerp>
TweenHandle Make(std::function<T()> getter, std::function<void(T)> setter, T end, float duration, Lerp lerp) {
  auto state = std::make_shared<Detail::TweenState>();
  // Shared because Capture writes the start value and Apply, a separate closure, reads it later.
  auto start = std::make_shared<T>();
  state->Capture = [getter, start] { *start = getter(); };
  // Apply is stored inside the state, so a shared_ptr capture would make the state own itself and
  // never be freed.
  Detail::TweenState* raw = state.get();
  state->Apply = [setter, start, end, lerp, raw](float t) {
    // With OutQuad from 10 to 20, t = 0.5 eases to 0.75 and writes 17.5. At t = 1 the end is
    // written as given, free of curve and rounding error.
    float eased = t >= 1.0f ? 1.0f : Evaluate(raw->Curve, t);
    setter(t >= 1.0f ? end : lerp(*start, end, eased));
  };
  state->Duration = duration;
  // Copied now, so a later SetDefaultEase affects only new tweens.
  state->Curve = gDefaultEase;
  TweenRunner::Current().Add(state);
  return TweenHandle(state);
}
}  // namespace

TweenHandle Tween::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
  return Make<float>(std::move(getter), std::move(setter), end, duration,
                     [](float a, float b, float t) { return a + (b - a) * t; });
}

TweenHandle Tween::To(std::function<Core::Vector3()> getter, std::function<void(Core::Vector3)> setter,
                      Core::Vector3 end, float duration) {
  return Make<Core::Vector3>(std::move(getter), std::move(setter), end, duration,
                             [](Core::Vector3 a, Core::Vector3 b, float t) { return a + (b - a) * t; });
}

TweenHandle Tween::To(std::function<Core::Color()> getter, std::function<void(Core::Color)> setter, Core::Color end,
                      float duration) {
  return Make<Core::Color>(std::move(getter), std::move(setter), end, duration, [](Core::Color a, Core::Color b, float t) {
    return Core::Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  });
}

int Tween::Kill(const Core::Keyed& target, bool complete) { return KillByKey(target.Key(), complete); }
int Tween::KillByKey(uint64_t targetKey, bool complete) {
  // Without an application there is nothing to kill, so this returns 0 where Current() would need
  // one.
  auto* app = Engine::Application::TryCurrent();
  if (!app) return 0;
  return app->Service<TweenRunner>().Kill(targetKey, complete);
}
int Tween::ActiveCount() { return TweenRunner::Current().ActiveCount(); }
Ease Tween::DefaultEase() { return gDefaultEase; }
void Tween::SetDefaultEase(Ease ease) { gDefaultEase = ease; }

// ---- runner ------------------------------------------------------------------------

TweenRunner::TweenRunner() {
  _hook = Engine::Application::Current().AddHook(Engine::FramePhase::Tasks, [this] { Step(); }, 10);
}

TweenRunner::~TweenRunner() {
  if (auto* app = Engine::Application::TryCurrent()) app->RemoveHook(_hook);
}

TweenRunner& TweenRunner::Current() { return Engine::Application::Current().Service<TweenRunner>(); }

void TweenRunner::Add(std::shared_ptr<Detail::TweenState> state) {
  // A tween made during a step starts on the next frame, like any other.
  (_stepping ? _added : _tweens).push_back(std::move(state));
}

void TweenRunner::Step() {
  _stepping = true;
  const float scaled = Engine::Time::DeltaTime();
  const float unscaled = Engine::Time::UnscaledDeltaTime();
  // Callbacks add to _added and Kill does not erase during a step, so the indexes stay valid.
  for (size_t i = 0; i < _tweens.size(); ++i) {
    auto s = _tweens[i];  // a callback may kill or add tweens
    if (!s->Active) continue;
    float dt = s->Unscaled ? unscaled : scaled;
    try {
      if (!s->Started) {
        s->Started = true;
        // Runs before the delay is counted, so the start value is the one from the first step, not
        // from the end of the delay.
        s->Capture();
        // The frame that starts a tween also advances it, like every later frame.
      }
      if (s->Delay > 0) {
        s->Delay -= dt;
        if (s->Delay > 0) continue;
        // Time beyond the delay goes into the animation: with 0.1 s left and a frame of 0.25 s,
        // Elapsed starts at 0.15.
        dt = -s->Delay;
        s->Delay = 0;
      }
      s->Elapsed += dt;
      // Testing for a zero duration first also keeps the division below valid; such a tween jumps
      // to its end once the delay is over.
      if (s->Duration <= 0 || s->Elapsed >= s->Duration) {
        Finish(*s, true);
      } else {
        s->Apply(s->Elapsed / s->Duration);
      }
    } catch (const std::exception& e) {
      // A failing getter, setter or callback ends its own tween, and the remaining tweens still
      // step.
      s->Active = false;
      Core::Log::Exception(e, "tween step");
    }
  }
  std::erase_if(_tweens, [](auto& s) { return !s->Active; });
  _stepping = false;
  for (auto& s : _added) _tweens.push_back(std::move(s));
  _added.clear();
}

int TweenRunner::Kill(uint64_t targetKey, bool complete) {
  if (targetKey == 0) return 0;
  int n = 0;
  auto scan = [&](std::vector<std::shared_ptr<Detail::TweenState>>& list) {
    // The size is read again on each pass because a completion callback may add tweens to the list
    // being scanned.
    for (size_t i = 0; i < list.size(); ++i) {
      auto s = list[i];
      if (s->Active && s->Target == targetKey) {
        Finish(*s, complete);
        ++n;
      }
    }
  };
  scan(_tweens);
  scan(_added);
  // During a step, Step erases them itself after its loop; removing entries here would shift the
  // ones it has yet to visit.
  if (!_stepping) std::erase_if(_tweens, [](auto& s) { return !s->Active; });
  return n;
}

int TweenRunner::ActiveCount() const {
  int n = 0;
  for (auto& s : _tweens) n += s->Active;
  // Tweens made during the current step are still in _added and count as well.
  for (auto& s : _added) n += s->Active;
  return n;
}

}  // namespace Async
