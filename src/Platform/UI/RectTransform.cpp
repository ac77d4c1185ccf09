/*
 * Places a rectangle inside its parent's from anchors, pivot, size delta and anchored position,
 * and writes the result as the transform's local position. It remembers that written position and
 * the parent rectangle used, so a move made directly on the transform is noticed later and turned
 * into a new anchored position. Setters absorb such a move, change their value and place this
 * rectangle again; its children follow at the next Layout, which goes from parent to child.
 */
#include "Platform/UI/RectTransform.h"

#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/SceneObject.h"

#include <cmath>

namespace UI {

using Core::Rect;
using Core::Vector2;
using Core::Vector3;

RectTransform* RectTransform::ParentRect() const { return dynamic_cast<RectTransform*>(Parent()); }

Rect RectTransform::ParentRectLocal() const {
  if (RectTransform* p = ParentRect()) return p->GetRect();
  // Under a plain transform, or none, the last known parent rectangle stands in.
  return _lastParent;
}

// The point that the anchored position counts from: the pivot's share of the way between the
// anchors. With anchors 0 and 1, pivot 0.5 and a parent from x -540 with width 1080, it is x 0.
Vector2 RectTransform::AnchorReference(const Rect& parent) const {
  Vector2 a{Core::Mathf::LerpUnclamped(_anchorMin.x, _anchorMax.x, _pivot.x),
            Core::Mathf::LerpUnclamped(_anchorMin.y, _anchorMax.y, _pivot.y)};
  return {parent.x + parent.width * a.x, parent.y + parent.height * a.y};
}

Vector2 RectTransform::Size() const { return _size; }

// The pivot is the local origin: a 200×100 rectangle with pivot (0.5, 0.5) starts at (-100, -50).
Rect RectTransform::GetRect() const { return {-_pivot.x * _size.x, -_pivot.y * _size.y, _size.x, _size.y}; }

Vector2 RectTransform::AnchoredPosition() {
  // A move through the plain transform since the last layout counts as a new position.
  if (_hasWritten && !(LocalPosition() == _writtenLocal)) {
    // Measured against the parent rectangle of the last placement, the one the moved position was
    // relative to. Before a first placement nothing is absorbed, so loaded values are not
    // overwritten.
    Vector2 ref = AnchorReference(_lastParent);
    _anchoredPosition = {LocalPosition().x - ref.x, LocalPosition().y - ref.y};
    _writtenLocal = LocalPosition();
  }
  return _anchoredPosition;
}

void RectTransform::ApplyPlacement(const Rect& parent) {
  AnchoredPosition();  // absorb outside moves first
  _lastParent = parent;
  // A driven rectangle keeps its given size and its position.
  if (!_driven) {
    // Equal anchors make the size delta the size itself; anchors 0 and 1 in a parent 1080 wide
    // with delta -40 give 1040.
    _size = {parent.width * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x,
             parent.height * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y};
    Vector2 ref = AnchorReference(parent);
    // Depth is not part of the layout, so z is carried over.
    Vector3 local{ref.x + _anchoredPosition.x, ref.y + _anchoredPosition.y, LocalPosition().z};
    SetLocalPosition(local);
    _writtenLocal = local;
    _hasWritten = true;
  }
}

void RectTransform::OnParentChanged() {
  // The transform kept whatever placement SetParent asked for; express it against the
  // new parent so the layout keeps it.
  _lastParent = ParentRectLocal();
  Vector2 ref = AnchorReference(_lastParent);
  _anchoredPosition = {LocalPosition().x - ref.x, LocalPosition().y - ref.y};
  _writtenLocal = LocalPosition();
  _hasWritten = true;
  Layout();
}

void RectTransform::Layout() {
  // Placed before its children, because they measure themselves against this rectangle's new size.
  ApplyPlacement(ParentRectLocal());
  for (Engine::Transform* child : Children())
    if (auto* r = dynamic_cast<RectTransform*>(child)) r->Layout();
}

// From here on ApplyPlacement leaves size and position alone. The call itself lays out nothing, so
// Layout must follow for the children to see the new size.
void RectTransform::SetDrivenSize(Vector2 size) {
  _driven = true;
  _size = size;
  _sizeDelta = size;
}

void RectTransform::SetAnchorMin(Vector2 v) {
  // Must come before the anchor changes: an outside move has to be measured with the old anchors,
  // and ApplyPlacement would otherwise absorb it with the new ones. The other setters start the
  // same way.
  AnchoredPosition();
  _anchorMin = v;
  ApplyPlacement(ParentRectLocal());
}
void RectTransform::SetAnchorMax(Vector2 v) {
  AnchoredPosition();
  _anchorMax = v;
  ApplyPlacement(ParentRectLocal());
}
void RectTransform::SetPivot(Vector2 v) {
  AnchoredPosition();
  _pivot = v;
  ApplyPlacement(ParentRectLocal());
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  // Clears any pending outside move, which ApplyPlacement would otherwise put in place of v.
  AnchoredPosition();
  _anchoredPosition = v;
  ApplyPlacement(ParentRectLocal());
}
void RectTransform::SetSizeDelta(Vector2 v) {
  AnchoredPosition();
  _sizeDelta = v;
  ApplyPlacement(ParentRectLocal());
}

// Distance of the lower-left corner from its anchor: position 0, delta 200 and pivot 0.5 give
// -100.
Vector2 RectTransform::OffsetMin() {
  Vector2 ap = AnchoredPosition();
  return {ap.x - _sizeDelta.x * _pivot.x, ap.y - _sizeDelta.y * _pivot.y};
}

Vector2 RectTransform::OffsetMax() {
  Vector2 ap = AnchoredPosition();
  return {ap.x + _sizeDelta.x * (1 - _pivot.x), ap.y + _sizeDelta.y * (1 - _pivot.y)};
}

// Moves the lower-left corner and keeps the upper-right one. Going from -100 to -80 with delta 200
// and pivot 0.5 makes the delta 180 and the position 10, so the other corner stays at 10 + 90 =
// 100.
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 offset = v - OffsetMin();
  _sizeDelta = _sizeDelta - offset;
  _anchoredPosition = _anchoredPosition + Vector2{offset.x * (1 - _pivot.x), offset.y * (1 - _pivot.y)};
  ApplyPlacement(ParentRectLocal());
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 offset = v - OffsetMax();
  _sizeDelta = _sizeDelta + offset;
  // The mirror case: growth is shared by the pivot so that the lower-left corner stays where it
  // was.
  _anchoredPosition = _anchoredPosition + Vector2{offset.x * _pivot.x, offset.y * _pivot.y};
  ApplyPlacement(ParentRectLocal());
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  Rect r = GetRect();
  corners[0] = TransformPoint({r.XMin(), r.YMin(), 0});
  corners[1] = TransformPoint({r.XMin(), r.YMax(), 0});
  corners[2] = TransformPoint({r.XMax(), r.YMax(), 0});
  corners[3] = TransformPoint({r.XMax(), r.YMin(), 0});
}

