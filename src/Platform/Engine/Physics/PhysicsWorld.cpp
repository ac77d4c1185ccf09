/*
 * Runs a Box2D world alongside the scene. Each step pushes queued transform changes into the
 * bodies, simulates, writes the poses of awake dynamic bodies back, and then tells components
 * which contacts began. A scene object has one body, shared by its Rigidbody and colliders and
 * freed when the last of them leaves. Transforms queue their body through a watcher, so a sync
 * skips bodies that nothing has touched. During the simulation changes are deferred and contacts
 * only recorded; both are handled once the lock is off.
 */
#include "Platform/Engine/Physics/PhysicsWorld.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Physics/BoxCollider.h"
#include "Platform/Engine/Physics/ContactListener.h"
#include "Platform/Engine/Physics/Rigidbody.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/World.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace Engine {

using Detail::PhysicsBody;

namespace {

struct Pose {
  b2Vec2 Position;
  float Angle = 0;  // radians
  Core::Vector2 Scale{1, 1};
};

// The 2D pose of a transform: x-y of the world position, the angle of the world x axis.
Pose PoseOf(const Transform& t) {
  const Core::Matrix4x4& m = t.LocalToWorld();
  Core::Vector3 p = m.GetPosition();
  Core::Vector3 ax = m.MultiplyVector({1, 0, 0});
  Core::Vector3 ay = m.MultiplyVector({0, 1, 0});
  Pose pose;
  pose.Position.Set(p.x, p.y);
  // A quarter turn sends the x axis to (0, 1), and atan2(1, 0) gives pi/2; the length of the axis
  // does not matter.
  pose.Angle = std::atan2(ax.y, ax.x);
  // Measured as in BoxCollider::Rebuild, so that SameScale compares like with like.
  pose.Scale = {ax.Magnitude(), ay.Magnitude()};
  return pose;
}

// Scale read from a rotated matrix wobbles in the last bits; remaking a shape drops its
// contacts, so only a real change of scale counts.
bool SameScale(Core::Vector2 a, Core::Vector2 b) {
  // The tolerance is relative to b: near a scale of 2 a difference of about 0.0002 passes, while a
  // b of 0 matches only an exact 0.
  return std::fabs(a.x - b.x) <= 1e-4f * std::fabs(b.x) && std::fabs(a.y - b.y) <= 1e-4f * std::fabs(b.y);
}

// Brings an angle into the range from -pi to pi, so that a turn takes the short way: 3pi/2 plus pi
// is 5pi/2, fmod leaves pi/2, and taking pi off again gives -pi/2.
float WrapAngle(float radians) {
  constexpr float twoPi = 2.0f * Core::Mathf::Pi;
  radians = std::fmod(radians + Core::Mathf::Pi, twoPi);
  // fmod keeps the sign of its first argument, so a negative remainder is lifted by a full turn.
  if (radians < 0) radians += twoPi;
  return radians - Core::Mathf::Pi;
}

b2BodyType ToB2(BodyType type) {
  switch (type) {
    case BodyType::Dynamic:
      return b2_dynamicBody;
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
  }
  return b2_staticBody;
}

// The user data is the PhysicsBody that Join and Restart store when they create the b2Body.
PhysicsBody* BodyOf(b2Fixture* f) { return reinterpret_cast<PhysicsBody*>(f->GetBody()->GetUserData().pointer); }

}  // namespace

// Records begins only: Box2D is locked here, so nothing may be changed.
class ContactRecorder final : public b2ContactListener {
 public:
  explicit ContactRecorder(PhysicsWorld& world) : _world(world) {}
  void BeginContact(b2Contact* contact) override { _world.RecordBegin(contact->GetFixtureA(), contact->GetFixtureB()); }

 private:
  PhysicsWorld& _world;
};

PhysicsWorld::PhysicsWorld() {
  // Only a starting value: Step replaces it with the active scene's gravity when the two differ.
  _world = std::make_unique<b2World>(b2Vec2(0.0f, -9.81f));
  _recorder = std::make_unique<ContactRecorder>(*this);
  _world->SetContactListener(_recorder.get());
  _hook = Application::Current().AddHook(FramePhase::PhysicsStep, [this] { Step(Time::FixedDeltaTime()); });
}

