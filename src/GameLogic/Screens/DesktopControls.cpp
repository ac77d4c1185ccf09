/*
 * Installs a per-frame hook that turns keys and pad buttons into focus moves, button presses,
 * closing windows and cursor changes, plus a click sound for buttons. Within a frame the focused
 * button has first claim on the primary action, then the tips; whichever takes it marks it used,
 * so the press does not also drop a room. Escape is handled next and the cursor last.
 */
#include "GameLogic/Screens/DesktopControls.h"

#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Screens/BuildTowerUI.h"
#include "GameLogic/Screens/PauseMenuUI.h"
#include "GameLogic/Screens/SettingMenuUI.h"
#include "GameLogic/Screens/TipsUI.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Render/Window.h"
#include "Platform/Framework/AudioModule.h"
#include "Platform/Framework/Module.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/UISystem.h"

namespace GameLogic {

namespace {

bool RunInProgress() {
  if (!BuildTowerSystem::IsValid()) return false;
  ESteps step = BuildTowerSystem::Instance().Steps;
  return step != ESteps::None && step != ESteps::Success && step != ESteps::Fail;
}

// A window that exists but is hidden or destroyed does not count, nor does any window while there
// is no UI module.
template <class T>
bool Showing() {
  if (!UIModule::IsValid()) return false;
  UIWindow* w = UIModule::Instance().GetWindow(WindowType::Of<T>().QualifiedName);
  return w && !w->IsHide() && !w->IsDestroyed();
}

// Hidden mirrors the last change made through ShowCursor, starting from a visible cursor.
struct CursorState {
  bool Hidden = false;
  Core::Vector2 LastPointer;
};

// The first test means the cursor is already as asked: with show true and Hidden false, both sides
// are false and nothing is done. A headless window returns before Hidden changes.
void ShowCursor(CursorState& cursor, bool show) {
  if (cursor.Hidden == !show || !Engine::Window::TryCurrent() || Engine::Window::TryCurrent()->IsHeadless()) return;
  cursor.Hidden = !show;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void Frame(CursorState& cursor) {
  auto& input = Engine::Input::Current();
  auto* ui = UI::UISystem::TryCurrent();
  bool keyUsed = false;
  if (ui) {
    const bool shift = input.GetKey(SDLK_LSHIFT) || input.GetKey(SDLK_RSHIFT);
    // One step at most per frame, and later checks override earlier ones: Tab with Up gives -1,
    // and Down with Up also gives -1.
    int step = 0;
    if (input.GetKeyDown(SDLK_TAB)) step = shift ? -1 : 1;
    if (input.GetKeyDown(SDLK_DOWN) || input.GetKeyDown(SDLK_RIGHT) ||
        input.GamepadButtonDown(SDL_CONTROLLER_BUTTON_DPAD_DOWN) ||
        input.GamepadButtonDown(SDL_CONTROLLER_BUTTON_DPAD_RIGHT))
      step = 1;
    if (input.GetKeyDown(SDLK_UP) || input.GetKeyDown(SDLK_LEFT) ||
        input.GamepadButtonDown(SDL_CONTROLLER_BUTTON_DPAD_UP) || input.GamepadButtonDown(SDL_CONTROLLER_BUTTON_DPAD_LEFT))
      step = -1;
    if (step != 0) {
      ui->MoveFocus(step);
      keyUsed = true;
    }
    if (input.PrimaryActionDown() && ui->Focused()) {
      ui->PressFocused();
      input.UsePrimaryAction();
    }
  }
  if (input.PrimaryActionDown() && Showing<TipsUI>()) {
    UIModule::Instance().HideUI<TipsUI>();
    input.UsePrimaryAction();
  }
  if (input.GetKeyDown(SDLK_ESCAPE) || input.GetKeyDown(SDLK_AC_BACK) ||
      input.GamepadButtonDown(SDL_CONTROLLER_BUTTON_START) || input.GamepadButtonDown(SDL_CONTROLLER_BUTTON_BACK)) {
    // Dropping the focus keeps the next Space or Enter from pressing a button that was focused
    // before going back.
    if (ui) ui->ClearFocus();
    DesktopControls::Back();
  }

  // The cursor: hidden by keys during a run, back with the mouse or a menu.
  const bool menu = Showing<PauseMenuUI>();
  if ((input.PrimaryActionDown() || keyUsed) && RunInProgress() && !menu) ShowCursor(cursor, false);
  Core::Vector2 pointer = input.PointerPosition();
  // Runs after the hiding test, so when a key and a mouse movement fall in the same frame the
  // cursor ends up visible.
  if (!(pointer == cursor.LastPointer) || menu) ShowCursor(cursor, true);
  cursor.LastPointer = pointer;
}

}  // namespace

// Handles one layer per call. With settings and pause menu both showing, the first call closes the
// settings and the second the pause menu. Outside a run with neither showing, nothing happens.
void DesktopControls::Back() {
  if (!UIModule::IsValid()) return;
  UIModule& ui = UIModule::Instance();
  if (Showing<SettingMenuUI>()) {
    ui.CloseUI<SettingMenuUI>();
  } else if (Showing<PauseMenuUI>()) {
    ui.CloseUI<PauseMenuUI>();
  } else if (RunInProgress() && Showing<BuildTowerUI>()) {
    ui.ShowUI<PauseMenuUI>();
  }
}

void DesktopControls::Install() {
  UI::Button::SetPressFeedback([](UI::Button& button) {
    // Taps that drop a room or dismiss the tips are play, not button presses.
    if (UI::UISystem::IsTapAnywhereArea(button)) return;
    // The audio module is looked up at each press, so a press without one is simply silent.
    auto* modules = Framework::ModuleSystem::TryCurrent();
    if (auto* audio = modules ? modules->Find<Framework::AudioModule>() : nullptr)
      audio->Play(Framework::AudioType::UISound, kClickSound, false, 1.0f, false, true);
  });
  // The hook's lambda shares ownership, which keeps the state alive after Install returns.
  // Starting from the current pointer position keeps the first frame from counting as a mouse
  // movement.
  auto cursor = std::make_shared<CursorState>();
  cursor->LastPointer = Engine::Input::Current().PointerPosition();
  // After the UI's own pointer handling (order 0), before the game reads the drop key.
  Engine::Application::Current().AddHook(Engine::FramePhase::UIPointer, [cursor] { Frame(*cursor); }, 10);
}

}  // namespace GameLogic
