/*
 * Finds the graphics under a pointer by collecting a canvas's active raycast targets in draw
 * order, then testing them in reverse so that the topmost comes first.
 */
#include "Platform/UI/EventSystem.h"

#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"

namespace UI {

Canvas* Raycaster::GetCanvas() const { return GetSceneObject().GetComponent<Canvas>(); }

namespace {
// Depth-first in draw order; nested canvases with their own raycaster answer for themselves.
void Collect(Engine::Transform& t, Canvas* own, std::vector<Graphic*>& out) {
  Engine::SceneObject& o = t.GetSceneObject();
  if (!o.ActiveInHierarchy()) return;
  // The comparison with own lets the walk enter the canvas it started from; a nested canvas
  // without a raycaster is searched as part of this one.
  if (Canvas* c = o.GetComponent<Canvas>(); c && c != own && o.GetComponent<Raycaster>()) return;
  if (auto* g = o.GetComponent<Graphic>(); g && g->IsActiveAndEnabled() && g->RaycastTarget()) out.push_back(g);
  // Children are visited even when this object's own graphic is no target.
  for (Engine::Transform* child : t.Children()) Collect(*child, own, out);
}
}  // namespace

std::vector<Graphic*> Raycaster::Raycast(Core::Vector2 screen) {
  std::vector<Graphic*> hits;
  Canvas* canvas = GetCanvas();
  if (!canvas || !IsActiveAndEnabled()) return hits;
  Core::Vector3 world = canvas->ScreenToWorld(screen);
  std::vector<Graphic*> all;
  Collect(GetTransform(), canvas, all);
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    RectTransform* r = (*it)->Rect();
    if (r && r->ContainsWorldPoint(world)) hits.push_back(*it);
  }
  return hits;
}

}  // namespace UI
