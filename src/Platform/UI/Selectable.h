// Buttons and sliders.
//
// Button: click listeners run when a pointer goes down and up on it while it is
//         interactable; its target graphic shows the pressed tint while held.
// Slider: a value clamped to [MinValue, MaxValue] (optionally whole numbers) shown by a
//         fill rectangle and a handle; dragging sets the value from the pointer's position
//         along the slider; value-changed listeners run only when the value really changes.
#pragma once

#include "Platform/Core/ListenerList.h"
#include "Platform/Engine/Object.h"
#include "Platform/UI/EventSystem.h"

#include <functional>
#include <vector>

namespace UI {

class Graphic;
class RectTransform;

// Listener lists keyed by delegate identity; changes while they run follow
// Core::ListenerList's rule. An exception from a listener leaves Invoke.
template <class... Args>
class EventList {
 public:
  void AddListener(Core::Delegate<void(Args...)> listener) { _listeners.Add(std::move(listener)); }
  void RemoveListener(const Core::Delegate<void(Args...)>& listener) { _listeners.Remove(listener); }
  void RemoveAllListeners() { _listeners.Clear(); }
  size_t Count() const { return _listeners.Count(); }
  void Invoke(Args... args) { _listeners.Invoke({}, args...); }

 private:
  Core::DelegateList<Args...> _listeners;
};

class Button final : public Engine::Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
 public:
  EventList<> OnClick;
  bool Interactable() const { return _interactable; }
  void SetInteractable(bool v);
  bool IsPressed() const { return _pressed; }
  Core::Color PressedTint = Core::Color(0.78f, 0.78f, 0.78f, 1);
  Core::Color DisabledTint = Core::Color(0.78f, 0.78f, 0.78f, 0.5f);

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerClick(PointerEventData& data) override;
  // What a click does, for keys and pads: the click feedback, then the listeners. False
  // when the button is not interactable or not active.
  bool Press();
  // Run on every press of any button before its listeners (the UI click sound).
  static void SetPressFeedback(std::function<void(Button&)> feedback);

  void Awake() override;
  void OnDisable() override;
  void Deserialize(Engine::FieldReader& f) override;
  void OnLoaded() override;

 private:
  void ApplyTint();
  Graphic* Target() const;

  bool _interactable = true;
  bool _pressed = false;
  Engine::Handle<Graphic> _target;
  Engine::Handle<Engine::SceneObject> _targetObject;
};

class Slider final : public Engine::Component, public IPointerDownHandler, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  EventList<float> OnValueChanged;
  float MinValue() const { return _min; }
  float MaxValue() const { return _max; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool WholeNumbers = false;
  Direction Dir = Direction::LeftToRight;
  bool Interactable = true;

  float Value() const { return _value; }
  // Clamps, updates the visuals, and notifies when the value changed.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float NormalizedValue() const;
  void SetNormalizedValue(float t) { SetValue(Core::Mathf::LerpUnclamped(_min, _max, t)); }

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;

  void Deserialize(Engine::FieldReader& f) override;
  void OnLoaded() override { UpdateVisuals(); }

 private:
  void Set(float v, bool notify);
  float Clamp(float v) const;
  void UpdateVisuals();
  void SetFromPointer(PointerEventData& data);

  float _min = 0, _max = 1, _value = 0;
  Engine::Handle<Engine::SceneObject> _fillRect;
  Engine::Handle<Engine::SceneObject> _handleRect;
};

}  // namespace UI
