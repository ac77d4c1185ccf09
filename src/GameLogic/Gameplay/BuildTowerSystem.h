// One game of tower building: load the tower scene, hang one room at a time on the
// crane, drop it when asked, judge the landing by its sideways offset to the room
// below, keep lives, room count and combos, feed the HUD and the finish screen, and end
// the run when the lives run out.
#pragma once

#include "GameLogic/Core/SceneObjectPool.h"
#include "GameLogic/Core/Singleton.h"
#include "GameLogic/Events/EventInterfaces.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Render/ParticleSystem.h"

#include <cstdint>
#include <memory>

namespace GameLogic {

enum class ESteps : int32_t { None = 0, Ready = 1, WaitDrop = 2, Drop = 3, DropComplete = 4, Success = 5, Fail = 6 };

class BuildTowerSystem final : public Singleton<BuildTowerSystem> {
 public:
  static constexpr int32_t MaxHp = 3;
  static constexpr float ComboDuration = 3.0f;

  ESteps Steps = ESteps::None;
  int32_t CurHomeCount = 0;
  int32_t Hp = 0;

  Async::Task<void> LoadRoom(int32_t maxHomeLimit);
  void DestroyRoom();
  void Tick();
  void UpdateCombo();
  void ComboReset();
  void SpawnHomeNode(int32_t delay);
  void OnDrop();
  void OnDropCollide(SceneObjectRef self, SceneObjectRef collider);
  void OnDropFailed();
  void OnDropSuccess(float xOffset);

  // Read-only views for the HUD, the bot and tests.
  int32_t ComboCount() const { return _comboCount; }
  int32_t MaxComboCount() const { return _maxComboCount; }
  int32_t HistoricalHomeCount() const { return _historicalHomeCount; }
  float ComboTimer() const { return _comboTimer; }
  SceneObjectRef CurHomeNode() const { return _curHomeNode; }
  SceneObjectRef LastHomeNode() const { return _lastHomeNode; }
  SceneObjectRef HomeGroup() const { return _homeGroup; }

 private:
  friend class Singleton<BuildTowerSystem>;
  BuildTowerSystem() = default;
  Async::Task<void> LoadRoomSteps(int32_t maxHomeLimit);
  // The run cannot go on (a file it needs is broken): it stops and the notice shows.
  void FailRun(const std::string& what);
  Async::Task<void> SpawnHomeNodeTask(int32_t delay, uint64_t run);
  Async::Task<void> EndLogic(uint64_t run);
  void StopListening();

  SceneObjectRef _homeGroup;
  std::shared_ptr<SceneObjectPoolT> _homePool;
  std::shared_ptr<ComponentPool<Engine::ParticleSystem>> _homeCollisionParticlePool;
  std::shared_ptr<ComponentPool<Engine::ParticleSystem>> _comboCollisionParticlePool;
  std::shared_ptr<ComponentPool<Engine::ParticleSystem>> _healthParticlePool;
  int32_t _historicalHomeCount = 0;
  int32_t _maxHomeLimit = 0;
  float _comboTimer = 0;
  int32_t _comboCount = 0;
  int32_t _maxComboCount = 0;
  SceneObjectRef _lastHomeNode;
  SceneObjectRef _curHomeNode;
  // Each LoadRoom starts a new run; spawns and end waits of an older run do nothing.
  uint64_t _run = 0;
};

}  // namespace GameLogic