PhysicsWorld::~PhysicsWorld() {
  // The hook captures this, so it must not outlive the world. The application itself may already
  // be gone.
  if (auto* app = Application::TryCurrent()) app->RemoveHook(_hook);
  // Components still pointing here (none after the world was torn down) lose their body.
  for (auto& pb : _bodies) {
    // The transform, the Rigidbody and the colliders hold raw pointers to a body that is about to
    // be freed.
    pb->Object->GetTransform().SetWatcher(nullptr);
    if (pb->Rb) pb->Rb->_body = nullptr;
    for (BoxCollider* c : pb->Colliders) {
      c->_body = nullptr;
      c->_fixture = nullptr;
    }
  }
  _world->SetContactListener(nullptr);
  _world.reset();
}

PhysicsWorld& PhysicsWorld::Current() { return Application::Current().Service<PhysicsWorld>(); }

PhysicsWorld* PhysicsWorld::TryCurrent() {
  auto* app = Application::TryCurrent();
  return app ? app->TryService<PhysicsWorld>() : nullptr;
}

bool PhysicsWorld::IsLocked() const { return _locked || _world->IsLocked(); }

void PhysicsWorld::RunWhenUnlocked(std::function<void()> change) {
  if (IsLocked()) {
    _deferred.push_back(std::move(change));
  } else {
    change();
  }
}

Core::Vector2 PhysicsWorld::Gravity() const {
  b2Vec2 g = _world->GetGravity();
  return {g.x, g.y};
}

PhysicsBody& PhysicsWorld::Join(SceneObject& object) {
  if (auto it = _byObject.find(&object); it != _byObject.end()) return *it->second;
  // Box2D cannot create bodies while locked, and the caller needs the reference at once, so this
  // cannot be deferred like a shape change.
  if (IsLocked()) throw std::logic_error("A physics body cannot be made during the physics step");
  auto pb = std::make_unique<PhysicsBody>();
  pb->Physics = this;
  pb->Object = &object;
  Pose pose = PoseOf(object.GetTransform());
  b2BodyDef def;
  // Static until ApplyRigidbody gives it a Rigidbody's type.
  def.type = b2_staticBody;
  def.position = pose.Position;
  def.angle = pose.Angle;
  def.enabled = object.ActiveInHierarchy();
  // The address stays valid when _bodies is reordered or grows, because the vector holds pointers
  // and not the bodies themselves.
  def.userData.pointer = reinterpret_cast<uintptr_t>(pb.get());
  pb->Body = _world->CreateBody(&def);
  pb->Index = _bodies.size();
  PhysicsBody& ref = *pb;
  _byObject[&object] = &ref;
  _bodies.push_back(std::move(pb));
  object.GetTransform().SetWatcher(&ref);
  Queue(ref);
  return ref;
}

void Detail::PhysicsBody::OnTransformChanged() { Physics->Queue(*this); }

void PhysicsWorld::Queue(PhysicsBody& body) {
  // The flag keeps a body from being listed twice, and tells Leave whether there is an entry to
  // remove.
  if (body.Queued) return;
  body.Queued = true;
  _toSync.push_back(&body);
}

void PhysicsWorld::Leave(PhysicsBody& body) {
  // Callers detach themselves first; the body stays while a Rigidbody or another collider still
  // uses it.
  if (body.Rb || !body.Colliders.empty()) return;
  body.Object->GetTransform().SetWatcher(nullptr);
  // An entry left behind would dangle at the next sync.
  if (body.Queued) std::erase(_toSync, &body);
  _world->DestroyBody(body.Body);
  _byObject.erase(body.Object);
  size_t index = body.Index;
  // The last body fills the gap, so nothing else shifts: freeing index 1 of 4 moves the body at 3
  // to 1 and corrects its Index. This changes the body order, which Restart sorts again.
  if (index != _bodies.size() - 1) {
    std::swap(_bodies[index], _bodies.back());
    _bodies[index]->Index = index;
  }
  _bodies.pop_back();  // frees `body`
}

// Brings the b2Body in line with the Rigidbody's fields; without a Rigidbody the body becomes
// static.
void PhysicsWorld::ApplyRigidbody(PhysicsBody& pb) {
  b2Body* body = pb.Body;
  Rigidbody* rb = pb.Rb;
  b2BodyType type = rb ? ToB2(rb->_type) : b2_staticBody;
  // SetType drops the body's contacts; touching pairs begin again at the next step.
  if (body->GetType() != type) body->SetType(type);
  // A body made kinematic keeps its velocity until a sync stops it.
  Queue(pb);
  if (rb) {
    body->SetGravityScale(rb->_gravityScale);
    body->SetFixedRotation(rb->_fixedRotation);
    body->SetLinearDamping(rb->_linearDamping);
    body->SetAngularDamping(rb->_angularDamping);
  }
  // Comes last because SetType and SetFixedRotation can make Box2D recompute the mass from the
  // fixtures.
  ApplyMass(pb);
}

