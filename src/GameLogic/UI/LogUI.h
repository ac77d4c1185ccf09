// The error log window on the System layer (built-in layout "LogUI": a canvas root, the
// text "m_textError" and the button "m_btnClose"). Every show pushes its text (the first
// user data value) on a stack and shows it; the close button pops and shows the newest
// text left, so the first click after a message shows that same message again, and a
// click on an empty stack closes the window one frame later.
#pragma once

#include "GameLogic/UI/UIWindow.h"

#include <string>
#include <vector>

namespace UI {
class Button;
class Text;
}  // namespace UI

namespace GameLogic {

class LogUI final : public UIWindow {
 public:
  // Longer texts are cut on screen to what the text box holds (the log file keeps them
  // whole): lines of the box at its font size, and its width in font sizes.
  static constexpr size_t kMaxShownBytes = 2400;
  static constexpr int kShownLines = 34;
  static constexpr float kLineWidthInEm = 32;

  static WindowAttribute Attribute() { return {UILayer::System, /*fromResources=*/true, /*fullScreen=*/false, 10}; }

  void ScriptGenerator() override;
  void OnRefresh() override;

  void OnClickCloseBtn();
  Async::Task<void> PopErrorLog();

  // What the window shows now, and the texts still stacked.
  std::string ShownText() const;
  size_t StackedCount() const { return _errorTextString.size(); }

 private:
  void Show(const std::string& text);

  std::vector<std::string> _errorTextString;  // a stack: newest last
  Engine::Handle<UI::Text> m_textError;
  Engine::Handle<UI::Button> m_btnClose;
};

}  // namespace GameLogic
