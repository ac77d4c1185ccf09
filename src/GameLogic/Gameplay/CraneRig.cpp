/*
 * Adjusts the look of the tower scene from state that other code owns. The camera, sling and
 * trolley parts recompute their result in LateUpdate from the current transforms, so they need no
 * notice of changes. TowerDecor works in two stages: Update dresses the hanging room once, and the
 * DropSuccess event remembers its colour and may turn it gold. The colour of the next storey
 * depends on that remembered one.
 */
#include "GameLogic/Gameplay/CraneRig.h"

#include "GameLogic/Gameplay/BhvHomeNode.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Render/Camera.h"
#include "Platform/Engine/Render/LineRenderer.h"
#include "Platform/Engine/Render/SpriteRenderer.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/GameEvent.h"

#include <algorithm>
#include <cmath>

namespace GameLogic {

namespace {
using DropSuccessHandler = Core::Delegate<void(int32_t, SceneObjectRef)>;
// Degrees per radian, since atan gives radians and the field of view is in degrees.
constexpr float kDegrees = 57.2957795f;
}  // namespace

// ---- CameraFitWidth ----

void CameraFitWidth::Start() {
  // Read once, before LateUpdate overwrites the field; it is the lower bound, so the view narrows
  // again when the aspect grows.
  if (auto* camera = GetComponent<Engine::Camera>()) _baseFov = camera->FieldOfView;
}

void CameraFitWidth::LateUpdate() {
  auto* camera = GetComponent<Engine::Camera>();
  if (!camera || camera->Orthographic || MinWidth <= 0) return;
  const float distance = -GetTransform().Position().z;  // to the tower's plane, looking along +z
  const float aspect = camera->Aspect();
  if (distance <= 0 || aspect <= 0) return;
  // Vertical angle at which MinWidth just fits. With a width of 3.84, distance 10 and aspect 0.5
  // it is 2 * atan(0.384), about 42 degrees.
  const float needed = 2.0f * std::atan(MinWidth / (2.0f * distance * aspect)) * kDegrees;
  camera->FieldOfView = std::min(150.0f, std::max(_baseFov, needed));
}

void CameraFitWidth::Deserialize(Engine::FieldReader& f) { MinWidth = f.Float("minWidth", MinWidth); }

// ---- CraneSlings ----

void CraneSlings::LateUpdate() {
  auto* sprite = GetComponent<Engine::SpriteRenderer>();
  Engine::Transform* hook = GetTransform().Parent();
  if (!sprite || !hook) return;
  bool holding = false;
  // Any child with a BhvHomeNode counts as a held room, so the slings vanish once OnDrop detaches
  // it.
  for (int i = 0; i < hook->ChildCount() && !holding; ++i)
    holding = hook->GetChild(i)->GetSceneObject().GetComponent<BhvHomeNode>() != nullptr;
  if (sprite->Enabled() != holding) sprite->SetEnabled(holding);
}

// ---- CraneTrolley ----

void CraneTrolley::LateUpdate() {
  // Looked up again at each frame until the line exists, then kept; a handle that has become empty
  // starts the search anew.
  if (!_line) {
    Engine::SceneObject* o = Engine::World::Current().Find(Line);
    _line = o ? o->GetComponent<Engine::LineRenderer>() : nullptr;
    if (!_line) return;
  }
  if (_line->PositionCount() < 2) return;
  const Core::Vector3 top = _line->Positions().front(), bottom = _line->Positions().back();
  // A level line has no single crossing point, and the division below would be by nearly zero.
  if (std::fabs(top.y - bottom.y) < 1e-4f) return;
  Engine::Transform& t = GetTransform();
  Core::Vector3 p = t.Position();
  // Share of the way from bottom to top, held within the cable's ends. From (1, 0) to (3, 4), a
  // trolley at height 1 gets 0.25 and so x = 1.5.
  const float along = std::clamp((p.y - bottom.y) / (top.y - bottom.y), 0.0f, 1.0f);
  p.x = bottom.x + (top.x - bottom.x) * along;
  t.SetPosition(p);
}

void CraneTrolley::Deserialize(Engine::FieldReader& f) { Line = f.String("line", Line); }

// ---- TowerDecor ----

void TowerDecor::Start() {
  Engine::Assets& assets = Engine::World::Current().GetAssets();
  // The order fixes the wall indices. A sprite that fails to load leaves fewer than four, and
  // Update then dresses nothing.
  for (const char* name : {"room_body", "room_body_blue", "room_body_mint", "room_body_rose"})
    if (auto s = assets.TryLoad<Engine::Sprite>(name)) _walls.push_back(std::move(s));
  _milestone = assets.TryLoad<Engine::Sprite>("room_milestone");
  _gold = assets.TryLoad<Engine::Sprite>("room_body_gold");
  Framework::GameEvent::AddEventListener<int32_t, SceneObjectRef>(IBuildTowerLogic_Event::DropSuccess,
                                                                  DropSuccessHandler::Bind<&TowerDecor::OnPlaced>(this));
  _listening = true;
}

void TowerDecor::OnDestroy() {
  if (!_listening) return;
  Framework::GameEvent::RemoveEventListener<int32_t, SceneObjectRef>(
      IBuildTowerLogic_Event::DropSuccess, DropSuccessHandler::Bind<&TowerDecor::OnPlaced>(this));
  _listening = false;
}

int TowerDecor::WallFor(int32_t count, int below) {
  // A fixed shuffle of the other three colours, so a run reads the same every time.
  const uint32_t h = static_cast<uint32_t>(count) * 2654435761u;
  // Adds 1 to 3 modulo 4, so the result always differs from the one below. Room 2 above wall 0
  // hashes to a remainder of 2 and gets wall 3.
  return (below + 1 + static_cast<int>((h >> 16) % 3u)) % 4;
}

bool TowerDecor::IsStorey(const Engine::SpriteRenderer& sprite) const {
  const auto& s = sprite.GetSprite();
  if (!s) return false;
  // Milestone and gold count too, because a pooled room can come back still wearing either and
  // must be dressed again.
  if (s == _milestone || s == _gold) return true;
  return std::find(_walls.begin(), _walls.end(), s) != _walls.end();
}

void TowerDecor::Update() {
  if (!BuildTowerSystem::IsValid() || _walls.size() < 4) return;
  BuildTowerSystem& run = BuildTowerSystem::Instance();
  if (run.Steps != ESteps::WaitDrop) return;
  Engine::SceneObject* room = run.CurHomeNode().Get();
  if (!room) return;
  const int32_t next = run.CurHomeCount + 1;
  // Both parts are needed: the pool may hand out the same object for a later storey, and a
  // different object for the same storey.
  if (room->Id() == _dressed && next == _dressedFor) return;
  _dressed = room->Id();
  _dressedFor = next;
  auto* sprite = room->GetComponent<Engine::SpriteRenderer>();
  if (!sprite || !IsStorey(*sprite)) return;  // the ground floor and the roof keep their own look
  if (next % MilestoneEvery == 0 && _milestone) {
    sprite->SetSprite(_milestone);
    return;
  }
  // _lastWall changes only on placement, so a replacement for a failed room gets the same colour
  // again.
  const int wall = WallFor(next, _lastWall);
  sprite->SetSprite(_walls[static_cast<size_t>(wall)]);
}

void TowerDecor::OnPlaced(int32_t curHomeCount, SceneObjectRef room) {
  Engine::SceneObject* placed = room.Get();
  if (!placed) return;
  auto* sprite = placed->GetComponent<Engine::SpriteRenderer>();
  if (!sprite || !IsStorey(*sprite)) return;
  // Must run before the gold swap below, which hides the wall colour. A milestone matches no wall
  // and leaves _lastWall as it was.
  for (size_t i = 0; i < _walls.size(); ++i)
    if (sprite->GetSprite() == _walls[i]) _lastWall = static_cast<int>(i);
  // A perfect landing snaps the storey straight onto the one below (local x exactly 0).
  const bool perfect = curHomeCount > 1 && placed->GetTransform().LocalPosition().x == 0.0f;
  if (perfect && _gold && sprite->GetSprite() != _milestone) sprite->SetSprite(_gold);
}

}  // namespace GameLogic
