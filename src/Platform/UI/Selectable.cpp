/*
 * Turns pointer events, direct calls and loaded fields into control state, and shows that state
 * through tints and anchors. Button's setter and pointer handlers change its flags and then call
 * ApplyTint, which picks the colour from both; clicks and direct presses meet in Press. Slider
 * sends pointer positions and limit changes through Set, which clamps, redraws and then notifies.
 * Loading goes round these paths: Deserialize writes the fields directly, and OnLoaded finds the
 * button's graphic or redraws the slider.
 */
#include "Platform/UI/Selectable.h"

#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"

#include <cmath>

namespace UI {

// ---- Button ------------------------------------------------------------------------

Graphic* Button::Target() const {
  // An assigned graphic wins; without a live one the button tints the Graphic on its own object.
  if (Graphic* g = _target.Get()) return g;
  return GetSceneObject().GetComponent<Graphic>();
}

void Button::ApplyTint() {
  Graphic* g = Target();
  if (!g) return;
  if (!_interactable) g->SetTint(DisabledTint);
  else if (_pressed) g->SetTint(PressedTint);
  else g->SetTint(Core::Color::White());
}

void Button::SetInteractable(bool v) {
  _interactable = v;
  // A disabled button drops its press, so enabling it again while the pointer is still held does
  // not bring back the pressed tint.
  if (!v) _pressed = false;
  ApplyTint();
}

void Button::Awake() { ApplyTint(); }

void Button::OnDisable() {
  _pressed = false;
  ApplyTint();
}

void Button::OnPointerDown(PointerEventData&) {
  if (!_interactable) return;
  _pressed = true;
  ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
  _pressed = false;
  ApplyTint();
}

namespace {
// One function shared by all buttons, built on first use so it exists whenever a caller reaches
// it. It stays empty until SetPressFeedback assigns one, hence the test in Press.
std::function<void(Button&)>& PressFeedback() {
  static std::function<void(Button&)> feedback;
  return feedback;
}
}  // namespace

void Button::SetPressFeedback(std::function<void(Button&)> feedback) { PressFeedback() = std::move(feedback); }

void Button::OnPointerClick(PointerEventData&) { Press(); }

bool Button::Press() {
  if (!_interactable || !IsActiveAndEnabled()) return false;
  if (PressFeedback()) PressFeedback()(*this);
  OnClick.Invoke();
  return true;
}

void Button::Deserialize(Engine::FieldReader& f) {
  _interactable = f.Bool("interactable", _interactable);
  PressedTint = f.Color("pressedTint", PressedTint);
  DisabledTint = f.Color("disabledTint", DisabledTint);
  f.Ref("targetGraphic", [this](Engine::SceneObject& o) { _targetObject = &o; });
}

void Button::OnLoaded() {
  if (Engine::SceneObject* o = _targetObject.Get()) _target = o->GetComponent<Graphic>();
}

// ---- Slider ------------------------------------------------------------------------

float Slider::Clamp(float v) const {
  // The limits may come in either order: 10 and 0 clamp like 0 and 10. Rounding follows the clamp
  // and takes halves away from zero, so 2.5 becomes 3.
  v = Core::Mathf::Clamp(v, std::min(_min, _max), std::max(_min, _max));
  return WholeNumbers ? std::round(v) : v;
}

void Slider::SetMinValue(float v) {
  _min = v;
  Set(_value, true);
}

void Slider::SetMaxValue(float v) {
  _max = v;
  Set(_value, true);
}

float Slider::NormalizedValue() const {
  if (_max == _min) return 0;
  return Core::Mathf::InverseLerp(_min, _max, _value);
}

void Slider::Set(float v, bool notify) {
  float clamped = Clamp(v);
  if (clamped == _value) {
    // An unchanged value can still need new anchors because the limits may have moved: with
    // minimum 0 and value 1, raising the maximum from 2 to 4 takes the fill from 0.5 to 0.25
    // without notifying.
    UpdateVisuals();
    return;
  }
  _value = clamped;
  UpdateVisuals();
  if (notify) OnValueChanged.Invoke(_value);
}

void Slider::UpdateVisuals() {
  float t = NormalizedValue();
  bool reverse = Dir == Direction::RightToLeft || Dir == Direction::TopToBottom;
  bool vertical = Dir == Direction::BottomToTop || Dir == Direction::TopToBottom;
  if (Engine::SceneObject* fill = _fillRect.Get()) {
    if (auto* r = dynamic_cast<RectTransform*>(&fill->GetTransform())) {
      Core::Vector2 amin{0, 0}, amax{1, 1};
      float& lo = vertical ? amin.y : amin.x;
      float& hi = vertical ? amax.y : amax.x;
      // At t = 0.25 a left-to-right fill spans 0 to 0.25 and a right-to-left one 0.75 to 1.
      if (reverse) lo = 1 - t;
      else hi = t;
      r->SetAnchorMin(amin);
      r->SetAnchorMax(amax);
    }
  }
  if (Engine::SceneObject* handle = _handleRect.Get()) {
    if (auto* r = dynamic_cast<RectTransform*>(&handle->GetTransform())) {
      float p = reverse ? 1 - t : t;
      r->SetAnchorMin(vertical ? Core::Vector2{0, p} : Core::Vector2{p, 0});
      r->SetAnchorMax(vertical ? Core::Vector2{1, p} : Core::Vector2{p, 1});
    }
  }
}

void Slider::SetFromPointer(PointerEventData& data) {
  if (!Interactable) return;
  // The track is the area the fill or the handle moves in, else the slider itself.
  RectTransform* track = nullptr;
  for (auto* h : {&_fillRect, &_handleRect}) {
    if (track) break;
    if (Engine::SceneObject* o = h->Get())
      if (Engine::Transform* p = o->GetTransform().Parent()) track = dynamic_cast<RectTransform*>(p);
  }
  if (!track) track = dynamic_cast<RectTransform*>(&GetTransform());
  Canvas* canvas = GetSceneObject().GetComponentInParent<Canvas>();
  if (!track || !canvas) return;
  Core::Vector3 local = track->InverseTransformPoint(canvas->ScreenToWorld(data.Position));
  Core::Rect r = track->GetRect();
  bool vertical = Dir == Direction::BottomToTop || Dir == Direction::TopToBottom;
  // The corner is relative to the pivot, so it is subtracted first: with r.x = -100, width 200 and
  // local.x = 50, t is 0.75, which right-to-left turns into 0.25. A track of no size skips the
  // division.
  float t = vertical ? (r.height > 0 ? (local.y - r.y) / r.height : 0) : (r.width > 0 ? (local.x - r.x) / r.width : 0);
  t = Core::Mathf::Clamp01(t);
  if (Dir == Direction::RightToLeft || Dir == Direction::TopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& data) { SetFromPointer(data); }
void Slider::OnDrag(PointerEventData& data) { SetFromPointer(data); }

void Slider::Deserialize(Engine::FieldReader& f) {
  _min = f.Float("minValue", _min);
  _max = f.Float("maxValue", _max);
  WholeNumbers = f.Bool("wholeNumbers", WholeNumbers);
  Dir = static_cast<Direction>(
      f.Choice("direction", {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"}, static_cast<int>(Dir)));
  Interactable = f.Bool("interactable", Interactable);
  // Read after the limits and WholeNumbers, which Clamp uses. Writing _value directly keeps
  // listeners silent during loading.
  _value = Clamp(f.Float("value", _value));
  f.Ref("fillRect", [this](Engine::SceneObject& o) { _fillRect = &o; });
  f.Ref("handleRect", [this](Engine::SceneObject& o) { _handleRect = &o; });
}

}  // namespace UI
