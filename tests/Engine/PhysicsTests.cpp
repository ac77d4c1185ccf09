#include "Platform/Engine/AssetSource.h"
#include "Platform/Engine/ComponentRegistry.h"
#include "Platform/Engine/Physics/Physics.h"
#include "Platform/Engine/SceneLoader.h"
#include "Platform/Engine/World.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace Engine;

namespace {

// Remembers who it touched; an optional action runs inside the delivery.
class ContactProbe : public Component, public IContactListener {
 public:
  std::vector<Handle<SceneObject>> Others;
  std::function<void(ContactProbe&, SceneObject&)> Action;
  void OnContactBegin(SceneObject& other) override {
    Others.emplace_back(&other);
    if (Action) Action(*this, other);
  }
};

// Writes what its object's Rigidbody reports each time it is told of a change.
class BodyWatcher : public Component, public IBodyListener {
 public:
  std::vector<std::string> Heard;
  void OnBodyChanged() override {
    auto* rb = GetComponent<Rigidbody>();
    Heard.push_back(!rb                                          ? "none"
                    : !rb->HasBody()                             ? "no body"
                    : rb->GetBodyType() == BodyType::Kinematic ? "kinematic"
                                                                 : "other");
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPhysicsTypes();
    ComponentRegistry::Register<ContactProbe>("ContactProbe");
  }

  // One frame is exactly one physics step.
  Testing::TestApp app{0.02};

  SceneObject& Build(const std::string& text, Transform* parent = nullptr) {
    auto doc = SceneLoader::Parse(text, "inline.json");
    return app.World().Loader().BuildObject(doc, *doc, "inline.json", "", parent, nullptr);
  }

  SceneObject& Ground() {
    return Build(R"({"name": "Ground", "tag": "HomeGroundNode", "position": [0, -0.5, 0],
      "components": [{"type": "BoxCollider", "size": [20, 1]}, {"type": "ContactProbe"}]})");
  }

  static SceneObject& Box(const std::string& name, Core::Vector3 at, Transform* parent = nullptr) {
    SceneObject& o = SceneObject::Create(name, parent);
    o.GetTransform().SetPosition(at);
    o.AddComponent<BoxCollider>();
    o.AddComponent<Rigidbody>();
    return o;
  }
};

}  // namespace

