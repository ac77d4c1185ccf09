// Every component and module type the game's scenes, templates and layouts name, in the
// one order the program and the tests register them.
#pragma once

namespace App {

void RegisterGameTypes();

}  // namespace App
