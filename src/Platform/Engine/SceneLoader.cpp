/*
 * Builds scene objects from JSON in two phases. CreateNode walks the tree recursively, making
 * objects, transforms and components while their life cycle is held back, and Finish then resolves
 * references, runs the loaded callbacks and wakes the components. Both phases share a LoadContext
 * and the list of objects made, parents before children. If either phase throws, Abort destroys
 * what the list holds and the error goes on to the caller.
 */
#include "Platform/Engine/SceneLoader.h"

#include "Platform/Engine/AssetSource.h"
#include "Platform/Engine/ComponentRegistry.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Prefab.h"
#include "Platform/Engine/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace Engine {

using nlohmann::json;

namespace {
// Object nodes nest through "children"; anything deeper is a broken or hostile file, and
// the builders recurse.
constexpr int kMaxChildNesting = 64;
// Arrays and objects of any kind (each child level is two: the node and its list).
constexpr int kMaxJsonDepth = 4 * kMaxChildNesting;

// The byte where the nesting first goes deeper than `limit`, if it does.
std::optional<size_t> TooDeepAt(const std::string& text, int limit) {
  // Scans the raw text before the JSON parser sees it. Only nesting is judged here; mismatched or
  // missing brackets are left to the parser.
  int depth = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // An escaped character never ends the string, so in "a\"[" the bracket still counts as text.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 256, the 257th bracket open at the same time is the one reported.
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}
}  // namespace

std::shared_ptr<json> SceneLoader::Parse(const std::string& text, const std::string& file) {
  if (auto at = TooDeepAt(text, kMaxJsonDepth))
    throw LoadError(file, "", "at most " + std::to_string(kMaxJsonDepth) + " nested arrays and objects (deeper at byte " +
                                  std::to_string(*at) + ")");
  try {
    return std::make_shared<json>(json::parse(text));
  } catch (const json::parse_error& e) {
    // parse_error derives from json::exception, so this handler must stay ahead of the general
    // one.
    throw LoadError(file, "", "valid JSON (syntax error at byte " + std::to_string(e.byte) + ")");
  } catch (const json::exception& e) {
    // 1e400 and the like: a number no double holds.
    throw LoadError(file, "", "valid JSON with numbers in range (" + std::string(e.what()) + ")");
  }
}

// Reads and parses a template without building any object. A missing asset raises AssetError,
// while bad content raises LoadError under the name the source gives for the address.
std::shared_ptr<Prefab> Prefab::Load(const std::string& address, AssetSource& source) {
  auto text = source.Read(address);
  if (!text) throw AssetError("Template '" + address + "' not found");
  std::string file = source.Describe(address);
  auto doc = SceneLoader::Parse(*text, file);
  if (!doc->is_object()) throw LoadError(file, "", "an object node");
  return std::make_shared<Prefab>(address, file, doc);
}

namespace {

// Finds "Root/child/..." among `roots`, or a path below the single template root.
SceneObject* ResolveIn(const std::vector<SceneObject*>& roots, const std::string& path) {
  // With a single root "Panel", both "/Panel/Title" and "Title" find the same child: the first by
  // the root's name, the second through the fallback at the end.
  std::string p = path;
  if (!p.empty() && p[0] == '/') p.erase(0, 1);
  if (p.empty() || p == ".") return roots.empty() ? nullptr : roots.front();
  size_t slash = p.find('/');
  std::string first = p.substr(0, slash);
  std::string rest = slash == std::string::npos ? "" : p.substr(slash + 1);
  // Roots may share a name. One that matches but lacks the rest of the path does not end the
  // search; the next is tried.
  for (SceneObject* r : roots) {
    if (r->Name() == first) {
      if (rest.empty()) return r;
      if (Transform* t = r->GetTransform().Find(rest)) return &t->GetSceneObject();
    }
  }
  // Paths relative to the root are accepted only for a single root, since with several it would be
  // unclear which one is meant.
  if (roots.size() == 1)
    if (Transform* t = roots.front()->GetTransform().Find(p)) return &t->GetSceneObject();
  return nullptr;
}

}  // namespace

