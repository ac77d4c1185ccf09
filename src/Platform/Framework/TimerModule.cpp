/*
 * Counts timers down in Update, which charges each one scaled or real elapsed time and calls its
 * handler once Left is 0 or below.
 */
#include "Platform/Framework/TimerModule.h"

namespace Framework {

int TimerModule::AddTimer(Handler handler, float seconds, bool loop, bool unscaled, std::vector<std::any> args) {
  int id = _nextId++;
  _timers.Add(Key(id), Timer{id, std::move(handler), seconds, seconds, loop, unscaled, std::move(args)});
  return id;
}

bool TimerModule::RemoveTimer(int id) { return _timers.Remove(Key(id)); }

bool TimerModule::HasTimer(int id) const { return _timers.Contains(Key(id)); }

float TimerModule::GetLeftTime(int id) const {
  const Timer* t = _timers.Find(Key(id));
  return t ? t->Left : -1;
}

void TimerModule::RemoveAllTimers() { _timers.Clear(); }

size_t TimerModule::Count() const { return _timers.Count(); }

void TimerModule::Update(float elapseSeconds, float realElapseSeconds) {
  _timers.Dispatch(
      [&](Timer& t) {
        t.Left -= t.Unscaled ? realElapseSeconds : elapseSeconds;
        if (t.Left > 0) return;
        if (t.Loop && t.Interval > 0) {
          // Adding keeps the overshoot: at interval 1, a Left of 0.25 less a step of 0.5 is -0.25,
          // and becomes 0.75.
          t.Left += t.Interval;
        } else {
          _timers.Remove(Key(t.Id));
        }
        // Runs after the re-arm, so a looping timer whose handler throws has its next countdown
        // set.
        if (t.Fn) t.Fn(t.Args);
      },
      "timer handler");
}

}  // namespace Framework