void PhysicsWorld::ApplyMass(PhysicsBody& pb) {
  b2Body* body = pb.Body;
  // With a _mass of 0 or less, the mass Box2D derives from the fixtures' densities stays in force.
  if (!pb.Rb || pb.Rb->_mass <= 0 || body->GetType() != b2_dynamicBody) return;
  // Starts from the fixtures again, so that the factor is measured against the shapes and not
  // against a mass set earlier.
  body->ResetMassData();
  b2MassData md;
  body->GetMassData(&md);
  // Inertia grows with mass for the same shape: fixtures weighing 2 with an inertia of 0.5, and a
  // _mass of 6, give a factor of 3 and an inertia of 1.5.
  float factor = md.mass > 0 ? pb.Rb->_mass / md.mass : 1.0f;
  md.mass = pb.Rb->_mass;
  md.I *= factor;
  body->SetMassData(&md);
}

void PhysicsWorld::RefreshEnabled(PhysicsBody& pb) {
  bool on = pb.Object->ActiveInHierarchy();
  if (pb.Body->IsEnabled() == on) return;
  pb.Body->SetEnabled(on);
  // The object may have been moved anywhere while it was inactive.
  if (on) {
    // Makes a kinematic body jump to its new place, where it would otherwise be given a velocity
    // towards it.
    pb.Teleport = true;
    Queue(pb);
  }
}

void PhysicsWorld::Step(float deltaTime) {
  // SyncBody divides by the step length, so it must be above zero.
  if (deltaTime <= 0) return;
  Core::Vector2 g = World::Current().ActiveScene().Settings.Gravity;
  b2Vec2 gravity(g.x, g.y);
  if (_world->GetGravity() != gravity) _world->SetGravity(gravity);

  // Runs before the lock is set, because a change of scale rebuilds fixtures, and that would be
  // deferred while locked.
  SyncFromTransforms(deltaTime);
  _locked = true;
  // 8 velocity and 3 position iterations of the solver.
  _world->Step(deltaTime, 8, 3);
  _locked = false;
  ++_stepCount;
  // Changes held back during the simulation take effect before the contact handlers run.
  RunDeferred();
  WriteBackToTransforms();
  DeliverContacts();
  RunDeferred();
}

// Moves the bodies into a fresh b2World, created in scene order. Joining and leaving shuffle
// _bodies, and Box2D's results depend on order, so this puts bodies of loaded scenes back in
// hierarchy order. Contacts are not carried over: pairs that still touch begin again.
void PhysicsWorld::Restart() {
  if (IsLocked()) throw std::logic_error("The physics world cannot restart during the physics step");
  std::unordered_map<const SceneObject*, size_t> order;
  std::vector<const Transform*> stack;
  std::vector<Scene*> scenes = World::Current().LoadedScenes();
  // Pushed in reverse, so that popping yields scenes and roots in order and each parent before its
  // children: a root with children B and C ranks 0, B 1 (then B's own children), and C after them.
  for (auto scene = scenes.rbegin(); scene != scenes.rend(); ++scene)
    for (auto it = (*scene)->Roots().rbegin(); it != (*scene)->Roots().rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    order.emplace(&t->GetSceneObject(), order.size());
    const auto& kids = t->Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  auto rank = [&order](const std::unique_ptr<PhysicsBody>& pb) {
    auto it = order.find(pb->Object);
    // Bodies whose object is in no loaded scene go last, and the stable sort keeps their order
    // among themselves.
    return it == order.end() ? SIZE_MAX : it->second;
  };
  std::stable_sort(_bodies.begin(), _bodies.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });

  auto fresh = std::make_unique<b2World>(_world->GetGravity());
  fresh->SetContactListener(_recorder.get());
  for (size_t i = 0; i < _bodies.size(); ++i) {
    PhysicsBody& pb = *_bodies[i];
    // Leave and SyncFromTransforms rely on Index matching the position in _bodies, which the sort
    // has changed.
    pb.Index = i;
    b2Body* old = pb.Body;
    b2BodyDef def;
    def.type = old->GetType();
    def.position = old->GetPosition();
    def.angle = old->GetAngle();
    def.linearVelocity = old->GetLinearVelocity();
    def.angularVelocity = old->GetAngularVelocity();
    def.linearDamping = old->GetLinearDamping();
    def.angularDamping = old->GetAngularDamping();
    def.allowSleep = old->IsSleepingAllowed();
    def.awake = old->IsAwake();
    def.fixedRotation = old->IsFixedRotation();
    def.bullet = old->IsBullet();
    def.enabled = old->IsEnabled();
    def.gravityScale = old->GetGravityScale();
    def.userData.pointer = reinterpret_cast<uintptr_t>(&pb);
    b2Body* body = fresh->CreateBody(&def);
    for (BoxCollider* c : pb.Colliders) {
      if (!c->_fixture) continue;
      b2FixtureDef fd;
      // CreateFixture clones the shape, so the old fixture can lend its own; it lives until the
      // old world is freed below.
      fd.shape = c->_fixture->GetShape();
      fd.friction = c->_fixture->GetFriction();
      fd.restitution = c->_fixture->GetRestitution();
      fd.restitutionThreshold = c->_fixture->GetRestitutionThreshold();
      fd.density = c->_fixture->GetDensity();
      fd.isSensor = c->_fixture->IsSensor();
      fd.filter = c->_fixture->GetFilterData();
      c->_fixture = body->CreateFixture(&fd);
    }
    // Creating the fixtures computed the mass from their densities; the old data, which may carry
    // a Rigidbody's mass, is put back.
    if (def.type == b2_dynamicBody) {
      b2MassData md;
      old->GetMassData(&md);
      body->SetMassData(&md);
    }
    pb.Body = body;
    // Placed again from its transform at the next step, whatever it was before.
    pb.Teleport = true;
    Queue(pb);
  }
  _world->SetContactListener(nullptr);
  _world = std::move(fresh);  // frees the old bodies
  // Begins recorded in the old world are dropped, since the fresh one reports touching pairs anew.
  _begins.clear();
  _beginKeys.clear();
}

