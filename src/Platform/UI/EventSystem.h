// Pointer events for the canvas UI.
//
// At the UIPointer phase of each frame the UI system takes the frame's pointer events,
// finds the topmost raycast target under the pointer (raycasters of canvases in
// descending draw order, then the last-drawn graphic), and sends the event to the
// nearest handler at or above the hit object:
//   down → IPointerDownHandler; up → IPointerUpHandler of the object pressed;
//   click → IPointerClickHandler when up lands on the object that was pressed;
//   moves while pressed → IBeginDragHandler / IDragHandler / IEndDragHandler.
// A hit with no handler swallows the event, as a panel behind buttons should.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/SceneObject.h"

#include <vector>

namespace UI {

class Canvas;
class Graphic;

struct PointerEventData {
  Core::Vector2 Position;       // screen pixels, origin bottom left
  Core::Vector2 PressPosition;
  int PointerId = 0;
  Engine::Handle<Engine::SceneObject> PointerPress;  // receives up and click
  Engine::Handle<Engine::SceneObject> PointerDrag;   // receives drag
  Engine::Handle<Engine::SceneObject> RaycastHit;    // the graphic's object under the pointer
  Engine::Handle<Canvas> HitCanvas;                  // its root canvas (for coordinate mapping)
  bool Dragging = false;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& data) = 0;
};

// Makes the graphics of its canvas hit-testable. Disabled: its canvas ignores pointers.
class Raycaster final : public Engine::Component {
 public:
  // Graphics under `screen` on this raycaster's canvas, topmost first.
  std::vector<Graphic*> Raycast(Core::Vector2 screen);
  Canvas* GetCanvas() const;
};

// The nearest object at or above `object` with an active component implementing H.
template <class H>
Engine::SceneObject* FindHandlerObject(Engine::SceneObject* object) {
  for (Engine::Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent()) {
    for (auto& c : t->GetSceneObject().Components())
      if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return &t->GetSceneObject();
  }
  return nullptr;
}

// Calls `fn` on every active H component of `object` (all of them, like a button and a
// press handler sharing one control); false when it has none.
template <class H, class Fn>
bool ExecuteOn(Engine::SceneObject* object, Fn fn) {
  if (!object) return false;
  std::vector<Engine::Handle<Engine::Component>> targets;
  for (auto& c : object->Components())
    if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  for (auto& t : targets)
    if (Engine::Component* c = t.Get()) fn(*dynamic_cast<H*>(c));
  return !targets.empty();
}

}  // namespace UI
