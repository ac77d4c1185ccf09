// Small GETs of package files (version file, manifest, web mode's bundles) on the curl
// multi handle the main loop polls, and the rules every package transfer follows: http(s)
// only, https unless the server is on loopback or insecure http is allowed, at most 5
// redirects that stay on those schemes.
#pragma once

#include "Platform/Async/Task.h"

#include <cstdint>
#include <string>

namespace Packages {

struct TransferPolicy {
  bool AllowInsecureHttp = false;
  int TimeoutSeconds = 60;       // whole transfer; 0: none
  int ConnectTimeoutSeconds = 15;
  int StallSeconds = 30;         // abort when under 1 byte/s for this long
};

struct FetchResult {
  bool Ok = false;
  std::string Body;
  std::string Error;  // the cause: an HTTP status line ("HTTP/1.1 404 Not Found") or curl's text
};

// "" when `url` may be used under `policy`, else why not.
std::string CheckServerUrl(const std::string& url, const TransferPolicy& policy);
// `base` + "/" + `file`, without doubling the slash.
std::string JoinUrl(const std::string& base, const std::string& file);

// Applies the policy to a CURL* (protocols, redirects, time-outs). `url` decides whether
// redirects may also use plain http.
void ConfigureEasy(void* easy, const std::string& url, const TransferPolicy& policy);

// Resumes at a later frame; a body over `maxBytes` is cut there and is an error.
Async::Task<FetchResult> FetchAsync(std::string url, int64_t maxBytes, TransferPolicy policy);
// The same, blocking the calling frame (synchronous loads of web mode's bundles).
FetchResult FetchBlocking(const std::string& url, int64_t maxBytes, const TransferPolicy& policy);

}  // namespace Packages
