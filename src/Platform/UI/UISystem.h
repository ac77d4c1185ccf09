// The UI system: every canvas, laid out, hit-tested and drawn once per frame.
//
// At the UIPointer phase it lays out the root canvases and dispatches the frame's
// pointer events (EventSystem.h); at the Render phase it collects the draw lists of the
// visible canvases in draw order. A canvas is visible when its object is active and on a
// render layer the UI camera draws (layer 5 shows a window, layer 2 hides it).
//
// Keyboard focus: MoveFocus walks the buttons of the topmost canvas that has any, in
// reading order (top to bottom, left to right); the focused one is framed by a ring drawn
// over the UI and pressed by PressFocused. A pointer press clears the focus, so the ring
// shows only while the keyboard is in use. Buttons that cover most of the screen are
// tap-anywhere areas, not controls, and never take the focus.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Object.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Graphic.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {
class RenderContext;
}

namespace UI {

class Canvas;

class UISystem {
 public:
  UISystem();
  ~UISystem();
  static UISystem& Current();
  static UISystem* TryCurrent();

  void Register(Canvas& canvas);
  void Unregister(Canvas& canvas);

  // Layers the UI camera draws (bit per layer); by default only layer 5, the "UI" layer.
  uint32_t CullingMask() const { return _cullingMask; }
  void SetCullingMask(uint32_t mask) { _cullingMask = mask; }
  bool IsDrawn(const Canvas& canvas) const;

  // Pointer input, normally fed from the engine's input each frame; tests call these.
  void PointerDown(Core::Vector2 screen, int pointerId = 0);
  void PointerUp(Core::Vector2 screen, int pointerId = 0);
  void PointerMove(Core::Vector2 screen, int pointerId = 0);
  // The topmost raycast target under a screen point, or nullptr.
  Graphic* RaycastTop(Core::Vector2 screen, Canvas** rootOut = nullptr);

  // Lays out every root canvas now (also done at the start of each UIPointer phase).
  void LayoutAll();
  // The draw list of every visible canvas, in draw order.
  void BuildDrawList(DrawList& out);
  // Canvases (root or overriding) in the order they draw.
  std::vector<Canvas*> DrawOrder();

  // Focus. Null when nothing is focused or the focused button left the topmost canvas.
  class Button* Focused();
  void MoveFocus(int step);
  void ClearFocus() { _focused = {}; }
  // Presses the focused button; false when there is none.
  bool PressFocused();
  // A button over most of the screen: a tap-anywhere area, not a control.
  static bool IsTapAnywhereArea(class Button& button);
  // Buttons that can take the focus now, in focus order.
  std::vector<class Button*> FocusableButtons();
  Core::Color FocusRingColor = Core::Color(1.0f, 0.85f, 0.2f, 1.0f);

  // Pixels below which a press-and-move is not yet a drag.
  float DragThreshold = 5.0f;
  // Order of the canvas pass among the renderer's overlay passes.
  static constexpr int kRenderPassOrder = 100;

 private:
  void Frame();
  void Draw(Engine::RenderContext& context);

  std::vector<Engine::Handle<Canvas>> _canvases;
  uint32_t _cullingMask = 1u << 5;
  uint32_t _hook = 0;
  uint32_t _pass = 0;
  DrawList _drawList;
  Engine::Handle<Engine::SceneObject> _focused;
  struct Pointer {
    bool Down = false;
    PointerEventData Data;
  };
  Pointer _pointers[4];
};

}  // namespace UI
