// The game logic as a code module: registered by name so that the boot finds its entry
// ("GameApp"."Entrance") without including it.
#pragma once

namespace GameLogic {

// Registers "GameLogic" with its entry type and method; once per process is enough.
void RegisterCodeModule();

}  // namespace GameLogic
