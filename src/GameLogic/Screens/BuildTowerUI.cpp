/*
 * Turns the build run's UI events into widget changes: hearts, room count and combo bar.
 * ScriptGenerator has to run before the other methods, because they use the handles it looks up.
 * Only the combo bar changes from frame to frame; OnChangeComboCount fills it and OnUpdate drains
 * it.
 */
#include "GameLogic/Screens/BuildTowerUI.h"

#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Screens/PauseMenuUI.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Engine/Render/Window.h"
#include "Platform/Engine/Time.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Selectable.h"

#include <string>

namespace GameLogic {

namespace {
// The bar runs for as long as the build run keeps a combo alive.
constexpr float kComboDuration = BuildTowerSystem::ComboDuration;

// Every step except None, Success and Fail counts as a run, and IsValid is tested first so that
// Instance is not touched without a system.
bool RunInProgress() {
  if (!BuildTowerSystem::IsValid()) return false;
  ESteps step = BuildTowerSystem::Instance().Steps;
  return step != ESteps::None && step != ESteps::Success && step != ESteps::Fail;
}
}  // namespace

void BuildTowerUI::ScriptGenerator() {
  _btnTouch = FindChildComponent<UI::Button>("m_btnTouch");
  _sliderCombo = FindChildComponent<UI::Slider>("m_sliderCombo");
  _tmpComboValue = FindChildComponent<UI::Text>("m_sliderCombo/m_tmpComboValue");
  _imgHp = FindChildComponent<UI::Image>("m_imgHp");
  _textNumPeople = FindChildComponent<UI::Text>("m_textNumPeople");
  _btnPause = FindChildComponent<UI::Button>("m_btnPause");
  _textNumHome = FindChildComponent<UI::Text>("Image/m_textNumHome");
  _btnTouch->OnClick.AddListener(Core::Action::Bind<&BuildTowerUI::OnClickTouchBtn>(this));
  _btnPause->OnClick.AddListener(Core::Action::Bind<&BuildTowerUI::OnClickPauseBtn>(this));
}

void BuildTowerUI::RegisterEvent() {
  AddUIEvent<&BuildTowerUI::OnReSet>(IBuildTowerUI_Event::ReSet);
  AddUIEvent<&BuildTowerUI::OnChangeHp>(IBuildTowerUI_Event::ChangeHp);
  AddUIEvent<&BuildTowerUI::OnChangeHomeCount>(IBuildTowerUI_Event::ChangeHomeCount);
  AddUIEvent<&BuildTowerUI::OnChangeComboCount>(IBuildTowerUI_Event::ChangeComboCount);
}

// The order in which the images are found becomes their index in OnChangeHp.
void BuildTowerUI::OnCreate() {
  _hpNodeImages.clear();
  for (UI::Image* image : _imgHp->GetSceneObject().GetComponentsInChildren<UI::Image>())
    _hpNodeImages.emplace_back(image);
  _sliderCombo->GetSceneObject().SetActive(false);

  // Losing focus mid-run pauses the game, as the pause button would.
  if (Engine::Window* window = Engine::Window::TryCurrent()) {
    // The listener holds a raw this, so it asks the guard first and touches no member once the
    // window is gone.
    const LifeGuard alive = Guard();
    _focusListener = window->AddFocusListener([this, alive](bool focused) {
      if (alive.Alive() && !focused) OnFocusLost();
    });
  }
}

// An id of 0 means no listener is registered, so a second call does nothing.
void BuildTowerUI::OnDispose() {
  if (_focusListener == 0) return;
  if (Engine::Window* window = Engine::Window::TryCurrent()) window->RemoveFocusListener(_focusListener);
  _focusListener = 0;
}

// With half of kComboDuration left the slider shows 0.5. Running out does not hide the bar; that
// happens when a combo count of 0 arrives.
void BuildTowerUI::OnUpdate() {
  if (!(_comboTimer > 0)) return;
  _comboTimer -= Engine::Time::DeltaTime();
  // The last step may go slightly below 0; the slider clamps it.
  _sliderCombo->SetValue(_comboTimer / kComboDuration);
}

void BuildTowerUI::OnClickTouchBtn() {}

void BuildTowerUI::OnClickPauseBtn() { UIModule::Instance().ShowUI<PauseMenuUI>(); }

// Focus can also be lost before a run or on its result, so this checks for a run first, which the
// pause button does not.
void BuildTowerUI::OnFocusLost() {
  if (!RunInProgress() || UIModule::Instance().HasWindow<PauseMenuUI>()) return;
  UIModule::Instance().ShowUI<PauseMenuUI>();
}

void BuildTowerUI::HideCombo() {
  _sliderCombo->GetSceneObject().SetActive(false);
  _tmpComboValue->SetText("0");
  _sliderCombo->SetValue(0);
}

void BuildTowerUI::OnReSet() {
  for (auto& image : _hpNodeImages)
    if (UI::Image* i = image.Get()) i->SetEnabled(true);
  _textNumHome->SetText("0");
}

// Keeps the images with index up to value: for 2, entries 0, 1 and 2 stay on and the rest go off,
// and entry 0 is still on at 0. The signed cast matters for negative values; compared as unsigned,
// -1 would become huge and leave every image on.
void BuildTowerUI::OnChangeHp(int32_t value) {
  for (size_t i = 0; i < _hpNodeImages.size(); ++i)
    if (UI::Image* image = _hpNodeImages[i].Get()) image->SetEnabled(static_cast<int64_t>(i) <= value);
}

void BuildTowerUI::OnChangeHomeCount(int32_t value) { _textNumHome->SetText(std::to_string(value)); }

// Each non-zero count restarts the full duration, so a combo going from x2 to x3 refills a
// half-empty bar.
void BuildTowerUI::OnChangeComboCount(int32_t value) {
  if (value == 0) {
    HideCombo();
    return;
  }
  _sliderCombo->GetSceneObject().SetActive(true);
  _sliderCombo->SetValue(1);
  _tmpComboValue->SetText("x" + std::to_string(value));
  _comboTimer = kComboDuration;
}

}  // namespace GameLogic
