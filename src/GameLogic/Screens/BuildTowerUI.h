// The in-game HUD: hearts for lives, the room count, and a combo bar that empties over
// the combo time; it carries the pause button and the drop control. While it is open,
// losing the window's focus during a run opens the pause menu.
#pragma once

#include "GameLogic/UI/UIWindow.h"

#include <vector>

namespace UI {
class Button;
class Image;
class Slider;
class Text;
}  // namespace UI

namespace GameLogic {

class BuildTowerUI final : public UIWindow {
 public:
  static WindowAttribute Attribute() { return {UILayer::UI}; }

  void ScriptGenerator() override;
  void RegisterEvent() override;
  void OnCreate() override;
  void OnUpdate() override;
  void OnDispose() override;

  void OnClickTouchBtn();
  void OnClickPauseBtn();
  void HideCombo();

 private:
  void OnReSet();
  void OnChangeHp(int32_t value);
  void OnChangeHomeCount(int32_t value);
  void OnChangeComboCount(int32_t value);
  // Opens the pause menu when a run is in progress and it is not open yet.
  void OnFocusLost();

  float _comboTimer = 0;
  std::vector<Engine::Handle<UI::Image>> _hpNodeImages;
  Engine::Handle<UI::Button> _btnTouch;
  Engine::Handle<UI::Slider> _sliderCombo;
  Engine::Handle<UI::Text> _tmpComboValue;
  Engine::Handle<UI::Image> _imgHp;
  Engine::Handle<UI::Text> _textNumPeople;
  Engine::Handle<UI::Button> _btnPause;
  Engine::Handle<UI::Text> _textNumHome;
  uint32_t _focusListener = 0;
};

}  // namespace GameLogic
