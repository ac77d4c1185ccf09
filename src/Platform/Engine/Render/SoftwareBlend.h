// Blending straight into ARGB8888 pixels, four at a time, with the same integer sums as
// the blitters SDL's software renderer picks for those draws, so the pixels come out the
// same as SDL's while costing a fraction (SDL blends a pixel at a time, and with a colour
// or alpha modulation through its generic per-channel path).
//
//   BlendFill: a fill of one colour with alpha blending (SDL_RenderFillRect, blend mode
//     BLEND): p = p * (255 - a) / 255 + c * a / 255 per channel, the alpha channel with a.
//   BlendCopy: an unscaled copy of pixels with their own alpha (blend mode BLEND); without
//     modulation SDL's per-pixel alpha blitter (a / 256 steps, transparent pixels left
//     alone, opaque ones copied), with a colour or alpha modulation its modulate-blend one.
//
// `pitch` is in pixels. Nothing is clipped here.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace Engine::SoftwareBlend {

void BlendFill(uint32_t* pixels, int pitch, int width, int height, SDL_Color color);
// An opaque fill: plain stores that stay in the cache, unlike SDL's.
void Fill(uint32_t* pixels, int pitch, int width, int height, uint32_t value);
void BlendCopy(const uint32_t* source, int sourcePitch, uint32_t* target, int targetPitch, int width, int height,
               SDL_Color modulation);
// One row of BlendCopy with the same sums, its last few pixels one at a time (for many
// short rows, such as the spans of a turned picture).
void BlendCopyRow(const uint32_t* source, uint32_t* target, int width, SDL_Color modulation);

// A premultiplied layer (what blending draws onto transparent black leaves) over the
// target: p = L + p * (255 - La) / 255 per channel, saturated. Clear layer pixels leave the
// target alone, opaque ones are copied.
void ComposeOver(const uint32_t* layer, int layerPitch, uint32_t* target, int targetPitch, int width, int height);
// The same for one pixel, the reference the row kernels are checked against.
uint32_t ComposeOverPixel(uint32_t layer, uint32_t target);
// ComposeOver where every layer pixel is `layer` (a dim): the layer need not be read.
void ComposeOverUniform(uint32_t layer, uint32_t* target, int targetPitch, int width, int height);

// Whether the eight-pixel kernels may be used where the processor has them (default yes;
// tests turn them off to check the four-pixel ones too).
void AllowAvx2(bool allowed);

}  // namespace Engine::SoftwareBlend
