// Runs a task to its end by stepping frames, and tells what came out and when.
#pragma once

#include "Platform/Async/Task.h"
#include "Support/TestApp.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

namespace Testing {

template <class T>
struct TaskOutcome {
  std::optional<T> Value;
  std::exception_ptr Error;
  bool Done = false;
  int Frames = 0;  // frames stepped before it ended
};

template <class T>
std::shared_ptr<TaskOutcome<T>> StartTask(Async::Task<T> task) {
  auto out = std::make_shared<TaskOutcome<T>>();
  auto runner = [](Async::Task<T> t, std::shared_ptr<TaskOutcome<T>> o) -> Async::Task<void> {
    try {
      o->Value.emplace(co_await std::move(t));
    } catch (...) {
      o->Error = std::current_exception();
    }
    o->Done = true;
  };
  runner(std::move(task), out).Forget();
  return out;
}

template <class T>
TaskOutcome<T> AwaitTask(TestApp& app, Async::Task<T> task, int maxFrames = 600) {
  auto out = StartTask(std::move(task));
  while (!out->Done && out->Frames < maxFrames) {
    app.Step();
    ++out->Frames;
  }
  return *out;
}

// For tasks that wait on the network: frames are stepped with a short sleep between
// them, for up to `seconds` of wall time.
template <class T>
TaskOutcome<T> AwaitTaskReal(TestApp& app, Async::Task<T> task, double seconds = 10) {
  auto out = StartTask(std::move(task));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!out->Done && std::chrono::steady_clock::now() < deadline) {
    app.Step();
    ++out->Frames;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return *out;
}

// The error's text, or "" when there is none.
inline std::string ErrorText(std::exception_ptr error) {
  if (!error) return "";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown";
  }
}

}  // namespace Testing