bool RectTransform::ContainsWorldPoint(Vector3 world) const {
  // Scaled to nothing (a wipe bar at rest), it covers no point; its transform has no inverse.
  Vector3 scale = LossyScale();
  if (std::fabs(scale.x) < 1e-6f || std::fabs(scale.y) < 1e-6f) return false;
  Vector3 local = InverseTransformPoint(world);
  Rect r = GetRect();
  // The edges count as inside, so a point on a shared border hits both neighbours.
  return local.x >= r.XMin() && local.x <= r.XMax() && local.y >= r.YMin() && local.y <= r.YMax();
}

void RectTransform::Deserialize(Engine::Transform& t, Engine::FieldReader& f) {
  // The cast is unchecked: t must really be a RectTransform.
  auto& r = static_cast<RectTransform&>(t);
  r._anchorMin = f.Vec2("anchorMin", r._anchorMin);
  r._anchorMax = f.Vec2("anchorMax", r._anchorMax);
  r._pivot = f.Vec2("pivot", r._pivot);
  r._sizeDelta = f.Vec2("sizeDelta", r._sizeDelta);
  r._anchoredPosition = f.Vec2("anchoredPosition", r._anchoredPosition);
  // Stretching layouts read better as corner offsets.
  if (f.Has("offsetMin") || f.Has("offsetMax")) {
    // Offsets replace the size delta and position read above, and a missing one counts as 0.
    // Offsets 20 and -20 with pivot 0.5 give delta -40 and position 0, an even margin of 20 when
    // the anchors stretch.
    Vector2 omin = f.Vec2("offsetMin", {0, 0});
    Vector2 omax = f.Vec2("offsetMax", {0, 0});
    r._sizeDelta = omax - omin;
    r._anchoredPosition = {omin.x + r._sizeDelta.x * r._pivot.x, omin.y + r._sizeDelta.y * r._pivot.y};
  }
  r._size = r._sizeDelta;  // until the first layout knows the parent
}

}  // namespace UI
