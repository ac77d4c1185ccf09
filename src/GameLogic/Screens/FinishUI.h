// The result window of a run: rooms placed, the best before this run, the longest
// combo; replay or back to the main menu.
#pragma once

#include "GameLogic/UI/UIWindow.h"

namespace UI {
class Button;
class Text;
}  // namespace UI

namespace GameLogic {

class FinishUI final : public UIWindow {
 public:
  static WindowAttribute Attribute() { return {UILayer::UI}; }

  void ScriptGenerator() override;
  void RegisterEvent() override;

  void OnFinish(int32_t maxHighes, int32_t historicalHomeCount, int32_t maxCombo);
  void OnClickAgainBtn();
  void OnClickQuitBtn();

 private:
  Engine::Handle<UI::Text> _textHighest;
  Engine::Handle<UI::Text> _textHistoricalHigh;
  Engine::Handle<UI::Text> _textCombo;
  Engine::Handle<UI::Button> _btnAgain;
  Engine::Handle<UI::Button> _btnQuit;
  // The "新纪录!" ribbon, shown when the run beat the best; optional in the layout.
  Engine::Handle<Engine::SceneObject> _ribbon;
};

}  // namespace GameLogic
