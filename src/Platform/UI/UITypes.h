// Registers the UI toolkit's JSON names: the "RectTransform" transform type and the
// components Canvas, CanvasScaler, Raycaster, Image, Text, Button and Slider.
#pragma once

namespace UI {
void RegisterUITypes();
}
