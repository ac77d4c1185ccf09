// The store SDK of the running application: its configuration and the backend the game
// talks to. An application service, so each application (and each test) gets its own,
// made on first use from the standard configuration (SdkConfig::LoadStandard with the
// application's data folder and the launch overrides). The backend is the online one when
// the configuration says "backend": "online" with a usable service URL, else the local
// one, unless another implementation of IStoreSdk is installed with UseBackend.
#pragma once

#include "Platform/StoreSdk/IStoreSdk.h"
#include "Platform/StoreSdk/LocalBackend.h"
#include "Platform/StoreSdk/SdkConfig.h"

#include <memory>

namespace StoreSdk {

class Sdk {
 public:
  Sdk();
  ~Sdk();
  Sdk(const Sdk&) = delete;
  Sdk& operator=(const Sdk&) = delete;

  static Sdk& Current();

  // Overrides for every Sdk made afterwards in this process (App main sets them from the
  // command line before the game starts).
  static void SetLaunchOverrides(ConfigOverrides overrides);
  static const ConfigOverrides& LaunchOverrides();

  const SdkConfig& Config() const { return _config; }
  IStoreSdk& Client();
  // The local backend when it is the one in use, else nullptr.
  LocalBackend* Local() { return _local; }
  void UseBackend(std::unique_ptr<IStoreSdk> backend);

 private:
  SdkConfig _config;
  std::string _dataDirectory;
  std::unique_ptr<IStoreSdk> _backend;
  LocalBackend* _local = nullptr;
};

}  // namespace StoreSdk
