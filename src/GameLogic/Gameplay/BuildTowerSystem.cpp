/*
 * Drives a run as a state machine held in Steps. LoadRoom builds the scene, pools, controllers and
 * event listeners, then sets Ready and hangs the first room. From there each round goes WaitDrop,
 * Drop, DropComplete: OnDrop releases the room, a contact leads to OnDropSuccess or OnDropFailed,
 * and both lead to the next spawn or to the end of the run. The delayed tasks carry the run number
 * and a life token, and check both after waiting, since the run may have been torn down or
 * replaced meanwhile.
 */
#include "GameLogic/Gameplay/BuildTowerSystem.h"

#include "GameLogic/App/GameModule.h"
#include "GameLogic/App/SceneSwitch.h"
#include "GameLogic/Gameplay/BackgroundCtrl.h"
#include "GameLogic/Events/WindowNames.h"
#include "GameLogic/Gameplay/BhvHomeNode.h"
#include "GameLogic/Gameplay/GameRules.h"
#include "GameLogic/Gameplay/BuildShakeCtrl.h"
#include "GameLogic/Gameplay/HomeSwingCtrl.h"
#include "GameLogic/Gameplay/MoveGroupCtrl.h"
#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "GameLogic/Replay/RunRecorder.h"
#include "GameLogic/UI/BrokenFileUI.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Physics/Rigidbody.h"
#include "Platform/Engine/Prefab.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/AudioModule.h"
#include "Platform/Framework/GameEvent.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/Framework/SceneModule.h"
#include "Platform/Framework/UpdateDriver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace GameLogic {

namespace {

// Set once the tips window has been shown, so later runs skip it.
constexpr const char* kTipsShownKey = "BuildTower_Tips_Shown";
constexpr const char* kGroundTag = "HomeGroundNode";

using CollideHandler = Core::Delegate<void(SceneObjectRef, SceneObjectRef)>;

Framework::AudioModule& Audio() { return *GameModule::Audio(); }

// May be null, so each caller tests the result before using it.
IBuildTowerUI* Hud() { return Framework::GameEvent::Get<IBuildTowerUI>(); }

// A fresh copy of a template, loaded synchronously through the resource module.
Engine::SceneObject& NewCopy(const std::string& address) {
  auto prefab = GameModule::Resource()->LoadAsset<Engine::Prefab>(address);
  return Engine::World::Current().Instantiate(*prefab);
}

Engine::SceneObject& LoadedTemplate(const std::string& address) {
  GameModule::Resource()->LoadAsset<Engine::Prefab>(address);
  return Engine::World::Current().TemplateObject(address);
}

std::shared_ptr<ComponentPool<Engine::ParticleSystem>> ParticlePool(const std::string& address, int capacity) {
  auto* effect = LoadedTemplate(address).GetComponent<Engine::ParticleSystem>();
  // Throwing here reaches LoadRoom, which turns it into the broken-file notice.
  if (!effect) throw std::runtime_error("Template \"" + address + "\" carries no ParticleSystem");
  return SceneObjectPool::CreateWhereComponent<Engine::ParticleSystem>(*effect, capacity);
}

}  // namespace

Async::Task<void> BuildTowerSystem::LoadRoom(int32_t maxHomeLimit) {
  std::string failure;
  try {
    auto steps = LoadRoomSteps(maxHomeLimit);
    co_await std::move(steps);
  } catch (const std::exception& e) {
    // Only the text outlives the handler; an empty string afterwards means that the steps threw
    // nothing.
    failure = e.what();
  }
  // A broken scene or template: a notice with a way on instead of a blank screen.
  if (!failure.empty()) FailRun(failure);
}

// With Steps at None, Tick, drops and contacts return early and a waiting spawn gives up. Nothing
// is released here: that is left to DestroyRoom, which the way back registered in LoadRoomSteps
// calls.
void BuildTowerSystem::FailRun(const std::string& what) {
  Steps = ESteps::None;
  BrokenFileUI::Show(what);
}

