/*
 * Turns a component's size, offset and material values into one Box2D fixture on the body of its
 * scene object. Awake joins the body, enabling builds the fixture, disabling removes it, and
 * destruction leaves the body so that the world can free it. Building or removing the fixture
 * while the world is locked is put off until it unlocks.
 */
#include "Platform/Engine/Physics/BoxCollider.h"

#include "Platform/Engine/ComponentRegistry.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Physics/Physics.h"
#include "Platform/Engine/SceneObject.h"

#include <box2d/box2d.h>

#include <cmath>

namespace Engine {

namespace {
// Box2D needs a little area for mass and contacts.
constexpr float kMinHalfExtent = 0.005f;
}  // namespace

void BoxCollider::Deserialize(FieldReader& fields) {
  _size = fields.Vec2("size", _size);
  if (_size.x <= 0 || _size.y <= 0) fields.Fail("size", "[w, h] with both greater than 0");
  _offset = fields.Vec2("offset", _offset);
  _friction = fields.Float("friction", _friction);
  _density = fields.Float("density", _density);
  if (_density < 0) fields.Fail("density", "a density of 0 or more");
  _restitution = fields.Float("restitution", _restitution);
}

void BoxCollider::Awake() {
  // Join returns the object's existing body if it has one, so several colliders on one object
  // share it.
  Detail::PhysicsBody& pb = PhysicsWorld::Current().Join(GetSceneObject());
  _body = &pb;
  pb.Colliders.push_back(this);
}

void BoxCollider::OnEnable() {
  if (!_body) return;
  Rebuild();
  PhysicsWorld::Current().RefreshEnabled(*_body);
}

void BoxCollider::OnDisable() {
  if (!_body) return;
  RemoveShape();
  PhysicsWorld::Current().RefreshEnabled(*_body);
}

void BoxCollider::OnDestroy() {
  if (!_body) return;
  Detail::PhysicsBody* pb = _body;
  PhysicsWorld* world = PhysicsWorld::TryCurrent();
  if (world) RemoveShape();
  _body = nullptr;
  _fixture = nullptr;
  if (!world) return;
  // Leave frees the body only when no Rigidbody or collider is left on it, so this collider must
  // be off the list first.
  std::erase(pb->Colliders, this);
  world->Leave(*pb);
}

void BoxCollider::RemoveShape() {
  if (!_fixture || !_body) return;
  PhysicsWorld& world = PhysicsWorld::Current();
  if (world.IsLocked()) {
    // The change may run after this collider is gone; the handle then gives null, where a captured
    // this would dangle.
    Handle<BoxCollider> self(this);
    world.RunWhenUnlocked([self] {
      if (BoxCollider* c = self.Get()) c->RemoveShape();
    });
    return;
  }
  _body->Body->DestroyFixture(_fixture);
  _fixture = nullptr;
  // Box2D recomputes the mass from the remaining fixtures, so the Rigidbody's own mass has to be
  // set again.
  world.ApplyMass(*_body);
}

void BoxCollider::Rebuild() {
  if (!_body) return;
  PhysicsWorld& world = PhysicsWorld::Current();
  if (world.IsLocked()) {
    Handle<BoxCollider> self(this);
    world.RunWhenUnlocked([self] {
      if (BoxCollider* c = self.Get()) c->Rebuild();
    });
    return;
  }
  if (_fixture) {
    _body->Body->DestroyFixture(_fixture);
    _fixture = nullptr;
  }
  // A deferred call can arrive after the collider was disabled; the old fixture is already removed
  // here, and no new one is made.
  if (!IsActiveAndEnabled()) {
    world.ApplyMass(*_body);
    return;
  }
  const Core::Matrix4x4& m = GetTransform().LocalToWorld();
  // The lengths of the transformed axes: rotation drops out, and a mirrored scale comes out
  // positive.
  Core::Vector2 scale{m.MultiplyVector({1, 0, 0}).Magnitude(), m.MultiplyVector({0, 1, 0}).Magnitude()};
  _builtScale = scale;
  // Box2D keeps a skin of b2_polygonRadius around polygons and lets resting shapes sink
  // b2_linearSlop into it; shrink by the rest so that boxes rest where their edges are
  // drawn and a stack is as tall as its boxes.
  float hx = std::max(kMinHalfExtent, std::fabs(_size.x * scale.x) * 0.5f - (b2_polygonRadius - b2_linearSlop));
  // With Box2D's usual slop of 0.005 and radius of 0.01, a height of 1 at scale 1 gives 0.495. A
  // height of 0.01 would give 0 and is raised to kMinHalfExtent.
  float hy = std::max(kMinHalfExtent, std::fabs(_size.y * scale.y) * 0.5f - (b2_polygonRadius - b2_linearSlop));
  b2PolygonShape box;
  box.SetAsBox(hx, hy, b2Vec2(_offset.x * scale.x, _offset.y * scale.y), 0.0f);
  b2FixtureDef def;
  def.shape = &box;
  def.friction = _friction;
  def.density = _density;
  def.restitution = _restitution;
  _fixture = _body->Body->CreateFixture(&def);
  world.ApplyMass(*_body);
}

void BoxCollider::SetSize(Core::Vector2 size) {
  _size = size;
  // Without a fixture the value is only stored, and the next Rebuild uses it.
  if (_fixture) Rebuild();
}

void BoxCollider::SetOffset(Core::Vector2 offset) {
  _offset = offset;
  if (_fixture) Rebuild();
}

void BoxCollider::SetFriction(float friction) {
  _friction = friction;
  // Changed in place, which keeps the contacts; those that already exist keep their old friction.
  if (_fixture) _fixture->SetFriction(friction);
}

void BoxCollider::SetDensity(float density) {
  _density = density < 0 ? 0 : density;
  if (_fixture) Rebuild();
}

void BoxCollider::SetRestitution(float restitution) {
  _restitution = restitution;
  if (_fixture) _fixture->SetRestitution(restitution);
}

void RegisterPhysicsTypes() {
  ComponentRegistry::Register<Rigidbody>("Rigidbody");
  ComponentRegistry::Register<BoxCollider>("BoxCollider");
}

}  // namespace Engine
