/*
 * Paints the icon once at 512 pixels, with positions given as fractions of that side, and gets the
 * other sizes by scaling that painting. WriteAppIcons goes through the size list, makes each
 * folder, and stops at the first image that cannot be saved. The painting goes from back to front,
 * so the order of the fills decides what covers what.
 */
#include "AssetGen/Icons/AppIcon.h"

#include "AssetGen/Art/Art.h"

#include <filesystem>

namespace AssetGen {

namespace {
constexpr int kMaster = 512;

Canvas Master() {
  Canvas c(kMaster, kMaster);
  const float s = kMaster;
  // Rounded plate with a dusk gradient; a thin margin keeps it clear of the theme's grid.
  Shape plate = RoundRect(s * 0.04f, s * 0.04f, s * 0.96f, s * 0.96f, s * 0.18f);
  c.Fill(plate, Linear(0, s * 0.04f, 0, s * 0.96f,
                       {{0.0f, Hex(0x2b3a67)}, {0.55f, Hex(0xf08a5d)}, {1.0f, Hex(0xf9c784)}}));
  c.Fill(Circle(s * 0.74f, s * 0.30f, s * 0.09f), Hex(0xfff1c1), 1.0f, 0.9f);

  // Crane jib, and the cable down to the storey that swings a little off the tower.
  c.FillOutlined(RoundRect(s * 0.12f, s * 0.09f, s * 0.88f, s * 0.15f, s * 0.02f), Hex(0xf2c14e), Hex(0x2d2a32),
                 s * 0.012f);
  // With s = 512 a storey is 112.64 wide, the tower starts at x = 199.68 and the hanging storey at
  // 163.84.
  const float room = s * 0.22f, towerX = (s - room) / 2, hangX = towerX - s * 0.07f;
  c.Fill(Rect(hangX + room / 2 - s * 0.007f, s * 0.15f, hangX + room / 2 + s * 0.007f, s * 0.17f), Hex(0x2d2a32));

  const Art::RoomLook look = Art::DuskLook();
  c.Draw(Art::RoomBody(look), hangX, s * 0.17f, room, room);
  // The tower stands on the ground line at 0.86: tops at 0.42 and 0.64. The hanging storey ends at
  // 0.39, which leaves a gap of about 15 pixels.
  c.Draw(Art::RoomBody(look), towerX, s * 0.86f - room * 2, room, room);
  c.Draw(Art::RoomGround(look), towerX, s * 0.86f - room, room, room);
  c.Fill(Rect(s * 0.04f, s * 0.86f, s * 0.96f, s * 0.875f), Hex(0x2d2a32), 1.0f, 0.8f);
  // The ground strip is as wide as the plate but lies where its lower corners already curve in, so
  // the ends must be cut off with the same plate.
  c.MaskBy([&] {
    Canvas mask(kMaster, kMaster);
    mask.Fill(plate, Hex(0xffffff));
    return mask;
  }());
  return c;
}
}  // namespace

Canvas AppIcon(int size) {
  // Painted on the first call and kept, so later sizes only pay for the scaling.
  static const Canvas master = Master();
  if (size == kMaster) return master;
  Canvas out(size, size);
  out.Draw(master, 0, 0, static_cast<float>(size), static_cast<float>(size));
  return out;
}

std::string AppIconRelativePath(int size) {
  return std::to_string(size) + "x" + std::to_string(size) + "/apps/towerstack.png";
}

bool WriteAppIcons(const std::string& dir, std::string* error) {
  for (int size : AppIconSizes()) {
    std::filesystem::path path = std::filesystem::path(dir) / AppIconRelativePath(size);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!AppIcon(size).SavePng(path.string(), error)) return false;
  }
  return true;
}

}  // namespace AssetGen
