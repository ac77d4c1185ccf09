// Painters for the crane, the storey variants, the landing effects and the menu icons
// (the "game feel" set); the sizes are in tools/AssetGen/README.md.
#pragma once

#include "AssetGen/Art/Art.h"

namespace AssetGen::Art {

// The steel cable, drawn along the texture's width so a tiled line repeats it.
Canvas SteelCable();
// Two slings from the hook down to the hanging storey's top corners.
Canvas CraneSlings();
// The lattice jib along the top of the view, and the trolley the cable runs from.
Canvas CraneJib();
Canvas CraneTrolley();

// Storey walls: `variant` 0..3 picks the wall colour.
RoomLook WallLook(int variant);
// The storey a perfect landing leaves: gold-trimmed.
Canvas RoomGold();
// A milestone storey (every tenth): a banded cornice and a plaque.
Canvas RoomMilestone();

// A ring that widens when a landing is perfect.
Canvas ParticleRing();

Canvas UiIconTrophy();
Canvas UiIconGear();
Canvas UiIconQuit();
Canvas UiRibbon();
Canvas UiShadow();

}  // namespace AssetGen::Art
