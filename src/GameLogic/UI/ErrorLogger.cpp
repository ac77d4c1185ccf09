/*
 * Turns Exception log entries into text for the log window. The log subscription passes each entry
 * to a filter, and what gets through starts a detached task that waits for the next frame and then
 * shows the text. What that task needs sits in a block it co-owns, so it can still resume after
 * the logger is gone; disposing clears the block's module pointer, and pending tasks then end
 * without showing anything.
 */
#include "GameLogic/UI/ErrorLogger.h"

#include "GameLogic/UI/LogUI.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Async/Scheduler.h"
#include "Platform/Core/Log.h"

namespace GameLogic {

ErrorLogger::ErrorLogger(UIModule& uiModule) : _uiModule(&uiModule), _shared(std::make_shared<Shared>()) {
  _shared->Module = &uiModule;
  _subscription = Core::Log::Subscribe([this](const Core::LogEntry& e) {
    LogHandler(e.Message, e.StackTrace, static_cast<int>(e.Type));
  });
}

ErrorLogger::~ErrorLogger() { Dispose(); }

void ErrorLogger::Dispose() {
  if (_subscription) Core::Log::Unsubscribe(_subscription);
  _subscription = 0;
  // Reaches tasks already waiting for their frame, which unsubscribing alone would not stop.
  _shared->Module = nullptr;
}

std::string ErrorLogger::FormatMessage(const std::string& message, const std::string& stackTrace) {
  return "客户端报错, \n#内容#：---" + message + " \n#位置#：---" + stackTrace;
}

void ErrorLogger::LogHandler(const std::string& message, const std::string& stackTrace, int type) {
  if (type != static_cast<int>(Core::LogType::Exception)) return;
  if (_shared->Showing || !_shared->Module) return;
  ShowNextFrame(_shared, FormatMessage(message, stackTrace)).Forget();
}

// Static and with its arguments by value, as it may resume after the logger is destroyed.
Async::Task<void> ErrorLogger::ShowNextFrame(std::shared_ptr<Shared> shared, std::string text) {
  auto wait = Async::NextFrame();
  co_await wait;
  if (!shared->Module) co_return;  // the UI module was released meanwhile
  shared->Showing = true;
  try {
    UserDataList data{std::any(std::move(text))};
    shared->Module->ShowUIAsync<LogUI>(std::move(data));
  } catch (const std::exception& e) {
    // Logged as an error, not an exception: the window must not try to show itself.
    Core::Log::Error("The error log window could not be shown: {}", e.what());
  }
  shared->Showing = false;
}

}  // namespace GameLogic
