/*
 * Fills the result window from the Finish event and handles its two ways out. Both buttons pass
 * their cleanup on as a callback, so the window and the finished tower are not removed in the
 * click handler itself.
 */
#include "GameLogic/Screens/FinishUI.h"

#include "GameLogic/App/SceneSwitch.h"
#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Screens/WipeEvents.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Selectable.h"

#include <string>

namespace GameLogic {

namespace {
std::string Floors(int32_t value) { return std::to_string(value) + " 层"; }

// Behind the covered screen: the finished run goes, a fresh one without limit comes.
Async::Task<void> Replay() {
  // The old room is destroyed before the new one loads, and the wipe opens only after the awaited
  // load, so the loading stays covered.
  UIModule::Instance().CloseUI<FinishUI>();
  BuildTowerSystem::Instance().DestroyRoom();
  auto load = BuildTowerSystem::Instance().LoadRoom(0);
  co_await std::move(load);
  WipeEvents().WipeOut(nullptr);
}
}  // namespace

void FinishUI::ScriptGenerator() {
  _textHighest = FindChildComponent<UI::Text>("Panel/Panel/PanelHighes/m_textHighest");
  _textHistoricalHigh = FindChildComponent<UI::Text>("Panel/Panel/PanelHistoricalHigh/m_textHistoricalHigh");
  _textCombo = FindChildComponent<UI::Text>("Panel/Panel/PanelCombo/m_textCombo");
  _btnAgain = FindChildComponent<UI::Button>("Panel/m_btnAgain");
  _btnQuit = FindChildComponent<UI::Button>("Panel/m_btnQuit");
  if (Engine::Transform* ribbon = FindChild("Panel/Panel/Ribbon")) _ribbon = &ribbon->GetSceneObject();
  _btnAgain->OnClick.AddListener(Core::Action::Bind<&FinishUI::OnClickAgainBtn>(this));
  _btnQuit->OnClick.AddListener(Core::Action::Bind<&FinishUI::OnClickQuitBtn>(this));
}

void FinishUI::RegisterEvent() { AddUIEvent<&FinishUI::OnFinish>(IFinishUI_Event::Finish); }

// With 12 rooms and a best of 10, the window shows 10 as the old best and the ribbon appears. A
// first run of 7 shows 7 in both places, also with the ribbon; equalling the best gives none.
void FinishUI::OnFinish(int32_t maxHighes, int32_t historicalHomeCount, int32_t maxCombo) {
  _textHighest->SetText(Floors(maxHighes));
  _textCombo->SetText(Floors(maxCombo));
  // The best from before this run; a first run shows its own count.
  _textHistoricalHigh->SetText(Floors(historicalHomeCount > 0 ? historicalHomeCount : maxHighes));
  if (_ribbon) _ribbon->SetActive(maxHighes > 0 && maxHighes > historicalHomeCount);
}

void FinishUI::OnClickAgainBtn() {
  WipeCallback covered = [] { Replay().Forget(); };
  WipeEvents().WipeIn(std::move(covered));
}

// Unlike playing again, this loads no new room after destroying the old one.
void FinishUI::OnClickQuitBtn() {
  SceneSwitch::Instance().MainUI([] {
    UIModule::Instance().CloseUI<FinishUI>();
    BuildTowerSystem::Instance().DestroyRoom();
  });
}

}  // namespace GameLogic
