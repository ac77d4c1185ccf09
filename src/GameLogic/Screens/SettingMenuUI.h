// The settings window from the main menu: music and sound volume, the signed-in
// player's name and avatar, logout, the language (stored in "Setting.Language"), back.
#pragma once

#include "GameLogic/UI/UIWindow.h"

#include <memory>

namespace Engine {
struct Sprite;
}

namespace UI {
class Button;
class Image;
class Slider;
class Text;
}  // namespace UI

namespace GameLogic {

class SettingMenuUI final : public UIWindow {
 public:
  static WindowAttribute Attribute() { return {UILayer::Top}; }

  void ScriptGenerator() override;
  void OnRefresh() override;
  void OnDispose() override;

  void OnSliderMusicChange(float value);
  void OnSliderAudioChange(float value);
  void OnClickLogoutBtn();
  void OnClickBackBtn();
  void OnClickPixelBtn();
  // The next of the translated languages; applied at once and stored.
  void OnClickLanguageBtn();
  Async::Task<void> RefreshAccountInfo();

 private:
  // The avatar shows only with a picture; without one the placeholder behind it does.
  // The avatar image's size on screen, in pixels (0 when unknown).
  int ShownAvatarPixels() const;
  void ShowAvatar(std::shared_ptr<Engine::Sprite> sprite);
  void ShowPixelState();

  Engine::Handle<UI::Slider> _sliderMusic;
  Engine::Handle<UI::Slider> _sliderAudio;
  Engine::Handle<UI::Image> _imgAvatar;
  Engine::Handle<UI::Text> _textName;
  Engine::Handle<UI::Button> _btnLogout;
  Engine::Handle<UI::Button> _btnBack;
  Engine::Handle<UI::Button> _btnPixel;
  Engine::Handle<UI::Text> _textPixelState;
  Engine::Handle<UI::Button> _btnLanguage;
  Engine::Handle<UI::Text> _textLanguage;

  void ShowLanguage();
};

}  // namespace GameLogic
