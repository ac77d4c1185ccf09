/*
 * Holds the settings of a physics body and passes them to the Box2D body that PhysicsWorld owns.
 * Awake joins the object's body and keeps a pointer to it; before that, and once OnDestroy clears
 * the pointer, setters only record values and getters answer from those or from defaults. Box2D
 * does not allow type or mass data to change during its step, so these go through Change, while
 * velocity, damping and gravity scale are set directly. Type changes and lifecycle events also
 * notify the object's listeners.
 */
#include "Platform/Engine/Physics/Rigidbody.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Physics/PhysicsWorld.h"
#include "Platform/Engine/SceneObject.h"

#include <box2d/box2d.h>

namespace Engine {

namespace {
// Changes to a live body go through here: applied now, or after the step if it is running.
template <class F>
void Change(Rigidbody& rb, F&& change) {
  // A deferred change can run after the component is gone, so it keeps a handle instead of a
  // pointer and does nothing when the handle comes back empty.
  Handle<Rigidbody> self(&rb);
  PhysicsWorld::Current().RunWhenUnlocked([self, change = std::forward<F>(change)] {
    if (Rigidbody* r = self.Get()) change(*r);
  });
}
}  // namespace

void Rigidbody::NotifyListeners() {
  // A listener may add or remove components: collect first, check each before the call.
  std::vector<Handle<Component>> listeners;
  for (auto& c : GetSceneObject().Components())
    if (c.get() != this && !c->IsDestroying() && dynamic_cast<IBodyListener*>(c.get())) listeners.emplace_back(c.get());
  for (auto& h : listeners) {
    Component* c = h.Get();
    if (!c || c->IsDestroying()) continue;
    // A std::exception from one listener is logged here, so the others are still told and the
    // setter or lifecycle method that sent the notice can finish.
    try {
      dynamic_cast<IBodyListener*>(c)->OnBodyChanged();
    } catch (const std::exception& e) {
      Core::Log::Exception(e, "body listener " + c->TypeName() + " on '" + GetSceneObject().Name() + "'");
    }
  }
}

void Rigidbody::Deserialize(FieldReader& fields) {
  // The choice index is cast straight to BodyType, so the names must stay in the enum's order. The
  // shorthand below can only force kinematic: "static" with isKinematic true gives Kinematic,
  // while isKinematic false leaves the type as read.
  _type = static_cast<BodyType>(fields.Choice("bodyType", {"dynamic", "kinematic", "static"}, 0));
  if (fields.Has("isKinematic") && fields.Bool("isKinematic")) _type = BodyType::Kinematic;
  _mass = fields.Float("mass", 0);
  if (_mass < 0) fields.Fail("mass", "a mass of 0 (from density) or more");
  _gravityScale = fields.Float("gravityScale", _gravityScale);
  _fixedRotation = fields.Bool("fixedRotation", _fixedRotation);
  _linearDamping = fields.Float("linearDamping", _linearDamping);
  _angularDamping = fields.Float("angularDamping", _angularDamping);
  _pendingVelocity = fields.Vec2("velocity", _pendingVelocity);
}

void Rigidbody::Awake() {
  PhysicsWorld& world = PhysicsWorld::Current();
  Detail::PhysicsBody& pb = world.Join(GetSceneObject());
  // In a second Rigidbody _body stays null, so its setters never reach the body that the first one
  // drives.
  if (pb.Rb && pb.Rb != this) {
    Core::Log::Error("'{}' has more than one Rigidbody; only the first moves its body", GetSceneObject().Name());
    return;
  }
  _body = &pb;
  pb.Rb = this;
  world.ApplyRigidbody(pb);
  // Velocities are set after ApplyRigidbody because Box2D ignores them on a static body, so the
  // type must be in place first. Box2D wants radians: a pending 180 degrees per second becomes
  // about 3.14.
  pb.Body->SetLinearVelocity(b2Vec2(_pendingVelocity.x, _pendingVelocity.y));
  pb.Body->SetAngularVelocity(_pendingAngularVelocity * Core::Mathf::Deg2Rad);
  world.RefreshEnabled(pb);
  NotifyListeners();
}

void Rigidbody::OnEnable() {
  if (_body) PhysicsWorld::Current().RefreshEnabled(*_body);
  NotifyListeners();
}

void Rigidbody::OnDisable() {
  if (_body) PhysicsWorld::Current().RefreshEnabled(*_body);
  NotifyListeners();
}

void Rigidbody::OnDestroy() {
  if (!_body) return;
  Detail::PhysicsBody* pb = _body;
  // Cleared before the notice so that listeners already see HasBody() return false.
  _body = nullptr;
  NotifyListeners();
  PhysicsWorld* world = PhysicsWorld::TryCurrent();
  if (!world) return;
  // With Rb null, ApplyRigidbody treats the body as having no Rigidbody. Leave comes last because
  // it may destroy the body.
  pb->Rb = nullptr;
  world->ApplyRigidbody(*pb);  // static while colliders remain
  world->Leave(*pb);
}

void Rigidbody::OnDestroyRequested() { NotifyListeners(); }

void Rigidbody::SetBodyType(BodyType type) {
  if (_type == type) return;
  // GetBodyType() reports the new type at once, even if the step is running and the Box2D body
  // follows only after it.
  _type = type;
  ApplyType();
  NotifyListeners();
}

void Rigidbody::ApplyType() {
  if (!_body) return;
  Change(*this, [](Rigidbody& r) {
    if (r._body) PhysicsWorld::Current().ApplyRigidbody(*r._body);
  });
}

Core::Vector3 Rigidbody::Velocity() const {
  if (!_body) return {_pendingVelocity.x, _pendingVelocity.y, 0};
  b2Vec2 v = _body->Body->GetLinearVelocity();
  return {v.x, v.y, 0};
}

void Rigidbody::SetVelocity(Core::Vector3 velocity) {
  _pendingVelocity = {velocity.x, velocity.y};
  if (!_body) return;
  _body->Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
  // A kinematic body's velocity lasts until the next sync.
  _body->Physics->Queue(*_body);
}

float Rigidbody::AngularVelocity() const {
  if (!_body) return _pendingAngularVelocity;
  return _body->Body->GetAngularVelocity() * Core::Mathf::Rad2Deg;
}

void Rigidbody::SetAngularVelocity(float degreesPerSecond) {
  _pendingAngularVelocity = degreesPerSecond;
  if (!_body) return;
  _body->Body->SetAngularVelocity(degreesPerSecond * Core::Mathf::Deg2Rad);
  _body->Physics->Queue(*_body);
}

float Rigidbody::Mass() const { return _body ? _body->Body->GetMass() : 0.0f; }

void Rigidbody::SetMass(float kg) {
  _mass = kg < 0 ? 0 : kg;
  if (!_body) return;
  Change(*this, [](Rigidbody& r) {
    if (!r._body) return;
    // Without an override the mass must be worked out again from the fixtures' densities;
    // otherwise a body once fixed at 5 kg would still carry that mass data after SetMass(0).
    if (r._mass <= 0) r._body->Body->ResetMassData();
    PhysicsWorld::Current().ApplyMass(*r._body);
  });
}

void Rigidbody::SetGravityScale(float scale) {
  _gravityScale = scale;
  if (_body) _body->Body->SetGravityScale(scale);
}

void Rigidbody::SetFixedRotation(bool fixed) {
  _fixedRotation = fixed;
  ApplyType();
}

void Rigidbody::SetLinearDamping(float damping) {
  _linearDamping = damping;
  if (_body) _body->Body->SetLinearDamping(damping);
}

void Rigidbody::SetAngularDamping(float damping) {
  _angularDamping = damping;
  if (_body) _body->Body->SetAngularDamping(damping);
}

Core::Vector2 Rigidbody::BodyPosition() const {
  if (!_body) {
    Core::Vector3 p = GetTransform().Position();
    return {p.x, p.y};
  }
  b2Vec2 p = _body->Body->GetPosition();
  return {p.x, p.y};
}

float Rigidbody::BodyRotation() const { return _body ? _body->Body->GetAngle() * Core::Mathf::Rad2Deg : 0.0f; }

bool Rigidbody::HasBody() const { return _body != nullptr; }

bool Rigidbody::IsSleeping() const { return _body && !_body->Body->IsAwake(); }

void Rigidbody::WakeUp() {
  if (_body) _body->Body->SetAwake(true);
}

}  // namespace Engine
