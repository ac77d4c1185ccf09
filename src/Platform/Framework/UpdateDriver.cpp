#include "Platform/Framework/UpdateDriver.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"

#include <algorithm>

namespace Framework {

UpdateDriver::UpdateDriver() {
  auto& app = Engine::Application::Current();
  _fixedHook = app.AddHook(Engine::FramePhase::FixedUpdate, [this] { Run(_fixed); });
  _lateHook = app.AddHook(Engine::FramePhase::LateUpdate, [this] { Run(_late); });
}

UpdateDriver::~UpdateDriver() {
  if (auto* app = Engine::Application::TryCurrent()) {
    app->RemoveHook(_fixedHook);
    app->RemoveHook(_lateHook);
  }
}

void UpdateDriver::Add(List& list, Core::Action listener) {
  for (size_t i = 0; i < list.Items.size(); ++i)
    if (!list.Removed[i] && list.Items[i] == listener) return;  // already there
  list.Items.push_back(std::move(listener));
  list.Removed.push_back(false);
}

void UpdateDriver::Remove(List& list, const Core::Action& listener) {
  for (size_t i = 0; i < list.Items.size(); ++i) {
    if (!list.Removed[i] && list.Items[i] == listener) list.Removed[i] = true;
  }
  if (list.Depth == 0) {
    size_t w = 0;
    for (size_t r = 0; r < list.Items.size(); ++r) {
      if (list.Removed[r]) continue;
      if (w != r) list.Items[w] = std::move(list.Items[r]);
      ++w;
    }
    list.Items.resize(w);
    list.Removed.assign(w, false);
  }
}

void UpdateDriver::Run(List& list) {
  ++list.Depth;
  // Listeners added during the pass are called from the next pass.
  const size_t count = list.Items.size();
  for (size_t i = 0; i < count; ++i) {
    if (list.Removed[i]) continue;
    Core::Action fn = list.Items[i];
    try {
      fn();
    } catch (const std::exception& e) {
      Core::Log::Exception(e, "update listener");
    }
  }
  if (--list.Depth == 0) {
    size_t w = 0;
    for (size_t r = 0; r < list.Items.size(); ++r) {
      if (list.Removed[r]) continue;
      if (w != r) list.Items[w] = std::move(list.Items[r]);
      ++w;
    }
    list.Items.resize(w);
    list.Removed.assign(w, false);
  }
}

void UpdateDriver::Update(float, float) { Run(_update); }

void UpdateDriver::Shutdown() {
  if (_destroyed) return;
  _destroyed = true;
  Run(_destroy);
}

size_t UpdateDriver::UpdateListenerCount() const {
  return static_cast<size_t>(std::count(_update.Removed.begin(), _update.Removed.end(), false));
}

}  // namespace Framework
