// The debugger module: whether the on-device debug tools (the error log window) are on.
//
// The activation setting says when: always, only in development builds, only in the
// editor, or never. A development build is one compiled with
// TOWERSTACK_DEVELOPMENT_BUILD=1, or without NDEBUG when that is not defined; the program
// may override it at run time. There is no editor: IsEditor() is always false.
#pragma once

#include "Platform/Framework/Module.h"

namespace Framework {

enum class DebuggerActiveWindowType {
  AlwaysOpen = 0,
  OnlyOpenWhenDevelopment = 1,
  OnlyOpenInEditor = 2,
  AlwaysClose = 3
};

class DebuggerModule final : public Module {
 public:
  DebuggerActiveWindowType ActiveWindowType() const { return _activeWindow; }
  void SetActiveWindowType(DebuggerActiveWindowType type) { _activeWindow = type; }

  // What the build was compiled as.
  static constexpr bool IsDevelopmentBuildCompiled() {
#if defined(TOWERSTACK_DEVELOPMENT_BUILD)
    return TOWERSTACK_DEVELOPMENT_BUILD != 0;
#elif defined(NDEBUG)
    return false;
#else
    return true;
#endif
  }
  bool IsDevelopmentBuild() const { return _development; }
  void SetDevelopmentBuild(bool development) { _development = development; }
  static constexpr bool IsEditor() { return false; }

  // The activation setting applied to this build: whether the debug window may open.
  bool ActiveWindow() const;

 private:
  DebuggerActiveWindowType _activeWindow = DebuggerActiveWindowType::OnlyOpenWhenDevelopment;
  bool _development = IsDevelopmentBuildCompiled();
};

}  // namespace Framework