void PhysicsWorld::SyncFromTransforms(float deltaTime) {
  // Only the queued bodies, in body order as a full pass would visit them (Box2D's results
  // depend on the order of the changes); the others are unchanged and would be left alone.
  std::vector<PhysicsBody*> bodies;
  // Emptied before the work starts, so a body queued during the pass waits for the next step and
  // does not alter the list being walked.
  bodies.swap(_toSync);
  std::sort(bodies.begin(), bodies.end(), [](const PhysicsBody* a, const PhysicsBody* b) { return a->Index < b->Index; });
  // Cleared for the whole batch first, or Queue would ignore a body that has to come back.
  for (PhysicsBody* pb : bodies) pb->Queued = false;
  // A collider rebuild never adds or removes bodies.
  for (PhysicsBody* pb : bodies)
    if (SyncBody(*pb, deltaTime)) Queue(*pb);
}

// Brings one body in line with its transform; true means it needs another sync even if the
// transform does not change again.
bool PhysicsWorld::SyncBody(PhysicsBody& pb, float deltaTime) {
  b2Body* body = pb.Body;
  // Looked at again once enabled (it is then placed anew).
  if (!body->IsEnabled()) return false;
  const Transform& t = pb.Object->GetTransform();
  uint64_t stamp = t.ChangeStamp();
  bool moved = stamp != pb.SyncedStamp || pb.Teleport;
  if (moved) {
    Pose pose = PoseOf(t);
    for (BoxCollider* c : pb.Colliders)
      if (c->_fixture && !SameScale(c->_builtScale, pose.Scale)) c->Rebuild();
    if (body->GetType() == b2_kinematicBody) {
      b2Vec2 delta = pose.Position - body->GetPosition();
      if (pb.Teleport || delta.Length() > kTeleportDistance) {
        body->SetTransform(pose.Position, pose.Angle);
        // Velocity left from an earlier move would carry the body past the place it was just put.
        body->SetLinearVelocity(b2Vec2_zero);
        body->SetAngularVelocity(0);
      } else {
        // Arrive exactly at the end of the step, so dynamic bodies feel the motion.
        body->SetLinearVelocity((1.0f / deltaTime) * delta);
        // Turning from 170 to -170 degrees is a difference of -340, wrapped to +20; over a step of
        // 0.02 s that is 1000 degrees a second forwards, not a long spin back.
        body->SetAngularVelocity(WrapAngle(pose.Angle - body->GetAngle()) / deltaTime);
      }
    } else {
      body->SetTransform(pose.Position, pose.Angle);
      // SetTransform does not wake a body, so one that slept would hang in the air at its new
      // place.
      if (body->GetType() == b2_dynamicBody) body->SetAwake(true);
    }
  } else if (body->GetType() == b2_kinematicBody) {
    // Standing still: exact zeros let the body and whatever rests on it sleep.
    if (body->GetLinearVelocity() != b2Vec2_zero) body->SetLinearVelocity(b2Vec2_zero);
    if (body->GetAngularVelocity() != 0) body->SetAngularVelocity(0);
  }
  pb.SyncedStamp = stamp;
  pb.Teleport = false;
  // A kinematic body sent moving is stopped at the next sync unless it moves on.
  return body->GetType() == b2_kinematicBody &&
         (body->GetLinearVelocity() != b2Vec2_zero || body->GetAngularVelocity() != 0);
}

