// UI rectangles: a transform placed by anchors inside its parent's rectangle.
//
// Anchors (fractions of the parent rectangle), a pivot (fraction of this rectangle), an
// anchored position (pivot offset from the anchor reference point) and a size delta
// (size beyond the anchored span) define the rectangle, as in most canvas toolkits:
//   width  = parent.width  * (anchorMax.x - anchorMin.x) + sizeDelta.x
//   local  = parent.min + parent.size * lerp(anchorMin, anchorMax, pivot) + anchoredPosition
// The layout pass (Layout, run by the canvas before drawing and hit-testing) recomputes
// local positions from anchors, so children follow when a parent resizes. Code may still
// move a rectangle through the plain transform API (SetPosition, SetLocalPosition): the
// next layout pass takes that as a new anchored position.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Transform.h"

namespace Engine {
class FieldReader;
}

namespace UI {

class RectTransform final : public Engine::Transform {
 public:
  explicit RectTransform(Engine::SceneObject& owner) : Engine::Transform(owner) {}

  Core::Vector2 AnchorMin() const { return _anchorMin; }
  Core::Vector2 AnchorMax() const { return _anchorMax; }
  Core::Vector2 Pivot() const { return _pivot; }
  Core::Vector2 AnchoredPosition();
  Core::Vector2 SizeDelta() const { return _sizeDelta; }
  void SetAnchorMin(Core::Vector2 v);
  void SetAnchorMax(Core::Vector2 v);
  void SetPivot(Core::Vector2 v);
  void SetAnchoredPosition(Core::Vector2 v);
  void SetSizeDelta(Core::Vector2 v);
  // Offsets of the lower-left and upper-right corners from their anchors.
  Core::Vector2 OffsetMin();
  Core::Vector2 OffsetMax();
  void SetOffsetMin(Core::Vector2 v);
  void SetOffsetMax(Core::Vector2 v);

  // The rectangle in local space, relative to the pivot (x, y = lower-left corner).
  Core::Rect GetRect() const;
  Core::Vector2 Size() const;
  // World positions of the four corners: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Core::Vector3 corners[4]) const;
  // Whether a world point (on the rectangle's plane) lies inside.
  bool ContainsWorldPoint(Core::Vector3 world) const;

  // Recomputes this rectangle and its descendants from the parent rectangle.
  void Layout();
  // Root rectangles (canvases) are sized by their owner, not by a parent.
  void SetDrivenSize(Core::Vector2 size);

  static void Deserialize(Engine::Transform& t, Engine::FieldReader& fields);

 protected:
  void OnParentChanged() override;
  void OnSubtreeLoaded() override { Layout(); }

 private:
  RectTransform* ParentRect() const;
  Core::Rect ParentRectLocal() const;
  Core::Vector2 AnchorReference(const Core::Rect& parent) const;
  void ApplyPlacement(const Core::Rect& parent);

  Core::Vector2 _anchorMin{0.5f, 0.5f};
  Core::Vector2 _anchorMax{0.5f, 0.5f};
  Core::Vector2 _pivot{0.5f, 0.5f};
  Core::Vector2 _anchoredPosition;
  Core::Vector2 _sizeDelta{100, 100};
  Core::Vector2 _size{100, 100};
  Core::Rect _lastParent{-50, -50, 100, 100};
  Core::Vector3 _writtenLocal;  // the local position the last layout wrote
  bool _hasWritten = false;
  bool _driven = false;
};

}  // namespace UI
