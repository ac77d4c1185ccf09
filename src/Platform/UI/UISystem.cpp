/*
 * Runs canvases through layout, pointer dispatch and drawing, driven by a frame hook and a render
 * pass that the constructor registers. Frame lays out first, so that hit tests see current
 * rectangles, then feeds pointer events to PointerDown, PointerMove and PointerUp, which keep each
 * press in a slot of _pointers. DrawOrder is the shared basis: drawing walks it forwards, while
 * raycasts and the search for focusable buttons walk it backwards to meet the topmost group first.
 * Focus is stored as an object handle and checked against the current buttons each time it is
 * used.
 */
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
#include "Platform/UI/Selectable.h"
#include "Platform/Engine/Screen.h"

#include <algorithm>
#include <cmath>

namespace UI {

UISystem::UISystem() {
  _hook = Engine::Application::Current().AddHook(Engine::FramePhase::UIPointer, [this] { Frame(); }, 0);
  _pass = Engine::Renderer::Current().AddPass(kRenderPassOrder, [this](Engine::RenderContext& c) { Draw(c); });
}

UISystem::~UISystem() {
  // Both callbacks capture this, so they must be removed before the object goes. TryCurrent covers
  // a shutdown in which the application or the renderer no longer exists.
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
  // Registering twice keeps the first position, which matters because DrawOrder breaks ties by
  // position in this list.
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
    // The culling mask is not tested here, so a canvas hidden only by its layer is still laid out.
    if (c && c->GetSceneObject().ActiveInHierarchy() && c->IsRootCanvas()) c->LayoutRoot();
  }
}

std::vector<Canvas*> UISystem::DrawOrder() {
  std::vector<Canvas*> groups;
  for (auto& h : _canvases) {
    Canvas* c = h.Get();
    if (!c || !IsDrawn(*c)) continue;
    // A nested canvas without its own sorting forms no group; PopulateTree draws it in place with
    // the group around it.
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
  // The group's own canvas is exempt: an overriding group would otherwise return here at its first
  // object and draw nothing.
  if (Canvas* c = o.GetComponent<Canvas>(); c && c != &group) {
    // A nested group draws at its own order; a hidden nested canvas not at all.
    if (c->OverrideSorting() || !ui.IsDrawn(*c)) return;
  }
  // A graphic is added before its children, so children draw on top of their parent.
  if (auto* g = o.GetComponent<Graphic>(); g && g->IsActiveAndEnabled()) g->Populate(out, root);
  for (Engine::Transform* child : t.Children()) PopulateTree(*child, group, root, ui, out);
}
}  // namespace

