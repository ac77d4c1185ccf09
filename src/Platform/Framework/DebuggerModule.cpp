/*
 * Decides whether the debug window may open from the activation setting and the development flag;
 * a value outside the four enumerators counts as closed.
 */
#include "Platform/Framework/DebuggerModule.h"

namespace Framework {

bool DebuggerModule::ActiveWindow() const {
  switch (_activeWindow) {
    case DebuggerActiveWindowType::AlwaysOpen:
      return true;
    case DebuggerActiveWindowType::OnlyOpenWhenDevelopment:
      return _development;
    case DebuggerActiveWindowType::OnlyOpenInEditor:
      return IsEditor();
    case DebuggerActiveWindowType::AlwaysClose:
      return false;
  }
  return false;
}

}  // namespace Framework
