// A headless application for tests: fixed frame time (1/60 s by default), a temporary
// data folder, and helpers to step frames and read the log.
#pragma once

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Testing {

// Records every log entry while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<Core::LogEntry>& Entries() const { return _entries; }
  // Entries whose message contains `text`.
  size_t Count(const std::string& text) const;
  bool Contains(const std::string& text) const { return Count(text) > 0; }
  size_t CountAtLevel(Core::LogLevel level) const;
  std::vector<std::string> Messages() const;
  void Clear() { _entries.clear(); }

 private:
  uint32_t _id;
  std::vector<Core::LogEntry> _entries;
};

// A fresh temporary folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return _path; }
  std::string File(const std::string& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

class TestApp {
 public:
  // With `dataDir` the application uses that folder (a second launch of the same player);
  // otherwise a fresh temporary one.
  // `deltas`, when set, gives every frame's delta instead (varying frame times).
  explicit TestApp(double fixedDeltaTime = 1.0 / 60.0, std::string dataDir = "", std::function<double()> deltas = {});
  ~TestApp();

  Engine::Application& App() { return *_app; }
  Engine::World& World() { return _app->GetWorld(); }
  const std::string& DataDir() const { return _dataDir; }

  void Step(int frames = 1);
  // Steps until `done` returns true; false when `maxFrames` pass first.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600);
  void StepSeconds(double seconds);

 private:
  TempDir _data;
  std::string _dataDir;
  std::unique_ptr<Engine::Application> _app;
};

// The repository's Assets/ folder.
std::string SourceAssetsDir();
// The repository's built-in resources (BuiltIn/).
std::string SourceBuiltInDir();

}  // namespace Testing
