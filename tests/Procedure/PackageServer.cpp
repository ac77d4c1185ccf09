/*
 * Wraps the support PackageServer behind an opaque pointer, turning named failures into per-file
 * faults, and builds a URL for a closed loopback port.
 */
#include "Procedure/PackageServer.h"

#include "Support/PackageServer.h"

namespace Testing {

struct BootPackageServer::Impl {
  explicit Impl(std::string directory) : Server(std::move(directory)) {}
  PackageServer Server;
};

BootPackageServer::BootPackageServer(std::string directory) : _impl(std::make_unique<Impl>(std::move(directory))) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
BootPackageServer::~BootPackageServer() = default;

std::string BootPackageServer::Url() const { return _impl->Server.Url() + "/"; }

// Times keeps its default here, whereas Fail sets it to limit the 500 answers.
void BootPackageServer::Missing(const std::string& fileName) {
  ServeFault fault;
  fault.Status = 404;
  _impl->Server.SetFault(fileName, fault);
}

void BootPackageServer::Fail(const std::string& fileName, int times) {
  ServeFault fault;
  fault.Status = 500;
  fault.Times = times;
  _impl->Server.SetFault(fileName, fault);
}

int BootPackageServer::Requests(const std::string& fileName) const { return _impl->Server.Requests(fileName); }

std::string ClosedServerUrl() { return "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/"; }

}  // namespace Testing
