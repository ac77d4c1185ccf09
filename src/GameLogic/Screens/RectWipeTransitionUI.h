// The wipe transition: four bars grow in from the screen edges to cover it (wipe in) and
// shrink back (wipe out), 0.4 s each; a new wipe stops a running one and drops its callback.
#pragma once

#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/UI/UIWindow.h"

namespace UI {
class Image;
}

namespace GameLogic {

class RectWipeTransitionUI final : public UIWindow {
 public:
  static WindowAttribute Attribute() { return {UILayer::System}; }
  static constexpr float Duration = 0.4f;

  void ScriptGenerator() override;
  void RegisterEvent() override;
  void OnDispose() override;

  void WipeIn(WipeCallback callback);
  void WipeOut(WipeCallback callback);
  void UpdateLayout();
  float Progress() const { return _progress; }

 private:
  void Run(float from, float to, WipeCallback callback);

  Engine::Handle<UI::Image> _imgTop;
  Engine::Handle<UI::Image> _imgBottom;
  Engine::Handle<UI::Image> _imgLeft;
  Engine::Handle<UI::Image> _imgRight;
  float _progress = 0;
};

}  // namespace GameLogic
