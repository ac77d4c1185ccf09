// The update driver: per-frame, fixed-step and late listeners, and the
// application-exit listeners. Per-frame listeners run at the Framework phase in
// registration order (the gameplay controllers rely on it: group rise, crane swing,
// tower sway, then the build run's tick). Listeners are keyed by delegate identity and
// may be added or removed while the driver is calling them.
#pragma once

#include "Platform/Core/Delegate.h"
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

  void AddUpdateListener(Core::Action listener) { Add(_update, std::move(listener)); }
  void RemoveUpdateListener(const Core::Action& listener) { Remove(_update, listener); }
  void AddFixedUpdateListener(Core::Action listener) { Add(_fixed, std::move(listener)); }
  void RemoveFixedUpdateListener(const Core::Action& listener) { Remove(_fixed, listener); }
  void AddLateUpdateListener(Core::Action listener) { Add(_late, std::move(listener)); }
  void RemoveLateUpdateListener(const Core::Action& listener) { Remove(_late, listener); }
  // Application exit, in registration order.
  void AddDestroyListener(Core::Action listener) { Add(_destroy, std::move(listener)); }
  void RemoveDestroyListener(const Core::Action& listener) { Remove(_destroy, listener); }

  size_t UpdateListenerCount() const;

 private:
  struct List {
    std::vector<Core::Action> Items;
    std::vector<bool> Removed;
    int Depth = 0;
  };
  static void Add(List& list, Core::Action listener);
  static void Remove(List& list, const Core::Action& listener);
  static void Run(List& list);

  List _update, _fixed, _late, _destroy;
  uint32_t _fixedHook = 0, _lateHook = 0;
  bool _destroyed = false;
};

}  // namespace Framework
