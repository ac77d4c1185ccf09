// Where the game keeps its data: `--data-dir`, else $XDG_DATA_HOME/towerstack,
// else ~/.local/share/towerstack.
#pragma once

#include <string>

namespace Core {

std::string DefaultDataDirectory();
// Creates the folder when missing; returns false (and logs) when it cannot.
bool EnsureDirectory(const std::string& path);
// Folder of the running program (for built-in resources beside it).
std::string ProgramDirectory();

}  // namespace Core