TEST_F(PhysicsTest, BoxDroppedOnGroundReportsOneBeginToEachSide) {
  SceneObject& ground = Ground();
  SceneObject& box = Build(R"({"name": "Box", "position": [0, 3, 0], "components": [
      {"type": "BoxCollider", "size": [1, 1], "friction": 0.6},
      {"type": "Rigidbody", "bodyType": "dynamic", "mass": 2},
      {"type": "ContactProbe"}, {"type": "ContactProbe"}]})");
  std::vector<ContactProbe*> boxProbes;
  box.GetComponents(boxProbes);
  boxProbes[1]->SetEnabled(false);  // disabled listeners hear contacts too
  EXPECT_FLOAT_EQ(box.GetComponent<Rigidbody>()->Mass(), 2.0f);

  app.StepSeconds(3);

  auto* groundProbe = ground.GetComponent<ContactProbe>();
  ASSERT_EQ(groundProbe->Others.size(), 1u);
  EXPECT_EQ(groundProbe->Others[0].Get(), &box);
  ASSERT_EQ(boxProbes[0]->Others.size(), 1u);
  EXPECT_EQ(boxProbes[0]->Others[0].Get(), &ground);
  ASSERT_EQ(boxProbes[1]->Others.size(), 1u);
  EXPECT_EQ(boxProbes[1]->Others[0].Get(), &ground);
  // The dynamic body wrote its resting pose back to the transform.
  EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.03f);
  EXPECT_NEAR(box.GetTransform().Position().x, 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, KinematicChainFollowsItsSwayingParent) {
  // A crane that swings and tilts, with two kinematic rooms hanging in a chain below it.
  SceneObject& crane = SceneObject::Create("Crane");
  SceneObject& room1 = Box("Room1", {0, 0, 0}, &crane.GetTransform());
  room1.GetTransform().SetLocalPosition({0, -2, 0});
  room1.GetComponent<Rigidbody>()->SetIsKinematic(true);
  SceneObject& room2 = Box("Room2", {0, 0, 0}, &room1.GetTransform());
  room2.GetTransform().SetLocalPosition({0.3f, -1, 0});
  room2.GetComponent<Rigidbody>()->SetIsKinematic(true);
  auto* rb1 = room1.GetComponent<Rigidbody>();
  auto* rb2 = room2.GetComponent<Rigidbody>();

  Core::Vector3 lastPos2 = room2.GetTransform().Position();
  for (int frame = 0; frame < 120; ++frame) {
    float t = frame * 0.02f;
    crane.GetTransform().SetPosition({1.4f * std::sin(2.6f * t), 10 + 0.6f * std::cos(2.6f * t), 0});
    crane.GetTransform().SetLocalEulerAngles({0, 0, 8 * std::sin(1.2f * t)});
    room1.GetTransform().SetLocalEulerAngles({0, 0, 3 * std::sin(1.2f * t)});
    app.Step();
    for (auto [room, rb] : {std::pair{&room1, rb1}, std::pair{&room2, rb2}}) {
      Core::Vector3 p = room->GetTransform().Position();
      ASSERT_NEAR(rb->BodyPosition().x, p.x, 1e-3f) << "frame " << frame;
      ASSERT_NEAR(rb->BodyPosition().y, p.y, 1e-3f) << "frame " << frame;
      float expected = room->GetTransform().Rotation().EulerAngles().z;
      float diff = std::remainder(rb->BodyRotation() - expected, 360.0f);
      ASSERT_NEAR(diff, 0.0f, 0.05f) << "frame " << frame;
    }
    if (frame > 0) {
      // Followed by velocity, so that dynamic bodies it meets are pushed.
      Core::Vector3 p2 = room2.GetTransform().Position();
      Core::Vector3 expectedV = (p2 - lastPos2) / 0.02f;
      ASSERT_NEAR(rb2->Velocity().x, expectedV.x, 1e-2f);
      ASSERT_NEAR(rb2->Velocity().y, expectedV.y, 1e-2f);
    }
    lastPos2 = room2.GetTransform().Position();
  }
  // A jump far away (a pooled room taken to the crane) is a placement, not a sweep.
  room1.GetTransform().SetParent(nullptr);
  room1.GetTransform().SetPosition({0, -1000, 0});
  app.Step();
  EXPECT_NEAR(rb1->BodyPosition().y, -1000.0f, 1e-3f);
  EXPECT_EQ(rb1->Velocity(), Core::Vector3::Zero());
}

