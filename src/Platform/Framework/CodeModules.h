// The code modules loaded in the process, as a registry.
//
// Each code module (a library of game code) registers under its name with the
// code-module suffix ("GameLogic.dll"), with its types by name and each type's public
// static methods by name. The boot walks the list in registration order and invokes an
// entry method with an argument array, without including the module's headers.
//
//   Framework::CodeModules::Register("GameLogic")
//       .AddType("GameApp").AddMethod("Entrance", [](std::vector<std::any> args) { ... });
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Framework {

using StaticMethod = std::function<std::any(std::vector<std::any> args)>;

class CodeType {
 public:
  explicit CodeType(std::string name) : _name(std::move(name)) {}
  const std::string& Name() const { return _name; }
  // A second method of the same name replaces the first.
  CodeType& AddMethod(const std::string& name, StaticMethod method);
  // nullptr when there is no public static method of that name (case-sensitive).
  const StaticMethod* GetMethod(const std::string& name) const;

 private:
  std::string _name;
  std::vector<std::pair<std::string, StaticMethod>> _methods;
};

class CodeModule {
 public:
  explicit CodeModule(std::string simpleName) : _name(std::move(simpleName)) {}
  // The simple name, without the suffix ("GameLogic").
  const std::string& Name() const { return _name; }
  CodeType& AddType(const std::string& name);
  // nullptr when the module has no type of that name (case-sensitive).
  const CodeType* GetType(const std::string& name) const;

 private:
  std::string _name;
  std::vector<std::unique_ptr<CodeType>> _types;
};

class CodeModules {
 public:
  // The file suffix configured module names carry.
  static constexpr const char* kSuffix = ".dll";

  // Registers a module (or returns the one of that name) and returns it for its types.
  static CodeModule& Register(const std::string& simpleName);
  // In registration order: the process's order of loaded modules.
  static std::vector<const CodeModule*> Loaded();
  // Tests: forget every module.
  static void Clear();
};

}  // namespace Framework
