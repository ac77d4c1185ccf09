/*
 * Turns asset addresses into textures and sprites and registers the render components and asset
 * loaders. A sprite gets its texture through Assets, then applies an optional settings file stored
 * beside the image. Bad image data ends in a logged error and a placeholder, while unreadable
 * sprite settings throw.
 */
#include "Platform/Engine/Render/RenderTypes.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/AssetSource.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/ComponentRegistry.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Render/Camera.h"
#include "Platform/Engine/Render/LineRenderer.h"
#include "Platform/Engine/Render/ParticleSystem.h"
#include "Platform/Engine/Render/Sprite.h"
#include "Platform/Engine/Render/SpriteRenderer.h"
#include "Platform/Engine/Render/Text.h"
#include "Platform/Engine/Render/Texture.h"
#include "Platform/Engine/SceneLoader.h"
#include "Platform/Engine/World.h"

#include <SDL_image.h>
#include <nlohmann/json.hpp>

namespace Engine {

std::shared_ptr<Texture> LoadTexture(const std::string& address, AssetSource& source) {
  auto bytes = source.Read(address);
  if (!bytes) {
    Core::Log::Error("Texture '{}' not found", address);
    return Texture::Placeholder(address);
  }
  // The stream reads from `bytes` without copying, so `bytes` must outlive the decode. The 1 makes
  // IMG_Load_RW close the stream, even on failure.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
  SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!surface) {
    Core::Log::Error("Texture '{}' could not be decoded ({}): {}", address, source.Describe(address), IMG_GetError());
    return Texture::Placeholder(address);
  }
  return Texture::FromSurface(surface, address);
}

std::shared_ptr<Sprite> LoadSprite(const std::string& address, AssetSource& source, Assets& assets) {
  std::shared_ptr<Texture> texture = assets.Load<Texture>(address);
  // Without settings the sprite covers the whole texture.
  auto sprite =
      Sprite::Create(texture, {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())});
  // The suffix follows the full address: "hero.png" looks for "hero.png.sprite". A placeholder
  // skips its settings.
  const std::string sidecar = address + ".sprite";
  if (texture->IsPlaceholder() || !source.Contains(sidecar)) return sprite;

  auto text = source.Read(sidecar);
  std::string file = source.Describe(sidecar);
  if (!text) throw AssetError("Sprite settings " + file + " could not be read");
  auto doc = SceneLoader::Parse(*text, file);
  LoadContext ctx;
  ctx.File = file;
  FieldReader f(*doc, "", ctx);
  sprite->SettingsFile = file;
  sprite->Pivot = f.Vec2("pivot", sprite->Pivot);
  sprite->PixelsPerUnit = f.Float("pixelsPerUnit", sprite->PixelsPerUnit);
  if (sprite->PixelsPerUnit <= 0) f.Fail("pixelsPerUnit", "a positive number");
  if (f.Has("region")) {
    auto r = f.FloatArray("region");
    // The size test comes first, so r[2] and r[3] are read only when there are four numbers.
    if (r.size() != 4 || r[2] <= 0 || r[3] <= 0) f.Fail("region", "[x, y, width, height] in pixels");
    sprite->Region = {r[0], r[1], r[2], r[3]};
  }
  // "nearest" is choice 1. The filter is set on the texture, not the sprite, so it affects
  // everything drawing with that Texture object.
  if (f.Has("filter")) texture->SetFilterNearest(f.Choice("filter", {"linear", "nearest"}, 0) == 1);
  // Stays after the last read, so a new setting must be read above it.
  f.CheckAllRead();
  return sprite;
}

void RegisterRenderTypes() {
  // Component types register once per process, but loaders go to the current world's Assets on
  // each call, so a new world needs another call.
  static bool registered = false;
  if (!registered) {
    registered = true;
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<LineRenderer>("LineRenderer");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
  }
  World* world = World::TryCurrent();
  if (!world) return;
  Assets& assets = world->GetAssets();
  assets.RegisterLoader<Texture>(&LoadTexture);
  // The lambda supplies the Assets that LoadSprite needs for its texture; it holds a reference, so
  // it must not outlive them.
  assets.RegisterLoader<Sprite>(
      [&assets](const std::string& address, AssetSource& source) { return LoadSprite(address, source, assets); });
  assets.RegisterLoader<Font>(&Font::Load);
}

}  // namespace Engine