Async::Task<void> BuildTowerSystem::LoadRoomSteps(int32_t maxHomeLimit) {
  // Raised before the first wait, so tasks still pending from the previous run no longer match
  // from this point on.
  const uint64_t run = ++_run;
  SceneSwitch::OfferWayBackFromBrokenFiles([] {
    if (BuildTowerSystem::IsValid()) BuildTowerSystem::Instance().DestroyRoom();
  });
  _lastHomeNode.Reset();
  _curHomeNode.Reset();
  _comboCount = 0;
  _maxComboCount = 0;
  _maxHomeLimit = maxHomeLimit;
  CurHomeCount = 0;
  Hp = MaxHp;
  _comboTimer = 0;

  // The answer may come at any later frame; one meant for an older run is dropped.
  std::weak_ptr<void> life = LifeToken();
  PlatformSdkMgr::LoadLeaderboardScore([this, life, run](const std::optional<StoreSdk::ScoreEntry>& entry) {
    if (life.expired() || run != _run) return;
    // No entry, or an entry without a score, counts as a record of 0.
    _historicalHomeCount = entry && entry->Score ? static_cast<int32_t>(*entry->Score) : 0;
  });

  // The replay starts when the scene is in place, before its first frame.
  RunRecorder::Current().RunSceneRequested("BuildTower", _maxHomeLimit);
  auto load = GameModule::Scene()->LoadScene("BuildTower", Framework::LoadSceneMode::Single, false, 100, true);
  co_await std::move(load);
  co_await Async::NextFrame();

  Audio().StopAll(true);
  // The track is read from its bundle at the next frame, not in this one, which builds the run.
  Audio().Play(Framework::AudioType::Music, "music_building", true, 0.6f, true);
  Audio().Preload({"sounds_collision", "sounds_combo", "sounds_destroy", "sounds_win"});

  // Root of the tower: the first room is parented here, each later one to the room below it, and
  // BuildShakeCtrl gets the same root for its sway.
  _homeGroup = SceneObjectRef(&Engine::SceneObject::Create("HomeGroup"));
  _homeGroup->GetTransform().SetPosition(Core::Vector3::Zero());

  _homePool = SceneObjectPool::Create(LoadedTemplate("PF_HomeNode"));
  _homeCollisionParticlePool = ParticlePool("HomeCollisionParticle", 4);
  _comboCollisionParticlePool = ParticlePool("ComboCollisionParticle", 4);
  _healthParticlePool = ParticlePool("HealthParticle", 1);

  MoveGroupCtrl::Instance().Init();
  HomeSwingCtrl::Instance().Init();
  BuildShakeCtrl::Instance().Init(_homeGroup);
  BackgroundCtrl::Instance().Init();

  UIModule& ui = UIModule::Instance();
  ui.ShowUI(WindowType::Named(WindowNames::kBuildTower));
  if (auto* hud = Hud()) hud->ReSet();

  Core::StoredSettings& settings = Core::StoredSettings::Shared();
  // A limit of 0 is a run without a last room. Only such a run shows the tips, and the mark is
  // saved before the window opens.
  if (_maxHomeLimit == 0 && !settings.HasKey(kTipsShownKey)) {
    settings.SetInt(kTipsShownKey, 1);
    settings.Save();
    ui.ShowUI(WindowType::Named(WindowNames::kTips));
  }

  // A newer LoadRoom without DestroyRoom in between must not listen twice.
  StopListening();
  auto& bus = Framework::GameEvent::Dispatcher();
  bus.AddEventListener<>(IBuildTowerLogic_Event::Drop, Core::Action::Bind<&BuildTowerSystem::OnDrop>(this));
  bus.AddEventListener<SceneObjectRef, SceneObjectRef>(IBuildTowerLogic_Event::OnDropCollide,
                                                     CollideHandler::Bind<&BuildTowerSystem::OnDropCollide>(this));
  bus.AddEventListener<>(IBuildTowerLogic_Event::OnDropFailed,
                         Core::Action::Bind<&BuildTowerSystem::OnDropFailed>(this));

  // Must be set before SpawnHomeNode, whose task returns at once unless the step is Ready or
  // DropComplete.
  Steps = ESteps::Ready;
  GameModule::UpdateDriver()->AddUpdateListener(Core::Action::Bind<&BuildTowerSystem::Tick>(this));
  SpawnHomeNode(0);
}

