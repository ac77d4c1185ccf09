/*
 * Registers GameApp's entry under string names; the lambda returns an empty std::any because
 * Entrance itself returns nothing.
 */
#include "GameLogic/App/CodeModule.h"

#include "GameLogic/App/GameApp.h"
#include "Platform/Framework/CodeModules.h"

namespace GameLogic {

void RegisterCodeModule() {
  Framework::CodeModules::Register("GameLogic")
      .AddType("GameApp")
      .AddMethod("Entrance", [](std::vector<std::any> args) {
        GameApp::Entrance(std::move(args));
        return std::any();
      });
}

}  // namespace GameLogic
