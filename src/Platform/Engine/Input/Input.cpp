/*
 * Turns SDL events into per-frame pointer, key and gamepad state. The listener only queues events
 * as they arrive; once per frame BeginFrame clears the previous frame's results and applies the
 * queue in order, so state stays stable while the rest of the frame reads it. Held keys, pressed
 * pointers and open gamepads carry over between frames, while the down and up sets last for one.
 * Injected input is built as SDL events and dispatched to join the same queue.
 */
#include "Platform/Engine/Input/Input.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Paths.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Screen.h"
#include "Platform/Engine/Sdl.h"
#include "Platform/Engine/Time.h"

#include <algorithm>
#include <filesystem>

namespace Engine {

namespace {
// Touch device id of injected touches (real devices have their own).
constexpr SDL_TouchID kInjectedTouch = 0x7A5;
// SDL numbers real joysticks from zero upwards, so a negative id can't collide with a connected
// pad.
constexpr SDL_JoystickID kInjectedPad = -7;

bool IsPrimaryKey(SDL_Keycode key) { return key == SDLK_SPACE || key == SDLK_RETURN || key == SDLK_KP_ENTER; }
}  // namespace

Input::Input() {
  SdlSystem& sdl = SdlSystem::Current();
  sdl.Require(SDL_INIT_EVENTS);
  // The Has test limits loading the mapping file to the case where this constructor is the one
  // that starts the controller subsystem.
  if (!sdl.Has(SDL_INIT_GAMECONTROLLER) && sdl.Require(SDL_INIT_GAMECONTROLLER)) {
    // SDL knows the common pads already (and reads SDL_GAMECONTROLLERCONFIG); a mapping file
    // shipped with the built-in resources adds to them.
    std::string mappings = Core::BuiltInResourceDirectory() + "/gamecontrollerdb.txt";
    if (std::filesystem::is_regular_file(mappings) && SDL_GameControllerAddMappingsFromFile(mappings.c_str()) < 0)
      Core::Log::Warning("Gamepad mappings in {} could not be read: {}", mappings, SDL_GetError());
  }
  _listener = sdl.AddEventListener([this](const SDL_Event& e) { OnEvent(e); });
  // After the pump (order -100), before anything reads input this frame.
  _hook = Application::Current().AddHook(
      FramePhase::Input, [this] { BeginFrame(); }, -50);
}

Input::~Input() {
  // The application or its SDL service may already be gone at shutdown, so both are looked up
  // without assuming they exist. While they do exist, the hook and the listener must be removed,
  // because their lambdas capture this object.
  if (auto* app = Application::TryCurrent()) {
    app->RemoveHook(_hook);
    if (auto* sdl = app->TryService<SdlSystem>()) sdl->RemoveEventListener(_listener);
  }
  for (SDL_GameController* pad : _pads) SDL_GameControllerClose(pad);
}

Input& Input::Current() { return Application::Current().Service<Input>(); }

// Only the event types that Apply handles are queued. A new type has to be added in both switches
// to have an effect.
void Input::OnEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      _incoming.push_back(event);
      break;
    default:
      break;
  }
}

void Input::BeginFrame() {
  _events.clear();
  _down.clear();
  _up.clear();
  _padDown.clear();
  _primaryDown = _primaryUp = false;
  // The queue is taken out before it is applied, so an event that arrives during the loop waits
  // for the next frame instead of changing the vector being walked. The clear is needed because a
  // moved-from vector has no guaranteed contents.
  auto incoming = std::move(_incoming);
  _incoming.clear();
  for (const SDL_Event& e : incoming) Apply(e);
}

// Scales window points to pixels and flips y. With a scale of 2 and a screen height of 1200, the
// point (50, 100) becomes (100, 1000).
Core::Vector2 Input::FromWindowPoints(int x, int y) {
  float s = Screen::PixelScale();
  return {static_cast<float>(x) * s, static_cast<float>(Screen::Height()) - static_cast<float>(y) * s};
}

// SDL gives finger positions as fractions of the window with y down. On a 1000 by 800 screen,
// (0.25, 0.75) becomes (250, 200).
Core::Vector2 Input::FromTouch(float x, float y) {
  return {x * static_cast<float>(Screen::Width()), (1.0f - y) * static_cast<float>(Screen::Height())};
}

