// The state-machine module and the procedure machine built on it.
//
// A state machine owns one instance of each of its state classes. OnInit runs once for
// every state when the machine is built; Start enters the first state; from then on
// exactly one state is current. Each frame the module updates every machine: the current
// state's OnUpdate(elapse, realElapse). A state moves the machine on by naming the next
// state's class (ChangeState<T>()); the change is immediate: OnLeave of the old state,
// then OnEnter of the new one, before ChangeState returns.
//
//   class Idle : public Framework::FsmState { void OnUpdate(Fsm& fsm, float, float) override {
//     fsm.ChangeState<Running>(); } };
#pragma once

#include "Platform/Framework/Module.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace Framework {

class Fsm;

class FsmState {
 public:
  virtual ~FsmState() = default;
  virtual void OnInit(Fsm& fsm) {}
  virtual void OnEnter(Fsm& fsm) {}
  virtual void OnUpdate(Fsm& fsm, float elapseSeconds, float realElapseSeconds) {}
  // `isShutdown`: the machine is being destroyed, not changing state.
  virtual void OnLeave(Fsm& fsm, bool isShutdown) {}
  virtual void OnDestroy(Fsm& fsm) {}
};

class FsmError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class Fsm {
 public:
  // Throws FsmError for an empty list, a null state or two states of one class.
  Fsm(std::string name, std::vector<std::unique_ptr<FsmState>> states);
  ~Fsm();
  Fsm(const Fsm&) = delete;
  Fsm& operator=(const Fsm&) = delete;

  const std::string& Name() const { return _name; }
  bool IsRunning() const { return _current != nullptr; }
  FsmState* CurrentState() const { return _current; }
  float CurrentStateTime() const { return _currentTime; }
  bool IsDestroyed() const { return _destroyed; }

  template <class T>
  T* GetState() const {
    return static_cast<T*>(Find(typeid(T)));
  }
  template <class T>
  bool HasState() const {
    return Find(typeid(T)) != nullptr;
  }
  FsmState* GetState(std::type_index type) const { return Find(type); }
  const std::vector<std::unique_ptr<FsmState>>& States() const { return _states; }

  // Enters the first state; throws FsmError when already running or the class is unknown.
  template <class T>
  void Start() {
    Start(typeid(T));
  }
  void Start(std::type_index type);
  // Throws FsmError when the class is not a state of this machine or the machine is not running.
  template <class T>
  void ChangeState() {
    ChangeState(typeid(T));
  }
  void ChangeState(std::type_index type);

  void Update(float elapseSeconds, float realElapseSeconds);
  // Leaves the current state (isShutdown true) and destroys every state.
  void Shutdown();

 private:
  FsmState* Find(std::type_index type) const;

  std::string _name;
  std::vector<std::unique_ptr<FsmState>> _states;
  std::vector<std::type_index> _types;
  FsmState* _current = nullptr;
  float _currentTime = 0;
  bool _destroyed = false;
};

class FsmModule final : public Module {
 public:
  // After timers and the update driver: the procedures run last in the framework step.
  int Priority() const override { return 10; }
  void Update(float elapseSeconds, float realElapseSeconds) override;
  void Shutdown() override;

  // Throws FsmError when a machine of that name exists.
  Fsm& CreateFsm(const std::string& name, std::vector<std::unique_ptr<FsmState>> states);
  Fsm* GetFsm(const std::string& name) const;
  bool DestroyFsm(const std::string& name);
  size_t Count() const { return _fsms.size(); }

 private:
  std::vector<std::unique_ptr<Fsm>> _fsms;
};

}  // namespace Framework
