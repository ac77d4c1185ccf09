// The controllers of a run (sway, rise, sky), the scene components (room, camera, drop
// inputs) and real physics drops onto the ground and onto a room.
#include "GameplayFixture.h"

#include "GameLogic/Gameplay/BhvCamera.h"
#include "GameLogic/Gameplay/GameRules.h"
#include "GameLogic/UI/UIResourceLoader.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Physics/BoxCollider.h"
#include "Platform/Engine/Physics/Rigidbody.h"
#include "Platform/Engine/Render/SpriteRenderer.h"

namespace GameLogic {

// A menu of the Top layer, like the pause menu.
class GameplayTopMenu final : public UIWindow {
 public:
  // MenuLoader below answers for this window under its class name, so renaming the class means
  // changing the location there too.
  static WindowAttribute Attribute() { return {UILayer::Top}; }
};

namespace Testing {
namespace {

TEST_F(GameplayTest, SwayTargetStaysBetweenItsGrowingFloorAndTwelveDegrees) {
  StartRun();
  BuildShakeCtrl& sway = BuildShakeCtrl::Instance();
  // Drives the target against its ceiling, then back against its floor; both limits must hold
  // however often the calls repeat.
  for (int i = 0; i < 45; ++i) sway.AddShake();
  EXPECT_EQ(sway.ShakeTargetAngle(), 12.0f);
  for (int i = 0; i < 100; ++i) sway.SubShake();
  EXPECT_FLOAT_EQ(sway.ShakeTargetAngle(), 0.4f);

  SceneObjectRef node(&Engine::SceneObject::Create("probe"));
  // The count is set on the run as well as sent with the event, so both tell the same tower
  // height.
  Run().CurHomeCount = 2;
  Logic().DropSuccess(2, node);
  EXPECT_FLOAT_EQ(sway.ShakeMinAngle(), 0.4f) << "below 3 rooms nothing changes";
  // In a low tower the whole home group sways, not a single room.
  EXPECT_EQ(sway.ShakeTargetNode(), &Run().HomeGroup()->GetTransform());
  Run().CurHomeCount = 50;
  Logic().DropSuccess(50, node);
  // The figures fit 0.4 degrees plus 0.03 per room: 50 rooms give 0.4 + 1.5 = 1.9.
  EXPECT_FLOAT_EQ(sway.ShakeMinAngle(), 1.9f);
  EXPECT_FLOAT_EQ(sway.ShakeTargetAngle(), 0.4f) << "a higher floor waits for the next SubShake";
  sway.SubShake();
  EXPECT_FLOAT_EQ(sway.ShakeTargetAngle(), 1.9f);
  // 320 rooms reach exactly 0.4 + 9.6 = 10. 500 would give 15.4 and are held at 10, which keeps
  // the floor below the 12 degree ceiling.
  for (int32_t count : {320, 500}) {
    Run().CurHomeCount = count;
    Logic().DropSuccess(count, node);
    EXPECT_FLOAT_EQ(sway.ShakeMinAngle(), 10.0f);
  }
}

TEST_F(GameplayTest, TheSwayRootClimbsToTheRoomTenBelowTheTopAndTheRoomsAboveItLean) {
  StartRun();
  std::vector<SceneObjectRef> rooms;
  for (int i = 0; i < 13; ++i) {
    Place(0);
    rooms.push_back(Run().LastHomeNode());
  }
  BuildShakeCtrl& sway = BuildShakeCtrl::Instance();
  // The list counts from zero: the thirteenth room is rooms[12], and ten below it is rooms[2].
  EXPECT_EQ(sway.ShakeTargetNode(), &rooms[2]->GetTransform()) << "ten below the thirteenth room";
  for (int i = 0; i < 12; ++i) sway.AddShake();
  // The swaying node takes over its new target some frames later, so the test waits for the two to
  // agree.
  ASSERT_TRUE(app.StepUntil([&] { return sway.ShakeNode() == sway.ShakeTargetNode(); }, 600));
  // Waits for a moment near the widest swing. Close to the middle both leans would be about zero
  // and their ratio would say nothing. A peak comes about every 2.6 seconds, well within 600
  // frames.
  app.StepUntil([] { return std::fabs(std::sin(1.2 * Engine::Time::Now())) > 0.9; }, 600);
  EXPECT_EQ(rooms[2]->GetTransform().LocalRotation(), Core::Quaternion::Euler(0, 0, 0));
  const float a1 = rooms[3]->GetTransform().LocalEulerAngles().z, a2 = rooms[4]->GetTransform().LocalEulerAngles().z;
  // Euler angles come back between 0 and 360, so a lean of -0.5 reads as 359.5 and is turned back
  // here.
  auto signedAngle = [](float a) { return a > 180 ? a - 360 : a; };
  EXPECT_NE(signedAngle(a1), 0.0f);
  // rooms[3] is one storey above the root and rooms[4] two, so a lean of 0.5 on the first goes
  // with 1.0 on the second.
  EXPECT_NEAR(signedAngle(a2), 2 * signedAngle(a1), 1e-3f) << "each room leans 0.1 × depth × angle × t";
}

TEST_F(GameplayTest, TheSwayingTowerBendsAtTheJointsBetweenStoreysAndStaysJoined) {
  StartRun();
  std::vector<SceneObjectRef> rooms;
  // Mixed offsets put the joints off the middle to both sides, so a room that turned about the
  // wrong point would show a gap or a shift at its joint.
  const float offsets[] = {0, 0.25f, -0.25f, 0.35f, 0, -0.35f, 0.25f, 0, -0.25f, 0.35f, 0.25f, -0.25f, 0};
  for (float offset : offsets) {
    Place(offset);
    rooms.push_back(Run().LastHomeNode());
  }
  BuildShakeCtrl& sway = BuildShakeCtrl::Instance();
  for (int i = 0; i < 45; ++i) sway.AddShake();
  app.StepSeconds(25);  // the amplitude glides to 12 degrees
  ASSERT_EQ(sway.ShakeNode(), &rooms[2]->GetTransform());
  ASSERT_FLOAT_EQ(sway.ShakeAngle(), 12.0f);
  // Where each swaying room's bottom middle sits on the room below, in that room's frame.
  auto joints = [&] {
    std::vector<Core::Vector3> out;
    // Starts at the first room above the root, rooms[2]. Each room's bottom middle goes to world
    // space and from there into the frame of the room below, where it should lie at half a room
    // height, whatever the lean.
    for (size_t k = 3; k < rooms.size(); ++k)
      out.push_back(rooms[k - 1]->GetTransform().InverseTransformPoint(
          rooms[k]->GetTransform().TransformPoint({0, -Rules::kRoomHeight / 2, 0})));
    return out;
  };
  const Core::Vector3 rootAt = rooms[2]->GetTransform().Position();
  std::vector<std::vector<Core::Vector3>> phases;
  std::vector<float> topX;
  // Takes one sample near each end of the swing. A full swing lasts about 5.2 seconds, or 314
  // frames, so 600 frames reach either end.
  for (double side : {1.0, -1.0}) {
    ASSERT_TRUE(app.StepUntil([&] { return side * std::sin(1.2 * Engine::Time::Now()) > 0.95; }, 600));
    phases.push_back(joints());
    topX.push_back(rooms.back()->GetTransform().Position().x - rootAt.x);
  }
  for (size_t j = 0; j < phases[0].size(); ++j) {
    SCOPED_TRACE("room " + std::to_string(j + 3));
    for (const auto& phase : phases)
      EXPECT_NEAR(phase[j].y, Rules::kRoomHeight / 2, 1e-4f) << "standing on the top of the room below";
    EXPECT_NEAR(phases[0][j].x, phases[1][j].x, 1e-4f) << "the joint stays where the room was placed";
  }
  // Without this, a tower standing still would pass the joint checks above.
  EXPECT_GT(std::fabs(topX[0] - topX[1]), 1.0f) << "the top swings from side to side with the tower";
  EXPECT_EQ(rooms[2]->GetTransform().Position(), rootAt) << "the root holds still";
}

TEST_F(GameplayTest, TheGroupRisesOneRoomPerPlacedRoomAtTwoUnitsPerSecondWithoutOvershoot) {
  StartRun();
  Engine::Transform& group = Find("MoveGroup").GetTransform();
  const float start = group.Position().y;
  // Waits for a new room after the first three landings but not after the fourth, so the group can
  // still be watched rising below. The void() gives both branches of the conditional the same
  // type.
  for (int i = 0; i < 4; ++i) Land(0), i < 3 ? WaitForRoom() : void();
  // Four rooms make three rises, as the ground floor lifts nothing: 3 × 0.8 = 2.4 units. At 2
  // units per second that takes 72 frames at most, so the 120 below are enough.
  const float target = start + 0.8f * 3;
  EXPECT_NEAR(MoveGroupCtrl::Instance().TargetPosition().y, target, 1e-5f);
  float last = group.Position().y;
  for (int frame = 0; frame < 120; ++frame) {
    app.Step();
    const float y = group.Position().y;
    // The group may move at most 2/60 of a unit in a frame, plus a little for rounding.
    EXPECT_LE(y - last, 2.0f / 60.0f + 1e-5f);
    EXPECT_LE(y, target + 1e-6f);
    last = y;
  }
  EXPECT_FLOAT_EQ(group.Position().y, target);
}

TEST_F(GameplayTest, TheStarsFadeInFromRoom61To90AndTheFogRecedesFromRoom21) {
  StartRun();
  auto& fog = Engine::World::Current().ActiveScene().Settings.Fog;
  const float end = fog.End;
  SceneObjectRef node(&Engine::SceneObject::Create("probe"));
  BackgroundCtrl& sky = BackgroundCtrl::Instance();
  Logic().DropSuccess(20, node);
  // Room 20 leaves the fog alone; rooms 21 and 22 then push its end out by one unit each.
  EXPECT_EQ(fog.End, end);
  Logic().DropSuccess(21, node);
  Logic().DropSuccess(22, node);
  EXPECT_EQ(fog.End, end + 2);

  Logic().DropSuccess(60, node);
  // The waits of 1.1 seconds let a fade finish before its alpha is read.
  app.StepSeconds(1.1);
  EXPECT_EQ(sky.StarrySky1()->Color.a, 0.0f);
  Logic().DropSuccess(61, node);
  app.StepSeconds(0.5);
  // Arrives while the fade to 1/30 is under way. The expected alpha is (62 - 60) / 30, so the
  // older fade must not write over it.
  Logic().DropSuccess(62, node);  // replaces the running fade
  app.StepSeconds(1.1);
  EXPECT_NEAR(sky.StarrySky1()->Color.a, 2.0f / 30.0f, 1e-5f);
  EXPECT_NEAR(sky.StarrySky2()->Color.a, 2.0f / 30.0f, 1e-5f);
  EXPECT_EQ(sky.StarrySky1()->Color.r, 1.0f) << "only the alpha changes";
  // A smaller count takes the alpha back down to 1/30, so it follows the count sent and not the
  // highest one so far.
  Logic().DropSuccess(61, node);
  app.StepSeconds(1.1);
  EXPECT_NEAR(sky.StarrySky2()->Color.a, 1.0f / 30.0f, 1e-5f);
  Logic().DropSuccess(90, node);
  app.StepSeconds(1.1);
  EXPECT_EQ(sky.StarrySky1()->Color.a, 1.0f);
  // Room 91 would come to 31/30; the alpha stays at 1.
  Logic().DropSuccess(91, node);
  app.StepSeconds(1.1);
  EXPECT_EQ(sky.StarrySky2()->Color.a, 1.0f);
}

TEST_F(GameplayTest, TheStarSkiesLeapFrogUpwardsAsTheTowerPassesThem) {
  StartRun();
  BackgroundCtrl& sky = BackgroundCtrl::Instance();
  auto y = [](Engine::SpriteRenderer* s) { return s->GetTransform().Position().y; };
  const float z = sky.StarrySky1()->GetTransform().Position().z;
  SceneObjectRef node(&Engine::SceneObject::Create("probe"));
  // The skies start at 0 and 102.4, and the upper one is the check sky. 102.0 is still below it;
  // 102.5 is above, so the lower sky jumps by two sky heights to 204.8. The count of 5 stays below
  // the range where fog and stars change.
  node->GetTransform().SetPosition({0, 102.0f, 0});
  Logic().DropSuccess(5, node);
  EXPECT_FLOAT_EQ(y(sky.StarrySky1()), 0.0f) << "not above the check sky yet";
  node->GetTransform().SetPosition({0, 102.5f, 0});
  Logic().DropSuccess(5, node);
  EXPECT_FLOAT_EQ(y(sky.StarrySky1()), 204.8f);
  EXPECT_EQ(sky.StarrySky1()->GetTransform().Position().z, z);
  EXPECT_EQ(sky.CheckSky(), sky.StarrySky1());
  // 150 is above the second sky, but the check sky is now the first one at 204.8. Passing that at
  // 205 moves the second from 102.4 to 307.2.
  node->GetTransform().SetPosition({0, 150.0f, 0});
  Logic().DropSuccess(5, node);
  EXPECT_FLOAT_EQ(y(sky.StarrySky2()), 102.4f) << "the next move waits for the moved sky";
  node->GetTransform().SetPosition({0, 205.0f, 0});
  Logic().DropSuccess(5, node);
  EXPECT_NEAR(y(sky.StarrySky2()), 307.2f, 1e-4f);
}

TEST_F(GameplayTest, TheCameraShakesVerticallyAndEndsWhereItStarted) {
  StartRun();
  Engine::Transform& camera = Find("GameCamera").GetTransform();
  const Core::Vector3 home = camera.LocalPosition();
  auto* shake = camera.GetSceneObject().GetComponent<BhvCamera>();
  ICameraLogic& cameraLogic = *Framework::GameEvent::Get<ICameraLogic>();
  cameraLogic.Shake(0.5f, 0.2f);
  bool moved = false;
  // Half a second is 30 frames, so these ten all fall within the shake.
  for (int i = 0; i < 10; ++i) {
    app.Step();
    const Core::Vector3 p = camera.LocalPosition();
    EXPECT_EQ(p.x, home.x);
    EXPECT_EQ(p.z, home.z);
    EXPECT_LE(std::fabs(p.y - home.y), 0.2f + 1e-5f);
    moved |= p.y != home.y;
  }
  EXPECT_TRUE(moved);
  // Comes in the middle of the first shake, while the camera may be displaced. The end position
  // must still be the original one, so the restart must not take the current position as its home.
  cameraLogic.Shake(0.1f, 0.05f);  // restarts with the new time and power
  // 0.1 seconds are 6 frames: still shaking after 5, over after 7. The first shake would have had
  // 20 frames left.
  app.Step(5);
  EXPECT_TRUE(shake->IsShaking());
  EXPECT_LE(std::fabs(camera.LocalPosition().y - home.y), 0.05f + 1e-5f);
  app.Step(2);
  EXPECT_FALSE(shake->IsShaking());
  EXPECT_EQ(camera.LocalPosition(), home);
  // A shake of no duration must neither start nor leave the camera displaced.
  cameraLogic.Shake(0, 0.3f);
  app.Step();
  EXPECT_FALSE(shake->IsShaking());
  EXPECT_EQ(camera.LocalPosition(), home);

  const size_t listeners = Framework::GameEvent::Dispatcher().ListenerCount(ICameraLogic_Event::Shake);
  Engine::World::Current().DestroyImmediate(camera.GetSceneObject());
  // One fewer and not zero, because the fixture's own recorder listens to Shake as well.
  EXPECT_EQ(Framework::GameEvent::Dispatcher().ListenerCount(ICameraLogic_Event::Shake), listeners - 1);
}

// Rooms outside a run: what their component reports while they fall.
TEST_F(GameplayTest, AFallingRoomReportsStrayingOnceAndNeverWhenArmedAtTheOrigin) {
  int failed = 0;
  Framework::GameEvent::AddEventListener<>(IBuildTowerLogic_Event::OnDropFailed, Core::Action([&] { ++failed; }));
  auto& res = Framework::ModuleSystem::Get<Framework::ResourceModule>();
  Engine::SceneObject* armed = res.LoadSceneObject("PF_HomeNode");
  Engine::SceneObject* origin = res.LoadSceneObject("PF_HomeNode");
  armed->GetTransform().SetPosition({50, 0, 0});
  origin->GetTransform().SetPosition({-50, 0, 0});
  armed->GetComponent<BhvHomeNode>()->SetData({50, 0, 0});
  // A start position of zero leaves the room unwatched. It falls just like the other one, yet must
  // report nothing.
  origin->GetComponent<BhvHomeNode>()->SetData(Core::Vector3::Zero());
  app.StepSeconds(0.5);
  EXPECT_EQ(failed, 0) << "held kinematic, as on the crane";
  EXPECT_TRUE(armed->GetComponent<BhvHomeNode>()->UpdatesPaused()) << "nothing to do while held";
  armed->GetComponent<Engine::Rigidbody>()->SetIsKinematic(false);
  origin->GetComponent<Engine::Rigidbody>()->SetIsKinematic(false);
  EXPECT_FALSE(armed->GetComponent<BhvHomeNode>()->UpdatesPaused()) << "released, it watches again";
  ASSERT_TRUE(app.StepUntil([&] { return failed > 0; }, 300));
  EXPECT_GT(Core::Vector3::Distance(armed->GetTransform().Position(), {50, 0, 0}), 10.0f);
  // The upper bound shows that the report comes within the first frames past 10 units.
  EXPECT_LT(Core::Vector3::Distance(armed->GetTransform().Position(), {50, 0, 0}), 10.5f) << "just over 10";
  // Both rooms keep falling, so the armed one stays beyond the limit and would be counted again if
  // it reported more than once.
  app.StepSeconds(2.0);
  EXPECT_EQ(failed, 1) << "once per arming, and never for the origin";
}

TEST_F(GameplayTest, ADroppedRoomThatComesToRestWithoutALandingFailsOneSecondLater) {
  StartRun();
  // A ground floor comes first, since a failed drop costs a life only after the first room.
  Place(0);
  Engine::SceneObject& ledge = Engine::SceneObject::Create("Ledge");
  ledge.GetTransform().SetPosition({3, 2, 0});
  // The ledge's top is at 2.2, so a room 0.8 high rests with its centre near 2.6, a fall of 0.2
  // from where it is put. The ledge is neither ground nor a room, so touching it is no landing.
  ledge.AddComponent<Engine::BoxCollider>().SetSize({2, 0.4f});
  Logic().Drop();
  SceneObjectRef room = Run().CurHomeNode();
  room->GetTransform().SetPosition({3, 2.8f, 0});
  room->GetComponent<Engine::Rigidbody>()->SetVelocity({0, 0});
  auto* node = room->GetComponent<BhvHomeNode>();
  ASSERT_TRUE(app.StepUntil([&] { return node->RestTime() > 0; }, 120));
  app.StepSeconds(0.9);
  EXPECT_EQ(Run().Steps, ESteps::Drop) << "resting on the ledge, not judged yet";
  EXPECT_EQ(Run().Hp, 3);
  // 0.9 seconds have passed since the room came to rest; 12 more frames are 0.2 seconds, enough to
  // pass the one second mark.
  ASSERT_TRUE(app.StepUntil([] { return Run().Hp == 2; }, 12));
  EXPECT_EQ(Run().Steps, ESteps::DropComplete);
  EXPECT_FALSE(room->ActiveSelf()) << "back in the pool";
}

TEST_F(GameplayTest, RealDropsLandOnTheGroundThenOnTheRoomBelowAndAFarOffRoomFalls) {
  StartRun();
  Engine::Input::Current().InjectKeyPress(SDLK_SPACE);
  ASSERT_TRUE(app.StepUntil([] { return Run().CurHomeCount == 1; }, 120)) << "the ground-floor room landed";
  SceneObjectRef first = Run().LastHomeNode();
  // The room's position is its centre, half of 0.8 above the ground.
  EXPECT_NEAR(first->GetTransform().Position().y, 0.4f, 0.05f) << "standing on the ground";
  EXPECT_TRUE(first->GetComponent<Engine::Rigidbody>()->IsKinematic());
  WaitForRoom();

  auto dropAt = [&](float offset) {
    // Drop comes first, so that the run is in its drop step and the room is released before it is
    // moved. It starts 3 units above the last room with downward speed, and the landing itself is
    // left to the physics.
    Logic().Drop();
    Engine::SceneObject& room = *Run().CurHomeNode();
    const Core::Vector3 below = Run().LastHomeNode()->GetTransform().Position();
    room.GetTransform().SetPosition({below.x + offset, below.y + 3.0f, 0});
    room.GetComponent<Engine::Rigidbody>()->SetVelocity({0, -10});
  };
  dropAt(0.1f);
  ASSERT_TRUE(app.StepUntil([] { return Run().CurHomeCount == 2; }, 120));
  EXPECT_EQ(Run().ComboCount(), 1) << "0.1 off centre is perfect";
  EXPECT_EQ(Run().LastHomeNode()->GetTransform().Parent(), &first->GetTransform());
  WaitForRoom();

  dropAt(0.55f);
  ASSERT_TRUE(app.StepUntil([] { return Run().Hp == 2; }, 300)) << "it slid off and met the ground";
  // The room that slid off is not counted.
  EXPECT_EQ(Run().CurHomeCount, 2);
}

// Layouts for the test menu; everything else from the game's own loader.
class MenuLoader final : public IUIResourceLoader {
 public:
  Engine::SceneObject* LoadSceneObject(const std::string& location, Engine::Transform* parent,
                                       const std::string& package) override {
    // Answers for the test menu alone; the windows the run opens still get their real layouts from
    // the default loader.
    if (location != "GameplayTopMenu") return _default.LoadSceneObject(location, parent, package);
    auto doc = Engine::SceneLoader::Parse(
        R"({"name": "GameplayTopMenu", "layer": 5, "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}]})",
        "menu.json");
    return &Engine::World::Current().Loader().BuildObject(doc, *doc, "menu.json", "", parent, nullptr);
  }
  // The strings are taken by value because a coroutine may outlive the caller's temporaries.
  Async::Task<Engine::Handle<Engine::SceneObject>> LoadSceneObjectAsync(std::string location, Engine::Transform* parent,
                                                                        Async::CancellationToken,
                                                                        std::string package) override {
    co_return Engine::Handle<Engine::SceneObject>(LoadSceneObject(location, parent, package));
  }

 private:
  UIResourceLoader _default;
};

