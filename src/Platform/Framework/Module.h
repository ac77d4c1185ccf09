// Framework modules and their registry.
//
// ModuleSystem::Get<T>() creates a module on first request and returns the same one
// afterwards. Modules are updated once per frame at the Framework phase of the main
// loop, higher Priority first (timers, then the update driver, then procedures), and
// shut down in reverse order of creation when the application ends. The registry is an
// application service, so a test that makes a new application gets fresh modules.
#pragma once

#include "Platform/Core/Keyed.h"

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Framework {

class Module : public Core::Keyed {
 public:
  ~Module() override = default;
  // Higher runs earlier in the frame.
  virtual int Priority() const { return 0; }
  virtual void Update(float elapseSeconds, float realElapseSeconds) {}
  virtual void Shutdown() {}
};

class ModuleSystem {
 public:
  ModuleSystem();
  ~ModuleSystem();

  static ModuleSystem& Current();
  // nullptr when no application exists.
  static ModuleSystem* TryCurrent();

  template <class T>
  static T& Get() {
    return Current().GetModule<T>();
  }
  template <class T>
  static T* TryGet() {
    return Current().Find<T>();
  }

  template <class T>
  T& GetModule() {
    static_assert(std::is_base_of_v<Module, T>, "a module derives from Framework::Module");
    if (T* existing = Find<T>()) return *existing;
    auto module = std::make_unique<T>();
    T& ref = *module;
    Add(typeid(T), std::move(module));
    return ref;
  }
  template <class T>
  T* Find() const {
    auto it = _byType.find(typeid(T));
    return it == _byType.end() ? nullptr : static_cast<T*>(it->second);
  }

  void Update(float elapseSeconds, float realElapseSeconds);
  void ShutdownAll();

 private:
  void Add(std::type_index type, std::unique_ptr<Module> module);

  uint32_t _hook = 0;
  std::vector<std::unique_ptr<Module>> _modules;  // creation order
  std::vector<Module*> _updateOrder;
  std::unordered_map<std::type_index, Module*> _byType;
  bool _shutDown = false;
};

}  // namespace Framework
