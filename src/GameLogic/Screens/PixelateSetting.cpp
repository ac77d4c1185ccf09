/*
 * Brings the cameras in line with a stored on/off value by checking again and again: Install hooks
 * Apply into the frame, and SetEnabled also runs it at once. The handles in _added remember which
 * effects were created here, so switching off removes just those. Enabled reads the store on each
 * call, so no cached copy can go stale.
 */
#include "GameLogic/Screens/PixelateSetting.h"

#include "Effects/EffectMaterial.h"
#include "Effects/PixelatePostEffect.h"
#include "GameLogic/App/GameModule.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Render/Camera.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/ResourceModule.h"

#include <algorithm>

namespace GameLogic {

bool PixelateSetting::Enabled() { return Core::StoredSettings::Shared().GetInt(Key, 0) == 1; }

void PixelateSetting::SetEnabled(bool on) {
  // Stored first, because Apply reads the value back through Enabled.
  Core::StoredSettings::Shared().SetInt(Key, on ? 1 : 0);
  Apply();
}

void PixelateSetting::Install() {
  Engine::Application& app = Engine::Application::Current();
  // Dropping an earlier hook keeps a repeated Install from leaving two of them running.
  if (_hook) app.RemoveHook(_hook);
  _added.clear();
  // After the frame's tasks and before late updates, so an effect added here sets up its
  // camera before the frame is drawn.
  _hook = app.AddHook(Engine::FramePhase::Tasks, [] { Apply(); }, 1000);
}

void PixelateSetting::Uninstall() {
  // TryCurrent allows for the application being gone already; then only the id and the handles are
  // forgotten.
  if (auto* app = Engine::Application::TryCurrent(); app && _hook) app->RemoveHook(_hook);
  _hook = 0;
  _added.clear();
}

void PixelateSetting::Apply() {
  // An effect can be destroyed elsewhere, for instance along with its camera. Its empty handle has
  // to go before the loop below dereferences it.
  std::erase_if(_added, [](const auto& h) { return !h; });
  const bool on = Enabled();
  if (!on) {
    for (auto& effect : _added) Engine::World::Current().Destroy(*effect);
    _added.clear();
    return;
  }
  Engine::Renderer* renderer = Engine::Renderer::TryCurrent();
  if (!renderer) return;
  for (Engine::Camera* camera : renderer->Cameras()) {
    // An inactive camera is passed over now and gets its effect on a later pass, once it is
    // enabled.
    if (!camera->IsActiveAndEnabled() || camera->DrawsLayer(UIModule::WINDOW_SHOW_LAYER)) continue;
    Engine::SceneObject& object = camera->GetSceneObject();
    // This test makes repeated passes harmless. It also keeps a scene's own effect out of _added,
    // so switching off does not remove it.
    if (object.GetComponent<Effects::PixelatePostEffect>()) continue;
    std::shared_ptr<Effects::EffectMaterial> material;
    // The loader has to be registered before the load that uses it. A load that throws ends the
    // pass before AddComponent, so no camera gets an effect without a material.
    try {
      auto& assets = Engine::World::Current().GetAssets();
      Effects::EffectMaterial::RegisterLoader(assets);
      material = GameModule::Resource()->LoadAsset<Effects::EffectMaterial>(MaterialName);
    } catch (const std::exception& e) {
      Core::Log::Error("The pixelate setting has no material: {}", e.what());
      return;
    }
    auto& effect = object.AddComponent<Effects::PixelatePostEffect>();
    effect.PixelateMaterial = std::move(material);
    effect.PixelSize = PixelSize;
    effect.ColorLevels = ColorLevels;
    _added.emplace_back(&effect);
  }
}

}  // namespace GameLogic
