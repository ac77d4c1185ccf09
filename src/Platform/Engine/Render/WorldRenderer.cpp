/*
 * Projects world quads for one camera and submits them with linear fog computed at each corner.
 * Textured quads in fog need either a cached fogged copy or two passes, the darkened picture and
 * then the fog colour through its silhouette; plain-colour quads blend the fog in directly.
 * Renderers join the current Renderer's list when enabled and leave it when disabled.
 */
#include "Platform/Engine/Render/WorldRenderer.h"

#include "Platform/Engine/Render/Camera.h"
#include "Platform/Engine/Render/RenderContext.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/Texture.h"
#include "Platform/Engine/World.h"

namespace Engine {

void WorldRenderer::OnEnable() { Renderer::Current().AddRenderer(this); }

void WorldRenderer::OnDisable() {
  if (Renderer* r = Renderer::TryCurrent()) r->RemoveRenderer(this);
}

namespace {
bool SameColor(const SDL_Vertex (&v)[4]) {
  for (int i = 1; i < 4; ++i)
    if (v[i].color.r != v[0].color.r || v[i].color.g != v[0].color.g || v[i].color.b != v[0].color.b ||
        v[i].color.a != v[0].color.a)
      return false;
  return true;
}
}  // namespace

WorldDrawContext::WorldDrawContext(RenderContext& output, const CameraView& view, const FogSettings* fog)
    : _output(output), _view(view) {
  if (fog && fog->Enabled) {
    _fog = true;
    _fogColor = fog->Color;
    _fogStart = fog->Start;
    _fogEnd = fog->End;
  }
}

float WorldDrawContext::FogFactor(float depth) const {
  if (!_fog) return 1.0f;
  // An empty or reversed range becomes a hard edge at the end distance, which also avoids dividing
  // by zero.
  if (_fogEnd <= _fogStart) return depth < _fogEnd ? 1.0f : 0.0f;
  // With start 10 and end 30, depth 15 gives (30 - 15) / 20 = 0.75; from 30 onwards the result is
  // 0.
  return Core::Mathf::Clamp01((_fogEnd - depth) / (_fogEnd - _fogStart));
}

void WorldDrawContext::DrawQuad(Texture* texture, const Core::Vector3 (&corners)[4], const Core::Vector2 (&uv)[4],
                                Core::Color color, bool picture) {
  if (color.a <= 0.0f) return;  // invisible (the star skies before they fade in)
  SDL_Vertex base[4], fog[4];
  bool fogged = false;
  for (int i = 0; i < 4; ++i) {
    float x, y, depth;
    // One corner that cannot be projected drops the whole quad; nothing has been submitted or
    // counted yet.
    if (!_view.Project(corners[i], x, y, depth)) return;  // crosses the camera plane
    float f = FogFactor(depth);
    fogged |= f < 1.0f;
    Core::Color c;
    if (texture) {
      // lerp(fog, tex * color, f) = tex * color * f  +  fog * (1 - f) * texAlpha:
      // the second term is added through the texture's silhouette.
      c = {color.r * f, color.g * f, color.b * f, color.a};
      fog[i] = {{x, y},
                RenderContext::ToSdl({_fogColor.r * (1 - f), _fogColor.g * (1 - f), _fogColor.b * (1 - f), color.a}),
                {uv[i].x, uv[i].y}};
    } else {
      // Without a texture one pass is enough. Lerp mixes alpha too, so the requested alpha is put
      // back afterwards.
      c = Core::Color::Lerp(_fogColor, color, f);
      c.a = color.a;
    }
    base[i] = {{x, y}, RenderContext::ToSdl(c), {uv[i].x, uv[i].y}};
  }
  SDL_Texture* gpu = nullptr;
  if (texture && !(gpu = texture->GpuTexture(_output.Device()))) return;
  // Counts quads, not passes: a fogged quad drawn twice still adds one.
  ++_quads;
  // Where both passes are one plain copy, the fog is baked into a cached copy instead.
  if (texture && fogged && SameColor(fog) && _output.SubmitFoggedQuad(gpu, base, fog[0].color)) return;
  if (picture)
    _output.SubmitPictureQuad(gpu, base);
  else
    _output.SubmitQuad(gpu, base);
  // The fog pass comes second because it adds to the picture already drawn.
  if (texture && fogged)
    if (SDL_Texture* silhouette = texture->SilhouetteTexture(_output.Device())) _output.SubmitQuad(silhouette, fog);
}

}  // namespace Engine
