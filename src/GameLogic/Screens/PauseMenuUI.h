// The pause menu over a run: continue, music and sound volume, quit to the main menu.
// While it is open the game's time stands still.
#pragma once

#include "GameLogic/UI/UIWindow.h"

namespace UI {
class Button;
class Slider;
}  // namespace UI

namespace GameLogic {

class PauseMenuUI final : public UIWindow {
 public:
  static WindowAttribute Attribute() { return {UILayer::Top}; }

  void ScriptGenerator() override;
  void OnCreate() override;
  void OnRefresh() override;
  void OnDispose() override;

  void OnClickContinueBtn();
  void OnSliderMusicChange(float value);
  void OnSliderAudioChange(float value);
  void OnClickQuitBtn();

 private:
  // Gives game time back its speed from before the menu opened (once).
  void Resume();

  Engine::Handle<UI::Button> _btnContinue;
  Engine::Handle<UI::Slider> _sliderMusic;
  Engine::Handle<UI::Slider> _sliderAudio;
  Engine::Handle<UI::Button> _btnQuit;
  float _timeScaleBefore = 1.0f;
  bool _paused = false;
};

}  // namespace GameLogic
