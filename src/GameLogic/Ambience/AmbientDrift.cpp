/*
 * Runs the spawn clock and moves the objects under way, leaving what to spawn to the subclass.
 * Start calls Prepare and then Spawn; Spawn calls SpawnOne, which is expected to hand its object
 * to BeginCrossing. New crossings wait in _started until the end of Update.
 */
#include "GameLogic/Ambience/AmbientDrift.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/Time.h"

#include <algorithm>

namespace GameLogic {

void AmbientDrift::Start() {
  try {
    _running = Prepare();
  } catch (const std::exception& e) {
    Core::Log::Error("'{}' spawns nothing: {}", GetSceneObject().Name(), e.what());
    _running = false;
  }
  if (_running) Spawn();
}

void AmbientDrift::Spawn() {
  // Reset before the attempt, so a failed spawn waits a full interval instead of retrying every
  // frame. Time past the interval is dropped: one long frame spawns once.
  _sinceSpawn = 0;
  try {
    SpawnOne();
  } catch (const std::exception& e) {
    Core::Log::Exception(e, "spawning on '" + GetSceneObject().Name() + "'");
  }
}

void AmbientDrift::BeginCrossing(Engine::SceneObject& object, float fromX, float toX, std::function<void()> release) {
  Core::Vector3 at = GetTransform().Position();
  object.GetTransform().SetPosition({fromX, at.y, at.z});
  _started.push_back({Engine::Handle<Engine::SceneObject>(&object), fromX, toX, 0, CrossingTime(), std::move(release)});
}

void AmbientDrift::Update() {
  const float dt = Engine::Time::DeltaTime();
  for (size_t i = 0; i < _crossings.size();) {
    Crossing& c = _crossings[i];
    Engine::SceneObject* object = c.Object.Get();
    if (!object) {  // destroyed by someone else: nothing to hand back
      _crossings.erase(_crossings.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    c.Elapsed += dt;
    const float f = c.Duration > 0 ? std::min(1.0f, c.Elapsed / c.Duration) : 1.0f;
    Engine::Transform& t = object->GetTransform();
    // Read afresh each frame, so only x is overwritten and outside changes to y and z last.
    Core::Vector3 p = t.Position();
    p.x = c.FromX + (c.ToX - c.FromX) * f;
    t.SetPosition(p);
    if (f < 1.0f) {
      ++i;
      continue;
    }
    // Moved out first because erasing destroys the crossing that c refers to.
    auto release = std::move(c.Release);
    _crossings.erase(_crossings.begin() + static_cast<std::ptrdiff_t>(i));
    if (release) release();
  }
  if (!_running) return;
  _sinceSpawn += Engine::Time::ScaledDeltaSeconds();
  if (_sinceSpawn >= spawnInterval) Spawn();
  for (auto& c : _started) _crossings.push_back(std::move(c));
  _started.clear();
}

void AmbientDrift::OnDestroy() {
  // Pending releases are dropped uncalled; ClearPool deals with the pool as a whole.
  _crossings.clear();
  _started.clear();
  ClearPool();
}

}  // namespace GameLogic
