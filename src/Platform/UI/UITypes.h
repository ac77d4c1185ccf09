// Registers the UI toolkit's JSON names: the "RectTransform" transform type and the
// components Canvas, CanvasScaler, GraphicRaycaster, Image, Text, Button and Slider.
#pragma once

namespace UI {
void RegisterUITypes();
}
