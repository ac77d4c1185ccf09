// The names JSON uses for component and transform types. Each layer registers its
// types once at start-up (Engine::RegisterEngineTypes, UI::RegisterUITypes, ...), so
// the loader can create them from a scene, template or layout.
#pragma once

#include "Platform/Engine/Component.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace Engine {

class SceneObject;
class Transform;

class ComponentRegistry {
 public:
  struct Entry {
    std::string Name;
    std::function<std::unique_ptr<Component>()> Create;
    uint8_t Callbacks = 0;
  };
  struct TransformEntry {
    std::string Name;
    std::function<std::unique_ptr<Transform>(SceneObject&)> Create;
    // Fields of the transform from the object's "transform" block.
    std::function<void(Transform&, class FieldReader&)> Deserialize;
  };

  template <class T>
  static void Register(const std::string& name) {
    Entry e{name, [] { return std::make_unique<T>(); }, CallbacksOf<T>()};
    Add(typeid(T), std::move(e));
  }
  template <class T>
  static void RegisterTransform(const std::string& name, std::function<void(Transform&, FieldReader&)> deserialize) {
    TransformEntry e{name, [](SceneObject& o) { return std::make_unique<T>(o); }, std::move(deserialize)};
    Transforms()[name] = std::move(e);
  }

  static const Entry* Find(const std::string& name);
  static const TransformEntry* FindTransform(const std::string& name);
  // The registered name of a component type, or nullptr.
  static const std::string* NameOf(std::type_index type);

 private:
  static void Add(std::type_index type, Entry entry);
  static std::map<std::string, Entry>& Entries();
  static std::map<std::type_index, std::string>& Names();
  static std::map<std::string, TransformEntry>& Transforms();
};

}  // namespace Engine
