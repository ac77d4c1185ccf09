// `towerstack --verify-replay FILE`: plays a recorded run again with the game's own logic,
// headless (no window, no sound, a throw-away data folder), and prints one JSON line:
//   {"result":"verified","rooms":N,"maxCombo":M,"frames":F,"seconds":S}
//   {"result":"rejected","reason":"..."}   the replay does not reproduce, or is unreadable
//   {"result":"refused","reason":"..."}    recorded by another build
// Exit code 0 verified, 1 rejected, 3 refused.
#pragma once

#include "App/CommandLine.h"

#include <ostream>
#include <string>

namespace App {

constexpr int kReplayRejected = 1;
constexpr int kReplayRefused = 3;

int VerifyReplayMain(const Options& options, std::ostream& out);

// --record-replay: every finished run's replay is written to `path` (atomically).
void WriteReplaysTo(const std::string& path);

}  // namespace App
