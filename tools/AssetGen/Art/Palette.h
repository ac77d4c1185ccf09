// The house palette: one outline colour and a warm-dusk to deep-night range, shared by
// every painter so the assets read as one set.
#pragma once

#include "AssetGen/Canvas.h"

namespace AssetGen::Palette {

inline const Color Outline = Hex(0x3B2C4A);
inline const Color OutlineNight = Hex(0x1E1730);
inline const Color White = Hex(0xFFFFFF);
inline const Color Cream = Hex(0xFFF4E2);

// Dusk sky, top to horizon.
inline const Color SkyDeep = Hex(0x28336E);
inline const Color SkyViolet = Hex(0x54468F);
inline const Color SkyMauve = Hex(0xA05E9C);
inline const Color SkyCoral = Hex(0xEE8486);
inline const Color SkyPeach = Hex(0xFFB889);
inline const Color SkyGlow = Hex(0xFFDCA0);

// Night.
inline const Color NightTop = Hex(0x0A0F2C);
inline const Color NightMid = Hex(0x18204F);
inline const Color NightLow = Hex(0x33306B);

// Warm accents.
inline const Color Gold = Hex(0xFFD34D);
inline const Color Orange = Hex(0xFF8C3A);
inline const Color Coral = Hex(0xF0705E);
inline const Color Red = Hex(0xEE4459);
inline const Color RedDeep = Hex(0xC72C48);
inline const Color WindowLit = Hex(0xFFE7A0);
inline const Color WindowLitLow = Hex(0xFFC15C);

// Greens and earth.
inline const Color Grass = Hex(0x8CCB66);
inline const Color GrassDeep = Hex(0x57A356);
inline const Color Leaf = Hex(0x5DB36A);
inline const Color LeafDeep = Hex(0x3E8A57);
inline const Color Soil = Hex(0xA8704E);
inline const Color SoilDeep = Hex(0x6A4233);

// Steel for the crane.
inline const Color Steel = Hex(0xB8BED0);
inline const Color SteelDark = Hex(0x6E7590);

}  // namespace AssetGen::Palette
