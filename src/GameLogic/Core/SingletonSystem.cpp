/*
 * Keeps the register of live singletons and drives their per-frame updates. Retain hooks into the
 * update driver on first use, records the singleton and sorts it into up to three update lists by
 * the interfaces it implements; the driver's events then run those lists. The two Release
 * overloads with arguments undo this for one singleton, and the one without tears down everything,
 * scene objects before plain singletons. All of it shares one static State, which holds plain
 * pointers and handles but owns no singleton.
 */
#include "GameLogic/Core/SingletonSystem.h"

#include "Platform/Core/Delegate.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/TypeName.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/UpdateDriver.h"

#include <algorithm>
#include <stdexcept>

namespace GameLogic {

// typeid on the object gives its most derived type, and GetSingleton compares names against this
// result.
std::string ISingleton::ToString() const { return Core::FullTypeName(typeid(*this)); }

namespace {

// A pass walks its list by index; a change during the pass ends it with this error. On
// purpose, unlike Core::ListenerList (which every other listener container follows): a
// singleton added or removed inside an update pass is a mistake that should show.
class CollectionModifiedError : public std::logic_error {
 public:
  CollectionModifiedError() : std::logic_error("Collection was modified during an update pass; the pass ended.") {}
};

// One update list with its own change flag, so adding a late-update singleton during the update
// pass disturbs neither pass.
template <class T>
struct PassList {
  std::vector<T*> Items;
  int Passing = 0;
  bool Modified = false;

