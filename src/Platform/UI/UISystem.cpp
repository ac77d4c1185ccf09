#include "Platform/UI/UISystem.h"

#include "Platform/Engine/Application.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"

#include <algorithm>

namespace UI {

UISystem::UISystem() {
  _hook = Engine::Application::Current().AddHook(Engine::FramePhase::UIPointer, [this] { Frame(); }, 0);
}

UISystem::~UISystem() {
  if (auto* app = Engine::Application::TryCurrent()) app->RemoveHook(_hook);
}

UISystem& UISystem::Current() { return Engine::Application::Current().Service<UISystem>(); }

UISystem* UISystem::TryCurrent() {
  auto* app = Engine::Application::TryCurrent();
  return app ? app->TryService<UISystem>() : nullptr;
}

void UISystem::Register(Canvas& canvas) {
  Engine::Handle<Canvas> h(&canvas);
  if (std::find(_canvases.begin(), _canvases.end(), h) == _canvases.end()) _canvases.push_back(h);
}

void UISystem::Unregister(Canvas& canvas) {
  Engine::Handle<Canvas> h(&canvas);
  std::erase_if(_canvases, [&](const auto& c) { return c == h || !c.IsAlive(); });
}

bool UISystem::IsDrawn(const Canvas& canvas) const {
  const Engine::SceneObject& o = canvas.GetSceneObject();
  return o.ActiveInHierarchy() && canvas.Enabled() && (_cullingMask & (1u << o.Layer()));
}

void UISystem::LayoutAll() {
  std::erase_if(_canvases, [](const auto& c) { return !c.IsAlive(); });
  for (auto& h : _canvases) {
    Canvas* c = h.Get();
    if (c && c->GetSceneObject().ActiveInHierarchy() && c->IsRootCanvas()) c->LayoutRoot();
  }
}

std::vector<Canvas*> UISystem::DrawOrder() {
  std::vector<Canvas*> groups;
  for (auto& h : _canvases) {
    Canvas* c = h.Get();
    if (!c || !IsDrawn(*c)) continue;
    if (c->IsRootCanvas() || c->OverrideSorting()) groups.push_back(c);
  }
  // Same order: the one registered later draws later (on top).
  std::stable_sort(groups.begin(), groups.end(),
                   [](Canvas* a, Canvas* b) { return a->EffectiveSortingOrder() < b->EffectiveSortingOrder(); });
  return groups;
}

namespace {
void PopulateTree(Engine::Transform& t, Canvas& group, Canvas& root, const UISystem& ui, DrawList& out) {
  Engine::SceneObject& o = t.GetSceneObject();
  if (!o.ActiveInHierarchy()) return;
  if (Canvas* c = o.GetComponent<Canvas>(); c && c != &group) {
    // A nested group draws at its own order; a hidden nested canvas not at all.
    if (c->OverrideSorting() || !ui.IsDrawn(*c)) return;
  }
  if (auto* g = o.GetComponent<Graphic>(); g && g->IsActiveAndEnabled()) g->Populate(out, root);
  for (Engine::Transform* child : t.Children()) PopulateTree(*child, group, root, ui, out);
}
}  // namespace

void UISystem::BuildDrawList(DrawList& out) {
  for (Canvas* group : DrawOrder()) PopulateTree(group->GetTransform(), *group, group->RootCanvas(), *this, out);
}

Graphic* UISystem::RaycastTop(Core::Vector2 screen, Canvas** rootOut) {
  auto order = DrawOrder();
  // Raycasters on inline nested canvases take part with their group's order.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Canvas* group = *it;
    std::vector<GraphicRaycaster*> raycasters = group->GetSceneObject().GetComponentsInChildren<GraphicRaycaster>();
    for (auto rit = raycasters.rbegin(); rit != raycasters.rend(); ++rit) {
      GraphicRaycaster* r = *rit;
      Canvas* rc = r->GetCanvas();
      if (!rc || (rc != group && rc->OverrideSorting())) continue;
      auto hits = r->Raycast(screen);
      if (!hits.empty()) {
        if (rootOut) *rootOut = &group->RootCanvas();
        return hits.front();
      }
    }
  }
  return nullptr;
}

void UISystem::PointerDown(Core::Vector2 screen, int pointerId) {
  Pointer& p = _pointers[std::clamp(pointerId, 0, 3)];
  p = Pointer{};
  p.Down = true;
  PointerEventData& d = p.Data;
  d.PointerId = pointerId;
  d.Position = d.PressPosition = screen;
  Canvas* root = nullptr;
  Graphic* hit = RaycastTop(screen, &root);
  if (!hit) return;
  d.RaycastHit = &hit->GetSceneObject();
  d.HitCanvas = root;
  Engine::SceneObject* downTarget = FindHandlerObject<IPointerDownHandler>(&hit->GetSceneObject());
  ExecuteOn<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  // The pressed object receives up and click: the down handler, else the click handler.
  Engine::SceneObject* press = downTarget ? downTarget : FindHandlerObject<IPointerClickHandler>(&hit->GetSceneObject());
  d.PointerPress = press;
  d.PointerDrag = FindHandlerObject<IDragHandler>(&hit->GetSceneObject());
}

void UISystem::PointerMove(Core::Vector2 screen, int pointerId) {
  Pointer& p = _pointers[std::clamp(pointerId, 0, 3)];
  if (!p.Down) return;
  PointerEventData& d = p.Data;
  d.Position = screen;
  Engine::SceneObject* drag = d.PointerDrag.Get();
  if (!drag) return;
  if (!d.Dragging && (screen - d.PressPosition).Magnitude() >= DragThreshold) {
    d.Dragging = true;
    ExecuteOn<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
  }
  if (d.Dragging) ExecuteOn<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

void UISystem::PointerUp(Core::Vector2 screen, int pointerId) {
  Pointer& p = _pointers[std::clamp(pointerId, 0, 3)];
  if (!p.Down) return;
  PointerEventData& d = p.Data;
  if (!(screen == d.Position)) PointerMove(screen, pointerId);
  d.Position = screen;
  Engine::SceneObject* press = d.PointerPress.Get();
  ExecuteOn<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  Graphic* hit = RaycastTop(screen);
  Engine::SceneObject* clickTarget = hit ? FindHandlerObject<IPointerClickHandler>(&hit->GetSceneObject()) : nullptr;
  if (press && clickTarget == press)
    ExecuteOn<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  if (d.Dragging)
    if (Engine::SceneObject* drag = d.PointerDrag.Get())
      ExecuteOn<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  p = Pointer{};
}

void UISystem::Frame() { LayoutAll(); }

}  // namespace UI
