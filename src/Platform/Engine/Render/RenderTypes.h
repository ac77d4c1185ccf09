// Registers what the renderer brings: the component types Camera, SpriteRenderer,
// LineRenderer and ParticleSystem (by those names, for scenes and templates), and the
// Texture, Sprite and Font loaders of the current world's asset cache.
//
// Textures are PNG (anything SDL_image reads). A missing or undecodable texture logs an
// Error naming it and loads as Texture::Placeholder (magenta). A sprite asset "heart"
// covers the whole texture "heart" with its pivot at the centre and 100 pixels per unit,
// unless the sidecar heart.sprite.json (address "heart.sprite") says otherwise:
//   { "pivot": [0.5, 0], "pixelsPerUnit": 64, "region": [x, y, w, h], "filter": "nearest" }
// with the region in pixels from the texture's bottom left.
//
// Call once the application exists (the program after creating it, tests in SetUp).
#pragma once

#include <memory>
#include <string>

namespace Engine {

class AssetSource;
class Assets;
class Texture;
struct Sprite;

void RegisterRenderTypes();

// The loaders themselves (also usable without the cache).
std::shared_ptr<Texture> LoadTexture(const std::string& address, AssetSource& source);
std::shared_ptr<Sprite> LoadSprite(const std::string& address, AssetSource& source, Assets& assets);

}  // namespace Engine
