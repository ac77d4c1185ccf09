/*
 * Freezes game time for as long as the menu is up and hands it back through Resume, which is
 * reached from the quit button and again from OnDispose. The sliders take their values from
 * VolumeSettings on refresh and write back as they move; the store itself is saved only on
 * disposal.
 */
#include "GameLogic/Screens/PauseMenuUI.h"

#include "GameLogic/App/SceneSwitch.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Screens/VolumeSettings.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Engine/Time.h"
#include "Platform/UI/Selectable.h"

namespace GameLogic {

void PauseMenuUI::ScriptGenerator() {
  _btnContinue = FindChildComponent<UI::Button>("Panel/m_btnContinue");
  _sliderMusic = FindChildComponent<UI::Slider>("Panel/Panel/m_sliderMusic");
  _sliderAudio = FindChildComponent<UI::Slider>("Panel/Panel/m_sliderAudio");
  _btnQuit = FindChildComponent<UI::Button>("Panel/m_btnQuit");
  _btnContinue->OnClick.AddListener(Core::Action::Bind<&PauseMenuUI::OnClickContinueBtn>(this));
  _sliderMusic->OnValueChanged.AddListener(Core::Delegate<void(float)>::Bind<&PauseMenuUI::OnSliderMusicChange>(this));
  _sliderAudio->OnValueChanged.AddListener(Core::Delegate<void(float)>::Bind<&PauseMenuUI::OnSliderAudioChange>(this));
  _btnQuit->OnClick.AddListener(Core::Action::Bind<&PauseMenuUI::OnClickQuitBtn>(this));
}

void PauseMenuUI::OnCreate() {
  // The run beneath stands still while the menu is open.
  _timeScaleBefore = Engine::Time::TimeScale();
  // Marks that the saved scale is still owed back; without it Resume does nothing.
  _paused = true;
  Engine::Time::SetTimeScale(0);
}

void PauseMenuUI::OnRefresh() {
  _sliderMusic->SetValue(VolumeSettings::MusicVolume());
  _sliderAudio->SetValue(VolumeSettings::SoundVolume());
}

void PauseMenuUI::OnDispose() {
  Resume();
  VolumeSettings::Save();
}

// The flag makes a second call harmless. Quitting resumes first and OnDispose calls again later,
// when other code may already have set a new time scale that has to stand.
void PauseMenuUI::Resume() {
  if (!_paused) return;
  _paused = false;
  Engine::Time::SetTimeScale(_timeScaleBefore);
}

void PauseMenuUI::OnClickContinueBtn() { UIModule::Instance().CloseUI<PauseMenuUI>(); }

void PauseMenuUI::OnSliderMusicChange(float value) { VolumeSettings::SetMusicVolume(value); }

void PauseMenuUI::OnSliderAudioChange(float value) { VolumeSettings::SetSoundVolume(value); }

void PauseMenuUI::OnClickQuitBtn() {
  // Game time runs again before the way back starts; the abandoned run is not scored.
  Resume();
  // Closing the menu and destroying the room wait for MainUI to run this callback; neither happens
  // at the click itself.
  SceneSwitch::Instance().MainUI([] {
    UIModule::Instance().CloseUI<PauseMenuUI>();
    BuildTowerSystem::Instance().DestroyRoom();
  });
}

}  // namespace GameLogic
