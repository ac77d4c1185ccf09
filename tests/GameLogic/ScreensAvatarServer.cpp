/*
 * Encodes one picture, answers "/me.png" with it over loopback HTTP and hands out URLs on that
 * server.
 */
#include "ScreensAvatarServer.h"

#include "Support/LoopbackHttpServer.h"
#include "Support/TestImages.h"

namespace Testing {

struct AvatarServer::Impl {
  LoopbackHttpServer Server;
  std::string Png = EncodeImage(8, 8, 0x3366CCFF);
};

AvatarServer::AvatarServer() : _impl(std::make_unique<Impl>()) {
  Impl* impl = _impl.get();
  impl->Server.Server().Get(
      "/me.png", [impl](const httplib::Request&, httplib::Response& r) { r.set_content(impl->Png, "image/png"); });
  impl->Server.Start();
}

// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
AvatarServer::~AvatarServer() = default;

std::string AvatarServer::Url(const std::string& path) const { return _impl->Server.Url(path); }

}  // namespace Testing
