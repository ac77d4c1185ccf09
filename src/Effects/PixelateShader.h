// The "Pixelate" effect of effect materials. "_PixelSize" counts blocks across the image:
// the camera draws its image that many pixels wide (the height follows its aspect) and
// the result is scaled back up with nearest sampling, so each block is one pixel of the
// small image. "_ColorLevels" quantises each colour channel of the small image to that
// many evenly spaced levels (0 and 255 included; rounded to the nearest level); alpha is
// kept. A pixel size of 0 or less keeps the full size; fewer than 2 levels keep colours.
// Handed an image wider than "_PixelSize" (when nothing drew it small), the effect snaps
// it to blocks itself.
#pragma once

#include "Platform/Engine/Render/RenderImage.h"

namespace Effects {

class EffectMaterial;

namespace PixelateShader {
constexpr const char* kName = "Pixelate";
constexpr const char* kPixelSize = "_PixelSize";
constexpr const char* kColorLevels = "_ColorLevels";

void Register();
void Run(const EffectMaterial& material, const Engine::RenderImage& source, Engine::RenderImage& destination);
int SourceWidth(const EffectMaterial& material, int viewportWidth);
}  // namespace PixelateShader

}  // namespace Effects
