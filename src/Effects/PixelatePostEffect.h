// Coarse pixels and few colours for a camera: once the camera has drawn, its image goes
// through `PixelateMaterial` with "_PixelSize" = `PixelSize` and "_ColorLevels" =
// `ColorLevels` (set anew every frame, so changes show on the next one) and the result is
// shown. Without a material the image is shown unchanged. The effect asks the camera to
// draw small when its material wants that (see PixelateShader.h), so the work is done on
// the small image. Offered ranges: pixel size 16-512, levels 2-16 (not clamped here).
// JSON: "PixelateMaterial" (material address), "PixelSize", "ColorLevels".
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Render/RenderImage.h"

#include <memory>

namespace Engine {
class Camera;
}

namespace Effects {

class EffectMaterial;

class PixelatePostEffect final : public Engine::Component {
 public:
  std::shared_ptr<EffectMaterial> PixelateMaterial;
  int PixelSize = 128;
  int ColorLevels = 4;

  // The camera hook's body: source in, destination out.
  void OnRenderImage(const Engine::RenderImage& source, Engine::RenderImage& destination);

  void Deserialize(Engine::FieldReader& fields) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void PushProperties();
  Engine::Handle<Engine::Camera> _camera;  // the camera whose hook this is, while enabled
};

void RegisterEffectTypes();

}  // namespace Effects
