/*
 * Keeps one table of image effects by name for the whole program, and looks a material's effect up
 * in it at each use instead of storing a pointer. A material can therefore be loaded before its
 * effect is registered, and Load doesn't check that the name is known. Load turns a JSON asset
 * into a material; effects then read its numbers back through GetFloat while Blit or SourceWidth
 * runs them.
 */
#include "Effects/EffectMaterial.h"

#include "Platform/Engine/AssetSource.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/FieldReader.h"

#include <nlohmann/json.hpp>

namespace Effects {

namespace {
// Built on the first call, so registering works even from another file's static initialiser.
std::map<std::string, EffectShader>& Shaders() {
  static std::map<std::string, EffectShader> shaders;
  return shaders;
}
}  // namespace

EffectMaterial::EffectMaterial(std::string name, std::string shader) : _name(std::move(name)), _shader(std::move(shader)) {}

float EffectMaterial::GetFloat(const std::string& property, float fallback) const {
  auto it = _floats.find(property);
  return it == _floats.end() ? fallback : it->second;
}

void EffectMaterial::RegisterShader(const std::string& name, EffectShader shader) { Shaders()[name] = std::move(shader); }

// The pointer stays good while other effects are added, since map nodes don't move; registering
// the same name again changes the effect behind it.
const EffectShader* EffectMaterial::FindShader(const std::string& name) {
  auto it = Shaders().find(name);
  return it == Shaders().end() ? nullptr : &it->second;
}

void EffectMaterial::Blit(const Engine::RenderImage& source, Engine::RenderImage& destination) const {
  const EffectShader* shader = FindShader(_shader);
  // An entry registered without a Run function counts as unknown.
  if (!shader || !shader->Run) {
    destination.CopyFrom(source);
    return;
  }
  destination.Resize(source.Width(), source.Height());
  shader->Run(*this, source, destination);
}

int EffectMaterial::SourceWidth(int viewportWidth) const {
  const EffectShader* shader = FindShader(_shader);
  return shader && shader->SourceWidth ? shader->SourceWidth(*this, viewportWidth) : 0;
}

std::shared_ptr<EffectMaterial> EffectMaterial::Load(const std::string& address, Engine::AssetSource& source) {
  auto bytes = source.Read(address);
  if (!bytes) throw Engine::AssetError("Material '" + address + "' not found");
  const std::string file = source.Describe(address);
  // The last argument turns parse exceptions off, so broken JSON comes back as a discarded value
  // and is reported with its file name.
  nlohmann::json doc = nlohmann::json::parse(*bytes, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw Engine::LoadError(file, "", "a JSON object");
  Engine::LoadContext context;
  context.File = file;
  Engine::FieldReader f(doc, "", context);
  auto material = std::make_shared<EffectMaterial>(address, f.String("shader"));
  if (material->ShaderName().empty()) f.Fail("shader", "the name of an effect");
  if (f.Has("properties")) {
    f.Skip("properties");
    const nlohmann::json& props = doc["properties"];
    if (!props.is_object()) f.Fail("properties", "an object of numbers");
    for (auto it = props.begin(); it != props.end(); ++it) {
      // The key becomes part of the path, as in "/properties/_PixelSize"; a quoted "128" is
      // refused too.
      if (!it->is_number()) throw Engine::LoadError(file, "/properties/" + it.key(), "a number");
      material->SetFloat(it.key(), it->get<float>());
    }
  }
  f.CheckAllRead();
  return material;
}

void EffectMaterial::RegisterLoader(Engine::Assets& assets) {
  if (!assets.HasLoader<EffectMaterial>()) assets.RegisterLoader<EffectMaterial>(&EffectMaterial::Load);
}

}  // namespace Effects
