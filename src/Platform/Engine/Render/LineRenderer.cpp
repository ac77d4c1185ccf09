#include "Platform/Engine/Render/LineRenderer.h"

#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Render/Camera.h"
#include "Platform/Engine/Transform.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Engine {

void LineRenderer::SetPosition(int index, Core::Vector3 point) {
  if (index < 0) return;
  if (static_cast<size_t>(index) >= _points.size()) _points.resize(static_cast<size_t>(index) + 1);
  _points[static_cast<size_t>(index)] = point;
}

Core::Vector3 LineRenderer::WorldPoint(size_t i) const {
  return UseWorldSpace ? _points[i] : GetTransform().TransformPoint(_points[i]);
}

bool LineRenderer::WorldBounds(Bounds& out) {
  if (_points.size() < 2 || Width <= 0) return false;
  out = Bounds::Point(WorldPoint(0));
  for (size_t i = 1; i < _points.size(); ++i) out.Encapsulate(WorldPoint(i));
  out.Expand(Width * 0.5f);
  return true;
}

void LineRenderer::Draw(WorldDrawContext& context) {
  if (_points.size() < 2) return;
  const CameraView& view = context.View();
  Texture* tex = _texture.get();
  const bool tile = tex && TextureMode == LineTextureMode::Tile && tex->Height() > 0;
  const float tileLength = tile ? Width * static_cast<float>(tex->Width()) / static_cast<float>(tex->Height()) : 0.0f;

  std::vector<Core::Vector3> pts(_points.size());
  float total = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    pts[i] = WorldPoint(i);
    if (i > 0) total += Core::Vector3::Distance(pts[i - 1], pts[i]);
  }
  if (total <= 0) return;

  float along = 0;  // distance from the start of the line
  for (size_t i = 1; i < pts.size(); ++i) {
    Core::Vector3 a = pts[i - 1], b = pts[i];
    float length = Core::Vector3::Distance(a, b);
    if (length <= 1e-6f) continue;
    Core::Vector3 dir = (b - a) / length;
    // Widen across the line, in the plane facing the camera.
    Core::Vector3 side = Core::Vector3::Cross(view.Forward, dir).Normalized();
    if (side.SqrMagnitude() == 0) side = view.Up;
    side *= Width * 0.5f;

    // Pieces of this segment: one for stretch, one per (part of a) tile for tile.
    float s = 0;
    while (s < length - 1e-6f) {
      float e = length, u0, u1;
      if (tile) {
        float k = std::floor((along + s) / tileLength);
        // At a tile boundary (up to rounding) the next tile starts.
        if ((k + 1) * tileLength - (along + s) < tileLength * 1e-4f) k += 1;
        float tileStart = k * tileLength;
        e = std::min(length, tileStart + tileLength - along);
        u0 = (along + s - tileStart) / tileLength;
        u1 = (along + e - tileStart) / tileLength;
      } else {
        u0 = (along + s) / total;
        u1 = (along + e) / total;
      }
      // Rounding can put a tile's ends a hair outside [0, 1]; SDL rejects a whole batch
      // of geometry for one such coordinate, which left only the last tiles of a cable.
      u0 = std::clamp(u0, 0.0f, 1.0f);
      u1 = std::clamp(u1, 0.0f, 1.0f);
      Core::Vector3 p0 = a + dir * s, p1 = a + dir * e;
      const Core::Vector3 corners[4] = {p0 + side, p1 + side, p1 - side, p0 - side};
      const Core::Vector2 uv[4] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
      context.DrawQuad(tex, corners, uv, Color);
      s = e;
    }
    along += length;
  }
}

void LineRenderer::Deserialize(FieldReader& f) {
  if (f.Has("points")) _points = f.Vec3Array("points");
  UseWorldSpace = f.Bool("useWorldSpace", UseWorldSpace);
  Width = f.Float("width", Width);
  Color = f.Color("color", Color);
  if (f.Has("texture")) _texture = f.Asset<Texture>("texture");
  TextureMode =
      static_cast<LineTextureMode>(f.Choice("textureMode", {"stretch", "tile"}, static_cast<int>(TextureMode)));
  SortingOrder = f.Int("sortingOrder", SortingOrder);
}

// What the line looks like, for the renderer's flattened layers.
bool LineRenderer::StillKey(uint64_t& key) {
  auto mix = [&key](uint64_t v) { key ^= v + 0x9e3779b97f4a7c15ull + (key << 6) + (key >> 2); };
  key = UseWorldSpace ? 0 : GetTransform().ChangeStamp();
  for (const Core::Vector3& p : _points)
    for (float f : {p.x, p.y, p.z}) mix(std::bit_cast<uint32_t>(f));
  for (float f : {Width, Color.r, Color.g, Color.b, Color.a}) mix(std::bit_cast<uint32_t>(f));
  mix(reinterpret_cast<uintptr_t>(_texture.get()));
  mix(_texture ? _texture->Version() : 0);
  mix(static_cast<uint64_t>(TextureMode));
  return true;
}

}  // namespace Engine