void Input::Apply(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report a touch as a mouse event. Those copies are skipped here, or one finger
      // would press two pointers; the finger cases skip the opposite copies, touches made from the
      // mouse.
      if (e.button.which != SDL_TOUCH_MOUSEID)
        PointerDown(kMousePointer, FromWindowPoints(e.button.x, e.button.y), e.button.button);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID)
        PointerUp(kMousePointer, FromWindowPoints(e.button.x, e.button.y), e.button.button);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) PointerMove(kMousePointer, FromWindowPoints(e.motion.x, e.motion.y));
      break;
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId != SDL_MOUSE_TOUCHID)
        PointerDown(static_cast<int>(e.tfinger.fingerId), FromTouch(e.tfinger.x, e.tfinger.y), 1);
      break;
    case SDL_FINGERUP:
      if (e.tfinger.touchId != SDL_MOUSE_TOUCHID)
        PointerUp(static_cast<int>(e.tfinger.fingerId), FromTouch(e.tfinger.x, e.tfinger.y), 1);
      break;
    case SDL_FINGERMOTION:
      if (e.tfinger.touchId != SDL_MOUSE_TOUCHID)
        PointerMove(static_cast<int>(e.tfinger.fingerId), FromTouch(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      Key(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      Pad(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device, which is a device index, as SDL_GameControllerOpen expects. In the
      // removal event it is an instance id, hence the comparison through the joystick below.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        _pads.push_back(pad);
        Core::Log::Info("Gamepad connected: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto it = _pads.begin(); it != _pads.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
          SDL_GameControllerClose(*it);
          _pads.erase(it);
          break;
        }
      }
      std::erase_if(_padHeld, [&](const auto& p) { return p.first == e.cdevice.which; });
      break;
    default:
      break;
  }
}

void Input::PointerDown(int id, Core::Vector2 p, int button) {
  auto it = std::find_if(_pressed.begin(), _pressed.end(), [&](const Pressed& x) { return x.PointerId == id; });
  // Each pointer has at most one entry, and the button that made it owns the press until its
  // release.
  if (it != _pressed.end()) return;  // a second mouse button while one is held
  // The first entry in the list is the primary pointer, so a press moves the reported position
  // only when nothing else is down.
  if (_pressed.empty()) _position = p;
  _pressed.push_back({id, p, p, button});
  _events.push_back({PointerEventType::Down, p, id, button, Time::FrameCount() + 1});
}

void Input::PointerMove(int id, Core::Vector2 p) {
  auto it = std::find_if(_pressed.begin(), _pressed.end(), [&](const Pressed& x) { return x.PointerId == id; });
  // The position follows a move when nothing is pressed, as with a hovering mouse, or when the
  // mover is the primary pointer. A second finger therefore never drags it.
  if (_pressed.empty() || (it == _pressed.begin() && it != _pressed.end())) _position = p;
  // Hovering makes no event, and neither does a move to the same position.
  if (it == _pressed.end() || it->At == p) return;
  it->At = p;
  _events.push_back({PointerEventType::Move, p, id, it->Button, Time::FrameCount() + 1});
}

void Input::PointerUp(int id, Core::Vector2 p, int button) {
  auto it = std::find_if(_pressed.begin(), _pressed.end(), [&](const Pressed& x) { return x.PointerId == id; });
  // Releasing a mouse button other than the one that started the press is ignored, so the press
  // continues. A release with no matching press is dropped as well.
  if (it == _pressed.end() || (id == kMousePointer && it->Button != button)) return;
  if (it == _pressed.begin()) _position = p;
  // Copied out first, since erase invalidates the iterator. If the primary pointer is released
  // while others are down, the next oldest takes its place, and the position stays put until that
  // one moves.
  Core::Vector2 downAt = it->DownAt;
  _pressed.erase(it);
  uint64_t frame = Time::FrameCount() + 1;  // input runs before the frame's time advances
  _events.push_back({PointerEventType::Up, p, id, button, frame});
  // Only the distance between the two end points counts, not the path. With a slop of 20, down at
  // (100, 100) and up at (112, 116) is exactly 20 apart and clicks; up at (112, 117) does not.
  if ((p - downAt).Magnitude() <= ClickSlop) _events.push_back({PointerEventType::Click, p, id, button, frame});
}

bool Input::PointerDownThisFrame() const {
  return std::any_of(_events.begin(), _events.end(),
                     [](const PointerEvent& e) { return e.Type == PointerEventType::Down; });
}

bool Input::PointerUpThisFrame() const {
  return std::any_of(_events.begin(), _events.end(),
                     [](const PointerEvent& e) { return e.Type == PointerEventType::Up; });
}

bool Input::PrimaryAction() const { return _primaryHeld; }

void Input::Key(SDL_Keycode key, bool down, bool repeat) {
  if (down) {
    // Auto-repeat and a second down without a release are ignored, so GetKeyDown is true only for
    // the first press.
    if (repeat || _held.count(key)) return;
    _held.insert(key);
    _down.insert(key);
  } else {
    if (!_held.erase(key)) return;
    _up.insert(key);
  }
  if (!IsPrimaryKey(key)) return;
  bool was = _primaryHeld;
  // Recomputed from all sources, because another one may still hold the action: with space and
  // Enter both down, releasing space leaves it held and reports no primary up.
  _primaryHeld = std::any_of(_held.begin(), _held.end(), IsPrimaryKey) || !_padHeld.empty();
  if (down) _primaryDown = true;
  if (was && !_primaryHeld) _primaryUp = true;
}

void Input::Pad(SDL_JoystickID pad, uint8_t button, bool down) {
  // Recorded before the filter below, so GamepadButtonDown sees every button while only the south
  // button goes on to the primary action.
  if (down) _padDown.insert(button);
  if (button != SDL_CONTROLLER_BUTTON_A) return;
  auto key = std::make_pair(pad, button);
  // Skips events that change nothing: a down for a button already held, or an up for one that
  // isn't. Buttons are tracked per pad, so two pads can hold the action independently.
  if (down == (_padHeld.count(key) > 0)) return;
  bool was = _primaryHeld;
  if (down) {
    _padHeld.insert(key);
    _primaryDown = true;
  } else {
    _padHeld.erase(key);
  }
  _primaryHeld = std::any_of(_held.begin(), _held.end(), IsPrimaryKey) || !_padHeld.empty();
  if (was && !_primaryHeld) _primaryUp = true;
}

// ---- injection ----

void Input::InjectTouch(uint32_t type, Core::Vector2 position, int pointerId) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.timestamp = SDL_GetTicks();
  e.tfinger.touchId = kInjectedTouch;
  e.tfinger.fingerId = pointerId;
  // The inverse of FromTouch, which turns these fractions back into the same pixel position when
  // the event is applied.
  e.tfinger.x = position.x / static_cast<float>(Screen::Width());
  e.tfinger.y = 1.0f - position.y / static_cast<float>(Screen::Height());
  e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
  SdlSystem::Current().Dispatch(e);
}

