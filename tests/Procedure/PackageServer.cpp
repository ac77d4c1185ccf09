#include "Procedure/PackageServer.h"
#include "Support/LoopbackHttpServer.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

namespace Testing {

struct PackageServer::Impl {
  std::string Directory;
  std::mutex Lock;
  std::set<std::string> Missing;
  std::map<std::string, int> Failures;
  std::map<std::string, int> Requests;
  LoopbackHttpServer Http;
};

PackageServer::PackageServer(std::string directory) : _impl(std::make_unique<Impl>()) {
  _impl->Directory = std::move(directory);
  Impl* impl = _impl.get();
  impl->Http.Server().Get(R"(/(.+))", [impl](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    {
      std::lock_guard<std::mutex> guard(impl->Lock);
      ++impl->Requests[name];
      if (impl->Missing.count(name)) {
        res.status = 404;
        return;
      }
      if (auto it = impl->Failures.find(name); it != impl->Failures.end() && it->second > 0) {
        --it->second;
        res.status = 500;
        return;
      }
    }
    std::ifstream in(std::filesystem::path(impl->Directory) / name, std::ios::binary);
    if (name.find("..") != std::string::npos || !in) {
      res.status = 404;
      return;
    }
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    res.set_content(body, "application/octet-stream");
  });
  impl->Http.Start();
}

PackageServer::~PackageServer() = default;

std::string PackageServer::Url() const { return _impl->Http.Url("/"); }

void PackageServer::Missing(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(_impl->Lock);
  _impl->Missing.insert(fileName);
}

void PackageServer::Fail(const std::string& fileName, int times) {
  std::lock_guard<std::mutex> guard(_impl->Lock);
  _impl->Failures[fileName] = times;
}

int PackageServer::Requests(const std::string& fileName) const {
  std::lock_guard<std::mutex> guard(_impl->Lock);
  auto it = _impl->Requests.find(fileName);
  return it == _impl->Requests.end() ? 0 : it->second;
}

std::string ClosedServerUrl() { return "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/"; }

}  // namespace Testing
