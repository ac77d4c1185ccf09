// The package settings of towerstack.json (beside the program, then in the data folder;
// later files override the keys they set) and of the command line (--play-mode,
// --package-server). Top-level keys, all optional:
//   "playMode"                    0 editor, 1 offline (default), 2 host, 3 web, 4 custom,
//                                 or the names "editor", "offline", "host", "web", "custom"
//   "packageServerUrl"            host and web modes: URL of the package directory
//   "packagePublicKey"            a public key file (64 hex digits) trusted instead of the
//                                 built-in one; relative to the file naming it
//   "allowInsecurePackageServer"  true: plain http also for servers not on loopback
//   "updatableWhilePlaying"       true: downloads are left to the running game
//   "downloadConcurrency"         transfers at once, 1..16 (default 4)
//   "downloadRetries"             extra tries of a failed file, 0..10 (default 3)
// A bad value is reported (a Warning naming the file and key) and the earlier one kept.
#pragma once

#include "Platform/Framework/PackageBackend.h"

#include <optional>
#include <string>
#include <vector>

namespace Packages {

// A mode by number or name; nullopt for anything else. Numbers other than 0..4 are kept
// (the resource module reports an unknown mode rather than refusing to start).
std::optional<Framework::PlayMode> ParsePlayMode(const std::string& text);

struct PackageConfig {
  Framework::PlayMode Mode = Framework::PlayMode::Offline;
  std::string ServerUrl;
  std::string PublicKeyFile;  // "" → the built-in key
  bool AllowInsecureHttp = false;
  bool UpdatableWhilePlaying = false;
  int DownloadConcurrency = 4;
  int DownloadRetries = 3;

  // Files that do not exist are skipped.
  static PackageConfig Load(const std::vector<std::string>& files);
  // towerstack.json beside the program, then in `dataDirectory`.
  static PackageConfig LoadStandard(const std::string& dataDirectory);
  // false (with a Warning) when the file is unreadable or not JSON.
  bool MergeFile(const std::string& path);
};

}  // namespace Packages
