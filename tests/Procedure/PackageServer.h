// The packages' loopback server (Support/PackageServer.h) as the boot's tests use it.
#pragma once

#include <memory>
#include <string>

namespace Testing {

// Serves a package directory over HTTP, with faults a test can switch on.
// (The HTTP library stays in its own file: its TLS headers clash with namespace UI.)
class BootPackageServer {
 public:
  explicit BootPackageServer(std::string directory);
  ~BootPackageServer();
  std::string Url() const;
  // Files answered with 404 / 500 (by file name); a 500 is given `times` times.
  void Missing(const std::string& fileName);
  void Fail(const std::string& fileName, int times);
  int Requests(const std::string& fileName) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// A loopback URL where nothing listens.
std::string ClosedServerUrl();

}  // namespace Testing
