// The update driver: per-frame, fixed-step and late listeners, and the
// application-exit listeners. Per-frame listeners run at the Framework phase in
// registration order (the gameplay controllers rely on it: group rise, crane swing,
// tower sway, then the build run's tick). Listeners are keyed by delegate identity;
// adds and removes while the driver is calling them follow Core::ListenerList's rule.
#pragma once

#include "Platform/Core/ListenerList.h"
#include "Platform/Framework/Module.h"

#include <vector>

namespace Framework {

class UpdateDriver final : public Module {
 public:
  UpdateDriver();
  ~UpdateDriver() override;

  int Priority() const override { return 50; }
  void Update(float elapseSeconds, float realElapseSeconds) override;
  void Shutdown() override;

  void AddUpdateListener(Core::Action listener) { _update.Add(std::move(listener)); }
  void RemoveUpdateListener(const Core::Action& listener) { _update.Remove(listener); }
  void AddFixedUpdateListener(Core::Action listener) { _fixed.Add(std::move(listener)); }
  void RemoveFixedUpdateListener(const Core::Action& listener) { _fixed.Remove(listener); }
  void AddLateUpdateListener(Core::Action listener) { _late.Add(std::move(listener)); }
  void RemoveLateUpdateListener(const Core::Action& listener) { _late.Remove(listener); }
  // Application exit, in registration order.
  void AddDestroyListener(Core::Action listener) { _destroy.Add(std::move(listener)); }
  void RemoveDestroyListener(const Core::Action& listener) { _destroy.Remove(listener); }

 private:
  Core::DelegateList<> _update, _fixed, _late, _destroy;
  uint32_t _fixedHook = 0, _lateHook = 0;
  bool _destroyed = false;
};

}  // namespace Framework
