// One-shot and looping timers on scaled or unscaled game time, updated at the start of
// the Framework phase. Ids are positive and never reused within a run. A timer added by
// a handler starts counting next frame; one removed by a handler does not fire again
// (Core::ListenerList's rule).
#pragma once

#include "Platform/Core/ListenerList.h"
#include "Platform/Framework/Module.h"

#include <any>
#include <functional>
#include <vector>

namespace Framework {

class TimerModule final : public Module {
 public:
  using Handler = std::function<void(const std::vector<std::any>& args)>;

  int Priority() const override { return 100; }
  void Update(float elapseSeconds, float realElapseSeconds) override;
  void Shutdown() override { RemoveAllTimers(); }

  // Fires after `seconds`; a looping timer fires every `seconds` until removed.
  int AddTimer(Handler handler, float seconds, bool loop = false, bool unscaled = false,
               std::vector<std::any> args = {});
  bool RemoveTimer(int id);
  bool HasTimer(int id) const;
  // Seconds until it fires; -1 for an unknown id.
  float GetLeftTime(int id) const;
  void RemoveAllTimers();
  size_t Count() const;

 private:
  struct Timer {
    int Id;
    Handler Fn;
    float Interval;
    float Left;
    bool Loop;
    bool Unscaled;
    std::vector<std::any> Args;
  };
  static Core::CallbackId Key(int id) { return {0, static_cast<uint64_t>(id)}; }

  Core::ListenerList<Timer> _timers;
  int _nextId = 1;
};

}  // namespace Framework
