// Until the build run lands on this branch, the two entry points the screens call
// (BuildTowerSystem::LoadRoom and DestroyRoom) are defined by the screen tests and only
// record that they were called, so the screens' own flows can be checked. Once
// src/GameLogic/Gameplay/BuildTowerSystem.cpp exists these definitions drop out and the
// same tests run against the real build run.
#pragma once

#if __has_include("GameLogic/Gameplay/BuildTowerSystem.cpp")
#define TS_HAVE_BUILD_RUN 1
#endif

#include <string>
#include <vector>

namespace Testing {
#ifndef TS_HAVE_BUILD_RUN
// "LoadRoom(0)", "DestroyRoom" in call order.
std::vector<std::string>& PendingBuildRunCalls();
#endif
}  // namespace Testing
