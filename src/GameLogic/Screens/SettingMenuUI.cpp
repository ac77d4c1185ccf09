/*
 * Connects the settings controls to what they change: the sliders to VolumeSettings, the pixel
 * button to PixelateSetting, the language button to the localization module. ScriptGenerator finds
 * and wires the controls; OnRefresh then loads the current values and starts an account request
 * that fills in name and avatar later. That request can outlive the window, so it checks a life
 * guard after each wait before it touches a control.
 */
#include "GameLogic/Screens/SettingMenuUI.h"

#include "GameLogic/App/GameApp.h"
#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "GameLogic/Screens/PixelateSetting.h"
#include "GameLogic/Screens/VolumeSettings.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Framework/LocalizationModule.h"
#include "Platform/Framework/Module.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Selectable.h"

#include <algorithm>
#include <cmath>

namespace GameLogic {

void SettingMenuUI::ScriptGenerator() {
  _sliderMusic = FindChildComponent<UI::Slider>("Panel/PanelMusic/m_sliderMusic");
  _sliderAudio = FindChildComponent<UI::Slider>("Panel/PanelAudio/m_sliderAudio");
  _imgAvatar = FindChildComponent<UI::Image>("Panel/PanelInfo/Image/m_imgAvatar");
  _textName = FindChildComponent<UI::Text>("Panel/PanelInfo/m_textName");
  _btnLogout = FindChildComponent<UI::Button>("Panel/PanelInfo/m_btnLogout");
  _btnBack = FindChildComponent<UI::Button>("Panel/m_btnBack");
  _sliderMusic->OnValueChanged.AddListener(
      Core::Delegate<void(float)>::Bind<&SettingMenuUI::OnSliderMusicChange>(this));
  _sliderAudio->OnValueChanged.AddListener(
      Core::Delegate<void(float)>::Bind<&SettingMenuUI::OnSliderAudioChange>(this));
  _btnLogout->OnClick.AddListener(Core::Action::Bind<&SettingMenuUI::OnClickLogoutBtn>(this));
  _btnBack->OnClick.AddListener(Core::Action::Bind<&SettingMenuUI::OnClickBackBtn>(this));
  // The player's name is account data and must not be treated as text to translate.
  _textName->Localized = false;
  _btnLanguage = FindChildComponent<UI::Button>("Panel/PanelLanguage/m_btnLanguage");
  _textLanguage = FindChildComponent<UI::Text>("Panel/PanelLanguage/m_btnLanguage/Text");
  _btnLanguage->OnClick.AddListener(Core::Action::Bind<&SettingMenuUI::OnClickLanguageBtn>(this));
  ShowLanguage();
  _btnPixel = FindChildComponent<UI::Button>("Panel/PanelPixel/m_btnPixel");
  _textPixelState = FindChildComponent<UI::Text>("Panel/PanelPixel/m_btnPixel/Text");
  // The pixel controls are optional: ShowPixelState tests its handle as well. The sliders, the
  // avatar, the name and the other buttons are used unchecked, so the layout must contain them.
  if (_btnPixel) _btnPixel->OnClick.AddListener(Core::Action::Bind<&SettingMenuUI::OnClickPixelBtn>(this));
  // An image without a sprite would draw a plain square over the placeholder behind it.
  ShowAvatar(_imgAvatar->GetSprite());
}

void SettingMenuUI::OnRefresh() {
  _sliderMusic->SetValue(VolumeSettings::MusicVolume());
  _sliderAudio->SetValue(VolumeSettings::SoundVolume());
  ShowPixelState();
  // Started without waiting, so the window is usable while the account is still being fetched.
  RefreshAccountInfo().Forget();
}

// This also writes out the pixel choice. PixelateSetting only sets it in the shared store, and
// Save writes whatever that store has pending.
void SettingMenuUI::OnDispose() { VolumeSettings::Save(); }

void SettingMenuUI::OnSliderMusicChange(float value) { VolumeSettings::SetMusicVolume(value); }

void SettingMenuUI::OnSliderAudioChange(float value) { VolumeSettings::SetSoundVolume(value); }

// The login flow runs on its own after the logout; the click handler does not wait for it.
void SettingMenuUI::OnClickLogoutBtn() {
  PlatformSdkMgr::Logout();
  GameApp::StartLoginLogic().Forget();
}

void SettingMenuUI::OnClickPixelBtn() {
  PixelateSetting::SetEnabled(!PixelateSetting::Enabled());
  // The label is read back from the setting, so it shows what was really stored.
  ShowPixelState();
}

void SettingMenuUI::ShowPixelState() {
  if (UI::Text* state = _textPixelState.Get()) state->SetText(PixelateSetting::Enabled() ? "开" : "关");
}

void SettingMenuUI::OnClickBackBtn() { UIModule::Instance().CloseUI<SettingMenuUI>(); }

void SettingMenuUI::OnClickLanguageBtn() {
  auto& localization = Framework::ModuleSystem::Get<Framework::LocalizationModule>();
  const auto& languages = Framework::TranslatedLanguages();
  auto it = std::find(languages.begin(), languages.end(), localization.CurrentLanguage());
  // Steps to the next entry and wraps around: with three languages, index 0 goes to 1, 1 to 2 and
  // 2 back to 0. A current language that is not in the list also leads to the front. The list must
  // not be empty.
  Framework::Language next = it == languages.end() || it + 1 == languages.end() ? languages.front() : *(it + 1);
  localization.SetLanguage(next);
  auto& settings = Core::StoredSettings::Shared();
  settings.SetString("Setting.Language", std::string(Framework::LanguageName(next)));
  // Saved at the click, so the choice does not depend on the window being closed properly. Other
  // pending settings, such as a moved volume slider, are written with it.
  settings.Save();
  Core::Log::Info("Language changed to '{}'.", Framework::LanguageName(next));
  ShowLanguage();
}

void SettingMenuUI::ShowLanguage() {
  // The language's display name is shown as it is, not looked up as a text of the game.
  _textLanguage->Localized = false;
  auto language = Framework::ModuleSystem::Get<Framework::LocalizationModule>().CurrentLanguage();
  _textLanguage->SetText(std::string(Framework::LanguageDisplayName(language)));
}

Async::Task<void> SettingMenuUI::RefreshAccountInfo() {
  // Not cancelled when the window closes; it then only stops touching the window.
  const LifeGuard alive = Guard();
  auto request = PlatformSdkMgr::GetCurrentAccount();
  std::optional<StoreSdk::Account> account = co_await std::move(request);
  // The guard comes before any use of a member, since the window may have closed during the wait.
  // With no account, the name and picture stay as they are.
  if (!account || !alive.Alive()) co_return;
  _textName->SetText(account->Name);
  // A profile without a picture keeps the placeholder; there is nothing to download.
  if (account->Avatar.empty()) co_return;
  // The size is read while the window is known to be alive. The download is a second wait, so the
  // guard is checked once more after it.
  auto download = PlatformSdkMgr::LoadAvatar(account->Avatar, ShownAvatarPixels());
  std::shared_ptr<Engine::Sprite> avatar = co_await std::move(download);
  if (!alive.Alive()) co_return;
  ShowAvatar(std::move(avatar));
}

// Takes the longer side in canvas units, converts it with the canvas scale and rounds up, so that
// the picture is not requested smaller than it is drawn. An image of 151 by 120 at scale 1.5 gives
// 226.5, hence 227.
int SettingMenuUI::ShownAvatarPixels() const {
  UI::Image* image = _imgAvatar.Get();
  auto* rect = image ? dynamic_cast<UI::RectTransform*>(&image->GetTransform()) : nullptr;
  UI::Canvas* canvas = image ? image->GetSceneObject().GetComponentInParent<UI::Canvas>() : nullptr;
  if (!rect || !canvas) return 0;
  const Core::Vector2 size = rect->Size();
  return static_cast<int>(std::ceil(std::max(size.x, size.y) * canvas->ScaleFactor()));
}

void SettingMenuUI::ShowAvatar(std::shared_ptr<Engine::Sprite> sprite) {
  UI::Image& image = *_imgAvatar;
  // The null test has to come before the move below, which empties the pointer.
  image.SetEnabled(sprite != nullptr);
  image.SetSprite(std::move(sprite));
}

}  // namespace GameLogic