SceneObject& SceneLoader::CreateNode(const std::shared_ptr<const json>& document, const json& node,
                                     const std::string& jsonPath, Transform* parent, Scene* scene, LoadContext& ctx,
                                     std::vector<SceneObject*>& made) {
  if (!node.is_object()) throw LoadError(ctx.File, jsonPath, "an object node");
  FieldReader fields(node, jsonPath, ctx);
  if (!fields.Has("name")) fields.Fail("name", "the object's name (a string)");
  std::string name = fields.String("name");

  // A custom transform type ("RectTransform") is made together with the object.
  std::unique_ptr<FieldReader> transformReader;
  // The transform's type has to be known before the object exists, because the factory runs while
  // the object is created. The transform's own fields are read later, after the common placement.
  const ComponentRegistry::TransformEntry* transformEntry = nullptr;
  if (fields.Has("transform")) {
    transformReader = std::make_unique<FieldReader>(fields.Object("transform"));
    std::string type = transformReader->String("type", "Transform");
    if (type != "Transform") {
      transformEntry = ComponentRegistry::FindTransform(type);
      if (!transformEntry) transformReader->Fail("type", "a known transform type (\"" + type + "\" is not one)");
    }
  }

  World::TransformFactory factory;
  if (transformEntry) factory = transformEntry->Create;
  SceneObject& obj = _world.CreateObject(name, parent, factory);
  // Recorded at once, so a throw from any later step still leaves the object where Abort finds it.
  // Adding it before its children also gives the parent-first order Finish relies on.
  made.push_back(&obj);
  // While this is set, SetActive and AddComponent update their state but wake nothing.
  obj._loading = true;
  // LeaveSceneRoots works on the object's current scene, so it must run before the scene is
  // replaced, and EnterSceneRoots after.
  if (!parent && scene && obj._scene != scene) {
    obj.LeaveSceneRoots();
    obj._scene = scene;
    obj.EnterSceneRoots();
  }
  // The node is kept as a plain pointer into the document; the shared pointer beside it keeps that
  // memory alive.
  obj._source = {document, &node, ctx.File, jsonPath};

  obj.SetTag(fields.String("tag", "Untagged"));
  int layer = fields.Int("layer", 0);
  // Checked here so that a bad file fails the load; SetLayer by itself would only log and clamp.
  if (layer < 0 || layer > 31) fields.Fail("layer", "a render layer from 0 to 31");
  obj.SetLayer(layer);
  Transform& t = obj.GetTransform();
  t.SetLocalPosition(fields.Vec3("position", {}));
  t.SetLocalRotation(fields.Rotation("rotation", {}));
  t.SetLocalScale(fields.Vec3("scale", Core::Vector3::One()));
  if (transformReader) {
    if (transformEntry && transformEntry->Deserialize) transformEntry->Deserialize(t, *transformReader);
    transformReader->CheckAllRead();
  }
  obj.SetActive(fields.Bool("active", true));

  if (fields.Has("components")) {
    auto comps = fields.ObjectArray("components");
    for (auto& cf : comps) {
      if (!cf.Has("type")) cf.Fail("type", "the component's type name");
      std::string type = cf.String("type");
      const auto* entry = ComponentRegistry::Find(type);
      if (!entry) cf.Fail("type", "a known component type (\"" + type + "\" is not one)");
      Component& c = obj.AddComponent(entry->Create(), entry->Callbacks);
      // Points at the registry entry's name instead of copying it, so the entry must outlive the
      // component.
      c._typeName = &entry->Name;
      c.Deserialize(cf);
      cf.CheckAllRead();
    }
  }
  if (node.contains("children")) {
    // Children are read straight from the JSON node, so the reader is told to pass over the key
    // before its final check.
    fields.Skip("children");
    const json& kids = node["children"];
    if (!kids.is_array()) fields.Fail("children", "an array of object nodes");
    // Counts depth along the current branch, not objects in total, and an empty list adds nothing.
    // The 65th non-empty list nested inside the others fails. A throw leaves the count raised,
    // which is harmless because the context ends with the load.
    if (!kids.empty() && ++ctx.ChildDepth > kMaxChildNesting)
      fields.Fail("children", "at most " + std::to_string(kMaxChildNesting) + " levels of nested children");
    for (size_t i = 0; i < kids.size(); ++i)
      CreateNode(document, kids[i], jsonPath + "/children/" + std::to_string(i), &t, scene, ctx, made);
    if (!kids.empty()) --ctx.ChildDepth;
  }
  fields.CheckAllRead();
  return obj;
}

