/*
 * Holds the application's SDK configuration and hands out its backend. The constructor reads the
 * configuration once; Client builds the backend on its first call and returns the same one until
 * UseBackend replaces it. The launch overrides are shared by the whole process and read only
 * during construction, so they must be set before the first call to Current.
 */
#include "Platform/StoreSdk/Sdk.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Paths.h"
#include "Platform/StoreSdk/OnlineBackend.h"
#include "Platform/Async/Scheduler.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Sdl.h"

namespace StoreSdk {
namespace {
ConfigOverrides& Overrides() {
  static ConfigOverrides overrides;
  return overrides;
}
}  // namespace

void Sdk::SetLaunchOverrides(ConfigOverrides overrides) { Overrides() = std::move(overrides); }
const ConfigOverrides& Sdk::LaunchOverrides() { return Overrides(); }

Sdk::Sdk() {
  auto& app = Engine::Application::Current();
  // Services made now are released after this one; the backend made later relies on both.
  Async::Scheduler::Current();
  Engine::SdlSystem::Current();
  Engine::Input::Current();
  Engine::Renderer::Current();
  std::string data = app.Options().DataDirectory.empty() ? Core::DefaultDataDirectory() : app.Options().DataDirectory;
  _config = SdkConfig::LoadStandard(data, Overrides());
  _dataDirectory = data;
}

Sdk::~Sdk() = default;

Sdk& Sdk::Current() { return Engine::Application::Current().Service<Sdk>(); }

IStoreSdk& Sdk::Client() {
  if (!_backend && _config.Backend == "online") {
    try {
      _backend = std::make_unique<OnlineBackend>(OnlineBackendSettings::FromConfig(_config, _dataDirectory));
    } catch (const SdkError& e) {
      Core::Log::Warning("[StoreSdk] the online leaderboard is not usable ({}); the local one is used", e.what());
    }
  }
  // Also reached when the online backend threw, as _backend is still null then. Once the local one
  // is set, online is not tried again.
  if (!_backend) {
    auto local = std::make_unique<LocalBackend>(LocalBackendSettings::FromConfig(_config));
    // Taken before the move, which leaves `local` null.
    _local = local.get();
    _backend = std::move(local);
  }
  return *_backend;
}

void Sdk::UseBackend(std::unique_ptr<IStoreSdk> backend) {
  _backend = std::move(backend);
  // Null for another kind of backend and for a null one; after the latter, Client builds from the
  // configuration again.
  _local = dynamic_cast<LocalBackend*>(_backend.get());
}

}  // namespace StoreSdk
