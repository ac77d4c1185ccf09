// The entry of the game logic and the flow from start-up to the main menu.
//
// Entrance wires the event proxies, registers the exit release, starts the platform
// account service, opens the wipe transition (it stays open for the whole run) and
// starts the sign-in flow: with an account signed in it goes straight to the main menu;
// without one it covers the screen, shows the login window and waits for a login.
#pragma once

#include "Platform/Async/Task.h"

#include <any>
#include <functional>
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
  // When set, what Entrance does once the wipe is open instead of sign-in and menu (the
  // program's --start-run sets one that starts a run).
  static inline std::function<void()> EntranceOverride;

 private:
  static inline std::any _hotfixAssembly;
};

}  // namespace GameLogic
