// Runs a task to its end by stepping frames, and tells what came out and when.
#pragma once

#include "Platform/Async/Task.h"
#include "Support/TestApp.h"

#include <exception>
#include <memory>
#include <optional>

namespace Testing {

template <class T>
struct TaskOutcome {
  std::optional<T> Value;
  std::exception_ptr Error;
  bool Done = false;
  int Frames = 0;  // frames stepped before it ended
};

template <class T>
TaskOutcome<T> AwaitTask(TestApp& app, Async::Task<T> task, int maxFrames = 600) {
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
  while (!out->Done && out->Frames < maxFrames) {
    app.Step();
    ++out->Frames;
  }
  return *out;
}

// The error's type and text, or "" when there is none.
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