// Can be called at any stage, also after a load that failed halfway, hence the validity checks. A
// run still under way is reported as abandoned, which must be decided before Steps is overwritten.
// Setting None also makes a pending spawn or end wait return without effect.
void BuildTowerSystem::DestroyRoom() {
  if (Steps != ESteps::None && Steps != ESteps::Fail && Steps != ESteps::Success)
    if (auto* recorder = RunRecorder::TryCurrent()) recorder->RunAbandoned();
  Steps = ESteps::None;
  if (MoveGroupCtrl::IsValid()) MoveGroupCtrl::Instance().Destroy();
  if (HomeSwingCtrl::IsValid()) HomeSwingCtrl::Instance().Destroy();
  if (BuildShakeCtrl::IsValid()) BuildShakeCtrl::Instance().Destroy();
  if (BackgroundCtrl::IsValid()) BackgroundCtrl::Instance().Destroy();
  if (UIModule::IsValid()) UIModule::Instance().CloseUI(WindowType::Named(WindowNames::kBuildTower));
  if (auto* driver = GameModule::UpdateDriver())
    driver->RemoveUpdateListener(Core::Action::Bind<&BuildTowerSystem::Tick>(this));
  StopListening();
}

// Mirrors the three registrations in LoadRoomSteps with the same event, signature and bound
// method; a listener added there needs its removal here, or it stays subscribed after the run.
void BuildTowerSystem::StopListening() {
  auto& bus = Framework::GameEvent::Dispatcher();
  bus.RemoveEventListener<>(IBuildTowerLogic_Event::Drop, Core::Action::Bind<&BuildTowerSystem::OnDrop>(this));
  bus.RemoveEventListener<SceneObjectRef, SceneObjectRef>(IBuildTowerLogic_Event::OnDropCollide,
                                                        CollideHandler::Bind<&BuildTowerSystem::OnDropCollide>(this));
  bus.RemoveEventListener<>(IBuildTowerLogic_Event::OnDropFailed,
                            Core::Action::Bind<&BuildTowerSystem::OnDropFailed>(this));
}

void BuildTowerSystem::Tick() {
  if (Steps == ESteps::None) return;
  UpdateCombo();
}

void BuildTowerSystem::UpdateCombo() {
  // Zero means that no combo is running, so the reset below happens once per expired combo and not
  // at every frame.
  if (_comboTimer <= 0) return;
  _comboTimer -= Engine::Time::DeltaTime();
  if (_comboTimer <= 0) ComboReset();
}

// Clears the running combo only; _maxComboCount keeps the best one for the finish screen.
void BuildTowerSystem::ComboReset() {
  _comboTimer = 0;
  _comboCount = 0;
  if (auto* hud = Hud()) hud->ChangeComboCount(0);
}

// The run number is read now and not after the delay, so the task can tell whether the run that
// asked is still the current one.
void BuildTowerSystem::SpawnHomeNode(int32_t delay) { SpawnHomeNodeTask(delay, _run).Forget(); }

