#include "Platform/Engine/World.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/AssetSource.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Prefab.h"
#include "Platform/Engine/SceneLoader.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Engine {

World* World::_current = nullptr;

namespace {
// An empty source until the program or a test sets a real one.
class EmptyAssetSource final : public AssetSource {
 public:
  bool Contains(const std::string&) const override { return false; }
  std::optional<std::string> Read(const std::string&) const override { return std::nullopt; }
  std::string Describe(const std::string& a) const override { return a; }
  std::string Extension(const std::string&) const override { return ""; }
  std::vector<std::string> AddressesWithTag(const std::string&) const override { return {}; }
  std::vector<std::string> AllAddresses() const override { return {}; }
};
// A component's callback during destruction: a throw is logged and the teardown goes on.
void CallGuarded(Component& c, void (Component::*callback)(), const char* name) {
  try {
    (c.*callback)();
  } catch (const std::exception& e) {
    Core::Log::Exception(e, std::string(name) + " of " + c.TypeName());
  }
}

}  // namespace

World::World() {
  if (_current) Core::Log::Error("A second world was created while another exists; the new one becomes current");
  _current = this;
  _assetSource = std::make_shared<EmptyAssetSource>();
  _assets = std::make_unique<Assets>(*_assetSource);
  _assets->RegisterLoader<Prefab>(&Prefab::Load);
  _loader = std::make_unique<SceneLoader>(*this);
  _persistentScene = &NewScene("KeepAcrossSceneLoads");
  _persistentScene->_persistent = true;
  _assetScene = &NewScene("Assets");
  _assetScene->_assets = true;
  _activeScene = &NewScene("Untitled");
}

World::~World() {
  DestroyAll();
  if (_current == this) _current = nullptr;
}

World& World::Current() {
  if (!_current) throw std::logic_error("No world exists");
  return *_current;
}

Scene& World::NewScene(const std::string& name) {
  auto scene = std::make_unique<Scene>();
  scene->_name = name;
  scene->_buildIndex = _nextBuildIndex++;
  _scenes.push_back(std::move(scene));
  return *_scenes.back();
}

std::vector<Scene*> World::LoadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : _scenes)
    if (!s->_assets) out.push_back(s.get());
  return out;
}

void World::SetAssetSource(std::shared_ptr<AssetSource> source) {
  _assetSource = std::move(source);
  _assets->SetSource(*_assetSource);
}

SceneObject& World::CreateObject(const std::string& name, Transform* parent, TransformFactory factory) {
  auto obj = std::unique_ptr<SceneObject>(new SceneObject(*this, name, factory));
  SceneObject& ref = *obj;
  ref._worldIndex = _objects.size();
  _objects.push_back(std::move(obj));
  if (parent) {
    ref._transform->_parent = parent;
    parent->_children.push_back(ref._transform.get());
    ref._activeInHierarchy = parent->GetSceneObject()._activeInHierarchy;
  } else {
    ref._scene = _activeScene;
    _activeScene->_roots.push_back(ref._transform.get());
  }
  return ref;
}

void World::RegisterComponent(Component& c) {
  for (int k = 0; k < 3; ++k) {
    uint8_t bit = k == kUpdateList ? Component::kUpdate : k == kLateList ? Component::kLateUpdate : Component::kFixedUpdate;
    if (c._callbacks & bit) {
      c._listIndex[k] = static_cast<int32_t>(_lists[k].size());
      _lists[k].push_back(&c);
      _paused[k].push_back(c._updatesPaused ? 1 : 0);
    }
  }
}

void World::UnregisterComponent(Component& c) {
  for (int k = 0; k < 3; ++k) {
    if (c._listIndex[k] >= 0) {
      _lists[k][static_cast<size_t>(c._listIndex[k])] = nullptr;
      c._listIndex[k] = -1;
      _listsDirty = true;
    }
  }
}

void World::RefreshPaused(Component& c) {
  for (int k = 0; k < 3; ++k)
    if (c._listIndex[k] >= 0) _paused[k][static_cast<size_t>(c._listIndex[k])] = c._updatesPaused ? 1 : 0;
}

void World::CompactLists() {
  if (!_listsDirty) return;
  for (int k = 0; k < 3; ++k) {
    auto& list = _lists[k];
    auto& paused = _paused[k];
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
      if (!list[r]) continue;
      list[r]->_listIndex[k] = static_cast<int32_t>(w);
      paused[w] = paused[r];
      list[w++] = list[r];
    }
    list.resize(w);
    paused.resize(w);
  }
  _listsDirty = false;
}

void World::RunStarts() {
  // Components enabled during a Start run theirs in the same pass.
  for (size_t i = 0; i < _startQueue.size(); ++i) {
    Component* c = _startQueue[i].Get();
    if (!c || c->_started || !c->_enabledState || c->IsDestroying()) continue;
    c->_started = true;
    try {
      c->Start();
    } catch (const std::exception& e) {
      Core::Log::Exception(e, "Start of " + c->TypeName() + " on '" + c->GetSceneObject().Name() + "'");
    }
  }
  _startQueue.clear();
}

