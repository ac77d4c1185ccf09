/*
 * Wires the one button of the tips window, so that a tap hides the window through UIModule and
 * does not close it.
 */
#include "GameLogic/Screens/TipsUI.h"

#include "GameLogic/UI/UIModule.h"
#include "Platform/UI/Selectable.h"

namespace GameLogic {

void TipsUI::ScriptGenerator() {
  _btnTouch = FindChildComponent<UI::Button>("m_btnTouch");
  _btnTouch->OnClick.AddListener(Core::Action::Bind<&TipsUI::OnClickTouchBtn>(this));
}

void TipsUI::OnClickTouchBtn() { UIModule::Instance().HideUI<TipsUI>(); }

}  // namespace GameLogic
