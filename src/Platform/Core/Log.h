// Logging: one process-wide log with the levels Debug, Info, Warning, Error and Fatal,
// assertions, and a log-message event that other code can subscribe to (the error log
// window, tests). Lines go to stderr and, once a data folder is known, to a rotating
// logs/towerstack.log in it. Main thread only, like the rest of the game.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace Core {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Fatal = 4 };

// Kind of a log entry as subscribers see it.
enum class LogType { Log, Warning, Error, Assert, Exception };

struct LogEntry {
  std::string Message;
  std::string StackTrace;
  LogType Type = LogType::Log;
  LogLevel Level = LogLevel::Info;
};

class Log {
 public:
  using Listener = std::function<void(const LogEntry&)>;

  // Adds the rotating file sink under `dataDir`/logs. Safe to call again with another folder.
  static void InitFile(const std::string& dataDir);
  static void SetLevel(LogLevel level);
  static LogLevel GetLevel();
  // Drops the file sink; stderr stays.
  static void Shutdown();

  static void Write(LogLevel level, std::string_view message, LogType type, std::string_view stack = {});

  static void Debug(std::string_view message) { Write(LogLevel::Debug, message, LogType::Log); }
  static void Info(std::string_view message) { Write(LogLevel::Info, message, LogType::Log); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message, LogType::Warning); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message, LogType::Error); }
  static void Fatal(std::string_view message) { Write(LogLevel::Fatal, message, LogType::Error); }

  template <class... Args>
  static void Debug(fmt::format_string<Args...> f, Args&&... args) { Debug(std::string_view(fmt::format(f, std::forward<Args>(args)...))); }
  template <class... Args>
  static void Info(fmt::format_string<Args...> f, Args&&... args) { Info(std::string_view(fmt::format(f, std::forward<Args>(args)...))); }
  template <class... Args>
  static void Warning(fmt::format_string<Args...> f, Args&&... args) { Warning(std::string_view(fmt::format(f, std::forward<Args>(args)...))); }
  template <class... Args>
  static void Error(fmt::format_string<Args...> f, Args&&... args) { Error(std::string_view(fmt::format(f, std::forward<Args>(args)...))); }
  template <class... Args>
  static void Fatal(fmt::format_string<Args...> f, Args&&... args) { Fatal(std::string_view(fmt::format(f, std::forward<Args>(args)...))); }

  // A failed assertion: logged at Error level with entry type Assert; never aborts.
  static void Assert(bool condition, std::string_view message);
  // An exception that reached the top of some step: Error level, entry type Exception,
  // with the exception's type and nested causes as the stack text.
  static void Exception(std::exception_ptr error, std::string_view context = {});
  static void Exception(const std::exception& error, std::string_view context = {});

  // Subscribers are called on every entry at or above the current level, in order of
  // subscription. Returns an id for Unsubscribe. A subscriber may log; nested entries are
  // delivered to the file and stderr but not re-delivered to subscribers.
  static uint32_t Subscribe(Listener listener);
  static void Unsubscribe(uint32_t id);
};

// Full text of an exception: "Type: what" followed by nested causes, one per line.
std::string DescribeException(std::exception_ptr error);
std::string DescribeException(const std::exception& error);

}  // namespace Core
