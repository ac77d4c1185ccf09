#include "Platform/Framework/TimerModule.h"

#include "Platform/Core/Log.h"

#include <algorithm>

namespace Framework {

int TimerModule::AddTimer(Handler handler, float seconds, bool loop, bool unscaled, std::vector<std::any> args) {
  int id = _nextId++;
  _timers.push_back({id, std::move(handler), seconds, seconds, loop, unscaled, std::move(args)});
  return id;
}

bool TimerModule::RemoveTimer(int id) {
  for (auto& t : _timers) {
    if (t.Id == id && !t.Removed) {
      t.Removed = true;
      if (!_updating) std::erase_if(_timers, [](const Timer& x) { return x.Removed; });
      return true;
    }
  }
  return false;
}

bool TimerModule::HasTimer(int id) const {
  return std::any_of(_timers.begin(), _timers.end(), [id](const Timer& t) { return t.Id == id && !t.Removed; });
}

float TimerModule::GetLeftTime(int id) const {
  for (auto& t : _timers)
    if (t.Id == id && !t.Removed) return t.Left;
  return -1;
}

void TimerModule::RemoveAllTimers() {
  for (auto& t : _timers) t.Removed = true;
  if (!_updating) _timers.clear();
}

size_t TimerModule::Count() const {
  return static_cast<size_t>(std::count_if(_timers.begin(), _timers.end(), [](const Timer& t) { return !t.Removed; }));
}

void TimerModule::Update(float elapseSeconds, float realElapseSeconds) {
  _updating = true;
  // Timers added by a handler start counting next frame.
  const size_t count = _timers.size();
  for (size_t i = 0; i < count; ++i) {
    if (_timers[i].Removed) continue;
    _timers[i].Left -= _timers[i].Unscaled ? realElapseSeconds : elapseSeconds;
    if (_timers[i].Left > 0) continue;
    Handler fn = _timers[i].Fn;
    std::vector<std::any> args = _timers[i].Args;
    if (_timers[i].Loop && _timers[i].Interval > 0) {
      _timers[i].Left += _timers[i].Interval;
    } else {
      _timers[i].Removed = true;
    }
    try {
      if (fn) fn(args);
    } catch (const std::exception& e) {
      Core::Log::Exception(e, "timer handler");
    }
  }
  _updating = false;
  std::erase_if(_timers, [](const Timer& t) { return t.Removed; });
}

}  // namespace Framework
