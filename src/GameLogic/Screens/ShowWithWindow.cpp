/*
 * Polls the UI module and switches the sprite renderer to match. Awake checks once as well, so the
 * sprite is right before the first LateUpdate.
 */
#include "GameLogic/Screens/ShowWithWindow.h"

#include "GameLogic/UI/UIModule.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Render/SpriteRenderer.h"

namespace GameLogic {

void ShowWithWindow::Awake() { Refresh(); }

void ShowWithWindow::LateUpdate() { Refresh(); }

void ShowWithWindow::Refresh() {
  auto* sprite = GetComponent<Engine::SpriteRenderer>();
  if (!sprite) return;
  // Without a UI module the sprite counts as not shown.
  const bool shown = UIModule::IsValid() && UIModule::Instance().IsContains(Window);
  if (sprite->Enabled() != shown) sprite->SetEnabled(shown);
}

void ShowWithWindow::Deserialize(Engine::FieldReader& f) { Window = f.String("window", Window); }

}  // namespace GameLogic