void PhysicsWorld::WriteBackToTransforms() {
  for (size_t i = 0; i < _bodies.size(); ++i) {
    PhysicsBody& pb = *_bodies[i];
    b2Body* body = pb.Body;
    // Static and kinematic bodies follow their transforms, so they have nothing to write back.
    if (body->GetType() != b2_dynamicBody || !body->IsEnabled() || !body->IsAwake()) continue;
    Transform& t = pb.Object->GetTransform();
    b2Vec2 p = body->GetPosition();
    // Box2D knows only x and y, so the depth is kept from the transform.
    float z = t.Position().z;
    t.SetPosition({p.x, p.y, z});
    t.SetRotation(Core::Quaternion::AngleAxis(body->GetAngle() * Core::Mathf::Rad2Deg, {0, 0, 1}));
    // Records the stamp left by this write, so the next sync does not take the simulation's own
    // motion for a move made by other code.
    pb.SyncedStamp = t.ChangeStamp();
  }
}

void PhysicsWorld::RecordBegin(b2Fixture* a, b2Fixture* b) {
  PhysicsBody* pa = BodyOf(a);
  PhysicsBody* pb = BodyOf(b);
  if (!pa || !pb || pa == pb) return;
  uint64_t ia = pa->Object->Id().Index, ib = pb->Object->Id().Index;
  // The smaller index goes in the high half, so a pair has one key whichever fixture comes first:
  // 7 and 3, or 3 and 7, both give 3 << 32 | 7.
  uint64_t key = std::min(ia, ib) << 32 | std::max(ia, ib);
  if (!_beginKeys.insert(key).second) return;
  // Handles, because delivery comes later and either object may be gone by then.
  _begins.emplace_back(Handle<SceneObject>(pa->Object), Handle<SceneObject>(pb->Object));
}

namespace {
void Notify(SceneObject& self, const Handle<SceneObject>& other) {
  // Handlers may add or remove components: collect first, check each before the call.
  std::vector<Handle<Component>> listeners;
  for (auto& c : self.Components())
    if (dynamic_cast<IContactListener*>(c.get())) listeners.emplace_back(c.get());
  for (auto& h : listeners) {
    // Looked up anew for each listener, since an earlier handler may have destroyed the component
    // or the other object.
    Component* c = h.Get();
    SceneObject* o = other.Get();
    if (!c || !o || c->IsDestroying()) continue;
    try {
      dynamic_cast<IContactListener*>(c)->OnContactBegin(*o);
    } catch (const std::exception& e) {
      Core::Log::Exception(e, "contact handler " + c->TypeName() + " on '" + self.Name() + "'");
    }
  }
}
}  // namespace

void PhysicsWorld::DeliverContacts() {
  // Moved out first: a handler may call Restart, which clears _begins, while this loop is still
  // walking the list.
  auto begins = std::move(_begins);
  _begins.clear();
  _beginKeys.clear();
  for (auto& [ha, hb] : begins) {
    SceneObject* a = ha.Get();
    SceneObject* b = hb.Get();
    if (!a || !b || a->IsDestroying() || b->IsDestroying()) continue;
    ++_contactBegins;
    Notify(*a, hb);
    // The first object's handlers may have destroyed either side, so both handles are read again
    // before the second object is told.
    if (SceneObject* bb = hb.Get(); bb && !bb->IsDestroying() && ha.Get()) Notify(*bb, ha);
  }
}

void PhysicsWorld::RunDeferred() {
  // A deferred change may defer nothing more (the world is unlocked), but keep draining.
  while (!_deferred.empty()) {
    // Moved out before running, so a change that defers another adds to a new list and not to the
    // one being walked.
    auto changes = std::move(_deferred);
    _deferred.clear();
    for (auto& change : changes) {
      // Caught for each change separately, so one that throws does not keep the rest from running.
      try {
        change();
      } catch (const std::exception& e) {
        Core::Log::Exception(e, "deferred physics change");
      }
    }
  }
}

}  // namespace Engine
