/*
 * Animates a single number, _progress, from 0 (open) to 1 (covered) or back, and scales the four
 * bars by it. The wipes arrive as UI events and both go through Run, whose tween writes _progress
 * and calls UpdateLayout at each step.
 */
#include "GameLogic/Screens/RectWipeTransitionUI.h"

#include "Platform/Async/Tween.h"
#include "Platform/UI/Graphic.h"

namespace GameLogic {

void RectWipeTransitionUI::ScriptGenerator() {
  _imgTop = FindChildComponent<UI::Image>("m_imgTop");
  _imgBottom = FindChildComponent<UI::Image>("m_imgBottom");
  _imgLeft = FindChildComponent<UI::Image>("m_imgLeft");
  _imgRight = FindChildComponent<UI::Image>("m_imgRight");
}

// Subscribing here lets other screens start a wipe through the event interface, without holding
// this window.
void RectWipeTransitionUI::RegisterEvent() {
  AddUIEvent<&RectWipeTransitionUI::WipeIn>(IRectWipeTransitionUI_Event::WipeIn);
  AddUIEvent<&RectWipeTransitionUI::WipeOut>(IRectWipeTransitionUI_Event::WipeOut);
}

void RectWipeTransitionUI::OnDispose() {
  // The tween's setter reaches into this window.
  Async::Tween::Kill(*this);
}

void RectWipeTransitionUI::WipeIn(WipeCallback callback) { Run(0, 1, std::move(callback)); }

void RectWipeTransitionUI::WipeOut(WipeCallback callback) { Run(1, 0, std::move(callback)); }

void RectWipeTransitionUI::Run(float from, float to, WipeCallback callback) {
  // Set before the tween is made, so that its getter starts from the requested end and not from
  // where an interrupted wipe left the bars. A wipe out started halfway through a wipe in jumps to
  // 1 first.
  _progress = from;
  // A wipe still running stops where it is; its callback is dropped.
  Async::Tween::Kill(*this);
  Async::TweenHandle tween = Async::Tween::To([this] { return _progress; },
                                              [this](float p) {
                                                _progress = p;
                                                UpdateLayout();
                                              },
                                              to, Duration);
  // Unscaled: the wipe also plays while the pause menu holds game time at 0.
  tween.SetTarget(*this).SetUnscaled(true);
  if (callback) tween.OnComplete(std::move(callback));
}

void RectWipeTransitionUI::UpdateLayout() {
  // The top and bottom bars change in height, the left and right ones in width. At 0.5 each bar
  // has half its full extent.
  const float p = _progress;
  _imgTop->GetTransform().SetLocalScale({1, p, 1});
  _imgBottom->GetTransform().SetLocalScale({1, p, 1});
  _imgLeft->GetTransform().SetLocalScale({p, 1, 1});
  _imgRight->GetTransform().SetLocalScale({p, 1, 1});
}

}  // namespace GameLogic