Async::Task<void> BuildTowerSystem::SpawnHomeNodeTask(int32_t delay, uint64_t run) {
  if (Steps != ESteps::Ready && Steps != ESteps::DropComplete) co_return;
  std::weak_ptr<void> life = LifeToken();
  co_await Async::Delay(delay);
  // Tied to the run that asked: a torn-down or replaced run gets no room.
  if (life.expired() || run != _run || Steps == ESteps::None) co_return;

  Core::Log::Info("[BuildTowerSystem] 生成房屋节点");
  Steps = ESteps::WaitDrop;
  Engine::SceneObject* room = nullptr;
  try {
    // The ground floor is tested first, so a run with limit 0 also starts with it instead of
    // matching the limit.
    if (CurHomeCount == 0) {
      room = &NewCopy("PF_HomeNodeBtm");
    } else if (CurHomeCount == _maxHomeLimit) {
      room = &NewCopy("PF_HomeNodeTop");
    } else {
      room = _homePool->Get().Get();
    }
  } catch (const std::exception& e) {
    FailRun(e.what());
    co_return;
  }
  if (!room) throw std::runtime_error("The room pool gave no room");
  _curHomeNode = SceneObjectRef(room);

  HomeSwingCtrl& swing = HomeSwingCtrl::Instance();
  // The zero local position set after parenting puts the room exactly on the hook. Without a swing
  // node the room has no parent and sits at the world origin.
  Engine::Transform* hook = swing.SwingNode ? &swing.SwingNode->GetTransform() : nullptr;
  room->GetTransform().SetParent(hook, true);
  room->GetTransform().SetLocalPosition(Core::Vector3::Zero());
  if (auto* node = room->GetComponent<BhvHomeNode>())
    node->SetData(swing.SwingBaseNode ? swing.SwingBaseNode->GetTransform().Position() : Core::Vector3::Zero());
}

void BuildTowerSystem::OnDrop() {
  // Only a hanging room can be dropped, so presses during the fall or before the next room hangs
  // are ignored.
  if (Steps != ESteps::WaitDrop) return;
  Engine::SceneObject* room = _curHomeNode.Get();
  if (!room) return;
  Steps = ESteps::Drop;
  RunRecorder::Current().Dropped();
  // Detached with its world pose kept, so the crane no longer carries it while physics takes over.
  room->GetTransform().SetParent(nullptr, true);
  if (auto* body = room->GetComponent<Engine::Rigidbody>()) {
    body->SetIsKinematic(false);
    const Core::Vector3 v = HomeSwingCtrl::Instance().SwingVelocity;
    // For a crane velocity of (5, 1, 0) the room starts at (3, -10, 0): 0.6 of the sideways speed
    // and a fixed downward speed. The log line below prints the crane's velocity, not this one.
    body->SetVelocity(Rules::ThrowVelocity(v));
    Core::Log::Info("[BuildTowerSystem] 开始丢落: " + room->Name() + " Velocity:" + v.ToString());
  }
}

// Sorts contacts into landing, failure or nothing. Ground contact is a landing for the first room
// and a failure for later ones; otherwise only the newest placed room counts. An ignored contact
// leaves the step at Drop, so a later contact can still decide the fall.
void BuildTowerSystem::OnDropCollide(SceneObjectRef self, SceneObjectRef collider) {
  if (Steps != ESteps::Drop) return;
  // Both rooms of a landing report the contact; the falling room's is the landing.
  if (!(self == _curHomeNode)) return;
  Audio().Play(Framework::AudioType::Sound, "sounds_collision", false, 1.0f);
  Engine::SceneObject* other = collider.Get();
  if (!other) return;
  float offset = 0;
  if (other->CompareTag(kGroundTag)) {
    if (CurHomeCount != 0) {
      OnDropFailed();
      return;
    }
  } else {
    if (!(collider == _lastHomeNode) || !_curHomeNode || !_lastHomeNode) return;
    offset = std::fabs(_curHomeNode->GetTransform().Position().x - _lastHomeNode->GetTransform().Position().x);
    // Too far off to stand: left to slide off and fail later.
    if (Rules::JudgeOffset(offset) == Rules::Landing::SlidesOff) return;
  }
  OnDropSuccess(offset);
}