void Input::InjectPointerDown(Core::Vector2 position, int pointerId) {
  InjectTouch(SDL_FINGERDOWN, position, pointerId);
}
void Input::InjectPointerMove(Core::Vector2 position, int pointerId) {
  InjectTouch(SDL_FINGERMOTION, position, pointerId);
}
void Input::InjectPointerUp(Core::Vector2 position, int pointerId) { InjectTouch(SDL_FINGERUP, position, pointerId); }

void Input::InjectClick(Core::Vector2 position, int pointerId) {
  // Both events normally land in one frame's queue, giving Down, Up and Click together.
  InjectPointerDown(position, pointerId);
  InjectPointerUp(position, pointerId);
}

void Input::InjectKey(SDL_Keycode key, bool down) {
  // Zero-initialising leaves the repeat field at 0, so Key doesn't discard the press as
  // auto-repeat.
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.timestamp = SDL_GetTicks();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SdlSystem::Current().Dispatch(e);
}

void Input::InjectKeyPress(SDL_Keycode key) {
  // When both are applied in the same frame, GetKeyDown and GetKeyUp are true but GetKey is false,
  // so code that polls only held keys misses the press.
  InjectKey(key, true);
  InjectKey(key, false);
}

void Input::InjectGamepadButton(SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.timestamp = SDL_GetTicks();
  e.cbutton.which = kInjectedPad;
  e.cbutton.button = static_cast<uint8_t>(button);
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  SdlSystem::Current().Dispatch(e);
}

}  // namespace Engine
