// The one loader of scenes, asset templates and window layouts: JSON trees of scene
// objects with their components and fields.
//
// Object node:
//   { "name": "Ground", "tag": "HomeGroundNode", "layer": 0, "active": true,
//     "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//     "transform": { "type": "RectTransform", ...fields },       (optional)
//     "components": [ { "type": "SpriteRenderer", ...fields } ],
//     "children": [ ...object nodes ] }
// Scene file: { "settings": { "fog": {...}, "gravity": [x, y], "background": "#RRGGBB" },
//               "objects": [ ...object nodes ] }
// Template or layout file: one object node.
//
// Loading is all-or-nothing: on any error the objects made so far are freed without
// running their life cycle, and a LoadError names the file, the JSON path and what was
// expected there.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class World;
class Scene;
class SceneObject;
class Transform;
struct LoadContext;

class SceneLoader {
 public:
  explicit SceneLoader(World& world) : _world(world) {}

  // Parses text; a syntax error becomes a LoadError with the byte position.
  static std::shared_ptr<nlohmann::json> Parse(const std::string& text, const std::string& file);

  // Builds every object of a scene document into `scene` and applies its settings.
  void BuildScene(const std::shared_ptr<const nlohmann::json>& document, const std::string& file, Scene& scene);

  // Builds one object tree from `node` (inside `document`) under `parent`, or as a root
  // of `scene` (the active scene when none). With `startLifeCycle` false the objects
  // stay inert until FinishLoad is called (used for hidden templates).
  SceneObject& BuildObject(const std::shared_ptr<const nlohmann::json>& document, const nlohmann::json& node,
                           const std::string& file, const std::string& jsonPath, Transform* parent, Scene* scene,
                           bool startLifeCycle = true);

 private:
  SceneObject& CreateNode(const std::shared_ptr<const nlohmann::json>& document, const nlohmann::json& node,
                          const std::string& jsonPath, Transform* parent, Scene* scene, LoadContext& ctx,
                          std::vector<SceneObject*>& made);
  void Finish(std::vector<SceneObject*>& made, LoadContext& ctx, bool startLifeCycle);
  void Abort(std::vector<SceneObject*>& made);

  World& _world;
};

}  // namespace Engine
