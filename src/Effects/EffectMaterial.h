// Effect materials: the project has no shader language, so a material is a named asset
// (Materials/<name>.material.json) that names a built-in image effect and carries float
// properties for it:
//   {"shader": "Pixelate", "properties": {"_PixelSize": 128, "_ColorLevels": 4}}
// Code sets properties at run time (SetFloat) and runs the effect on a camera image
// (Blit). An effect may also ask for the size its source is drawn at (SourceWidth), so
// the costly part happens on a small image.
#pragma once

#include "Platform/Engine/Render/RenderImage.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Engine {
class AssetSource;
class Assets;
}  // namespace Engine

namespace Effects {

class EffectMaterial;

// A built-in image effect ("shader"): what it does to an image, and the width it wants
// its source drawn at for a viewport `viewportWidth` pixels wide (0: full size).
struct EffectShader {
  std::function<void(const EffectMaterial&, const Engine::RenderImage& source, Engine::RenderImage& destination)> Run;
  std::function<int(const EffectMaterial&, int viewportWidth)> SourceWidth;
};

class EffectMaterial {
 public:
  EffectMaterial(std::string name, std::string shader);

  const std::string& Name() const { return _name; }
  const std::string& ShaderName() const { return _shader; }

  void SetFloat(const std::string& property, float value) { _floats[property] = value; }
  float GetFloat(const std::string& property, float fallback = 0) const;
  bool HasProperty(const std::string& property) const { return _floats.count(property) > 0; }

  // Draws `source` into `destination` (resized to it) through the shader; an unknown
  // shader copies the image unchanged.
  void Blit(const Engine::RenderImage& source, Engine::RenderImage& destination) const;
  int SourceWidth(int viewportWidth) const;

  static void RegisterShader(const std::string& name, EffectShader shader);
  static const EffectShader* FindShader(const std::string& name);

  // The loader for Materials/*.material.json; throws Engine::AssetError (missing) or
  // Engine::LoadError (malformed, with the file and JSON path).
  static std::shared_ptr<EffectMaterial> Load(const std::string& address, Engine::AssetSource& source);
  static void RegisterLoader(Engine::Assets& assets);

 private:
  std::string _name;
  std::string _shader;
  std::map<std::string, float> _floats;
};

}  // namespace Effects
