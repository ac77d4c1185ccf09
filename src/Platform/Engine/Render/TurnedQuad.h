// A turned picture quad as the two triangles (0 1 2) and (0 2 3) SDL's software
// rasteriser fills: corners on whole pixels, the nearest texel, the same edge rules.
// Shared by the cached turned copies (CopyCache) and the draws straight into the software
// target (RenderContext), so both give the same pixels.
//
// Each row of a triangle is one span; where the two triangles both cover a pixel the
// second one's texel is the one given (as when they are written one after the other),
// and each pixel is given once.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine::TurnedQuad {

struct Source {
  const uint32_t* Pixels = nullptr;
  int Pitch = 0;  // in pixels
  int Width = 0, Height = 0;
};

// Corners X/Y in whole pixels, S/T the texels at them (SDL's truncated coordinates).
struct Corners {
  int X[4]{}, Y[4]{}, S[4]{}, T[4]{};
};

// Calls `span(y, x, count, texels)` for every run of covered pixels inside `clip`; the
// texels are scratch the call may change, valid during the call only.
using Span = std::function<void(int y, int x, int count, uint32_t* texels)>;
void Rasterise(const Source& source, const Corners& corners, SDL_Rect clip, const Span& span);

// The tint a turned copy has baked in: each colour channel * tint / 255, alpha kept.
void Tint(uint32_t* pixels, int count, SDL_Color tint);

}  // namespace Engine::TurnedQuad
