/*
 * Hooks a pixelate material into the camera on the same object. OnEnable finds the camera and
 * installs the hook; from then on LateUpdate tells the camera how wide to draw, and the hook sends
 * the drawn image through the material. OnDisable takes both settings back.
 */
#include "Effects/PixelatePostEffect.h"

#include "Effects/EffectMaterial.h"
#include "Effects/PixelateShader.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/ComponentRegistry.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Render/Camera.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/World.h"

namespace Effects {

void PixelatePostEffect::Deserialize(Engine::FieldReader& f) {
  // Without the key, a material that is already set stays in place.
  if (f.Has("PixelateMaterial")) PixelateMaterial = f.Asset<EffectMaterial>("PixelateMaterial");
  PixelSize = f.Int("PixelSize", PixelSize);
  ColorLevels = f.Int("ColorLevels", ColorLevels);
}

// Writes into the material itself, which other holders of the pointer would see as well;
// OnRenderImage therefore writes the values again right before drawing.
void PixelatePostEffect::PushProperties() {
  if (!PixelateMaterial) return;
  PixelateMaterial->SetFloat(PixelateShader::kPixelSize, static_cast<float>(PixelSize));
  PixelateMaterial->SetFloat(PixelateShader::kColorLevels, static_cast<float>(ColorLevels));
}

void PixelatePostEffect::OnRenderImage(const Engine::RenderImage& source, Engine::RenderImage& destination) {
  if (!PixelateMaterial) {
    destination.CopyFrom(source);
    return;
  }
  PushProperties();
  PixelateMaterial->Blit(source, destination);
}

void PixelatePostEffect::OnEnable() {
  Engine::Camera* camera = GetSceneObject().GetComponent<Engine::Camera>();
  // Stored even when null, which is what makes LateUpdate and OnDisable do nothing without a
  // camera.
  _camera = camera;
  if (!camera) {
    Core::Log::Warning("PixelatePostEffect on '{}' has no camera to work on", GetSceneObject().Name());
    return;
  }
  if (camera->HasPostRenderHook())
    Core::Log::Warning("Camera '{}' already had a post-render hook; the pixelate effect replaces it",
                       GetSceneObject().Name());
  // The hook holds a handle, not a bare pointer, so if it outlives this component it copies the
  // image instead of touching a dead object.
  Engine::Handle<PixelatePostEffect> self(this);
  camera->SetPostRenderHook([self](const Engine::RenderImage& source, Engine::RenderImage& destination) {
    if (PixelatePostEffect* effect = self.Get())
      effect->OnRenderImage(source, destination);
    else
      destination.CopyFrom(source);
  });
  // Sets the width at once, so the camera needn't wait for the next LateUpdate to draw small.
  LateUpdate();
}

void PixelatePostEffect::OnDisable() {
  // The camera goes with its object; if it is still there, it draws plainly again.
  if (Engine::Camera* camera = _camera.Get()) {
    camera->SetPostRenderHook({});
    camera->SetPostRenderWidth(0);
  }
  _camera.Reset();
}

void PixelatePostEffect::LateUpdate() {
  Engine::Camera* camera = _camera.Get();
  if (!camera) return;
  PushProperties();
  const int viewportWidth = static_cast<int>(camera->PixelRect().width);
  camera->SetPostRenderWidth(PixelateMaterial ? PixelateMaterial->SourceWidth(viewportWidth) : 0);
}

void RegisterEffectTypes() {
  static bool registered = false;
  if (!registered) {
    registered = true;
    Engine::ComponentRegistry::Register<PixelatePostEffect>("PixelatePostEffect");
    PixelateShader::Register();
  }
  // Outside the guard because the loader belongs to a world's assets: a later world needs its own.
  if (Engine::World* world = Engine::World::TryCurrent()) EffectMaterial::RegisterLoader(world->GetAssets());
}

}  // namespace Effects
