// BoxCollider: a rectangle shape on its scene object's physics body (see PhysicsWorld.h).
//
// Size and offset are in the object's local units and follow the transform's scale
// (x and y). An object with colliders and no Rigidbody is a static body. Colliders join
// the body of their own object only; a child object's collider is a body of its own.
// A disabled collider has no shape.
//
// JSON ("BoxCollider"): "size": [w, h] (default [1, 1]), "offset": [x, y] ([0, 0]),
// "friction" (0.4), "density" (1), "restitution" (0).
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Component.h"

class b2Fixture;

namespace Engine {

namespace Detail {
struct PhysicsBody;
}

class BoxCollider : public Component {
 public:
  Core::Vector2 Size() const { return _size; }
  void SetSize(Core::Vector2 size);
  Core::Vector2 Offset() const { return _offset; }
  void SetOffset(Core::Vector2 offset);
  float Friction() const { return _friction; }
  void SetFriction(float friction);
  float Density() const { return _density; }
  void SetDensity(float density);
  float Restitution() const { return _restitution; }
  void SetRestitution(float restitution);

  // The shape exists (the collider is active, enabled and on a live body).
  bool HasShape() const { return _fixture != nullptr; }

  void Deserialize(FieldReader& fields) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  // Remakes the shape from the current fields and scale (or removes it when disabled).
  void Rebuild();
  void RemoveShape();

  Detail::PhysicsBody* _body = nullptr;
  b2Fixture* _fixture = nullptr;
  Core::Vector2 _size{1, 1};
  Core::Vector2 _offset;
  float _friction = 0.4f;
  float _density = 1;
  float _restitution = 0;
  Core::Vector2 _builtScale{1, 1};  // transform scale the shape was made with
};

}  // namespace Engine