namespace {
// Screen rectangle of an object's RectTransform under its root canvas.
bool ScreenRectOf(Engine::SceneObject& o, Canvas& root, Core::Rect& out) {
  auto* rect = dynamic_cast<RectTransform*>(&o.GetTransform());
  if (!rect) return false;
  Core::Vector3 world[4];
  rect->GetWorldCorners(world);
  // Start values lie far beyond screen coordinates, so the first corner replaces them. For a
  // rotated rectangle the result is the upright box around its corners.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Core::Vector3& w : world) {
    Core::Vector2 p = root.WorldToScreen(w);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  out = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

void AddRing(DrawList& out, const Core::Rect& r, float t, Core::Color color) {
  auto bar = [&](float x0, float y0, float x1, float y1) {
    DrawItem item{DrawItem::Kind::Quad, {}, {}};
    item.Quad.Corners[0] = {x0, y0}, item.Quad.Corners[1] = {x0, y1};
    item.Quad.Corners[2] = {x1, y1}, item.Quad.Corners[3] = {x1, y0};
    item.Quad.Uv[0] = {0, 0}, item.Quad.Uv[1] = {0, 1}, item.Quad.Uv[2] = {1, 1}, item.Quad.Uv[3] = {1, 0};
    item.Quad.Color = color;
    out.Items.push_back(std::move(item));
  };
  // The lower and upper bars include the corners and the side bars fit between them, so no two
  // overlap. For a rectangle from (10, 10) to (110, 50) and t = 3, the lower bar covers x 7 to
  // 113, y 7 to 10, and the left one x 7 to 10, y 10 to 50.
  bar(r.XMin() - t, r.YMin() - t, r.XMax() + t, r.YMin());
  bar(r.XMin() - t, r.YMax(), r.XMax() + t, r.YMax() + t);
  bar(r.XMin() - t, r.YMin(), r.XMin(), r.YMax());
  bar(r.XMax(), r.YMin(), r.XMax() + t, r.YMax());
}
}  // namespace

void UISystem::BuildDrawList(DrawList& out) {
  for (Canvas* group : DrawOrder()) PopulateTree(group->GetTransform(), *group, group->RootCanvas(), *this, out);
  if (Button* focused = Focused()) {
    Core::Rect r;
    Canvas* canvas = focused->GetSceneObject().GetComponentInParent<Canvas>();
    if (canvas && ScreenRectOf(focused->GetSceneObject(), canvas->RootCanvas(), r)) {
      // Scales with the screen but never drops below 3 pixels: a height of 1080 gives 4.5, while
      // 480 would give 2 and is raised to 3.
      float thickness = std::max(3.0f, static_cast<float>(Engine::Screen::Height()) / 240.0f);
      AddRing(out, r, thickness, FocusRingColor);
    }
  }
}

bool UISystem::IsTapAnywhereArea(Button& button) {
  Canvas* canvas = button.GetSceneObject().GetComponentInParent<Canvas>();
  Core::Rect r;
  if (!canvas || !ScreenRectOf(button.GetSceneObject(), canvas->RootCanvas(), r)) return false;
  const float screenArea = static_cast<float>(Engine::Screen::Width()) * static_cast<float>(Engine::Screen::Height());
  // On a 1920 by 1080 screen the limit is 1036800 square pixels; exactly half does not count.
  return r.width * r.height > 0.5f * screenArea;
}

std::vector<Button*> UISystem::FocusableButtons() {
  auto order = DrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Canvas& root = (*it)->RootCanvas();
    std::vector<std::pair<Core::Rect, Button*>> found;
    for (Button* b : (*it)->GetSceneObject().GetComponentsInChildren<Button>()) {
      Core::Rect r;
      if (!b->IsActiveAndEnabled() || !b->Interactable() || !ScreenRectOf(b->GetSceneObject(), root, r)) continue;
      if (IsTapAnywhereArea(*b)) continue;
      found.emplace_back(r, b);
    }
    // Only a group without a usable button lets the search go on to the one below, so focus stays
    // out of canvases behind an open window that has buttons.
    if (found.empty()) continue;
    // Reading order; rows are told apart by a quarter of the smaller height.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
      // Heights of 40 and 60 give a slop of 10: centres at y 300 and 308 share a row and sort by
      // x, while 300 and 315 are two rows with the higher y first.
      float rowSlop = 0.25f * std::min(a.first.height, b.first.height);
      if (std::fabs(a.first.Center().y - b.first.Center().y) > rowSlop) return a.first.Center().y > b.first.Center().y;
      return a.first.Center().x < b.first.Center().x;
    });
    std::vector<Button*> buttons;
    for (auto& f : found) buttons.push_back(f.second);
    return buttons;
  }
  return {};
}

Button* UISystem::Focused() {
  Engine::SceneObject* o = _focused.Get();
  if (!o) return nullptr;
  // Searching the current list keeps PressFocused from pressing a button that has been disabled or
  // covered by another canvas's buttons. The handle is left alone, so the focus returns if the
  // button becomes focusable again.
  for (Button* b : FocusableButtons())
    if (&b->GetSceneObject() == o) return b;
  return nullptr;
}

void UISystem::MoveFocus(int step) {
  std::vector<Button*> buttons = FocusableButtons();
  if (buttons.empty()) {
    _focused = {};
    return;
  }
  Engine::SceneObject* current = _focused.Get();
  auto it = std::find_if(buttons.begin(), buttons.end(), [&](Button* b) { return &b->GetSceneObject() == current; });
  int n = static_cast<int>(buttons.size());
  // With no current button, a forward step starts at the first and a backward one at the last.
  // Adding n before the second remainder handles negatives, since % keeps the sign: from index 0
  // of 4, step -1 gives -1, then 3.
  int index = it == buttons.end() ? (step >= 0 ? 0 : n - 1) : ((static_cast<int>(it - buttons.begin()) + step) % n + n) % n;
  _focused = Engine::Handle<Engine::SceneObject>(&buttons[static_cast<size_t>(index)]->GetSceneObject());
}

