/*
 * Stands in for the build run by noting each call as text and moving Steps to Ready or None,
 * without creating a room.
 */
#include "ScreensPendingGameplay.h"

#ifndef TS_HAVE_BUILD_RUN

#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "Platform/Async/Scheduler.h"

namespace Testing {
// One list serves the whole process, so entries stay until a caller clears them.
std::vector<std::string>& PendingBuildRunCalls() {
  static std::vector<std::string> calls;
  return calls;
}
}  // namespace Testing

namespace GameLogic {

Async::Task<void> BuildTowerSystem::LoadRoom(int32_t maxHomeLimit) {
  Testing::PendingBuildRunCalls().push_back("LoadRoom(" + std::to_string(maxHomeLimit) + ")");
  // A scene load takes a frame or more.
  co_await Async::NextFrame();
  Steps = ESteps::Ready;
}

void BuildTowerSystem::DestroyRoom() {
  Testing::PendingBuildRunCalls().push_back("DestroyRoom");
  Steps = ESteps::None;
}

}  // namespace GameLogic

#endif
