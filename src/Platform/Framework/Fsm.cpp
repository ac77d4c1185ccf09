/*
 * Runs state machines whose states are looked up by class, and the module that owns and updates
 * those machines by name. Destruction has two steps: Shutdown marks a machine and tells its
 * states, then the module's next sweep frees it.
 */
#include "Platform/Framework/Fsm.h"

#include "Platform/Core/Log.h"

#include <algorithm>

namespace Framework {

Fsm::Fsm(std::string name, std::vector<std::unique_ptr<FsmState>> states)
    : _name(std::move(name)), _states(std::move(states)) {
  if (_states.empty()) throw FsmError("State machine '" + _name + "' has no states");
  for (const auto& s : _states) {
    if (!s) throw FsmError("State machine '" + _name + "' has a null state");
    const FsmState& state = *s;
    // typeid on a reference to a polymorphic object gives the derived class. Entry i of _types
    // describes entry i of _states, which Find relies on.
    std::type_index type = typeid(state);
    if (std::find(_types.begin(), _types.end(), type) != _types.end())
      throw FsmError("State machine '" + _name + "' has two states of one class");
    _types.push_back(type);
  }
  // Runs after every state has been checked and listed, so an OnInit can already look up any other
  // state.
  for (auto& s : _states) s->OnInit(*this);
}

Fsm::~Fsm() { Shutdown(); }

FsmState* Fsm::Find(std::type_index type) const {
  for (size_t i = 0; i < _types.size(); ++i)
    if (_types[i] == type) return _states[i].get();
  return nullptr;
}

void Fsm::Start(std::type_index type) {
  if (_destroyed) throw FsmError("State machine '" + _name + "' is destroyed");
  if (_current) throw FsmError("State machine '" + _name + "' is already running");
  FsmState* state = Find(type);
  if (!state) throw FsmError("State machine '" + _name + "' can not start an unknown state");
  _current = state;
  _currentTime = 0;
  _current->OnEnter(*this);
}

void Fsm::ChangeState(std::type_index type) {
  if (!_current) throw FsmError("State machine '" + _name + "' is not running");
  FsmState* state = Find(type);
  if (!state) throw FsmError("State machine '" + _name + "' can not change to an unknown state");
  // The target was looked up first, so an unknown class throws with the machine unchanged. During
  // OnLeave the old state is still current and its time is not yet reset.
  _current->OnLeave(*this, false);
  _current = state;
  _currentTime = 0;
  _current->OnEnter(*this);
}

void Fsm::Update(float elapseSeconds, float realElapseSeconds) {
  if (!_current || _destroyed) return;
  // Added before the call, so with an elapse of 0.02 the first OnUpdate after entering sees a
  // state time of 0.02, not 0.
  _currentTime += elapseSeconds;
  _current->OnUpdate(*this, elapseSeconds, realElapseSeconds);
}

void Fsm::Shutdown() {
  if (_destroyed) return;
  // Set before any callback, so a nested Shutdown returns at once. Clearing _current before
  // OnLeave makes a ChangeState from there throw instead of entering a new state.
  _destroyed = true;
  if (_current) {
    FsmState* leaving = _current;
    _current = nullptr;
    leaving->OnLeave(*this, true);
  }
  for (auto& s : _states) s->OnDestroy(*this);
}

void FsmModule::Update(float elapseSeconds, float realElapseSeconds) {
  // Index loop: a state may create a machine.
  for (size_t i = 0; i < _fsms.size(); ++i) {
    // The pointer stays good if a state creates a machine and the vector grows, because the
    // machines are held by unique_ptr. The new machine is updated in this same pass.
    Fsm* fsm = _fsms[i].get();
    if (fsm->IsDestroyed()) continue;
    // A throwing state is logged and the remaining machines still get their update.
    try {
      fsm->Update(elapseSeconds, realElapseSeconds);
    } catch (const std::exception& e) {
      Core::Log::Exception(e, "state machine " + fsm->Name());
    }
  }
  std::erase_if(_fsms, [](const auto& f) { return f->IsDestroyed(); });
}

void FsmModule::Shutdown() {
  // Last created is shut down first, and all are shut down before any is freed.
  for (auto it = _fsms.rbegin(); it != _fsms.rend(); ++it) (*it)->Shutdown();
  _fsms.clear();
}

Fsm& FsmModule::CreateFsm(const std::string& name, std::vector<std::unique_ptr<FsmState>> states) {
  if (GetFsm(name)) throw FsmError("State machine '" + name + "' already exists");
  _fsms.push_back(std::make_unique<Fsm>(name, std::move(states)));
  return *_fsms.back();
}

Fsm* FsmModule::GetFsm(const std::string& name) const {
  // Skipping destroyed machines frees the name at once: a state can destroy its machine and create
  // another of that name before the sweep.
  for (const auto& f : _fsms)
    if (f->Name() == name && !f->IsDestroyed()) return f.get();
  return nullptr;
}

bool FsmModule::DestroyFsm(const std::string& name) {
  Fsm* f = GetFsm(name);
  if (!f) return false;
  // Marked now, removed after the module's update, so a state can destroy its own machine.
  f->Shutdown();
  return true;
}

}  // namespace Framework
