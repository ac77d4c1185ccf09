// Particle sprites: white with soft alpha so the particle system tints them.
#include "AssetGen/Art/Art.h"
#include "AssetGen/Art/Palette.h"

namespace AssetGen::Art {

Canvas ParticleDust() {
  Canvas c(64, 64);
  // A few overlapping soft blobs make a puff rather than a perfect disc.
  c.Fill(Gaussian(32, 32, 12.0f, 12.0f, 0.8f), Palette::White);
  c.Fill(Gaussian(19, 36, 8.0f, 7.5f, 0.55f), Palette::White);
  c.Fill(Gaussian(39, 20, 8.5f, 8.0f, 0.55f), Palette::White);
  c.Fill(Gaussian(45, 40, 7.5f, 7.5f, 0.5f), Palette::White);
  c.Fill(Gaussian(24, 21, 6.5f, 6.5f, 0.4f), Palette::White);
  // Fade to nothing before the border so no edge shows when the sprite is scaled up.
  Canvas mask(64, 64);
  mask.Fill(Circle(32, 32, 32), Radial(32, 32, 32, {{0, Palette::White}, {0.7f, Palette::White}, {1, WithAlpha(Palette::White, 0)}}));
  c.MaskBy(mask);
  return c;
}

Canvas ParticleStar() {
  Canvas c(64, 64);
  c.Fill(Gaussian(32, 32, 9, 9, 0.55f), Palette::White);
  c.Fill(Sparkle(32, 32, 29, 0.1f), Palette::White);
  return c;
}

Canvas ParticleHeart() {
  Canvas c(64, 64);
  c.Fill(Heart(32, 33, 56), Palette::White, 6.0f, 0.35f);
  c.Fill(Heart(32, 33, 50), Palette::White);
  return c;
}

}  // namespace AssetGen::Art
