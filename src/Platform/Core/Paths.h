// Where the game keeps its data: `--data-dir`, else $XDG_DATA_HOME/towerstack,
// else ~/.local/share/towerstack.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Core {

std::string DefaultDataDirectory();
// Creates the folder when missing (the folders it makes 0700); returns false (and logs)
// when it cannot, or when the folder cannot be written.
bool EnsureDirectory(const std::string& path);
// Folder of the running program (for built-in resources beside it).
std::string ProgramDirectory();
// Where the built-in resources may be, in the order they are tried: `<program dir>/resources`
// (the build tree), then `<program dir>/../share/towerstack` (an installed tree, program in
// bin/ or games/).
std::vector<std::string> BuiltInResourceCandidates();
// The first candidate that exists; the first one (beside the program) when none does.
std::string BuiltInResourceDirectory();
// Renames a damaged file to "<path>.corrupt-<YYYYmmdd-HHMMSS.mmm>" (with "-2", "-3" … when
// that is taken) so a fresh one can take its place; the new name, or nullopt (with `error`
// set) when the rename failed.
std::optional<std::string> MoveAsideCorrupt(const std::string& path, std::string* error = nullptr);

}  // namespace Core
