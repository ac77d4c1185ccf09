// Input: mouse, touch and keyboard (and a gamepad's south button) in one place.
//
// Pointers. Mouse buttons and touches become pointer events with a position in screen
// pixels (origin bottom left, y up; window points are scaled by Screen::PixelScale):
//   Down  a button or finger went down;
//   Move  a pressed pointer moved;
//   Up    it was released;
//   Click after Up, when the pointer moved at most ClickSlop pixels since its Down.
// The events of a frame are queued in arrival order at FramePhase::Input and stay in
// PointerEvents() until the next frame's input; the UI toolkit reads them at
// FramePhase::UIPointer and marks the ones it handled (Used), so game code can ignore
// those. PointerPosition / PointerPressed follow the primary pointer (the mouse, or the
// first finger down).
//
// Keys: held, went down this frame, went up this frame (SDL key codes: SDLK_SPACE...).
// Primary action: space, Enter (either) or the gamepad's south button (A); the game
// drops a room on it. Window-manager keys (F11) are the window's, but are seen here too.
//
// Input is an application service: the program creates it at start-up (Input::Current())
// so that no early event is lost; the UI toolkit and the game read it from there.
//
// Injection (tests, the autoplay bot) builds synthetic SDL events and sends them through
// SdlSystem::Dispatch, so injected input takes exactly the path of real input. Events that
// arrive between frames, or during a frame, take effect at the next frame's input phase.
#pragma once

#include "Platform/Core/Math.h"

#include <SDL.h>

#include <cstdint>
#include <set>
#include <vector>

namespace Engine {

enum class PointerEventType { Down, Move, Up, Click };

struct PointerEvent {
  PointerEventType Type = PointerEventType::Down;
  Core::Vector2 Position;  // screen pixels, origin bottom left
  int PointerId = 0;       // kMousePointer, or a finger id
  int Button = 1;          // SDL mouse button (1 = left); 1 for touches
  uint64_t Frame = 0;
  bool Used = false;  // set by whoever handled it (the UI)
};

class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  static Input& Current();

  static constexpr int kMousePointer = -1;
  // Most a pointer may move between Down and Up for the Up to count as a click.
  float ClickSlop = 20.0f;

  // Pointers.
  std::vector<PointerEvent>& PointerEvents() { return _events; }
  const std::vector<PointerEvent>& PointerEvents() const { return _events; }
  Core::Vector2 PointerPosition() const { return _position; }
  bool PointerPressed() const { return !_pressed.empty(); }
  bool PointerDownThisFrame() const;
  bool PointerUpThisFrame() const;

  // Keys.
  bool GetKey(SDL_Keycode key) const { return _held.count(key) > 0; }
  bool GetKeyDown(SDL_Keycode key) const { return _down.count(key) > 0; }
  bool GetKeyUp(SDL_Keycode key) const { return _up.count(key) > 0; }

  // Primary action (space, Enter, gamepad A).
  bool PrimaryAction() const;
  bool PrimaryActionDown() const { return _primaryDown; }
  bool PrimaryActionUp() const { return _primaryUp; }
  // Marks this frame's primary press as taken (a focused button or a tip took it), so the
  // game does not also drop a room on it.
  void UsePrimaryAction() { _primaryDown = false; }
  // A gamepad button (SDL_CONTROLLER_BUTTON_START, ...) went down this frame on any pad.
  bool GamepadButtonDown(SDL_GameControllerButton button) const { return _padDown.count(button) > 0; }

  // Injection; positions in screen pixels (origin bottom left).
  void InjectPointerDown(Core::Vector2 position, int pointerId = 0);
  void InjectPointerMove(Core::Vector2 position, int pointerId = 0);
  void InjectPointerUp(Core::Vector2 position, int pointerId = 0);
  void InjectClick(Core::Vector2 position, int pointerId = 0);
  void InjectKey(SDL_Keycode key, bool down);
  void InjectKeyPress(SDL_Keycode key);  // down and up
  void InjectGamepadButton(SDL_GameControllerButton button, bool down);

 private:
  struct Pressed {
    int PointerId;
    Core::Vector2 DownAt;
    Core::Vector2 At;
    int Button;
  };

  void OnEvent(const SDL_Event& event);
  void BeginFrame();
  void Apply(const SDL_Event& event);
  void PointerDown(int id, Core::Vector2 p, int button);
  void PointerMove(int id, Core::Vector2 p);
  void PointerUp(int id, Core::Vector2 p, int button);
  void Key(SDL_Keycode key, bool down, bool repeat);
  void Pad(SDL_JoystickID pad, uint8_t button, bool down);
  void InjectTouch(uint32_t type, Core::Vector2 position, int pointerId);
  static Core::Vector2 FromWindowPoints(int x, int y);
  static Core::Vector2 FromTouch(float x, float y);

  uint32_t _listener = 0;
  uint32_t _hook = 0;
  std::vector<SDL_Event> _incoming;
  std::vector<PointerEvent> _events;
  std::vector<Pressed> _pressed;  // in the order they went down
  Core::Vector2 _position;
  std::set<SDL_Keycode> _held, _down, _up;
  std::set<std::pair<SDL_JoystickID, uint8_t>> _padHeld;
  std::set<uint8_t> _padDown;
  std::vector<SDL_GameController*> _pads;
  bool _primaryDown = false, _primaryUp = false;
  bool _primaryHeld = false;
};

}  // namespace Engine
