// The error log hook: while it lives, every log entry of type Exception opens the log
// window (LogUI) with "客户端报错, \n#内容#：---<message> \n#位置#：---<stack>", or adds the
// text to the open one. Other entries (errors, assertions, warnings, messages) are
// ignored. The window is asked for at the next frame's task point, not inside the log
// call, so an exception logged while windows are being laid out or drawn never reshapes
// the window stack under the code that logged it; exceptions logged while the window
// itself is being shown do not open it again.
#pragma once

#include "Platform/Async/Task.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Core {
struct LogEntry;
}

namespace GameLogic {

class UIModule;

class ErrorLogger {
 public:
  explicit ErrorLogger(UIModule& uiModule);
  ~ErrorLogger();
  ErrorLogger(const ErrorLogger&) = delete;
  ErrorLogger& operator=(const ErrorLogger&) = delete;

  void Dispose();
  void LogHandler(const std::string& message, const std::string& stackTrace, int type);

  // The window text for one exception.
  static std::string FormatMessage(const std::string& message, const std::string& stackTrace);

 private:
  struct Shared {
    UIModule* Module = nullptr;  // null once disposed
    bool Showing = false;
  };
  static Async::Task<void> ShowNextFrame(std::shared_ptr<Shared> shared, std::string text);

  UIModule* _uiModule;
  uint32_t _subscription = 0;
  std::shared_ptr<Shared> _shared;
};

}  // namespace GameLogic
