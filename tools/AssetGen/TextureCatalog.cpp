/*
 * Builds one fixed table of textures, each row pairing a name, folder, size and alpha and tiling
 * promises with a function that draws the picture. The table is filled on the first call to
 * TextureCatalog and handed out by const reference from then on, so callers share the same rows.
 * Filling it stores the drawing functions without running them; pixels are made when a caller
 * invokes a row's Draw.
 */
#include "AssetGen/TextureCatalog.h"

#include "AssetGen/Art/AmbienceProps.h"
#include "AssetGen/Art/Art.h"
#include "AssetGen/Art/GameFeel.h"

namespace AssetGen {

// Joins with forward slashes on every platform, so room_body in Rooms gives
// "Textures/Rooms/room_body.png".
std::string TextureAsset::RelativePath() const { return "Textures/" + Folder + "/" + Name + ".png"; }

// The static local is initialised once, even with several threads calling, and the returned
// reference stays valid until static objects are destroyed at exit.
const std::vector<TextureAsset>& TextureCatalog() {
  using A = AlphaUse;
  // Filling the table inside a lambda that is called at once lets the loops and push_backs work on
  // a plain vector while the finished catalog is const.
  static const std::vector<TextureAsset> catalog = [] {
    // Rows are filled by position, so the flag before the drawing function is TilesVertically and
    // the extra true after it, as on cable, is TilesHorizontally. Draw takes no arguments and
    // never sees the row's width and height, so change the size here and in the art together.
    std::vector<TextureAsset> t{
        {"room_body", "Rooms", 160, 160, A::Opaque, true, [] { return Art::RoomBody(Art::DuskLook()); }},
        {"room_ground", "Rooms", 160, 160, A::Opaque, false, [] { return Art::RoomGround(Art::DuskLook()); }},
        {"room_top", "Rooms", 160, 160, A::Cutout, false, [] { return Art::RoomTop(Art::DuskLook()); }},
        {"ground", "World", 1024, 320, A::Cutout, false, Art::Ground},
        {"sky_backdrop", "World", 512, 1024, A::Opaque, false, Art::SkyBackdrop},
        {"starry_sky", "World", 512, 1024, A::Translucent, true, Art::StarrySky},
        {"cable", "World", 256, 16, A::Opaque, false, Art::SteelCable, true},
        {"crane_hook", "World", 100, 76, A::Cutout, false, Art::CraneHook},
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
        {"ui_panel", "UI", 900, 1100, A::Cutout, false, Art::UiPanel},
        {"ui_slider_bg", "UI", 700, 40, A::Translucent, false, Art::UiSliderBg},
        {"ui_slider_fill", "UI", 700, 40, A::Cutout, false, Art::UiSliderFill},
        {"ui_slider_handle", "UI", 72, 72, A::Cutout, false, Art::UiSliderHandle},
        {"ui_white", "UI", 4, 4, A::Opaque, false, Art::UiWhite},
        {"ui_avatar_placeholder", "UI", 160, 160, A::Cutout, false, Art::UiAvatarPlaceholder},
        {"tips_hand", "UI", 200, 200, A::Cutout, false, Art::TipsHand},
        {"menu_backdrop", "Backdrops", 540, 960, A::Opaque, false, Art::MenuBackdrop},
        {"login_backdrop", "Backdrops", 540, 960, A::Opaque, false, Art::LoginBackdrop},
    };
    // The crane, storey variants, landing effects and menu icons.
    t.push_back({"crane_slings", "World", 160, 56, A::Cutout, false, Art::CraneSlings});
    t.push_back({"crane_jib", "World", 1024, 96, A::Cutout, false, Art::CraneJib});
    t.push_back({"crane_trolley", "World", 64, 48, A::Cutout, false, Art::CraneTrolley});
    const char* walls[] = {"blue", "mint", "rose"};
    // Looks are numbered from 1 but the array from 0, so i = 1 pairs "blue" with WallLook(1).
    for (int i = 1; i <= 3; ++i) {
      // i is captured by value because the stored function outlives the loop; a reference would
      // dangle when Draw runs.
      t.push_back({std::string("room_body_") + walls[i - 1], "Rooms", 160, 160, A::Opaque, true,
                   [i] { return Art::RoomBody(Art::WallLook(i)); }});
    }
    t.push_back({"room_body_gold", "Rooms", 160, 160, A::Opaque, true, Art::RoomGold});
    t.push_back({"room_milestone", "Rooms", 160, 160, A::Opaque, true, Art::RoomMilestone});
    t.push_back({"particle_ring", "Particles", 128, 128, A::Cutout, false, Art::ParticleRing});
    t.push_back({"ui_icon_trophy", "UI", 96, 96, A::Cutout, false, Art::UiIconTrophy});
    t.push_back({"ui_icon_gear", "UI", 96, 96, A::Cutout, false, Art::UiIconGear});
    t.push_back({"ui_icon_quit", "UI", 96, 96, A::Cutout, false, Art::UiIconQuit});
    t.push_back({"ui_ribbon", "UI", 520, 120, A::Cutout, false, Art::UiRibbon});
    t.push_back({"ui_shadow", "UI", 240, 240, A::Translucent, false, Art::UiShadow});
    for (int i = 1; i <= 3; ++i) {
      t.push_back({"cloud_" + std::to_string(i), "Ambience", 256, 128, A::Cutout, false, [i] { return Art::Cloud(i); }});
    }
    for (int i = 1; i <= 5; ++i) {
      t.push_back({"car_" + std::to_string(i), "Ambience", 96, 48, A::Cutout, false, [i] { return Art::Car(i); }});
    }
    // Must come before the return, while the vector can still be changed.
    Art::AppendAmbienceProps(t);
    return t;
  }();
  return catalog;
}

}  // namespace AssetGen
