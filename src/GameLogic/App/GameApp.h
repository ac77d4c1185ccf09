// The entry of the game logic and the flow from start-up to the main menu.
//
// Entrance wires the event proxies, registers the exit release, starts the platform
// account service, opens the wipe transition (it stays open for the whole run) and
// starts the sign-in flow: with an account signed in it goes straight to the main menu;
// without one it covers the screen, shows the login window and waits for a login.
#pragma once

#include "Platform/Async/Task.h"

#include <any>
#include <vector>

namespace GameLogic {

class GameApp {
 public:
  // `objects[0]` is the list of loaded game-logic code modules.
  static void Entrance(std::vector<std::any> objects);
  static Async::Task<void> StartLoginLogic();
  static void OnLoginSuccess();
  static void StartGameLogic();
  // Application exit: releases every singleton.
  static void Release();
  // Entrance goes straight into a run instead of sign-in and menu (--start-run).
  static inline bool StartRunOnEntrance = false;

 private:
  static inline std::any _hotfixAssembly;
};

}  // namespace GameLogic
