/*
 * Turns combo events into a short timed burst. OnCombo loads a countdown, Update runs it down, and
 * Apply works out scale and opacity from the time left alone, so it can be called at any moment.
 * Start calls it once to hide the banner before the first event.
 */
#include "GameLogic/Screens/PerfectBanner.h"

#include "GameLogic/Events/EventInterfaces.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/GameEvent.h"
#include "Platform/UI/Graphic.h"

#include <algorithm>
#include <string>

namespace GameLogic {

namespace {
using ComboHandler = Core::Delegate<void(int32_t)>;
}

void PerfectBanner::Start() {
  Framework::GameEvent::AddEventListener<int32_t>(IBuildTowerUI_Event::ChangeComboCount,
                                                  ComboHandler::Bind<&PerfectBanner::OnCombo>(this));
  _listening = true;
  Apply();
}

// Removal needs a delegate bound to the same method and object as in Start. The flag skips it when
// Start never ran.
void PerfectBanner::OnDestroy() {
  if (!_listening) return;
  Framework::GameEvent::RemoveEventListener<int32_t>(IBuildTowerUI_Event::ChangeComboCount,
                                                     ComboHandler::Bind<&PerfectBanner::OnCombo>(this));
  _listening = false;
}

void PerfectBanner::OnCombo(int32_t value) {
  // A new combo restarts the full countdown even while the last burst still shows.
  _left = value > 0 ? Seconds : 0.0f;
  if (value > 0)
    if (Engine::Transform* count = GetTransform().Find("Count"))
      if (auto* text = count->GetSceneObject().GetComponent<UI::Text>()) text->SetText("x" + std::to_string(value));
  Apply();
}

void PerfectBanner::Update() {
  if (_left <= 0) return;
  // Unscaled time lets the burst finish while game time is stopped. Clamping at 0 lets the next
  // Update return early.
  _left = std::max(0.0f, _left - Engine::Time::UnscaledDeltaTime());
  Apply();
}

void PerfectBanner::Apply() {
  // Right after a combo the age is 0 and the scale 1.35; at 0.09 s it is 1.175, and from 0.18 s on
  // it is 1. With 0.2 s left, opacity is about 0.55.
  const float age = Seconds - _left;
  // Pops in slightly large, settles, and fades over the last third.
  const float alpha = _left <= 0 ? 0.0f : std::min(1.0f, _left / (Seconds / 3));
  const float pop = _left <= 0 ? 1.0f : 1.0f + 0.35f * std::max(0.0f, 1.0f - age / 0.18f);
  GetTransform().SetLocalScale({pop, pop, 1});
  for (const char* child : {"Label", "Count"}) {
    Engine::Transform* t = GetTransform().Find(child);
    if (!t) continue;
    if (auto* g = t->GetSceneObject().GetComponent<UI::Graphic>()) {
      // Only the alpha is replaced, so the colour set in the layout stays.
      Core::Color c = g->Color();
      c.a = alpha;
      g->SetColor(c);
    }
  }
}

}  // namespace GameLogic