  void Add(T* item) {
    Items.push_back(item);
    if (Passing) Modified = true;
  }
  void Remove(T* item) {
    auto it = std::find(Items.begin(), Items.end(), item);
    if (it == Items.end()) return;
    Items.erase(it);
    if (Passing) Modified = true;
  }
  // With A, B and C listed, a B that adds D ends the pass right after B: C misses this pass, and D
  // is first called in the next one.
  template <class Call>
  void Run(Call call) {
    ++Passing;
    Modified = false;
    // Lowers the depth on each way out, including an exception thrown by a call.
    struct Guard {
      int& depth;
      ~Guard() { --depth; }
    } guard{Passing};
    for (size_t i = 0; i < Items.size(); ++i) {
      call(Items[i]);
      // Tested before the next index is used, because an erase has shifted the items behind it.
      if (Modified) throw CollectionModifiedError();
    }
  }
};

// Owner of the three listeners given to the update driver.
class Hooks : public Core::Keyed {
 public:
  void Update();
  void Fixed();
  void Late();
  void Exit();
};

}  // namespace

// Singletons holds bare pointers, so each singleton must take itself out before it is freed.
struct SingletonSystem::State {
  Framework::UpdateDriver* UpdateDriver = nullptr;
  // Expires together with the driver and so tells whether the bare UpdateDriver pointer may still
  // be used.
  std::weak_ptr<void> DriverLife;
  std::vector<ISingleton*> Singletons;
  PassList<IUpdate> Updates;
  PassList<IFixedUpdate> FixedUpdates;
  PassList<ILateUpdate> LateUpdates;
  std::map<std::string, Engine::Handle<Engine::SceneObject>> SceneObjects;
  bool IsInit = false;
  // The driver's actions are bound to this object's address, which stays fixed because State is
  // static.
  Hooks Listeners;
};

// Built on the first call, so it is ready however early a singleton is made.
SingletonSystem::State& SingletonSystem::S() {
  static State state;
  return state;
}

void Hooks::Update() { SingletonSystem::OnUpdate(); }
void Hooks::Fixed() { SingletonSystem::OnFixedUpdate(); }
void Hooks::Late() { SingletonSystem::OnLateUpdate(); }
void Hooks::Exit() { SingletonSystem::Release(); }

// Both Retain overloads call this, so the driver is hooked when the first singleton registers, and
// again after a driver has gone.
void SingletonSystem::CheckInit() {
  State& s = S();
  // A new application (tests make many) brings a new update driver: hook into it.
  if (s.IsInit && s.DriverLife.expired()) s.IsInit = false;
  if (s.IsInit) return;
  s.IsInit = true;
  s.UpdateDriver = &Framework::ModuleSystem::Get<Framework::UpdateDriver>();
  s.DriverLife = s.UpdateDriver->LifeToken();
  s.UpdateDriver->AddUpdateListener(Core::Action::Bind<&Hooks::Update>(&s.Listeners));
  s.UpdateDriver->AddFixedUpdateListener(Core::Action::Bind<&Hooks::Fixed>(&s.Listeners));
  s.UpdateDriver->AddLateUpdateListener(Core::Action::Bind<&Hooks::Late>(&s.Listeners));
  // The singletons hold the application's objects and modules: they go with it, or the
  // next application in the process would meet them (a layout loader still pointing into
  // the modules of the first one).
  s.UpdateDriver->AddDestroyListener(Core::Action::Bind<&Hooks::Exit>(&s.Listeners));
}

// Unhooks from the driver but leaves the registered singletons and update lists as they are. The
// actions are built anew from the same methods and the same Listeners object, so that they match
// those added in CheckInit.
void SingletonSystem::DeInit() {
  State& s = S();
  if (!s.IsInit) return;
  s.IsInit = false;
  if (!s.DriverLife.expired()) {
    s.UpdateDriver->RemoveUpdateListener(Core::Action::Bind<&Hooks::Update>(&s.Listeners));
    s.UpdateDriver->RemoveFixedUpdateListener(Core::Action::Bind<&Hooks::Fixed>(&s.Listeners));
    s.UpdateDriver->RemoveLateUpdateListener(Core::Action::Bind<&Hooks::Late>(&s.Listeners));
    s.UpdateDriver->RemoveDestroyListener(Core::Action::Bind<&Hooks::Exit>(&s.Listeners));
  }
}

// A null argument means that the singleton lacks that interface.
void SingletonSystem::BuildLifeCycle(IUpdate* u, IFixedUpdate* f, ILateUpdate* l) {
  State& s = S();
  if (u) s.Updates.Add(u);
  if (f) s.FixedUpdates.Add(f);
  if (l) s.LateUpdates.Add(l);
}

void SingletonSystem::ReleaseLifeCycle(IUpdate* u, IFixedUpdate* f, ILateUpdate* l) {
  State& s = S();
  if (u) s.Updates.Remove(u);
  if (f) s.FixedUpdates.Remove(f);
  if (l) s.LateUpdates.Remove(l);
}

// Does not look for duplicates: a second call with the same pointer would list and update it
// twice. Singleton<T>::Instance calls it once for each object it makes.
void SingletonSystem::Retain(ISingleton* singleton) {
  CheckInit();
  S().Singletons.push_back(singleton);
  BuildLifeCycle(dynamic_cast<IUpdate*>(singleton), dynamic_cast<IFixedUpdate*>(singleton),
                 dynamic_cast<ILateUpdate*>(singleton));
}

// The object's name is the key, and a live entry wins: a second object of the same name is neither
// kept across scene loads nor updated.
void SingletonSystem::Retain(Engine::SceneObject& go, Engine::Component* singleton) {
  CheckInit();
  auto [it, inserted] = S().SceneObjects.emplace(go.Name(), Engine::Handle<Engine::SceneObject>(&go));
  if (!inserted) {
    // A stale entry (its object is gone) does not block the name.
    if (it->second.IsAlive()) return;
    it->second = Engine::Handle<Engine::SceneObject>(&go);
  }
  go.GetWorld().KeepAcrossSceneLoads(go);
  BuildLifeCycle(dynamic_cast<IUpdate*>(singleton), dynamic_cast<IFixedUpdate*>(singleton),
                 dynamic_cast<ILateUpdate*>(singleton));
}

// Unregisters without freeing. The casts need a living object, so Singleton<T>::Release calls this
// before it lets go of its pointer; an unknown singleton is ignored.
void SingletonSystem::Release(ISingleton* singleton) {
  auto& list = S().Singletons;
  auto it = std::find(list.begin(), list.end(), singleton);
  if (it == list.end()) return;
  list.erase(it);
  ReleaseLifeCycle(dynamic_cast<IUpdate*>(singleton), dynamic_cast<IFixedUpdate*>(singleton),
                   dynamic_cast<ILateUpdate*>(singleton));
}

// Looks the object up by its present name, so it must still bear the name it had at Retain. The
// entry is erased before the object is destroyed, so a repeated call finds nothing and returns.
void SingletonSystem::Release(Engine::SceneObject& go, Engine::Component* singleton) {
  auto& map = S().SceneObjects;
  auto it = map.find(go.Name());
  if (it == map.end()) return;
  map.erase(it);
  ReleaseLifeCycle(dynamic_cast<IUpdate*>(singleton), dynamic_cast<IFixedUpdate*>(singleton),
                   dynamic_cast<ILateUpdate*>(singleton));
  go.GetWorld().Destroy(go);
}

// The driver hooks stay in place, so singletons made afterwards under the same driver are updated
// without hooking again.
void SingletonSystem::Release() {
  State& s = S();
  // 1. Scene objects, in map order. Their components' own release runs while they go.
  auto objects = std::move(s.SceneObjects);
  // The map is emptied before anything is destroyed: a component that calls Release from its
  // OnDestroy finds no entry, and the loop below walks a map nobody else changes. The clear is
  // needed because a moved-from map has no guaranteed content.
  s.SceneObjects.clear();
  for (auto& [name, handle] : objects) {
    if (Engine::SceneObject* go = handle.Get()) {
      // The map does not say which component is the singleton, so all of them are offered;
      // removing one that is not listed does nothing.
      for (auto& c : go->Components()) {
        Engine::Component* comp = c.get();
        ReleaseLifeCycle(dynamic_cast<IUpdate*>(comp), dynamic_cast<IFixedUpdate*>(comp),
                         dynamic_cast<ILateUpdate*>(comp));
      }
      go->GetWorld().DestroyImmediate(*go);
    }
  }
  // 2. Plain singletons, most recent first; each removes itself from the list.
  for (size_t i = s.Singletons.size(); i-- > 0;) {
    // One release may take other singletons with it. If the last of five also releases two more,
    // two remain, so indexes 3 and 2 are skipped and the loop goes on at 1.
    if (i >= s.Singletons.size()) continue;
    s.Singletons[i]->Release();
  }
  // 3.
  s.Singletons.clear();
  // 4.
  if (auto* world = Engine::World::TryCurrent()) world->GetAssets().UnloadUnused();
}

// Returns null both for an unknown name and for an entry whose object is gone.
Engine::SceneObject* SingletonSystem::GetSceneObject(const std::string& name) {
  auto& map = S().SceneObjects;
  auto it = map.find(name);
  return it == map.end() ? nullptr : it->second.Get();
}

// Counts an entry whose object is gone as well, so true does not promise an object from
// GetSceneObject.
bool SingletonSystem::ContainsKey(const std::string& name) { return S().SceneObjects.count(name) > 0; }

// Expects the full type name as ToString gives it, and returns null when nothing matches.
ISingleton* SingletonSystem::GetSingleton(const std::string& name) {
  for (ISingleton* s : S().Singletons)
    if (s->ToString() == name) return s;
  return nullptr;
}

// Releases before requesting the first scene, so that the scene's code starts with fresh
// singletons.
void SingletonSystem::Restart() {
  auto& world = Engine::World::Current();
  for (Engine::SceneObject* cam : world.FindWithTag("MainCamera")) cam->SetActive(false);
  Release();
  world.RequestSceneLoad(FirstSceneName, nullptr);
}

size_t SingletonSystem::SingletonCount() { return S().Singletons.size(); }
size_t SingletonSystem::UpdateCount() { return S().Updates.Items.size(); }
size_t SingletonSystem::LateUpdateCount() { return S().LateUpdates.Items.size(); }

// An exception from a singleton, or the one for a changed list, passes through here to the driver,
// and the singletons further down the list miss that pass.
void SingletonSystem::OnUpdate() {
  S().Updates.Run([](IUpdate* u) { u->OnUpdate(); });
}
void SingletonSystem::OnFixedUpdate() {
  S().FixedUpdates.Run([](IFixedUpdate* u) { u->OnFixedUpdate(); });
}
void SingletonSystem::OnLateUpdate() {
  S().LateUpdates.Run([](ILateUpdate* u) { u->OnLateUpdate(); });
}

}  // namespace GameLogic