void BuildTowerSystem::OnDropSuccess(float xOffset) {
  // Moving on to DropComplete makes further contacts of the same fall fail this test, so a room is
  // counted once.
  if (Steps != ESteps::Drop) return;
  Engine::SceneObject* room = _curHomeNode.Get();
  if (!room) return;
  Steps = ESteps::DropComplete;
  Core::Log::Info("[BuildTowerSystem] 放置成功，偏移: {}", xOffset);

  ++CurHomeCount;
  if (auto* hud = Hud()) hud->ChangeHomeCount(CurHomeCount);

  // Physics lets go of the room before it is parented, so from here its place comes from the
  // transform chain alone.
  if (auto* body = room->GetComponent<Engine::Rigidbody>()) body->SetIsKinematic(true);
  Engine::SceneObject* last = _lastHomeNode.Get();
  Engine::Transform& t = room->GetTransform();
  // Parenting each room to the one below makes a chain: turning a lower room carries everything
  // above it.
  t.SetParent(last ? &last->GetTransform() : &_homeGroup->GetTransform(), true);
  // Seated upright on the room below: the sway turns it from there.
  t.SetLocalRotation(Core::Quaternion::Identity());

  bool combo = false;
  if (last) {
    const Rules::Landing landing = Rules::JudgeOffset(xOffset);
    // The landed x is kept while height and depth are set exactly, so small errors of the physics
    // contact do not add up storey by storey.
    t.SetLocalPosition({t.LocalPosition().x, Rules::kRoomHeight, 0});
    if (landing == Rules::Landing::Combo) {
      combo = true;
      // An offset of 0.1 ends up as exactly 0 here. TowerDecor::OnPlaced compares local x with 0
      // to find perfect landings, so this must stay an exact zero.
      t.SetLocalPosition({0, Rules::kRoomHeight, 0});
      ++_comboCount;
      _maxComboCount = std::max(_maxComboCount, _comboCount);
      // Each combo restarts the full window instead of adding to what is left.
      _comboTimer = ComboDuration;
      if (auto* hud = Hud()) hud->ChangeComboCount(_comboCount);
      BuildShakeCtrl::Instance().SubShake();
      // Stopped first so that the combo sound replaces the collision sound that OnDropCollide has
      // just started.
      Audio().Stop(Framework::AudioType::Sound, false);
      Audio().Play(Framework::AudioType::Sound, "sounds_combo", false, 0.5f);
      Core::Log::Info("[BuildTowerSystem] 触发连击: {}", _comboCount);
    } else if (landing != Rules::Landing::Plain) {
      // Sway; a success reported past the stand band (only by a direct call) sways too.
      BuildShakeCtrl::Instance().AddShake();
    }
    // Rises by the same height the room was seated at, which keeps the crane's distance to the top
    // constant. The ground floor does not raise it.
    MoveGroupCtrl::Instance().MoveUp(Rules::kRoomHeight);
  } else if (auto* camera = Framework::GameEvent::Get<ICameraLogic>()) {
    camera->Shake(Rules::kGroundShakeMagnitude, Rules::kGroundShakeSeconds);
  }

  std::shared_ptr<ComponentPool<Engine::ParticleSystem>> effects;
  // Rooms 20, 40 and so on heal: 2 lives become 3, and 3 stay 3. The healing effect then takes the
  // place of the combo or collision effect.
  if (CurHomeCount % Rules::kRoomsPerHeal == 0) {
    Hp = std::min(Hp + 1, MaxHp);
    if (auto* hud = Hud()) hud->ChangeHp(Hp);
    Core::Log::Info("[BuildTowerSystem] 恢复1点生命值，当前生命值: {}", Hp);
    effects = _healthParticlePool;
  } else {
    effects = combo ? _comboCollisionParticlePool : _homeCollisionParticlePool;
  }
  if (effects) {
    Engine::Handle<Engine::ParticleSystem> effect = effects->Get();
    if (effect) {
      Engine::Transform& et = effect->GetTransform();
      et.SetPosition(t.Position());
      et.SetRotation(t.Rotation());
      effect->Play();
      // The handle is captured by value because the check runs after this method has returned; an
      // effect that is gone or has finished playing ends the wait.
      SceneObjectPool::WaitAndRelease<Engine::ParticleSystem>(effect, effects,
                                                              [effect] { return !effect || !effect->IsAlive(true); });
    }
  }

  // Recorded after healing and combo counting, so the entry holds the final values of this
  // landing.
  RunRecorder::Current().Landed(true, xOffset, CurHomeCount, Hp, _comboCount);
  _lastHomeNode = _curHomeNode;
  // Sent before the next room is requested, so listeners such as TowerDecor know the placed storey
  // before the next one is dressed.
  if (auto* logic = Framework::GameEvent::Get<IBuildTowerLogic>()) logic->DropSuccess(CurHomeCount, _curHomeNode);

  // With a limit of 10 the ninth landing asks for another room and the tenth ends the run; a limit
  // of 0 or less never ends it this way.
  if (_maxHomeLimit <= 0 || CurHomeCount < _maxHomeLimit) {
    SpawnHomeNode(200);
  } else {
    Core::Log::Info("[BuildTowerSystem] 已达到最大放置数: {}", CurHomeCount);
    Steps = ESteps::Success;
    UIModule::Instance().ShowUI(WindowType::Named(WindowNames::kFinish));
    if (auto* finish = Framework::GameEvent::Get<IFinishUI>())
      finish->Finish(CurHomeCount, _historicalHomeCount, _maxComboCount);
  }
}