TEST_F(GameplayTest, ThePrimaryActionDropsExceptUnderATopLayerMenu) {
  // Set before StartRun, as the run opens its own windows through the same loader.
  UIModule::Resource = std::make_shared<MenuLoader>();
  StartRun();
  UIModule::Instance().ShowUI<GameplayTopMenu>();
  app.Step();
  Engine::Input::Current().InjectKeyPress(SDLK_RETURN);
  app.Step(2);
  EXPECT_EQ(Run().Steps, ESteps::WaitDrop) << "the menu is open";
  UIModule::Instance().CloseUI<GameplayTopMenu>();
  // The first press was Return and this is a gamepad button: both count as the primary action, so
  // the menu alone makes the difference.
  Engine::Input::Current().InjectGamepadButton(SDL_CONTROLLER_BUTTON_A, true);
  app.Step(2);
  Engine::Input::Current().InjectGamepadButton(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(Run().Steps, ESteps::Drop);
}

TEST_F(GameplayTest, APointerGoingDownOnTheDropControlDropsOnceWithoutWaitingForTheRelease) {
  int drops = 0;
  // Counts the Drop events themselves; no run is started, so no crane or room takes part.
  Framework::GameEvent::AddEventListener<>(IBuildTowerLogic_Event::Drop, Core::Action([&] { ++drops; }));
  auto doc = Engine::SceneLoader::Parse(R"({"name": "m_btnTouch", "layer": 5,
      "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "Image"}, {"type": "DropBtnPressHandler"}]})",
                                        "touch.json");
  // Anchors from 0 to 1 with no extra size stretch the control over its whole parent, so the
  // pointer position used below lies on it.
  app.World().Loader().BuildObject(doc, *doc, "touch.json", "", UIModule::UIRoot(), nullptr);
  app.Step();
  Engine::Input::Current().InjectPointerDown({270, 480});
  app.Step();
  // Counted while the pointer is still down, so the press itself sends the drop.
  EXPECT_EQ(drops, 1);
  Engine::Input::Current().InjectPointerUp({270, 480});
  app.Step(2);
  EXPECT_EQ(drops, 1) << "release and click drop nothing";
}

}  // namespace
}  // namespace Testing
}  // namespace GameLogic
