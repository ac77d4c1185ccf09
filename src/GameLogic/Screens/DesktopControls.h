// Keyboard, gamepad and mouse-cursor behaviour a desktop player expects, over the screens:
//   Escape (or a pad's Start / Back): closes the settings, closes the pause menu, or
//     opens it during a run;
//   Tab / Shift+Tab, arrow keys, the pad's d-pad: move the UI focus (UI::UISystem);
//   Enter / Space / pad A: press the focused button instead of dropping a room;
//   Space / Enter on the first-play tips: dismiss them without also dropping;
//   the cursor hides while a run is played with keys and shows again when the mouse moves.
// Every button press plays the click sound on the UI sound channel ("sounds_click").
#pragma once

namespace GameLogic {

class DesktopControls {
 public:
  // Once per application, after its input and UI exist; the hook ends with the application.
  static void Install();
  // What Escape does now; exposed for the tests and the bot.
  static void Back();

  static constexpr const char* kClickSound = "sounds_click";
};

}  // namespace GameLogic
