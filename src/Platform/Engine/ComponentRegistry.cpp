/*
 * Keeps the tables that turn a type name from JSON into a factory, and a C++ type back into its
 * name. Register fills them through Add, RegisterTransform writes its own table directly, and the
 * look-ups return a null pointer for an unknown name or type.
 */
#include "Platform/Engine/ComponentRegistry.h"

namespace Engine {

std::map<std::string, ComponentRegistry::Entry>& ComponentRegistry::Entries() {
  static std::map<std::string, Entry> entries;
  return entries;
}

std::map<std::type_index, std::string>& ComponentRegistry::Names() {
  static std::map<std::type_index, std::string> names;
  return names;
}

std::map<std::string, ComponentRegistry::TransformEntry>& ComponentRegistry::Transforms() {
  static std::map<std::string, TransformEntry> transforms;
  return transforms;
}

// The name is copied before the entry is moved from. Registering a name again replaces its entry.
void ComponentRegistry::Add(std::type_index type, Entry entry) {
  Names()[type] = entry.Name;
  Entries()[entry.Name] = std::move(entry);
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::string& name) {
  auto& e = Entries();
  auto it = e.find(name);
  return it == e.end() ? nullptr : &it->second;
}

const ComponentRegistry::TransformEntry* ComponentRegistry::FindTransform(const std::string& name) {
  auto& t = Transforms();
  auto it = t.find(name);
  return it == t.end() ? nullptr : &it->second;
}

const std::string* ComponentRegistry::NameOf(std::type_index type) {
  auto& n = Names();
  auto it = n.find(type);
  return it == n.end() ? nullptr : &it->second;
}

}  // namespace Engine
