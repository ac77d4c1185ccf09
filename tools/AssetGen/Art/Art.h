// The texture painters. Each returns a finished image at its documented pixel size
// (see tools/AssetGen/README.md); all of them are deterministic.
#pragma once

#include "AssetGen/Canvas.h"

namespace AssetGen::Art {

// Colours of a storey, so the menu backdrop can reuse the rooms at night.
struct RoomLook {
  Color Outline, Wall, WallShade, Slab, SlabLight, SlabShade, Frame, Glass, GlassLow, Curtain, CurtainDeep;
  Color Plinth, Door, DoorDeep, AwningA, AwningB, Leaf, LeafDeep, Roof, RoofLight;
  // Glow around lit windows (night only).
  float WindowGlow;
};
RoomLook DuskLook();
RoomLook NightLook();

Canvas RoomBody(const RoomLook& look);
Canvas RoomGround(const RoomLook& look);
Canvas RoomTop(const RoomLook& look);

Canvas Ground();
Canvas SkyBackdrop();
Canvas StarrySky();
Canvas CraneHook();

Canvas ParticleDust();
Canvas ParticleStar();
Canvas ParticleHeart();

Canvas UiHeartFull();
Canvas UiHeartFrame();
Canvas UiComboBarBg();
Canvas UiComboBarFill();
Canvas UiButton();
Canvas UiButtonRound();
Canvas UiIconPause();
Canvas UiPanel();
Canvas UiSliderBg();
Canvas UiSliderFill();
Canvas UiSliderHandle();
Canvas UiWhite();
Canvas UiAvatarPlaceholder();
Canvas TipsHand();

Canvas MenuBackdrop();
Canvas LoginBackdrop();

// Variants 1..3 and 1..5.
Canvas Cloud(int variant);
Canvas Car(int variant);

}  // namespace AssetGen::Art
