// Rigid-body physics in the x-y plane (Box2D underneath).
//
// The physics world is an application service, made the first time a Rigidbody or a
// BoxCollider wakes up. It steps at the PhysicsStep phase of every fixed step (0.02 s
// of game time, see Application.h), with the gravity of the active scene
// (SceneSettings::Gravity, re-read every step so a scene change or a change at run time
// applies at the next step). One fixed step, in this order:
//   1. bodies take their placement from their transforms: a kinematic body moves to its
//      transform's world position and z-rotation during the step (velocity set so that
//      it arrives; a jump of more than kTeleportDistance is a teleport instead); a static
//      or dynamic body whose transform was moved by code is placed there (a dynamic one
//      keeps its velocity);
//      bodies whose transforms did not change are not looked at (transforms tell their
//      body when they go stale), so a tall still tower costs nothing here;
//   2. the Box2D step; contacts that begin are only recorded;
//   3. every awake dynamic body writes its pose back to its transform;
//   4. the recorded contact begins are delivered to the IContactListener components of
//      both objects (see ContactListener.h);
//   5. world changes that had to wait for the step to end are applied.
// Nothing user-written runs inside the Box2D step, so handlers may change body types,
// velocities, parents and positions, create and destroy objects: they run after it.
//
// Each scene object with physics components has one body. Its type is its Rigidbody's
// (static when it has none); its shapes are its enabled BoxColliders. The body is
// disabled while the object is inactive and goes when its last physics component is
// destroyed.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Transform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class b2World;
class b2Body;
class b2Fixture;

namespace Engine {

class SceneObject;
class Rigidbody;
class BoxCollider;
class ContactRecorder;
class PhysicsWorld;

namespace Detail {
// The body of one scene object and the physics components that shape it.
struct PhysicsBody final : Transform::Watcher {
  PhysicsWorld* Physics = nullptr;
  SceneObject* Object = nullptr;  // valid while any member component lives
  b2Body* Body = nullptr;
  Rigidbody* Rb = nullptr;
  std::vector<BoxCollider*> Colliders;
  uint64_t SyncedStamp = 0;  // transform stamp the body last agreed with
  bool Teleport = true;      // place, do not sweep, at the next sync
  bool Queued = false;       // in PhysicsWorld::_toSync
  size_t Index = 0;          // position in PhysicsWorld::_bodies
  void OnTransformChanged() override;
};
}  // namespace Detail

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The physics world of the current application, made on first use.
  static PhysicsWorld& Current();
  // The existing one, or nullptr (never creates).
  static PhysicsWorld* TryCurrent();

  // One fixed step as described above; the PhysicsStep hook calls it with the fixed step.
  void Step(float deltaTime);

  // True only inside the Box2D step (and its callbacks).
  bool IsLocked() const;
  // Runs `change` now, or right after the step when the world is locked.
  void RunWhenUnlocked(std::function<void()> change);

  Core::Vector2 Gravity() const;
  size_t BodyCount() const { return _bodies.size(); }
  uint64_t StepCount() const { return _stepCount; }
  // Contact begins delivered since the world was made (tests, statistics).
  uint64_t ContactBeginCount() const { return _contactBegins; }

  // A kinematic body that would move further than this in one step is placed instead
  // (a pooled room taken from its parking place to the crane must not sweep the tower).
  static constexpr float kTeleportDistance = 2.0f;

  // Starts the Box2D world afresh with the same bodies, made in the order of the scene
  // hierarchy: what happens next no longer depends on the bodies that came and went
  // before (Box2D's solving order follows its lists and proxy ids). Run replays call it
  // where a run starts. Not inside the step.
  void Restart();

 private:
  friend class Rigidbody;
  friend class BoxCollider;
  friend class ContactRecorder;
  friend struct Detail::PhysicsBody;

  // Members join in Awake and leave in OnDestroy.
  Detail::PhysicsBody& Join(SceneObject& object);
  void Leave(Detail::PhysicsBody& body);
  // Type, mass and flags from the Rigidbody (static without one).
  void ApplyRigidbody(Detail::PhysicsBody& body);
  // Enabled while the object is active in the hierarchy.
  void RefreshEnabled(Detail::PhysicsBody& body);
  // Mass override after shapes or type changed.
  void ApplyMass(Detail::PhysicsBody& body);

  // A body the next sync must look at: it moved, is to be placed, or is a kinematic body
  // still moving. The others would agree with their transforms already.
  void Queue(Detail::PhysicsBody& body);
  void SyncFromTransforms(float deltaTime);
  // False once the body agrees with its transform and needs no further look.
  bool SyncBody(Detail::PhysicsBody& body, float deltaTime);
  void WriteBackToTransforms();
  void DeliverContacts();
  void RunDeferred();
  void RecordBegin(b2Fixture* a, b2Fixture* b);

  std::unique_ptr<b2World> _world;
  std::unique_ptr<ContactRecorder> _recorder;
  std::vector<std::unique_ptr<Detail::PhysicsBody>> _bodies;
  std::vector<Detail::PhysicsBody*> _toSync;
  std::unordered_map<const SceneObject*, Detail::PhysicsBody*> _byObject;
  std::vector<std::pair<Handle<SceneObject>, Handle<SceneObject>>> _begins;
  std::unordered_set<uint64_t> _beginKeys;  // one begin per object pair per step
  std::vector<std::function<void()>> _deferred;
  uint32_t _hook = 0;
  uint64_t _stepCount = 0;
  uint64_t _contactBegins = 0;
  bool _locked = false;
};

}  // namespace Engine
