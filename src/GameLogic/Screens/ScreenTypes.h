// Registers the screens' scene components by their JSON names ("BhvUIRoot") and their
// window classes by the names in WindowNames.h, so code below the screens can open them.
#pragma once

namespace GameLogic {
void RegisterScreenTypes();
}
