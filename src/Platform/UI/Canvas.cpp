/*
 * Sizes root canvases to the screen and converts between screen pixels and world points.
 * LayoutRoot computes the scale factor, stores it and lays out the rectangle tree; the two
 * conversions then read that stored factor and the root's size, so after a change of screen size
 * they are right only once LayoutRoot has run again. Nested canvases pass scale and conversion up
 * to their root.
 */
#include "Platform/UI/Canvas.h"

#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Screen.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/UISystem.h"

#include <cmath>

namespace UI {

// Example: against 1080×1920, a 2160×1920 screen has logs 1 and 0, so matching width gives 2,
// height 1 and halfway about 1.41. A reference size that is not positive gives 1.
float CanvasScaler::ScaleFactorFor(float screenWidth, float screenHeight) const {
  if (ReferenceResolution.x <= 0 || ReferenceResolution.y <= 0) return 1.0f;
  // Blend in log space so that matching halfway between width and height is symmetric.
  float logW = std::log2(screenWidth / ReferenceResolution.x);
  float logH = std::log2(screenHeight / ReferenceResolution.y);
  float m = Core::Mathf::Clamp01(MatchWidthOrHeight);
  return std::pow(2.0f, logW + (logH - logW) * m);
}

void CanvasScaler::Deserialize(Engine::FieldReader& f) {
  ReferenceResolution = f.Vec2("referenceResolution", ReferenceResolution);
  MatchWidthOrHeight = f.Float("matchWidthOrHeight", MatchWidthOrHeight);
}

Canvas* Canvas::ParentCanvas() const {
  // Starts at the parent because the search includes the object it starts from, and would find
  // this canvas itself.
  Engine::Transform* p = GetTransform().Parent();
  return p ? p->GetSceneObject().GetComponentInParent<Canvas>() : nullptr;
}

bool Canvas::IsRootCanvas() const { return ParentCanvas() == nullptr; }

Canvas& Canvas::RootCanvas() {
  Canvas* c = this;
  while (Canvas* p = c->ParentCanvas()) c = p;
  return *c;
}

// Climbs until a canvas overrides or is the root, so an overriding ancestor also sets the order of
// the plain canvases inside it.
int Canvas::EffectiveSortingOrder() {
  if (_overrideSorting || IsRootCanvas()) return _sortingOrder;
  return ParentCanvas()->EffectiveSortingOrder();
}

float Canvas::ScaleFactor() { return IsRootCanvas() ? _scaleFactor : RootCanvas().ScaleFactor(); }

RectTransform* Canvas::Rect() const { return dynamic_cast<RectTransform*>(&GetTransform()); }

void Canvas::LayoutRoot() {
  float w = static_cast<float>(Engine::Screen::Width());
  float h = static_cast<float>(Engine::Screen::Height());
  auto* scaler = GetSceneObject().GetComponent<CanvasScaler>();
  _scaleFactor = scaler ? scaler->ScaleFactorFor(w, h) : 1.0f;
  if (RectTransform* r = Rect()) {
    // Example: a 720×1600 screen matched to width 1080 has factor 0.667 and a canvas of 1080×2400.
    // The size is driven before the pivot is set, so that SetPivot's placement leaves size and
    // position alone.
    r->SetDrivenSize({w / _scaleFactor, h / _scaleFactor});
    r->SetPivot({0.5f, 0.5f});
    r->Layout();
  }
}

// Pixels become canvas units, then shift by half the size because the root's pivot is its centre.
// With factor 0.5 and size 1080×1920, pixel (270, 480) is local (0, 0).
Core::Vector3 Canvas::ScreenToWorld(Core::Vector2 screen) {
  Canvas& root = RootCanvas();
  float s = root.ScaleFactor();
  Core::Vector2 size = root.Rect() ? root.Rect()->Size() : Core::Vector2{0, 0};
  Core::Vector3 local{screen.x / s - size.x * 0.5f, screen.y / s - size.y * 0.5f, 0};
  return root.GetTransform().TransformPoint(local);
}

Core::Vector2 Canvas::WorldToScreen(Core::Vector3 world) {
  Canvas& root = RootCanvas();
  float s = root.ScaleFactor();
  Core::Vector2 size = root.Rect() ? root.Rect()->Size() : Core::Vector2{0, 0};
  Core::Vector3 local = root.GetTransform().InverseTransformPoint(world);
  return {(local.x + size.x * 0.5f) * s, (local.y + size.y * 0.5f) * s};
}

void Canvas::Awake() {
  UISystem::Current().Register(*this);
  // Nested canvases get their layout from the root's pass down the tree.
  if (IsRootCanvas()) LayoutRoot();
}

void Canvas::OnDestroy() {
  if (auto* ui = UISystem::TryCurrent()) ui->Unregister(*this);
}

void Canvas::Deserialize(Engine::FieldReader& f) {
  _sortingOrder = f.Int("sortingOrder", _sortingOrder);
  _overrideSorting = f.Bool("overrideSorting", _overrideSorting);
  _sortingLayer = f.String("sortingLayer", _sortingLayer);
}

}  // namespace UI