TEST_F(PhysicsTest, ContactHandlersMayChangeBodyTypesAndDestroyObjects) {
  Ground();
  SceneObject& a = Box("A", {0, 2, 0});
  SceneObject& b = Box("B", {0, 5, 0});
  SceneObject& c = Box("C", {4, 2, 0});
  auto* rbA = a.GetComponent<Rigidbody>();
  auto* rbB = b.GetComponent<Rigidbody>();
  int aBegins = 0;
  // A freezes where it lands.
  a.AddComponent<ContactProbe>().Action = [&](ContactProbe&, SceneObject&) {
    ++aBegins;
    if (aBegins == 1) rbA->SetIsKinematic(true);
  };
  // B, landing on the frozen A, frees A and freezes itself.
  b.AddComponent<ContactProbe>().Action = [&](ContactProbe&, SceneObject& other) {
    if (&other != &a) return;
    rbA->SetIsKinematic(false);
    rbA->SetVelocity({0, 0, 0});
    rbB->SetIsKinematic(true);
  };
  // C disappears at once on touching the ground.
  c.AddComponent<ContactProbe>().Action = [&](ContactProbe& self, SceneObject&) {
    DestroyImmediate(self.GetSceneObject());
  };
  size_t bodiesBefore = PhysicsWorld::Current().BodyCount();

  app.StepSeconds(3);

  EXPECT_FALSE(rbA->IsKinematic());
  EXPECT_TRUE(rbB->IsKinematic());
  EXPECT_GT(rbA->Mass(), 0.0f);  // dynamic again
  EXPECT_NEAR(a.GetTransform().Position().y, 0.5f, 0.03f);
  float bY = b.GetTransform().Position().y;
  EXPECT_GT(bY, 1.3f);  // B stayed where it met A
  app.StepSeconds(1);
  EXPECT_FLOAT_EQ(b.GetTransform().Position().y, bY);
  EXPECT_NEAR(rbB->BodyPosition().y, bY, 1e-4f);
  EXPECT_EQ(PhysicsWorld::Current().BodyCount(), bodiesBefore - 1);
}

TEST_F(PhysicsTest, VelocityRoundTripsBeforeAndAfterTheBodyExists) {
  SceneObject& box = Box("Box", {0, 0, 0});
  auto* rb = box.GetComponent<Rigidbody>();
  rb->SetGravityScale(0);
  rb->SetVelocity({3, 4, 7});
  EXPECT_EQ(rb->Velocity(), Core::Vector3(3, 4, 0));
  rb->SetAngularVelocity(90);
  EXPECT_NEAR(rb->AngularVelocity(), 90.0f, 1e-3f);

  // Set on an object that has not been active yet: kept and applied when the body is made.
  SceneObject& later = SceneObject::Create("Later");
  later.SetActive(false);
  later.GetTransform().SetPosition({0, 10, 0});
  later.AddComponent<BoxCollider>();
  auto& rbLater = later.AddComponent<Rigidbody>();
  rbLater.SetGravityScale(0);
  rbLater.SetVelocity({1, -2, 0});
  EXPECT_FALSE(rbLater.HasBody());
  EXPECT_EQ(rbLater.Velocity(), Core::Vector3(1, -2, 0));
  later.SetActive(true);
  EXPECT_TRUE(rbLater.HasBody());
  EXPECT_EQ(rbLater.Velocity(), Core::Vector3(1, -2, 0));

  app.Step(50);  // one second
  EXPECT_NEAR(box.GetTransform().Position().x, 3.0f, 1e-3f);
  EXPECT_NEAR(box.GetTransform().Position().y, 4.0f, 1e-3f);
  EXPECT_NEAR(later.GetTransform().Position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(later.GetTransform().Position().y, 8.0f, 1e-3f);
}

TEST_F(PhysicsTest, StackedBoxesComeToRest) {
  Ground();
  std::vector<SceneObject*> boxes;
  for (int i = 0; i < 4; ++i) boxes.push_back(&Box("Box" + std::to_string(i), {0, 0.6f + 1.1f * i, 0}));
  app.StepSeconds(4);
  for (int i = 0; i < 4; ++i) {
    Core::Vector3 p = boxes[i]->GetTransform().Position();
    auto* rb = boxes[i]->GetComponent<Rigidbody>();
    EXPECT_NEAR(p.y, 0.5f + i, 0.01f) << "box " << i;
    EXPECT_NEAR(p.x, 0.0f, 1e-3f) << "box " << i;
    EXPECT_LT(rb->Velocity().Magnitude(), 0.01f) << "box " << i;
  }
}

TEST_F(PhysicsTest, InactiveObjectsAreOutOfTheWorldAndDestroyedOnesLeaveIt) {
  Ground();
  SceneObject& box = Box("Box", {0, 3, 0});
  size_t bodies = PhysicsWorld::Current().BodyCount();
  box.SetActive(false);
  app.StepSeconds(1);
  EXPECT_FLOAT_EQ(box.GetTransform().Position().y, 3.0f);

  // Moved while parked, it comes back where its transform is.
  box.GetTransform().SetPosition({5, 2, 0});
  box.SetActive(true);
  app.StepSeconds(2);
  EXPECT_NEAR(box.GetTransform().Position().x, 5.0f, 1e-3f);
  EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.03f);

  Destroy(box);
  app.Step();
  EXPECT_EQ(PhysicsWorld::Current().BodyCount(), bodies - 1);
}