bool UISystem::PressFocused() {
  Button* b = Focused();
  return b && b->Press();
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
      // An overriding nested canvas is a group of its own and is tested at its own place in the
      // order, so its raycaster is skipped here.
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
  // There are four slots; ids above 3 share the last one, while the event data keeps the id as
  // passed in.
  Pointer& p = _pointers[std::clamp(pointerId, 0, 3)];
  p = Pointer{};
  p.Down = true;
  PointerEventData& d = p.Data;
  d.PointerId = pointerId;
  d.Position = d.PressPosition = screen;
  Canvas* root = nullptr;
  Graphic* hit = RaycastTop(screen, &root);
  // The slot stays down without a target, and the empty RaycastHit tells Frame to leave the event
  // to the game.
  if (!hit) return;
  d.RaycastHit = &hit->GetSceneObject();
  d.HitCanvas = root;
  Engine::SceneObject* downTarget = FindHandlerObject<IPointerDownHandler>(&hit->GetSceneObject());
  ExecuteOn<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  // The pressed object receives up and click: the down handler, else the click handler.
  Engine::SceneObject* press = downTarget ? downTarget : FindHandlerObject<IPointerClickHandler>(&hit->GetSceneObject());
  // Stored even when only a click handler was found, so PointerUp can compare it with the object
  // under the release.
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
  // With a threshold of 5, a move of (3, 4) from the press point just starts a drag. That same
  // move also delivers OnDrag below, and Dragging then stays set even if the pointer comes back.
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
  // A release away from the last known position counts as a move first, so a drag receives its
  // final point, or even begins, before it ends.
  if (!(screen == d.Position)) PointerMove(screen, pointerId);
  d.Position = screen;
  Engine::SceneObject* press = d.PointerPress.Get();
  ExecuteOn<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  Graphic* hit = RaycastTop(screen);
  Engine::SceneObject* clickTarget = hit ? FindHandlerObject<IPointerClickHandler>(&hit->GetSceneObject()) : nullptr;
  // A click needs the release to resolve to the pressed object; releasing elsewhere sends only the
  // up event. Dragging does not cancel the click.
  if (press && clickTarget == press)
    ExecuteOn<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  if (d.Dragging)
    if (Engine::SceneObject* drag = d.PointerDrag.Get())
      ExecuteOn<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  // Reset last, because d refers into this slot and the handlers above still use it.
  p = Pointer{};
}

void UISystem::Frame() {
  LayoutAll();
  auto& input = Engine::Input::Current();
  for (auto& e : input.PointerEvents()) {
    if (e.Used) continue;
    // Negative ids become 0 and so share the first slot, and handlers see 0 in the event data.
    int id = e.PointerId < 0 ? 0 : e.PointerId;
    switch (e.Type) {
      case Engine::PointerEventType::Down:
        _focused = {};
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
  s.ShrinkToFit = t.ShrinkToFit;
  // Relies on Alignment counting row by row from the upper left, three to a row: 5 gives column 2
  // and row 1, which is right and middle.
  int a = static_cast<int>(t.Alignment);
  s.AlignH = a % 3 == 0 ? Engine::TextAlignH::Left : a % 3 == 1 ? Engine::TextAlignH::Center : Engine::TextAlignH::Right;
  s.AlignV = a / 3 == 0 ? Engine::TextAlignV::Top : a / 3 == 1 ? Engine::TextAlignV::Middle : Engine::TextAlignV::Bottom;
  return s;
}
}  // namespace

void UISystem::Draw(Engine::RenderContext& context) {
  // The list is a member reused each frame, and BuildDrawList only appends, so it must be emptied
  // first.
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
      // Held here so the font stays alive through the DrawText call, which takes a plain pointer.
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
