// Contact notification for components.
//
// A component that also derives from IContactListener hears each contact that begins
// between a collider of its object and a collider of another object:
//
//   class BhvHomeNode : public Engine::Component, public Engine::IContactListener {
//     void OnContactBegin(Engine::SceneObject& other) override { ... }
//   };
//
// Delivery happens after the physics step (see PhysicsWorld.h), to every listener
// component of both objects, each given the other object; a disabled component hears
// too (it is not updated, but it still learns what touched its object). A pair of
// objects reports at most one begin per step, however many of their shapes touch. A
// contact is new when the pair was not touching in the previous step; changing a body's
// type restarts its contacts, so a pair still touching after such a change can report a
// new begin at the next step. An exception thrown by a handler is logged and does not
// stop delivery to the others.
#pragma once

namespace Engine {

class SceneObject;

class IContactListener {
 public:
  virtual ~IContactListener() = default;
  virtual void OnContactBegin(SceneObject& other) = 0;
};

}  // namespace Engine
