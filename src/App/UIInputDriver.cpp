/*
 * Finds controls in the UI stack's windows and turns them into pointer presses and releases on
 * Engine::Input. Tap looks a control up through Shown and ControlPosition, then hands its screen
 * point to TapAt. Whether _step is set decides the rest: with it the driver runs frames itself,
 * without it the press stays in _held until ReleaseHeld.
 */
#include "App/UIInputDriver.h"

#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/UISystem.h"

#include <stdexcept>

namespace App {

namespace {
constexpr int kUncoverFrames = 120;
}

GameLogic::UIWindow* UIInputDriver::Shown(const std::string& windowClass) {
  if (!GameLogic::UIModule::IsValid()) return nullptr;
  GameLogic::UIWindow* w = GameLogic::UIModule::Instance().GetWindow(windowClass);
  return w && w->IsPrepare() && w->Visible() && !w->IsHide() ? w : nullptr;
}

bool UIInputDriver::ScreenUncovered() {
  if (!GameLogic::UIModule::IsValid()) return true;
  auto* wipe = dynamic_cast<GameLogic::RectWipeTransitionUI*>(
      GameLogic::UIModule::Instance().GetWindow(GameLogic::WindowType::Of<GameLogic::RectWipeTransitionUI>().QualifiedName));
  return !wipe || wipe->Progress() <= 0.0f;
}

std::optional<Core::Vector2> UIInputDriver::ControlPosition(const std::string& windowClass, const std::string& path) {
  GameLogic::UIWindow* w = Shown(windowClass);
  // A missing root or path gives null, and the dynamic_cast below turns null into null, so one
  // test covers both before t is used.
  Engine::Transform* t = w && w->rootTransform() ? w->rootTransform()->Find(path) : nullptr;
  if (!dynamic_cast<UI::RectTransform*>(t) || !t->GetSceneObject().ActiveInHierarchy() ||
      !t->GetSceneObject().GetComponentInParent<UI::Canvas>())
    return std::nullopt;
  return ScreenPoint(*t);
}

Core::Vector2 UIInputDriver::ScreenPoint(Engine::Transform& control, Core::Vector2 at) {
  auto* rect = dynamic_cast<UI::RectTransform*>(&control);
  auto* canvas = control.GetSceneObject().GetComponentInParent<UI::Canvas>();
  if (!rect || !canvas) throw std::runtime_error("'" + control.GetSceneObject().Name() + "' is not a UI rectangle on a canvas");
  // Layout changes still waiting would leave the corners out of date, so they are applied first.
  UI::UISystem::Current().LayoutAll();
  Core::Vector3 c[4];
  rect->GetWorldCorners(c);
  // Corner 0 is the origin, 3 lies along x and 1 along y. With c[0] = (100, 50), c[3] = (300, 50)
  // and c[1] = (100, 130), the default (0.5, 0.5) gives (200, 90).
  Core::Vector3 world = c[0] + (c[3] - c[0]) * at.x + (c[1] - c[0]) * at.y;
  return canvas->WorldToScreen(world);
}

bool UIInputDriver::StepUntil(const std::function<bool()>& done, int maxFrames) {
  if (!_step) throw std::logic_error("this input driver does not step frames");
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    _step();
  }
  // The last step may have fulfilled the condition, so it is tested once more; with maxFrames 0
  // this is the only test.
  return done();
}

bool UIInputDriver::WaitForWindow(const std::string& windowClass, int maxFrames) {
  return StepUntil([&] { return Shown(windowClass) != nullptr; }, maxFrames);
}

bool UIInputDriver::Tap(const std::string& windowClass, const std::string& path) {
  if (_step) StepUntil([] { return ScreenUncovered(); }, kUncoverFrames);
  auto pos = ControlPosition(windowClass, path);
  if (!pos) return false;
  TapAt(*pos);
  return true;
}

void UIInputDriver::TapAt(Core::Vector2 position) {
  auto& input = Engine::Input::Current();
  if (!_step) {
    // Only one press can be held, so an earlier one is let go before its position is overwritten.
    ReleaseHeld();
    input.InjectPointerDown(position);
    _held = position;
    return;
  }
  input.InjectPointerDown(position);
  _step();
  input.InjectPointerUp(position);
  _step();
}

bool UIInputDriver::ReleaseHeld() {
  if (!_held) return false;
  Engine::Input::Current().InjectPointerUp(*_held);
  _held.reset();
  return true;
}

}  // namespace App
