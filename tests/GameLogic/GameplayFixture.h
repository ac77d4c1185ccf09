// Shared set-up of the gameplay tests: a test application over the real Assets/ folder
// with every component type registered, the event proxies, a UI root for the windows the
// run opens, and recorders of the events the run sends. Runs are started with LoadRoom
// and driven through the event interfaces (drops, contacts, failures), the way the room
// components and the drop controls drive them.
#pragma once

#include "App/GameTypes.h"
#include "GameLogic/Core/SingletonSystem.h"
#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/Gameplay/BackgroundCtrl.h"
#include "GameLogic/Gameplay/BhvHomeNode.h"
#include "GameLogic/Gameplay/BuildShakeCtrl.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Gameplay/GameplayTypes.h"
#include "GameLogic/Gameplay/HomeSwingCtrl.h"
#include "GameLogic/Gameplay/MoveGroupCtrl.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Engine/Physics/Physics.h"
#include "Platform/Engine/Render/RenderTypes.h"
#include "Platform/Engine/SceneLoader.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/GameEvent.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/Framework/RootModule.h"
#include "Platform/UI/UITypes.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace GameLogic::Testing {

class GameplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App::RegisterGameTypes();
    Framework::ModuleSystem::Get<Framework::ResourceModule>().SetAssetRoot(::Testing::SourceAssetsDir());
    GameEventHelper::Init();
    auto doc = Engine::SceneLoader::Parse(R"({"name": "UIRoot", "children": [
        {"name": "UICamera", "components": [{"type": "Camera", "projection": "orthographic", "depth": 10,
                                             "clearFlags": "nothing", "cullingLayers": [5]}]},
        {"name": "UICanvas", "layer": 5, "transform": {"type": "RectTransform"},
         "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}, {"type": "Raycaster"}]}]})",
                                          "UIRoot.json");
    app.World().Loader().BuildObject(doc, *doc, "UIRoot.json", "", nullptr, nullptr);
    UIModule::Instance();
    Record();
  }

  void TearDown() override {
    if (BuildTowerSystem::IsValid()) Run().DestroyRoom();
    SingletonSystem::Release();
  }

  static BuildTowerSystem& Run() { return BuildTowerSystem::Instance(); }
  static IBuildTowerLogic& Logic() { return *Framework::GameEvent::Get<IBuildTowerLogic>(); }

  // Loads a run and steps until its first room hangs on the crane.
  void StartRun(int32_t limit = 0) {
    Run().LoadRoom(limit).Forget();
    ASSERT_TRUE(app.StepUntil([] { return Run().Steps == ESteps::WaitDrop; }, 120)) << "no room was spawned";
  }
  void WaitForRoom() {
    ASSERT_TRUE(app.StepUntil([] { return Run().Steps == ESteps::WaitDrop; }, 120)) << "no next room";
  }

  // Drops the hanging room and reports it touching the room on top of the tower (the
  // ground for the first one) `offset` to the side of it, as its contact would.
  void Land(float offset) {
    ASSERT_EQ(Run().Steps, ESteps::WaitDrop);
    Logic().Drop();
    ASSERT_EQ(Run().Steps, ESteps::Drop);
    Engine::SceneObject& room = *Run().CurHomeNode();
    SceneObjectRef below = Run().LastHomeNode() ? Run().LastHomeNode() : Ground();
    Core::Vector3 at = below->GetTransform().Position();
    room.GetTransform().SetPosition({at.x + offset, at.y + (Run().LastHomeNode() ? 0.8f : 0.4f), 0});
    Logic().OnDropCollide(Run().CurHomeNode(), below);
  }
  // A landing, then the wait for the next room.
  void Place(float offset = 0) {
    Land(offset);
    WaitForRoom();
  }
  // Drops the hanging room and reports it touching the ground: a lost life after the first room.
  void TouchGround() {
    ASSERT_EQ(Run().Steps, ESteps::WaitDrop);
    Logic().Drop();
    Logic().OnDropCollide(Run().CurHomeNode(), Ground());
  }
  static SceneObjectRef Ground() {
    auto found = Engine::World::Current().FindWithTag("HomeGroundNode");
    return found.empty() ? SceneObjectRef() : SceneObjectRef(found.front());
  }
  static Engine::SceneObject& Find(const std::string& name) {
    Engine::SceneObject* o = Engine::World::Current().Find(name);
    if (!o) throw std::runtime_error("no scene object " + name);
    return *o;
  }

  // What the run told the HUD, the finish screen and the camera.
  struct Sent {
    std::vector<int32_t> Hp, HomeCount, Combo;
    int ReSet = 0;
    std::vector<std::vector<int32_t>> Finish;
    std::vector<std::pair<float, float>> Shake;
    std::vector<int32_t> DropSuccess;
  } sent;

  void Record() {
    using Int = Core::Delegate<void(int32_t)>;
    using Framework::GameEvent;
    GameEvent::AddEventListener<int32_t>(IBuildTowerUI_Event::ChangeHp,
                                         Int([this](int32_t v) { sent.Hp.push_back(v); }));
    GameEvent::AddEventListener<int32_t>(IBuildTowerUI_Event::ChangeHomeCount,
                                         Int([this](int32_t v) { sent.HomeCount.push_back(v); }));
    GameEvent::AddEventListener<int32_t>(IBuildTowerUI_Event::ChangeComboCount,
                                         Int([this](int32_t v) { sent.Combo.push_back(v); }));
    GameEvent::AddEventListener<>(IBuildTowerUI_Event::ReSet, Core::Action([this] { ++sent.ReSet; }));
    GameEvent::AddEventListener<int32_t, int32_t, int32_t>(
        IFinishUI_Event::Finish,
        Core::Delegate<void(int32_t, int32_t, int32_t)>([this](int32_t a, int32_t b, int32_t c) {
          sent.Finish.push_back({a, b, c});
        }));
    GameEvent::AddEventListener<float, float>(ICameraLogic_Event::Shake,
                                              Core::Delegate<void(float, float)>([this](float t, float p) {
                                                sent.Shake.push_back({t, p});
                                              }));
    GameEvent::AddEventListener<int32_t, SceneObjectRef>(
        IBuildTowerLogic_Event::DropSuccess, Core::Delegate<void(int32_t, SceneObjectRef)>(
                                                 [this](int32_t n, SceneObjectRef) { sent.DropSuccess.push_back(n); }));
  }

  ::Testing::TestApp app;
  ::Testing::LogCapture log;
};

}  // namespace GameLogic::Testing
