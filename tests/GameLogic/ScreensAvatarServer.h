// A loopback HTTP server that serves one avatar picture, kept apart from the screen
// tests: the HTTP library brings in a global `UI` type that clashes with the UI toolkit's
// namespace.
#pragma once

#include <memory>
#include <string>

namespace Testing {

class AvatarServer {
 public:
  // Serves an 8×8 PNG at "/me.png"; every other path answers 404.
  AvatarServer();
  ~AvatarServer();
  std::string Url(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace Testing
