// Canvases: the roots of UI drawing and hit-testing.
//
// A root canvas spans the screen: its rectangle is the screen size divided by the scale
// factor of its CanvasScaler (reference resolution 1080×1920 by default, matching width
// or height), so layouts are authored in reference units. Canvases draw in order of
// (sorting layer, sort order); a nested canvas with override sorting draws as its own
// group at its own order, one without it draws inline with its parent. A canvas is drawn
// only when the UI camera draws its render layer (see UISystem).
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"

#include <string>

namespace Engine {
class FieldReader;
class SceneObject;
}  // namespace Engine

namespace UI {

class RectTransform;

class CanvasScaler final : public Engine::Component {
 public:
  Core::Vector2 ReferenceResolution{1080, 1920};
  // 0 matches the width, 1 the height, in between blends (logarithmically).
  float MatchWidthOrHeight = 0;

  float ScaleFactorFor(float screenWidth, float screenHeight) const;
  void Deserialize(Engine::FieldReader& f) override;
};

class Canvas final : public Engine::Component {
 public:
  int SortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order) { _sortingOrder = order; }
  bool OverrideSorting() const { return _overrideSorting; }
  void SetOverrideSorting(bool value) { _overrideSorting = value; }
  const std::string& SortingLayerName() const { return _sortingLayer; }
  void SetSortingLayerName(std::string name) { _sortingLayer = std::move(name); }

  bool IsRootCanvas() const;
  Canvas& RootCanvas();
  // The order this canvas draws at: its own when root or overriding, else its parent's.
  int EffectiveSortingOrder();
  // Screen pixels per canvas unit (root canvases; nested ones use their root's).
  float ScaleFactor();
  RectTransform* Rect() const;

  // Screen pixel (origin bottom left) ↔ world point on this root canvas's plane.
  Core::Vector3 ScreenToWorld(Core::Vector2 screen);
  Core::Vector2 WorldToScreen(Core::Vector3 world);

  // Sizes a root canvas to the screen and lays out its rectangles.
  void LayoutRoot();

  void Awake() override;
  void OnDestroy() override;
  void Deserialize(Engine::FieldReader& f) override;

 private:
  Canvas* ParentCanvas() const;

  int _sortingOrder = 0;
  bool _overrideSorting = false;
  std::string _sortingLayer = "Default";
  float _scaleFactor = 1.0f;
};

}  // namespace UI