// The order matters: references are resolved first, then subtree heads and components get their
// loaded callbacks, and only then does anything awake. Awake can therefore count on resolved
// references throughout the tree.
void SceneLoader::Finish(std::vector<SceneObject*>& made, LoadContext& ctx, bool startLifeCycle) {
  // Runs after the whole tree exists, so a reference may point at an object further down the file.
  for (auto& resolve : ctx.PendingRefs) resolve();
  // Heads of made subtrees (their parent was not made by this load).
  for (SceneObject* o : made) {
    Transform* p = o->GetTransform().Parent();
    bool parentMade = p && std::find(made.begin(), made.end(), &p->GetSceneObject()) != made.end();
    if (!parentMade) o->GetTransform().OnSubtreeLoaded();
  }
  for (SceneObject* o : made)
    for (auto& c : o->_components) c->OnLoaded();
  // Objects left here keep their loading flag, so later activation still runs no callbacks on
  // them.
  if (!startLifeCycle) return;
  // Cleared on all objects before the first Awake, so an Awake that activates another object of
  // this load gets normal behaviour. The awoken flag keeps that component from waking twice.
  for (SceneObject* o : made) o->_loading = false;
  // Parents before children, components in order, as the objects were made.
  for (SceneObject* o : made) {
    Handle<SceneObject> h(o);
    if (!h || !o->ActiveInHierarchy()) continue;
    // Indexed because Awake may add components and so reallocate the list.
    for (size_t i = 0; i < o->_components.size(); ++i) {
      Component& c = *o->_components[i];
      o->AwakeComponent(c);
      c.RefreshEnabledState();
    }
  }
}

void SceneLoader::Abort(std::vector<SceneObject*>& made) {
  // Roots of what was made; children go with them. Nothing awoke, so no callbacks run.
  for (SceneObject* o : made) o->_loading = true;
  // The heads are collected before anything is destroyed, since the parent tests need every object
  // alive. Destroying a head takes its descendants with it.
  std::vector<Handle<SceneObject>> roots;
  for (SceneObject* o : made) {
    Transform* p = o->GetTransform().Parent();
    bool parentMade = false;
    for (SceneObject* m : made)
      if (p && &m->GetTransform() == p) parentMade = true;
    if (!parentMade) roots.emplace_back(o);
  }
  for (auto& r : roots)
    if (r) _world.DestroyImmediate(*r);
  made.clear();
}

SceneObject& SceneLoader::BuildObject(const std::shared_ptr<const json>& document, const json& node,
                                      const std::string& file, const std::string& jsonPath, Transform* parent,
                                      Scene* scene, bool startLifeCycle) {
  LoadContext ctx;
  ctx.File = file;
  ctx.AssetCache = &_world.GetAssets();
  std::vector<SceneObject*> made;
  std::vector<SceneObject*> roots;
  // Captures the list by reference. It is still empty while nodes are being created, so paths
  // resolve only from Finish onwards.
  ctx.ResolvePath = [&roots](const std::string& path) { return ResolveIn(roots, path); };
  try {
    SceneObject& root = CreateNode(document, node, jsonPath, parent, scene, ctx, made);
    roots.push_back(&root);
    Finish(made, ctx, startLifeCycle);
    return root;
  } catch (...) {
    Abort(made);
    throw;
  }
}

// Reads and checks the top level first, so errors in the settings or a missing object list surface
// before any object is made.
void SceneLoader::BuildScene(const std::shared_ptr<const json>& document, const std::string& file, Scene& scene) {
  const json& doc = *document;
  LoadContext ctx;
  ctx.File = file;
  ctx.AssetCache = &_world.GetAssets();
  if (!doc.is_object()) throw LoadError(file, "", "a scene object with \"objects\"");
  FieldReader top(doc, "", ctx);
  SceneSettings settings;
  if (top.Has("settings")) {
    FieldReader s = top.Object("settings");
    if (s.Has("fog")) {
      FieldReader f = s.Object("fog");
      // Writing a "fog" block is enough to switch fog on; it has to say "enabled": false to stay
      // off.
      settings.Fog.Enabled = f.Bool("enabled", true);
      settings.Fog.Color = f.Color("color", settings.Fog.Color);
      settings.Fog.Start = f.Float("start", settings.Fog.Start);
      settings.Fog.End = f.Float("end", settings.Fog.End);
      f.CheckAllRead();
    }
    settings.Gravity = s.Vec2("gravity", settings.Gravity);
    settings.Background = s.Color("background", settings.Background);
    s.CheckAllRead();
  }
  if (!doc.contains("objects") || !doc["objects"].is_array()) top.Fail("objects", "an array of object nodes");
  top.Skip("objects");
  top.CheckAllRead();

  std::vector<SceneObject*> made;
  std::vector<SceneObject*> roots;
  ctx.ResolvePath = [&roots](const std::string& path) { return ResolveIn(roots, path); };
  try {
    const json& objects = doc["objects"];
    for (size_t i = 0; i < objects.size(); ++i)
      roots.push_back(&CreateNode(document, objects[i], "/objects/" + std::to_string(i), nullptr, &scene, ctx, made));
    // Applied after every node was read, so a bad node leaves the scene's old settings, and before
    // Finish, so Awake sees the new ones.
    scene.Settings = settings;
    Finish(made, ctx, true);
  } catch (...) {
    Abort(made);
    throw;
  }
}

}  // namespace Engine
