// The world: owner of every scene object, the loaded scenes and the per-frame
// component passes. One world exists at a time (World::Current()); the application
// creates it and drives it through the frame described in Application.h.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/SceneObject.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AssetSource;
class Assets;
class SceneLoader;
class Prefab;

struct FogSettings {
  bool Enabled = false;
  Core::Color Color = Core::Color::White();
  float Start = 0.0f;
  float End = 300.0f;
};

struct SceneSettings {
  FogSettings Fog;
  Core::Vector2 Gravity{0.0f, -9.81f};
  Core::Color Background = Core::Color(0.1f, 0.1f, 0.15f, 1.0f);
};

class Scene {
 public:
  const std::string& Name() const { return _name; }
  int BuildIndex() const { return _buildIndex; }
  const std::vector<Transform*>& Roots() const { return _roots; }
  bool IsPersistent() const { return _persistent; }
  // Fog, gravity and background of this scene; code may change them at run time.
  SceneSettings Settings;

 private:
  friend class World;
  friend class SceneObject;
  std::string _name;
  int _buildIndex = -1;
  bool _persistent = false;  // the "kept across loads" scene
  bool _assets = false;      // hidden holder of loaded templates
  std::vector<Transform*> _roots;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* TryCurrent() { return _current; }

  // Objects. A factory makes a derived transform (UI rectangles); default a plain one.
  using TransformFactory = std::function<std::unique_ptr<Transform>(SceneObject&)>;
  SceneObject& CreateObject(const std::string& name, Transform* parent = nullptr, TransformFactory factory = {});
  // Marks now, frees at the end of the frame.
  void Destroy(SceneObject& object);
  void Destroy(Component& component);
  // Frees at once (callbacks run before this returns).
  void DestroyImmediate(SceneObject& object);
  void DestroyImmediate(Component& component);
  // Moves a root object (and its subtree) into the scene that survives scene loads.
  void KeepAcrossSceneLoads(SceneObject& object);
  size_t ObjectCount() const { return _objects.size(); }

  // Lookup. "/Name" finds a root object of a loaded scene; "/A/b/c" walks below it;
  // a name without '/' finds any active object with that name.
  SceneObject* Find(std::string_view path) const;
  std::vector<SceneObject*> FindWithTag(const std::string& tag) const;

  // Copies of templates and of loader-made objects, under `parent` (world placement of the
  // template kept when there is no parent).
  SceneObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);
  SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
  // A loaded template as an inert, hidden scene object (no life cycle, never drawn or
  // found by lookups), so code can read its components before making copies. Cached by
  // address; throws AssetError or LoadError.
  SceneObject& TemplateObject(const std::string& address);

  // Scenes.
  Scene& ActiveScene() { return *_activeScene; }
  Scene& PersistentScene() { return *_persistentScene; }
  Scene& AssetScene() { return *_assetScene; }
  std::vector<Scene*> LoadedScenes() const;
  // Loads a scene by name in single mode at the end of the frame: every scene but the
  // persistent one is unloaded first. The callback gets the new scene or the error.
  using SceneLoadCallback = std::function<void(Scene*, std::exception_ptr)>;
  void RequestSceneLoad(const std::string& name, SceneLoadCallback callback);
  bool HasPendingSceneLoad() const { return !_sceneLoads.empty(); }
  // Runs a single-mode load now (used by the end-of-frame point and by tools).
  Scene& LoadSceneNow(const std::string& name);
  // The same from another source (the built-in resources, before any package is open).
  Scene& LoadSceneNow(const std::string& name, const AssetSource& source);

  // Where scenes and templates come from, and the typed asset cache.
  void SetAssetSource(std::shared_ptr<AssetSource> source);
  AssetSource& GetAssetSource() const { return *_assetSource; }
  Assets& GetAssets() const { return *_assets; }
  SceneLoader& Loader() const { return *_loader; }

  // Frame passes, called by the application in frame order.
  void RunStarts();
  void RunFixedUpdates();
  void RunUpdates();
  void RunLateUpdates();
  // Deferred destruction, then pending scene loads.
  void EndOfFrame();
  // Frees everything (application exit).
  void DestroyAll();

 private:
  friend class SceneObject;
  friend class Component;
  friend class SceneLoader;

  enum ListKind { kUpdateList = 0, kLateList = 1, kFixedList = 2 };

  Scene& NewScene(const std::string& name);
  void RegisterComponent(Component& c);
  void UnregisterComponent(Component& c);
  void RefreshPaused(Component& c);
  void QueueStart(Component& c) { _startQueue.push_back(Handle<Component>(&c)); }
  void RunList(ListKind kind, void (Component::*method)());
  void CompactLists();
  void FreeObject(SceneObject& o);
  void FreeComponent(Component& c);
  void UnloadScene(Scene& scene);

  static World* _current;

  std::vector<std::unique_ptr<SceneObject>> _objects;
  std::vector<std::unique_ptr<Scene>> _scenes;
  Scene* _activeScene = nullptr;
  Scene* _persistentScene = nullptr;
  Scene* _assetScene = nullptr;
  int _nextBuildIndex = 0;

  std::vector<Component*> _lists[3];
  // Beside each list: 1 where the component's updates are paused, so a pass skips it
  // without touching the component.
  std::vector<uint8_t> _paused[3];
  bool _listsDirty = false;
  std::vector<Handle<Component>> _startQueue;
  std::vector<Handle<SceneObject>> _pendingObjects;
  std::vector<Handle<Component>> _pendingComponents;
  struct SceneLoadRequest {
    std::string Name;
    SceneLoadCallback Callback;
  };
  std::vector<SceneLoadRequest> _sceneLoads;
  std::map<std::string, Handle<SceneObject>> _templates;

  std::shared_ptr<AssetSource> _assetSource;
  std::unique_ptr<Assets> _assets;
  std::unique_ptr<SceneLoader> _loader;
};

// Shorthands for the current world.
inline void Destroy(SceneObject& o) { World::Current().Destroy(o); }
inline void Destroy(Component& c) { World::Current().Destroy(c); }
inline void DestroyImmediate(SceneObject& o) { World::Current().DestroyImmediate(o); }

}  // namespace Engine
