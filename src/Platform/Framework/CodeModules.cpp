/*
 * Keeps one process-wide list of modules, filled through Register, AddType and AddMethod and read
 * back by name. Lookups are linear scans, and adding a known module or type returns the existing
 * one.
 */
#include "Platform/Framework/CodeModules.h"

#include <memory>

namespace Framework {

namespace {
std::vector<std::unique_ptr<CodeModule>>& Modules() {
  // Built on first use, so a Register call made during static initialization finds the list
  // already constructed.
  static std::vector<std::unique_ptr<CodeModule>> modules;
  return modules;
}
}  // namespace

CodeType& CodeType::AddMethod(const std::string& name, StaticMethod method) {
  for (auto& m : _methods)
    if (m.first == name) {
      m.second = std::move(method);
      return *this;
    }
  // Methods are stored by value, so adding a new name may move them and invalidate pointers
  // GetMethod gave out earlier.
  _methods.emplace_back(name, std::move(method));
  return *this;
}

const StaticMethod* CodeType::GetMethod(const std::string& name) const {
  for (const auto& m : _methods)
    if (m.first == name) return &m.second;
  return nullptr;
}

CodeType& CodeModule::AddType(const std::string& name) {
  for (auto& t : _types)
    if (t->Name() == name) return *t;
  // Held by pointer, so references to earlier types survive growth of the vector.
  _types.push_back(std::make_unique<CodeType>(name));
  return *_types.back();
}

const CodeType* CodeModule::GetType(const std::string& name) const {
  for (const auto& t : _types)
    if (t->Name() == name) return t.get();
  return nullptr;
}

CodeModule& CodeModules::Register(const std::string& simpleName) {
  for (auto& m : Modules())
    if (m->Name() == simpleName) return *m;
  Modules().push_back(std::make_unique<CodeModule>(simpleName));
  return *Modules().back();
}

std::vector<const CodeModule*> CodeModules::Loaded() {
  std::vector<const CodeModule*> out;
  for (const auto& m : Modules()) out.push_back(m.get());
  return out;
}

void CodeModules::Clear() { Modules().clear(); }

}  // namespace Framework
