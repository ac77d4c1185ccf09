/*
 * Sends log entries to spdlog sinks and then to subscribers. All state sits in one LogState
 * reached through State(), and the other entry points funnel into Write, which filters by level,
 * writes the line and then dispatches it. Changing the file sink has to be followed by Rebuild,
 * because the logger keeps its own list of sinks. Exceptions are first flattened to text, with
 * nested causes, and travel as the entry's stack.
 */
#include "Platform/Core/Log.h"

#include "Platform/Core/ListenerList.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cxxabi.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <typeinfo>
#include <vector>

namespace Core {
namespace {

struct LogState {
  std::shared_ptr<spdlog::sinks::sink> stderrSink;
  std::shared_ptr<spdlog::sinks::sink> fileSink;
  std::shared_ptr<spdlog::logger> logger;
  LogLevel level = LogLevel::Debug;
  ListenerList<Log::Listener> listeners;
  int delivering = 0;

  LogState() {
    stderrSink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    stderrSink->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    Rebuild();
  }

  // Replaces the logger with one over the current sinks. It is set to trace so that Write's own
  // level check is the only filter; spdlog's default of info would drop Debug lines. Warnings and
  // above are flushed at once.
  void Rebuild() {
    std::vector<spdlog::sink_ptr> sinks{stderrSink};
    if (fileSink) sinks.push_back(fileSink);
    logger = std::make_shared<spdlog::logger>("towerstack", sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::warn);
  }
};

// Built on first use, so logging also works before InitFile, with stderr alone.
LogState& State() {
  static LogState state;
  return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Fatal: return spdlog::level::critical;
  }
  return spdlog::level::info;
}

std::string Demangle(const char* name) {
  int status = 0;
  // The returned buffer is malloc'ed and must be freed here; on failure the raw type name is used.
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = status == 0 && out ? out : name;
  std::free(out);
  return result;
}

void DescribeInto(const std::exception& e, std::string& out, int depth) {
  if (depth > 0) out += "\n  caused by: ";
  out += Demangle(typeid(e).name());
  out += ": ";
  out += e.what();
  try {
    // Does nothing unless the exception carries a nested one, which ends the recursion.
    std::rethrow_if_nested(e);
  } catch (const std::exception& inner) {
    DescribeInto(inner, out, depth + 1);
  } catch (...) {
    out += "\n  caused by: unknown exception";
  }
}

}  // namespace

std::string DescribeException(const std::exception& error) {
  std::string out;
  DescribeInto(error, out, 0);
  return out;
}

std::string DescribeException(std::exception_ptr error) {
  if (!error) return "no exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return DescribeException(e);
  } catch (...) {
    return "unknown exception";
  }
}

void Log::InitFile(const std::string& dataDir) {
  auto& s = State();
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::path(dataDir) / "logs";
  std::filesystem::create_directories(dir, ec);
  // The log is the user's data too: private folder, private file (made before the sink opens it).
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  const std::string logFile = (dir / "towerstack.log").string();
  if (int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
  try {
    // 5 files of 2 MiB: enough for a long session, bounded on a phone.
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>((dir / "towerstack.log").string(), 2 * 1024 * 1024, 5);
    sink->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    s.fileSink = sink;
  } catch (const spdlog::spdlog_ex& e) {
    // The previous file sink is dropped too, and the logger is rebuilt before the warning, so the
    // warning reaches stderr and subscribers.
    s.fileSink.reset();
    s.Rebuild();
    Warning("Log file unavailable in {}: {}", dir.string(), e.what());
    return;
  }
  s.Rebuild();
}

void Log::SetLevel(LogLevel level) { State().level = level; }
LogLevel Log::GetLevel() { return State().level; }

void Log::Shutdown() {
  auto& s = State();
  // Flush first: entries below Warning may still be buffered. Logging continues on stderr
  // afterwards.
  if (s.logger) s.logger->flush();
  s.fileSink.reset();
  s.Rebuild();
}

void Log::Write(LogLevel level, std::string_view message, LogType type, std::string_view stack) {
  auto& s = State();
  if (level < s.level) return;
  if (stack.empty()) {
    // The message is passed as an argument, not as the format, so braces in it are printed as they
    // are.
    s.logger->log(ToSpd(level), "{}", message);
  } else {
    s.logger->log(ToSpd(level), "{}\n{}", message, stack);
  }
  // An entry logged by a subscriber stops here, after reaching the sinks; delivering it again
  // could recurse without end.
  if (s.delivering > 0 || s.listeners.Empty()) return;
  LogEntry entry{std::string(message), std::string(stack), type, level};
  ++s.delivering;
  s.listeners.Dispatch([&entry](const Log::Listener& fn) {
    // Catching everything here also ensures that the decrement after Dispatch is reached; a count
    // left above zero would silence all subscribers for good.
    try {
      fn(entry);
    } catch (...) {
      // A broken subscriber must not break logging.
    }
  });
  --s.delivering;
}

void Log::Assert(bool condition, std::string_view message) {
  if (condition) return;
  Write(LogLevel::Error, message, LogType::Assert);
}

// The message holds context and what(), the stack text holds type and causes. Context "Save" with
// a std::runtime_error "disk full" gives "Save: disk full" and the stack "std::runtime_error: disk
// full". A null pointer adds nothing to the message and gives the stack "no exception".
void Log::Exception(std::exception_ptr error, std::string_view context) {
  std::string text = DescribeException(error);
  std::string message;
  if (!context.empty()) {
    message = std::string(context) + ": ";
  }
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    message += e.what();
  } catch (...) {
    message += "unknown exception";
  }
  Write(LogLevel::Error, message, LogType::Exception, text);
}

void Log::Exception(const std::exception& error, std::string_view context) {
  std::string message = context.empty() ? std::string(error.what()) : std::string(context) + ": " + error.what();
  Write(LogLevel::Error, message, LogType::Exception, DescribeException(error));
}

uint32_t Log::Subscribe(Listener listener) { return State().listeners.AddNumbered(std::move(listener)); }

void Log::Unsubscribe(uint32_t id) {
  State().listeners.RemoveNumbered(id);
}

}  // namespace Core
