// Rigidbody: makes its scene object's physics body move (see PhysicsWorld.h).
//
//   dynamic    moved by gravity, contacts and velocity; writes its pose to the transform
//   kinematic  follows its transform's world position and z-rotation every step, also
//              when only a parent moves or rotates; pushes dynamic bodies it meets
//   static     does not move unless code moves the transform
//
// Velocities are world units per second in the x-y plane; the z of a Vector3 is ignored
// when written and 0 when read. Settings made before the body exists (on an object not
// yet active) are kept and applied when it is made. Changing the type is safe at any
// time, contact handlers included.
//
// JSON ("Rigidbody"): "bodyType": "dynamic" | "kinematic" | "static" (default dynamic),
// "isKinematic": bool (shorthand), "mass": kg (> 0 overrides the colliders' density),
// "gravityScale" (1), "fixedRotation" (false), "linearDamping" (0), "angularDamping"
// (0.05), "velocity": [x, y].
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Component.h"

namespace Engine {

namespace Detail {
struct PhysicsBody;
}

enum class BodyType { Dynamic, Kinematic, Static };

// A component that also derives from IBodyListener is told, at once, whenever what its
// object's Rigidbody reports may have changed: its type, whether it has a body (made,
// enabled, disabled, destroyed), or the Rigidbody going (Destroy called). So a behaviour
// that waits for its body to fall can pause its updates meanwhile.
class IBodyListener {
 public:
  virtual ~IBodyListener() = default;
  virtual void OnBodyChanged() = 0;
};

class Rigidbody : public Component {
 public:
  BodyType GetBodyType() const { return _type; }
  void SetBodyType(BodyType type);
  bool IsKinematic() const { return _type == BodyType::Kinematic; }
  // true → kinematic; false → dynamic.
  void SetIsKinematic(bool kinematic) { SetBodyType(kinematic ? BodyType::Kinematic : BodyType::Dynamic); }

  Core::Vector3 Velocity() const;
  // A kinematic body's velocity comes from its transform's motion, so setting it there
  // lasts only until the next step.
  void SetVelocity(Core::Vector3 velocity);
  // Degrees per second, counter-clockwise.
  float AngularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);

  // The body's mass in kg (0 for kinematic and static bodies, and before the body exists).
  float Mass() const;
  // > 0 fixes the mass whatever the colliders' density; 0 goes back to density.
  void SetMass(float kg);
  float GravityScale() const { return _gravityScale; }
  void SetGravityScale(float scale);
  bool FixedRotation() const { return _fixedRotation; }
  void SetFixedRotation(bool fixed);
  float LinearDamping() const { return _linearDamping; }
  void SetLinearDamping(float damping);
  float AngularDamping() const { return _angularDamping; }
  void SetAngularDamping(float damping);

  // Where the physics body is (the world position of its transform after a step).
  Core::Vector2 BodyPosition() const;
  // The body's angle in degrees.
  float BodyRotation() const;
  bool HasBody() const;
  bool IsSleeping() const;
  void WakeUp();

  void Deserialize(FieldReader& fields) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnDestroyRequested() override;

 private:
  friend class PhysicsWorld;
  void ApplyType();
  void NotifyListeners();

  Detail::PhysicsBody* _body = nullptr;
  BodyType _type = BodyType::Dynamic;
  float _mass = 0;
  float _gravityScale = 1;
  bool _fixedRotation = false;
  float _linearDamping = 0;
  float _angularDamping = 0.05f;
  Core::Vector2 _pendingVelocity;
  float _pendingAngularVelocity = 0;
};

}  // namespace Engine
