#include "Platform/UI/UISystem.h"

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Render/RenderContext.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/Text.h"
#include "Platform/Engine/World.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"

#include <algorithm>

namespace UI {

UISystem::UISystem() {
  _hook = Engine::Application::Current().AddHook(Engine::FramePhase::UIPointer, [this] { Frame(); }, 0);
  _pass = Engine::Renderer::Current().AddPass(kRenderPassOrder, [this](Engine::RenderContext& c) { Draw(c); });
}

UISystem::~UISystem() {
  if (auto* app = Engine::Application::TryCurrent()) app->RemoveHook(_hook);
  if (auto* r = Engine::Renderer::TryCurrent()) r->RemovePass(_pass);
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
    std::vector<Raycaster*> raycasters = group->GetSceneObject().GetComponentsInChildren<Raycaster>();
    for (auto rit = raycasters.rbegin(); rit != raycasters.rend(); ++rit) {
      Raycaster* r = *rit;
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

void UISystem::Frame() {
  LayoutAll();
  auto& input = Engine::Input::Current();
  for (auto& e : input.PointerEvents()) {
    if (e.Used) continue;
    int id = e.PointerId < 0 ? 0 : e.PointerId;
    switch (e.Type) {
      case Engine::PointerEventType::Down:
        PointerDown(e.Position, id);
        // Touches on a UI target are the UI's; the game sees the rest.
        if (_pointers[std::clamp(id, 0, 3)].Data.RaycastHit) e.Used = true;
        break;
      case Engine::PointerEventType::Move: PointerMove(e.Position, id); break;
      case Engine::PointerEventType::Up: PointerUp(e.Position, id); break;
      default: break;
    }
  }
}

namespace {
Engine::TextStyle StyleOf(const DrawText& t) {
  Engine::TextStyle s;
  s.Size = t.SizePixels;
  s.Color = t.Color;
  s.Wrap = t.Wrap;
  s.RichText = t.RichText;
  int a = static_cast<int>(t.Alignment);
  s.AlignH = a % 3 == 0 ? Engine::TextAlignH::Left : a % 3 == 1 ? Engine::TextAlignH::Center : Engine::TextAlignH::Right;
  s.AlignV = a / 3 == 0 ? Engine::TextAlignV::Top : a / 3 == 1 ? Engine::TextAlignV::Middle : Engine::TextAlignV::Bottom;
  return s;
}
}  // namespace

void UISystem::Draw(Engine::RenderContext& context) {
  _drawList.Clear();
  BuildDrawList(_drawList);
  // Corners are lower-left, upper-left, upper-right, lower-right. SDL's software renderer
  // reads outside the texture for a stretched quad whose triangles wind the other way.
  static const int kQuadIndices[6] = {0, 2, 1, 0, 3, 2};
  for (const DrawItem& item : _drawList.Items) {
    if (item.Type == DrawItem::Kind::Quad) {
      const DrawQuad& q = item.Quad;
      Engine::ScreenVertex v[4];
      for (int i = 0; i < 4; ++i) v[i] = {q.Corners[i], q.Color, q.Uv[i]};
      context.DrawTriangles(q.Texture.get(), v, kQuadIndices);
    } else {
      const DrawText& t = item.Text;
      std::shared_ptr<Engine::Font> font;
      if (t.Font.empty()) {
        font = Engine::TextRenderer::Current().DefaultFont();
      } else {
        font = Engine::World::Current().GetAssets().TryLoad<Engine::Font>(t.Font);
      }
      context.DrawText(font.get(), t.Utf8, t.Rect, StyleOf(t));
    }
  }
}

}  // namespace UI