TEST_F(PhysicsTest, GravityComesFromTheActiveSceneAndIsReadAgainOnChange) {
  Testing::TempDir dir;
  std::ofstream(dir.File("Moon.scene.json")) << R"({"settings": {"gravity": [0, -1.62]}, "objects": [
      {"name": "Rock", "position": [0, 10, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}]})";
  app.World().SetAssetSource(std::make_shared<DirectoryAssetSource>(dir.Path()));

  SceneObject& box = Box("Box", {0, 0, 0});
  app.World().ActiveScene().Settings.Gravity = {2, 0};
  app.Step(50);
  EXPECT_NEAR(PhysicsWorld::Current().Gravity().x, 2.0f, 1e-6f);
  EXPECT_NEAR(box.GetTransform().Position().x, 1.0f, 0.05f);  // ½·2·1²
  EXPECT_NEAR(box.GetTransform().Position().y, 0.0f, 1e-4f);

  app.World().LoadSceneNow("Moon");
  app.Step(50);
  EXPECT_NEAR(PhysicsWorld::Current().Gravity().y, -1.62f, 1e-6f);
  SceneObject* rock = app.World().Find("Rock");
  ASSERT_NE(rock, nullptr);
  EXPECT_NEAR(rock->GetTransform().Position().y, 10 - 0.81f, 0.05f);
}

TEST_F(PhysicsTest, BoxRidesAMovingTiltedKinematicPlatformWithOneContact) {
  // The platform hangs under a tilted, moving parent: its shape must not be remade every
  // step (that would restart the contact and report it again and again).
  SceneObject& carrier = SceneObject::Create("Carrier");
  SceneObject& platform = Box("Platform", {0, 0, 0}, &carrier.GetTransform());
  platform.GetComponent<Rigidbody>()->SetIsKinematic(true);
  platform.GetComponent<BoxCollider>()->SetSize({4, 0.5f});
  SceneObject& box = Box("Box", {0, 1.5f, 0});
  auto& probe = box.AddComponent<ContactProbe>();
  float landedX = 0;
  for (int frame = 0; frame < 150; ++frame) {
    carrier.GetTransform().SetPosition({0.01f * frame, 0, 0});  // 0.5 units per second
    carrier.GetTransform().SetLocalEulerAngles({0, 0, 3 + std::sin(0.05f * frame)});
    app.Step();
    if (frame == 49) landedX = box.GetTransform().Position().x;
  }
  EXPECT_EQ(probe.Others.size(), 1u);
  // Carried along by friction: the platform moved 1.0 since frame 49, the box with it.
  EXPECT_NEAR(box.GetTransform().Position().x - landedX, 1.0f, 0.05f);
}

TEST_F(PhysicsTest, ShapesFollowTheTransformScale) {
  Ground();
  SceneObject& box = Box("Box", {0, 0.6f, 0});
  app.StepSeconds(1);
  EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.01f);
  box.GetTransform().SetLocalScale({2, 2, 1});
  box.GetTransform().SetPosition({0, 1.1f, 0});
  app.StepSeconds(1);
  EXPECT_NEAR(box.GetTransform().Position().y, 1.0f, 0.01f);
}

