#include "AssetGen/TextureCatalog.h"

#include "AssetGen/Art/AmbienceProps.h"
#include "AssetGen/Art/Art.h"

namespace AssetGen {

std::string TextureAsset::RelativePath() const { return "Textures/" + Folder + "/" + Name + ".png"; }

const std::vector<TextureAsset>& TextureCatalog() {
  using A = AlphaUse;
  static const std::vector<TextureAsset> catalog = [] {
    std::vector<TextureAsset> t{
        {"room_body", "Rooms", 160, 160, A::Opaque, true, [] { return Art::RoomBody(Art::DuskLook()); }},
        {"room_ground", "Rooms", 160, 160, A::Opaque, false, [] { return Art::RoomGround(Art::DuskLook()); }},
        {"room_top", "Rooms", 160, 160, A::Cutout, false, [] { return Art::RoomTop(Art::DuskLook()); }},
        {"ground", "World", 1024, 128, A::Cutout, false, Art::Ground},
        {"sky_backdrop", "World", 512, 1024, A::Opaque, false, Art::SkyBackdrop},
        {"starry_sky", "World", 512, 1024, A::Translucent, true, Art::StarrySky},
        {"cable", "World", 64, 32, A::Cutout, false, Art::Cable, true},
        {"crane_hook", "World", 96, 64, A::Cutout, false, Art::CraneHook},
        {"particle_dust", "Particles", 64, 64, A::Cutout, false, Art::ParticleDust},
        {"particle_star", "Particles", 64, 64, A::Cutout, false, Art::ParticleStar},
        {"particle_heart", "Particles", 64, 64, A::Cutout, false, Art::ParticleHeart},
        {"ui_heart_full", "UI", 96, 96, A::Cutout, false, Art::UiHeartFull},
        {"ui_heart_frame", "UI", 360, 120, A::Translucent, false, Art::UiHeartFrame},
        {"ui_combo_bar_bg", "UI", 600, 48, A::Translucent, false, Art::UiComboBarBg},
        {"ui_combo_bar_fill", "UI", 600, 48, A::Cutout, false, Art::UiComboBarFill},
        {"ui_button", "UI", 480, 140, A::Cutout, false, Art::UiButton},
        {"ui_button_round", "UI", 140, 140, A::Cutout, false, Art::UiButtonRound},
        {"ui_icon_pause", "UI", 64, 64, A::Cutout, false, Art::UiIconPause},
        {"ui_panel", "UI", 900, 1100, A::Translucent, false, Art::UiPanel},
        {"ui_slider_bg", "UI", 700, 40, A::Translucent, false, Art::UiSliderBg},
        {"ui_slider_fill", "UI", 700, 40, A::Cutout, false, Art::UiSliderFill},
        {"ui_slider_handle", "UI", 72, 72, A::Cutout, false, Art::UiSliderHandle},
        {"ui_white", "UI", 4, 4, A::Opaque, false, Art::UiWhite},
        {"ui_avatar_placeholder", "UI", 160, 160, A::Cutout, false, Art::UiAvatarPlaceholder},
        {"tips_hand", "UI", 200, 200, A::Cutout, false, Art::TipsHand},
        {"menu_backdrop", "Backdrops", 540, 960, A::Opaque, false, Art::MenuBackdrop},
        {"login_backdrop", "Backdrops", 540, 960, A::Opaque, false, Art::LoginBackdrop},
    };
    for (int i = 1; i <= 3; ++i) {
      t.push_back({"cloud_" + std::to_string(i), "Ambience", 256, 128, A::Cutout, false, [i] { return Art::Cloud(i); }});
    }
    for (int i = 1; i <= 5; ++i) {
      t.push_back({"car_" + std::to_string(i), "Ambience", 96, 48, A::Cutout, false, [i] { return Art::Car(i); }});
    }
    Art::AppendAmbienceProps(t);
    return t;
  }();
  return catalog;
}

}  // namespace AssetGen
