// Labels and placement of the message box's buttons per style, from the style
// configuration "RawBytes/UIStyle/Style.json" of the built-in resources:
//   {"Style_Retry": {"BtnOK": {"Align": "Right", "Show": true, "Desc": "重试"},
//                    "BtnIgnore": {"Align": "Left", "Show": true, "Desc": "退出"}}, ...}
// Style, button and alignment names may also be given as their numbers.
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace UI {
class Button;
class Text;
}  // namespace UI

namespace Engine {
class Transform;
}

namespace Launcher {

enum class StyleEnum {
  Style_Default = 0,
  Style_QuitApp = 1,
  Style_RestartApp = 2,
  Style_Retry = 3,
  Style_StartUpdate_Notice = 4,
  Style_DownLoadApk = 5,
  Style_Clear = 6,
  Style_DownZip = 7
};
enum class BtnEnum { BtnOK = 0, BtnIgnore = 1, BtnOther = 2 };
enum class Alignment { Left = 0, Middle = 1, Right = 2 };

const char* StyleName(StyleEnum style);

struct StyleItem {
  int Align = static_cast<int>(Alignment::Middle);  // an Alignment; other values move nothing
  bool Show = true;
  std::string Desc;
};

using StyleConfig = std::map<StyleEnum, std::map<BtnEnum, StyleItem>>;

// Throws std::runtime_error naming the bad entry.
StyleConfig ParseStyleConfig(const std::string& json);

class LoadStyle final : public Engine::Component {
 public:
  static constexpr const char* CONFIG_PATH = "RawBytes/UIStyle/Style.json";

  // The configuration every new box takes (set when the launcher initialises; null: none).
  static void SetSharedConfig(std::shared_ptr<const StyleConfig> config);
  static std::shared_ptr<const StyleConfig> SharedConfig();

  std::shared_ptr<const StyleConfig> loadConfig;

  void SetStyle(StyleEnum type);
  void SetButtonStyle(const std::map<BtnEnum, StyleItem>& list);
  static void SetButtonPos(int align, Engine::Transform& item);

  void Awake() override;

 private:
  Engine::Handle<UI::Button> _btn_ignore, _btn_update, _btn_package;
  Engine::Handle<UI::Text> _label_ignore, _label_update, _label_package;
};

}  // namespace Launcher