void World::RunList(ListKind kind, void (Component::*method)()) {
  auto& list = _lists[kind];
  auto& paused = _paused[kind];
  // Components added during the pass wait for the next frame.
  size_t count = list.size();
  for (size_t i = 0; i < count && i < list.size(); ++i) {
    if (paused[i]) continue;
    Component* c = list[i];
    if (!c || !c->_started || !c->_enabledState || c->IsDestroying()) continue;
    try {
      (c->*method)();
    } catch (const std::exception& e) {
      Core::Log::Exception(e, c->TypeName() + " on '" + c->GetSceneObject().Name() + "'");
    }
  }
}

void World::RunFixedUpdates() { RunList(kFixedList, &Component::FixedUpdate); }
void World::RunUpdates() { RunList(kUpdateList, &Component::Update); }
void World::RunLateUpdates() { RunList(kLateList, &Component::LateUpdate); }

void World::Destroy(SceneObject& object) {
  if (object._destroying) return;
  // Mark the subtree so that nothing in it runs again this frame.
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->_destroying = true;
    for (auto& c : o->_components) c->_destroying = true;
    for (Transform* t : o->_transform->Children()) stack.push_back(&t->GetSceneObject());
  }
  _pendingObjects.emplace_back(&object);
}

void World::Destroy(Component& component) {
  if (component._destroying) return;
  component._destroying = true;
  _pendingComponents.emplace_back(&component);
  CallGuarded(component, &Component::OnDestroyRequested, "OnDestroyRequested");
}

void World::FreeComponent(Component& c) {
  SceneObject& owner = *c._owner;
  Handle<Component> h(&c);
  c._destroying = true;
  if (c._enabledState) {
    c._enabledState = false;
    CallGuarded(c, &Component::OnDisable, "OnDisable");
  }
  if (h && c._awoken) CallGuarded(c, &Component::OnDestroy, "OnDestroy");
  if (!h) return;
  UnregisterComponent(c);
  auto& comps = owner._components;
  auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == &c; });
  if (it != comps.end()) comps.erase(it);
  owner.ForgetLookups();
}

void World::DestroyImmediate(Component& component) { FreeComponent(component); }

void World::DestroyImmediate(SceneObject& object) {
  // Collect the subtree (parents first) and run callbacks before freeing anything, so
  // OnDestroy may still look at its children.
  std::vector<Handle<SceneObject>> subtree;
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    subtree.emplace_back(o);
    o->_destroying = true;
    for (auto& c : o->_components) c->_destroying = true;
    auto& kids = o->_transform->Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->GetSceneObject());
  }
  for (auto& h : subtree) {
    SceneObject* o = h.Get();
    if (!o || o->_loading) continue;
    for (size_t i = 0; i < o->_components.size(); ++i) {
      Component& c = *o->_components[i];
      if (c._enabledState) {
        c._enabledState = false;
        CallGuarded(c, &Component::OnDisable, "OnDisable");
      }
    }
  }
  for (auto& h : subtree) {
    SceneObject* o = h.Get();
    if (!o) continue;
    if (!o->_loading) {
      for (size_t i = 0; i < o->_components.size(); ++i) {
        Component& c = *o->_components[i];
        if (c._awoken) CallGuarded(c, &Component::OnDestroy, "OnDestroy");
      }
    }
    // Once: listeners added from here on are dropped with the object.
    const std::string context = "destroy listener of '" + o->Name() + "'";
    o->_destroyListeners.Dispatch([](const std::function<void()>& fn) { fn(); }, context);
    o->_destroyListeners.Clear();
  }
  // Free children before parents.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
    if (SceneObject* o = it->Get()) FreeObject(*o);
}

void World::FreeObject(SceneObject& o) {
  Transform& t = *o._transform;
  // Orphan any children still attached (they were freed already unless moved away).
  for (Transform* c : t._children) c->_parent = nullptr;
  t._children.clear();
  if (t._parent) {
    t.DetachFromParent();
  } else {
    o.LeaveSceneRoots();
  }
  for (auto& c : o._components) UnregisterComponent(*c);
  o._components.clear();
  o.ForgetLookups();
  size_t index = o._worldIndex;
  if (index < _objects.size() && _objects[index].get() == &o) {
    if (index != _objects.size() - 1) {
      std::swap(_objects[index], _objects.back());
      _objects[index]->_worldIndex = index;
    }
    _objects.pop_back();  // frees the object
  }
}

void World::KeepAcrossSceneLoads(SceneObject& object) {
  Transform& root = object.GetTransform().Root();
  SceneObject& r = root.GetSceneObject();
  if (r._scene == _persistentScene) return;
  r.LeaveSceneRoots();
  r._scene = _persistentScene;
  r.EnterSceneRoots();
}