// What a behaviour that pauses while its body is held relies on: every change of what the
// Rigidbody reports is told at once, the Rigidbody's going included.
TEST_F(PhysicsTest, BodyListenersHearEachChangeOfTheirRigidbodyAtOnce) {
  SceneObject& o = SceneObject::Create("o");
  o.SetActive(false);
  auto& watcher = o.AddComponent<BodyWatcher>();
  auto& rb = o.AddComponent<Rigidbody>();
  rb.SetIsKinematic(true);
  EXPECT_EQ(watcher.Heard, (std::vector<std::string>{"no body"})) << "a type set before the body exists";
  o.SetActive(true);
  EXPECT_EQ(watcher.Heard.back(), "kinematic") << "the body made";
  watcher.Heard.clear();
  rb.SetIsKinematic(false);
  rb.SetIsKinematic(false);
  EXPECT_EQ(watcher.Heard, (std::vector<std::string>{"other"})) << "once per real change";
  rb.SetEnabled(false);
  rb.SetEnabled(true);
  EXPECT_EQ(watcher.Heard.size(), 3u);
  watcher.Heard.clear();
  World::Current().Destroy(rb);
  EXPECT_EQ(watcher.Heard, (std::vector<std::string>{"none"})) << "no longer found from the moment Destroy is called";
  app.Step();
  EXPECT_EQ(o.GetComponent<Rigidbody>(), nullptr);
  EXPECT_EQ(watcher.Heard.back(), "none");
}

// A step looks only at the bodies that changed since the last; each way a body can change
// while it has been left alone must still reach it.
TEST_F(PhysicsTest, BodiesLeftAloneStillFollowEveryChangeMadeToThem) {
  SceneObject& base = SceneObject::Create("Base");
  SceneObject& held = Box("Held", {0, 5, 0}, &base.GetTransform());
  auto* rbHeld = held.GetComponent<Rigidbody>();
  rbHeld->SetIsKinematic(true);
  SceneObject& faller = Box("Faller", {10, 50, 0});
  auto* rbFaller = faller.GetComponent<Rigidbody>();
  app.Step(60);
  EXPECT_TRUE(rbHeld->IsSleeping()) << "idle long enough to sleep";

  // An ancestor without a body moves.
  base.GetTransform().SetPosition({0.5f, 0, 0});
  app.Step();
  EXPECT_NEAR(rbHeld->BodyPosition().x, 0.5f, 1e-4f);
  app.Step();
  EXPECT_EQ(rbHeld->Velocity(), Core::Vector3::Zero()) << "and stops once the ancestor does";

  // A velocity set by code on a kinematic body lasts only until the next step.
  rbHeld->SetVelocity({5, 0, 0});
  rbHeld->SetAngularVelocity(90);
  app.Step();
  EXPECT_NEAR(rbHeld->BodyPosition().x, 0.5f, 1e-4f);
  EXPECT_EQ(rbHeld->Velocity(), Core::Vector3::Zero());
  EXPECT_EQ(rbHeld->AngularVelocity(), 0.0f);

  // A falling body made kinematic stops where it is.
  ASSERT_LT(rbFaller->Velocity().y, -1.0f);
  rbFaller->SetIsKinematic(true);
  app.Step();
  const Core::Vector2 stopped = rbFaller->BodyPosition();
  app.Step(3);
  EXPECT_EQ(rbFaller->BodyPosition().y, stopped.y);
  EXPECT_EQ(rbFaller->Velocity(), Core::Vector3::Zero());

  // Moved while inactive: placed there when it comes back.
  held.SetActive(false);
  app.Step();
  held.GetTransform().SetPosition({-3, 7, 0});
  app.Step();
  held.SetActive(true);
  app.Step();
  EXPECT_NEAR(rbHeld->BodyPosition().x, -3.0f, 1e-4f);
  EXPECT_NEAR(rbHeld->BodyPosition().y, 7.0f, 1e-4f);
  EXPECT_EQ(rbHeld->Velocity(), Core::Vector3::Zero()) << "placed, not swept";
}
