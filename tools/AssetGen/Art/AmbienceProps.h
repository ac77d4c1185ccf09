// Painters of the props that cross or decorate the scenes (a plane towing a banner, birds,
// a hot-air balloon, a windmill, a leaf, a haze band), and their catalog rows.
#pragma once

#include "AssetGen/Canvas.h"
#include "AssetGen/TextureCatalog.h"

#include <vector>

namespace AssetGen::Art {

Canvas PropPlaneBanner();
Canvas PropBird();
Canvas PropBalloon();
Canvas PropWindmill();
Canvas PropWindmillRotor();
Canvas PropLeaf();
Canvas PropMist();
// The cars and clouds at the size the menu shows them (drawn 1:1 there, so the software
// renderer copies them without scaling): halves of Car(variant), and 160×80 clouds.
Canvas CarSmall(int variant);
Canvas CloudSmall(int variant);

// Appends the props' rows (folder "Ambience") to the texture catalog.
void AppendAmbienceProps(std::vector<TextureAsset>& catalog);

}  // namespace AssetGen::Art
