/*
 * Builds a state machine of procedures from a JSON setting and starts it at the entrance
 * procedure. The setting resolves its names through the registry's factories, hands the created
 * objects to the module, and starts the machine a frame later. The module keeps one machine at a
 * time, owned by FsmModule.
 */
#include "Platform/Framework/Procedure.h"

#include "Platform/Async/Scheduler.h"
#include "Platform/Core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace Framework {

std::map<std::string, ProcedureRegistry::Factory>& ProcedureRegistry::Entries() {
  // A local static is constructed on first use, so registrations made during static initialisation
  // find a ready map.
  static std::map<std::string, Factory> entries;
  return entries;
}

void ProcedureRegistry::Register(const std::string& fullName, Factory factory) {
  Entries()[fullName] = std::move(factory);
}

const ProcedureRegistry::Factory* ProcedureRegistry::Find(const std::string& fullName) {
  auto it = Entries().find(fullName);
  return it == Entries().end() ? nullptr : &it->second;
}

void ProcedureModule::Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures) {
  auto& fsms = ModuleSystem::Get<FsmModule>();
  if (_fsm) {
    fsms.DestroyFsm(kFsmName);
    // Cleared at once, so if creating the new machine throws, the module reads as uninitialized
    // instead of pointing at the destroyed one.
    _fsm = nullptr;
  }
  std::vector<std::unique_ptr<FsmState>> states;
  for (auto& p : procedures) states.push_back(std::move(p));
  _fsm = &fsms.CreateFsm(kFsmName, std::move(states));
}

void ProcedureModule::StartProcedure(std::type_index type) {
  if (!_fsm) throw FsmError("The procedure machine is not initialized");
  _fsm->Start(type);
}

ProcedureBase* ProcedureModule::CurrentProcedure() const {
  // The cast holds because Initialize accepts only ProcedureBase objects as states.
  return _fsm ? static_cast<ProcedureBase*>(_fsm->CurrentState()) : nullptr;
}

float ProcedureModule::CurrentProcedureTime() const { return _fsm ? _fsm->CurrentStateTime() : 0.0f; }

// Throws on malformed JSON, a missing key or a value of the wrong type. Whether the entrance is in
// the list is checked later, in StartProcedure.
ProcedureSetting ProcedureSetting::FromJson(const std::string& text) {
  nlohmann::json j = nlohmann::json::parse(text);
  if (!j.is_object()) throw std::runtime_error("the procedure setting is not a JSON object");
  ProcedureSetting s;
  const auto& list = j.at("procedures");
  if (!list.is_array()) throw std::runtime_error("\"procedures\" is not an array");
  for (const auto& name : list) s.AvailableProcedureTypeNames.push_back(name.get<std::string>());
  s.EntranceProcedureTypeName = j.at("entrance").get<std::string>();
  return s;
}

Async::Task<void> ProcedureSetting::StartProcedure() const {
  std::vector<std::unique_ptr<ProcedureBase>> procedures;
  size_t entranceIndex = 0;
  for (const std::string& name : AvailableProcedureTypeNames) {
    const ProcedureRegistry::Factory* factory = ProcedureRegistry::Find(name);
    if (!factory) {
      Core::Log::Error("Can not find procedure type '{}'.", name);
      co_return;
    }
    // Stored as position plus one, so 0 can mean not found. With procedures A, B, C and entrance
    // B, one object exists when B is reached, giving 2, and procedures[1] is B.
    if (name == EntranceProcedureTypeName) entranceIndex = procedures.size() + 1;
    procedures.push_back((*factory)());
  }
  if (entranceIndex == 0) {
    Core::Log::Error("Entrance procedure '{}' is not one of the available procedures.", EntranceProcedureTypeName);
    co_return;
  }
  ProcedureBase& first = *procedures[entranceIndex - 1];
  // Takes the dynamic type of the object, which is what the machine is started by, before the
  // vector is moved away.
  std::type_index entranceType = typeid(first);
  auto& module = ModuleSystem::Get<ProcedureModule>();
  module.Initialize(std::move(procedures));
  Fsm* fsm = module.ProcedureFsm();
  auto wait = Async::NextFrame();
  // From here on only locals are used, not the setting's fields. The machine pointer is compared
  // before IsDestroyed is called, because a replaced machine may no longer exist.
  co_await wait;
  // The machine may have been replaced or shut down meanwhile.
  if (ModuleSystem::TryCurrent() && module.ProcedureFsm() == fsm && !fsm->IsDestroyed())
    module.StartProcedure(entranceType);
}

}  // namespace Framework