// Reached both through the event and directly from OnDropCollide. The step check lets only the
// first report of a fall take a life.
void BuildTowerSystem::OnDropFailed() {
  if (Steps != ESteps::Drop) return;
  Steps = ESteps::DropComplete;
  --Hp;
  if (auto* hud = Hud()) hud->ChangeHp(Hp);
  // Comes before the recorder call, so a failed landing is recorded with a combo of 0.
  ComboReset();
  RunRecorder::Current().Landed(false, 0, CurHomeCount, Hp, _comboCount);
  if (_curHomeNode && _homePool) _homePool->Release(_curHomeNode);
  _curHomeNode.Reset();
  Audio().Play(Framework::AudioType::Sound, "sounds_destroy", false, 0.5f);
  if (Hp <= 0) {
    EndLogic(_run).Forget();
  } else {
    SpawnHomeNode(200);
  }
}

Async::Task<void> BuildTowerSystem::EndLogic(uint64_t run) {
  Steps = ESteps::Fail;
  RunRecorder::Current().RunEnded(CurHomeCount, _maxComboCount);
  Audio().Stop(Framework::AudioType::Music, false);
  // Only runs without a limit are submitted, and only when they beat the record: with a record of
  // 12, a tower of 12 is not sent and one of 13 is.
  if (_maxHomeLimit == 0 && CurHomeCount > 0 && _historicalHomeCount < CurHomeCount)
    PlatformSdkMgr::SubmitLeaderboardScores(CurHomeCount);
  std::weak_ptr<void> life = LifeToken();
  // The finish screen's pictures decode during the wait, not in the frame it opens.
  UIModule::Instance().PreloadUI(WindowType::Named(WindowNames::kFinish));
  co_await Async::Delay(1200);
  // A run torn down (or replaced) during the wait opens no finish screen.
  if (life.expired() || run != _run || Steps != ESteps::Fail) co_return;
  Audio().Play(Framework::AudioType::Sound, "sounds_win", false, 1.0f);
  UIModule::Instance().ShowUI(WindowType::Named(WindowNames::kFinish));
  if (auto* finish = Framework::GameEvent::Get<IFinishUI>())
    finish->Finish(CurHomeCount, _historicalHomeCount, _maxComboCount);
}

}  // namespace GameLogic
