// Registers the screens' scene components by their JSON names ("BhvUIRoot").
#pragma once

namespace GameLogic {
void RegisterScreenTypes();
}
