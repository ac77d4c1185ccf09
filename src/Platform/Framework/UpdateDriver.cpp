/*
 * Calls the per-frame listeners from the module's own Update, and the fixed and late ones from
 * application hooks.
 */
#include "Platform/Framework/UpdateDriver.h"

#include "Platform/Engine/Application.h"

namespace Framework {

UpdateDriver::UpdateDriver() {
  auto& app = Engine::Application::Current();
  _fixedHook = app.AddHook(Engine::FramePhase::FixedUpdate, [this] { _fixed.Invoke("update listener"); });
  _lateHook = app.AddHook(Engine::FramePhase::LateUpdate, [this] { _late.Invoke("update listener"); });
}

// The hooks capture this, so they must not outlive the driver.
UpdateDriver::~UpdateDriver() {
  if (auto* app = Engine::Application::TryCurrent()) {
    app->RemoveHook(_fixedHook);
    app->RemoveHook(_lateHook);
  }
}

void UpdateDriver::Update(float, float) { _update.Invoke("update listener"); }

void UpdateDriver::Shutdown() {
  if (_destroyed) return;
  // Set first, so a listener that calls Shutdown again does not repeat the exit calls.
  _destroyed = true;
  _destroy.Invoke("update listener");
}

}  // namespace Framework