SceneObject* World::Find(std::string_view path) const {
  if (!path.empty() && path[0] == '/') {
    std::string_view rest = path.substr(1);
    size_t slash = rest.find('/');
    std::string_view rootName = rest.substr(0, slash);
    std::string_view below = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    for (auto& s : _scenes) {
      if (s->_assets) continue;
      for (Transform* r : s->_roots) {
        if (r->GetSceneObject().Name() != rootName) continue;
        if (below.empty()) return &r->GetSceneObject();
        if (Transform* t = r->Find(below)) return &t->GetSceneObject();
      }
    }
    return nullptr;
  }
  // By name: active objects only, scenes in load order, depth-first.
  for (auto& s : _scenes) {
    if (s->_assets) continue;
    std::vector<Transform*> stack(s->_roots.rbegin(), s->_roots.rend());
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      SceneObject& o = t->GetSceneObject();
      if (!o.ActiveInHierarchy() || o.IsDestroying()) continue;
      if (o.Name() == path) return &o;
      for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it) stack.push_back(*it);
    }
  }
  return nullptr;
}

std::vector<SceneObject*> World::FindWithTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : _objects)
    if (o->ActiveInHierarchy() && !o->IsDestroying() && o->Tag() == tag && o->GetScene() && !o->GetScene()->_assets)
      out.push_back(o.get());
  return out;
}

SceneObject& World::Instantiate(const Prefab& prefab, Transform* parent) {
  return _loader->BuildObject(prefab.Document(), prefab.Root(), prefab.File(), "", parent, nullptr);
}

SceneObject& World::Instantiate(const SceneObject& original, Transform* parent) {
  const auto& src = original.GetSource();
  if (!src.Document || !src.Node)
    throw std::logic_error("'" + original.Name() + "' was not made by the loader and cannot be copied");
  auto doc = std::static_pointer_cast<const nlohmann::json>(src.Document);
  auto& node = *static_cast<const nlohmann::json*>(src.Node);
  return _loader->BuildObject(doc, node, src.File, src.Path, parent, nullptr);
}

SceneObject& World::TemplateObject(const std::string& address) {
  if (auto it = _templates.find(address); it != _templates.end() && it->second) return *it->second;
  auto prefab = _assets->Load<Prefab>(address);
  SceneObject& obj = _loader->BuildObject(prefab->Document(), prefab->Root(), prefab->File(), "", nullptr, _assetScene,
                                          /*startLifeCycle=*/false);
  obj.SetActive(false);
  _templates[address] = Handle<SceneObject>(&obj);
  return obj;
}

void World::UnloadScene(Scene& scene) {
  while (!scene._roots.empty()) {
    SceneObject& o = scene._roots.front()->GetSceneObject();
    DestroyImmediate(o);
  }
}

Scene& World::LoadSceneNow(const std::string& name) { return LoadSceneNow(name, *_assetSource); }

Scene& World::LoadSceneNow(const std::string& name, const AssetSource& source) {
  // Read and parse first: a missing or malformed file leaves the current scenes alone.
  auto text = source.Read(name);
  if (!text) throw AssetError("Scene '" + name + "' not found");
  std::string file = source.Describe(name);
  auto doc = SceneLoader::Parse(*text, file);

  for (auto& s : _scenes)
    if (!s->_persistent && !s->_assets) UnloadScene(*s);
  std::erase_if(_scenes, [](auto& s) { return !s->_persistent && !s->_assets; });
  Scene& scene = NewScene(name);
  _activeScene = &scene;
  try {
    _loader->BuildScene(doc, file, scene);
  } catch (...) {
    scene._name = "Untitled";
    throw;
  }
  return scene;
}

void World::RequestSceneLoad(const std::string& name, SceneLoadCallback callback) {
  _sceneLoads.push_back({name, std::move(callback)});
}

void World::EndOfFrame() {
  // Destruction may queue more destruction (OnDestroy destroying others): drain.
  while (!_pendingObjects.empty() || !_pendingComponents.empty()) {
    auto objects = std::move(_pendingObjects);
    _pendingObjects.clear();
    for (auto& h : objects)
      if (SceneObject* o = h.Get()) DestroyImmediate(*o);
    auto comps = std::move(_pendingComponents);
    _pendingComponents.clear();
    for (auto& h : comps)
      if (Component* c = h.Get()) FreeComponent(*c);
  }
  // Scene loads apply here; several requests in one frame load in order.
  auto loads = std::move(_sceneLoads);
  _sceneLoads.clear();
  for (auto& req : loads) {
    Scene* loaded = nullptr;
    std::exception_ptr error;
    try {
      loaded = &LoadSceneNow(req.Name);
      Core::Log::Debug("Scene '{}' loaded", req.Name);
    } catch (...) {
      error = std::current_exception();
    }
    if (req.Callback) req.Callback(loaded, error);
  }
  CompactLists();
}

void World::DestroyAll() {
  for (auto& s : _scenes) UnloadScene(*s);
  _pendingObjects.clear();
  _pendingComponents.clear();
  _startQueue.clear();
  // Anything not reachable from a scene root (should be none) goes last.
  while (!_objects.empty()) DestroyImmediate(*_objects.back());
  CompactLists();
}

}  // namespace Engine
