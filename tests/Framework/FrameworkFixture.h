// Shared set-up of the framework module tests: a test application over an Assets/
// folder made in a temporary directory, and a way to watch a task finish.
#pragma once

#include "Platform/Async/Task.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/ResourceModule.h"
#include "Support/AudioFiles.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace Testing {

// What became of an awaited task.
template <class T>
struct Outcome {
  // Set last, after Value or Error, so a test can step until it is true and then read the result.
  bool Done = false;
  std::optional<T> Value;
  std::string Error;  // what() of the exception that reached the awaiter
};

// The coroutine owns the task but only points at the outcome, which must live until Done.
// Exceptions not derived from std::exception are not caught here and leave Done false.
template <class T>
Async::Task<void> Capture(Async::Task<T> task, Outcome<T>* out) {
  try {
    out->Value.emplace(co_await task);
  } catch (const std::exception& e) {
    out->Error = e.what();
  }
  out->Done = true;
}

// A void task has no result to store, so a Value of true stands for success and an empty one for
// failure.
inline Async::Task<void> Capture(Async::Task<void> task, Outcome<bool>* out) {
  try {
    co_await task;
    out->Value = true;
  } catch (const std::exception& e) {
    out->Error = e.what();
  }
  out->Done = true;
}

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write("Prefabs/PF_Room.prefab.json",
          R"({"name": "PF_Room", "position": [1, 2, 0], "children": [{"name": "Roof"}]})");
    // The broken prefab and BadScene are valid JSON with unusable content, so a failure comes from
    // reading the data, not from parsing.
    Write("Prefabs/PF_Broken.prefab.json", R"({"name": "PF_Broken", "components": [{"type": "NoSuchThing"}]})");
    Write("Scenes/MainUI.scene.json", R"({"objects": [{"name": "MainMenuRoot"}, {"name": "Cloud", "tag": "Deco"}]})");
    Write("Scenes/BadScene.scene.json", R"({"objects": 5})");
    Write("Data/config.txt", "hello");
    Write("asset_tags.json", R"({"PRELOAD": ["PF_Room", "sounds_hit", "config"]})");
    WriteWav(dir.File("Sounds/sounds_hit.wav"), 0.3f);
    WriteWav(dir.File("Sounds/music_menu_main.wav"), 2.0f);
    WriteWav(dir.File("Sounds/music_building.wav"), 2.0f);
    Resources().SetAssetRoot(dir.Path());
  }

  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::path p = std::filesystem::path(dir.Path()) / relative;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk when Write
    // returns.
    std::ofstream(p) << text;
  }

  static Framework::ResourceModule& Resources() { return Framework::ModuleSystem::Get<Framework::ResourceModule>(); }

  // Declared before the application and therefore destroyed after it: the folder object outlives
  // the application's shutdown.
  TempDir dir;
  TestApp app;

 private:
  static void WriteWav(const std::string& path, float seconds) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The qualification is needed: the unqualified name would find this member again and recurse
    // without end.
    Testing::WriteWav(path, seconds);
  }
};

}  // namespace Testing
