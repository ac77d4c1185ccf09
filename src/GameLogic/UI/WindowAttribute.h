// How a window class declares its layer, layout location, full-screen flag, layout
// source and hide-to-close time. A class declares one with a static member function:
//   static GameLogic::WindowAttribute Attribute() { return {UILayer::System}; }
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace GameLogic {

enum class UILayer : int32_t { Bottom = 0, UI = 1, Top = 2, Tips = 3, System = 4 };

struct WindowAttribute {
  int32_t WindowLayer = 1;
  std::optional<std::string> Location;  // none or empty: the class's simple name
  bool FullScreen = false;
  bool FromResources = false;
  int32_t HideTimeToClose = 10;

  WindowAttribute(int32_t layer, std::string location = "", bool fullScreen = false, int32_t hideTimeToClose = 10)
      : WindowLayer(layer), Location(std::move(location)), FullScreen(fullScreen), HideTimeToClose(hideTimeToClose) {}
  WindowAttribute(UILayer layer, std::string location = "", bool fullScreen = false, int32_t hideTimeToClose = 10)
      : WindowAttribute(static_cast<int32_t>(layer), std::move(location), fullScreen, hideTimeToClose) {}
  // A string literal must not pick the bool form below.
  WindowAttribute(UILayer layer, const char* location, bool fullScreen = false, int32_t hideTimeToClose = 10)
      : WindowAttribute(layer, std::string(location), fullScreen, hideTimeToClose) {}
  WindowAttribute(UILayer layer, bool fromResources, bool fullScreen = false, int32_t hideTimeToClose = 10)
      : WindowLayer(static_cast<int32_t>(layer)), FullScreen(fullScreen), FromResources(fromResources),
        HideTimeToClose(hideTimeToClose) {}
  WindowAttribute(UILayer layer, bool fromResources, std::string location, bool fullScreen = false,
                  int32_t hideTimeToClose = 10)
      : WindowLayer(static_cast<int32_t>(layer)), Location(std::move(location)), FullScreen(fullScreen),
        FromResources(fromResources), HideTimeToClose(hideTimeToClose) {}
};

}  // namespace GameLogic
