/*
 * Draws a sprite as one textured quad placed by its transform. Corners turns the sprite's size and
 * pivot into four world points, which WorldBounds and Draw both use, so the bounds and the picture
 * agree. StillKey hashes inputs of the drawing into one number, and Deserialize fills the fields,
 * setting the sprite before adjusting its size.
 */
#include "Platform/Engine/Render/SpriteRenderer.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Render/Camera.h"
#include "Platform/Engine/Transform.h"

#include <bit>
#include <cmath>

namespace Engine {

// Needs a sprite, which both callers check first. A 200 by 100 region at 100 pixels per unit with
// a centred pivot spans -1 to 1 across and -0.5 to 0.5 up before the transform.
void SpriteRenderer::Corners(Core::Vector3 (&out)[4]) const {
  Core::Vector2 size = _sprite->WorldSize();
  float x0 = -_sprite->Pivot.x * size.x, x1 = x0 + size.x;
  float y0 = -_sprite->Pivot.y * size.y, y1 = y0 + size.y;
  const Core::Matrix4x4& m = GetTransform().LocalToWorld();
  // Top left, top right, bottom right, bottom left: the order of the uv below.
  out[0] = m.MultiplyPoint3x4({x0, y1, 0});
  out[1] = m.MultiplyPoint3x4({x1, y1, 0});
  out[2] = m.MultiplyPoint3x4({x1, y0, 0});
  out[3] = m.MultiplyPoint3x4({x0, y0, 0});
}

bool SpriteRenderer::WorldBounds(Bounds& out) {
  if (!_sprite || !_sprite->Tex) return false;
  uint64_t stamp = GetTransform().ChangeStamp();
  if (stamp != _boundsStamp) {
    Core::Vector3 c[4];
    Corners(c);
    _bounds = Bounds::Point(c[0]);
    for (int i = 1; i < 4; ++i) _bounds.Encapsulate(c[i]);
    _boundsStamp = stamp;
  }
  out = _bounds;
  return true;
}

void SpriteRenderer::Draw(WorldDrawContext& context) {
  if (!_sprite || !_sprite->Tex) return;
  const Texture& tex = *_sprite->Tex;
  float tw = static_cast<float>(tex.Width()), th = static_cast<float>(tex.Height());
  if (tw <= 0 || th <= 0) return;
  const Core::Rect& r = _sprite->Region;
  float u0 = r.x / tw, u1 = r.XMax() / tw;
  // The region counts from the bottom and v from the top: in a texture 100 high, a region from 20
  // to 50 gets vTop 0.5 and vBottom 0.8.
  float vTop = 1.0f - r.YMax() / th, vBottom = 1.0f - r.y / th;
  // Flipping swaps texture coordinates and leaves the corners alone, so the quad stays put even
  // with an off-centre pivot.
  if (FlipX) std::swap(u0, u1);
  if (FlipY) std::swap(vTop, vBottom);
  Core::Vector3 corners[4];
  Corners(corners);
  const Core::Vector2 uv[4] = {{u0, vTop}, {u1, vTop}, {u1, vBottom}, {u0, vBottom}};
  context.DrawQuad(_sprite->Tex.get(), corners, uv, Color, /*picture=*/true);
}

bool SpriteRenderer::StillKey(uint64_t& key) {
  if (!_sprite || !_sprite->Tex) return false;
  auto mix = [&key](uint64_t v) { key ^= v + 0x9e3779b97f4a7c15ull + (key << 6) + (key >> 2); };
  key = GetTransform().ChangeStamp();
  mix(reinterpret_cast<uintptr_t>(_sprite.get()));
  mix(reinterpret_cast<uintptr_t>(_sprite->Tex.get()));
  mix(_sprite->Tex->Version());
  for (float c : {Color.r, Color.g, Color.b, Color.a}) mix(std::bit_cast<uint32_t>(c));
  mix((FlipX ? 1u : 0u) | (FlipY ? 2u : 0u));
  return true;
}

void SpriteRenderer::Deserialize(FieldReader& f) {
  if (f.Has("sprite")) SetSprite(f.Asset<Sprite>("sprite"));
  if (f.Has("size")) {
    // The size the template means the sprite to have in world units; it holds even when the
    // sprite's settings file (its pixels per unit) is missing.
    Core::Vector2 size = f.Vec2("size");
    // Written as a negated comparison so that NaN is rejected too.
    if (!(size.x > 0) || !(size.y > 0)) f.Fail("size", "[width, height] above 0");
    std::shared_ptr<Sprite> sprite = GetSprite();
    // Only widths are compared, within 0.01 percent, because one scale serves both axes and the
    // height follows the region's proportions.
    if (sprite && sprite->Region.width > 0 && std::fabs(sprite->WorldSize().x - size.x) > 1e-4f * size.x) {
      const std::string name = f.String("sprite");
      if (sprite->SettingsFile.empty())
        Core::Log::Warning("{}: at {}: sprite '{}' has no settings file ({}.sprite.json); drawn at the template's size", f.File(),
                           f.Path(), name, name);
      // The sprite is shared, so the scale changes on a copy; a region 200 wide meant to be 4
      // units wide gets 50 pixels per unit.
      auto sized = std::make_shared<Sprite>(*sprite);
      sized->PixelsPerUnit = sprite->Region.width / size.x;
      SetSprite(std::move(sized));
    }
  }
  Color = f.Color("color", Color);
  SortingOrder = f.Int("sortingOrder", SortingOrder);
  FlipX = f.Bool("flipX", FlipX);
  FlipY = f.Bool("flipY", FlipY);
}

}  // namespace Engine
