// The launcher's screens: the progress screen (UILoadUpdate) and the message box
// (UILoadTip), both derived from the launcher's own screen base. They are scene
// components of the built-in layouts "AssetLoad/UILoadUpdate" and "AssetLoad/UILoadTip"
// and know nothing of the game's UI framework. Controls are found by child path:
//   UILoadUpdate: m_textDesc, m_sliderProgress, m_textAppId, m_textResId, m_btnClear
//   UILoadTip:    Panel/m_textDesc, Panel/Buttons/{m_btnUpdate, m_btnIgnore, m_btnPackage}
// (each button's label is its child "Text").
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"

#include <any>
#include <cstdint>
#include <functional>
#include <string>

namespace UI {
class Button;
class Slider;
class Text;
}  // namespace UI

namespace Launcher {

// The text of a screen parameter: a std::string or const char*; "" for anything else.
std::string ParamText(const std::any& param);

class UIBase : public Engine::Component {
 public:
  std::any Param;
  virtual void OnEnter(const std::any& param) { Param = param; }
};

class UILoadUpdate final : public UIBase {
 public:
  void OnEnter(const std::any& param) override;
  void OnRefreshVersion(const std::string& appId, const std::string& resId);
  void OnClear();
  void OnUpdateUIProgress(float progress);

  std::string StatusText() const;
  float Progress() const;

  // What the clear box's confirm does; by default it quits. The boot sets one that clears
  // the downloaded resources first.
  static void SetClearAction(std::function<void()> action);
  static std::function<void()> ClearAction();

  void Awake() override;
  void Start() override;

 private:
  Engine::Handle<UI::Button> _btn_clear;
  Engine::Handle<UI::Slider> _obj_progress;
  Engine::Handle<UI::Text> _label_desc, _label_appid, _label_resid;
};

enum class MessageShowType { None = 0, OneButton = 1, TwoButton = 2, ThreeButton = 3 };

class UILoadTip final : public UIBase {
 public:
  std::function<void()> OnOk;
  std::function<void()> OnCancel;
  MessageShowType Showtype = MessageShowType::TwoButton;

  void OnEnter(const std::any& data) override;
  void OnGameUpdate();
  void OnGameIgnore();
  void OnInvoke();

  std::string Message() const;
  // Counts the messages set on this box, so an action can tell that it re-opened it.
  uint64_t MessageGeneration() const { return _generation; }
  void NewMessage() { ++_generation; }

  UI::Button* ConfirmButton() const { return _btn_update.Get(); }
  UI::Button* CancelButton() const { return _btn_ignore.Get(); }
  UI::Button* ThirdButton() const { return _btn_package.Get(); }
  // Spreads the visible buttons over the button row, left to right in sibling order.
  void LayoutButtons();

  void Awake() override;
  void Start() override;

 private:
  void Run(const std::function<void()>& action);
  void _OnClose();

  Engine::Handle<UI::Button> _btn_update, _btn_ignore, _btn_package;
  Engine::Handle<UI::Text> _label_desc;
  uint64_t _generation = 0;
};

void RegisterLauncherTypes();

}  // namespace Launcher
