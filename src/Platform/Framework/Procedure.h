// Procedures: the states of the one procedure machine that runs the program's boot.
//
// Procedure classes register a factory under their full name ("Procedure.ProcedureLaunch")
// so that the procedure setting can list them as data. ProcedureSetting::StartProcedure
// creates one instance of every listed class, builds the machine (each OnInit), waits one
// frame and enters the entrance procedure.
//
//   Framework::ProcedureRegistry::Register<Procedure::ProcedureLaunch>();
//   auto setting = Framework::ProcedureSetting::FromJson(text);
//   setting.StartProcedure().Forget();
#pragma once

#include "Platform/Async/Task.h"
#include "Platform/Core/TypeName.h"
#include "Platform/Framework/Fsm.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Framework {

using ProcedureOwner = Fsm;

class ProcedureBase : public FsmState {};

class ProcedureRegistry {
 public:
  using Factory = std::function<std::unique_ptr<ProcedureBase>()>;
  template <class T>
  static void Register() {
    Register(Core::FullTypeName<T>(), [] { return std::make_unique<T>(); });
  }
  static void Register(const std::string& fullName, Factory factory);
  // nullptr when nothing is registered under that name.
  static const Factory* Find(const std::string& fullName);

 private:
  static std::map<std::string, Factory>& Entries();
};

class ProcedureModule final : public Module {
 public:
  static constexpr const char* kFsmName = "Procedure";

  // Builds the procedure machine from `procedures` (one of each class); throws FsmError.
  void Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures);
  void StartProcedure(std::type_index type);
  template <class T>
  void StartProcedure() {
    StartProcedure(typeid(T));
  }
  bool IsInitialized() const { return _fsm != nullptr; }
  Fsm* ProcedureFsm() const { return _fsm; }
  ProcedureBase* CurrentProcedure() const;
  float CurrentProcedureTime() const;
  template <class T>
  T* GetProcedure() const {
    return _fsm ? _fsm->GetState<T>() : nullptr;
  }
  template <class T>
  bool IsCurrent() const {
    return _fsm && _fsm->CurrentState() && _fsm->CurrentState() == _fsm->GetState<T>();
  }
  void Shutdown() override { _fsm = nullptr; }

 private:
  Fsm* _fsm = nullptr;
};

// The framework's procedure setting: which procedure classes exist and which is entered
// first. Stored as JSON: {"procedures": ["Procedure.ProcedureLaunch", ...],
// "entrance": "Procedure.ProcedureLaunch"}.
struct ProcedureSetting {
  std::vector<std::string> AvailableProcedureTypeNames;
  std::string EntranceProcedureTypeName;

  // Throws std::runtime_error naming what is wrong.
  static ProcedureSetting FromJson(const std::string& text);
  // Creates the procedures and the machine now, enters the entrance a frame later. An
  // unknown or missing class, or an entrance outside the list, logs an Error and starts
  // nothing.
  Async::Task<void> StartProcedure() const;
};

}  // namespace Framework
