// Scene components that dress the tower scene: they read the run and the crane and change
// only what is drawn, never the rules.
//   CameraFitWidth  widens the game camera's field of view on narrow screens, so the whole
//                   swing stays in view at any portrait aspect ratio ("minWidth": world
//                   units that must show across the plane z = 0).
//   CraneSlings     shows its sprite (the slings from the hook to the storey's top corners)
//                   only while a room hangs from the crane node it sits under.
//   CraneTrolley    keeps its object where the cable (the line renderer on "line", default
//                   "LateA") crosses its height, so the cable always leaves the jib's trolley.
//   TowerDecor      picks each storey's wall colour as it is hung (no colour twice in a row,
//                   a milestone storey every tenth room) and gold-trims a storey placed by a
//                   perfect landing.
#pragma once

#include "GameLogic/Events/EventInterfaces.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Camera;
class LineRenderer;
class SpriteRenderer;
struct Sprite;
}  // namespace Engine

namespace GameLogic {

class CameraFitWidth final : public Engine::Component {
 public:
  float MinWidth = 3.84f;

  void Start() override;
  void LateUpdate() override;
  void Deserialize(Engine::FieldReader& f) override;

 private:
  float _baseFov = 0;
};

class CraneSlings final : public Engine::Component {
 public:
  void LateUpdate() override;
};

class CraneTrolley final : public Engine::Component {
 public:
  std::string Line = "LateA";

  void LateUpdate() override;
  void Deserialize(Engine::FieldReader& f) override;

 private:
  Engine::Handle<Engine::LineRenderer> _line;
};

class TowerDecor final : public Engine::Component {
 public:
  static constexpr int MilestoneEvery = 10;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The wall variant (0..3) for the storey that will be room `count`, given the one below.
  static int WallFor(int32_t count, int below);

 private:
  void OnPlaced(int32_t curHomeCount, SceneObjectRef room);
  bool IsStorey(const Engine::SpriteRenderer& sprite) const;

  std::vector<std::shared_ptr<Engine::Sprite>> _walls;
  std::shared_ptr<Engine::Sprite> _milestone, _gold;
  Engine::ObjectId _dressed{};
  int32_t _dressedFor = -1;
  int _lastWall = 0;
  bool _listening = false;
};

}  // namespace GameLogic
