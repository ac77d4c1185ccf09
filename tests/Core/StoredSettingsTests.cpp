#include "Platform/Core/StoredSettings.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Core::StoredSettings;

TEST(StoredSettingsTest, TypedValuesPersistAcrossReopen) {
  Testing::TempDir dir;
  const std::string path = dir.File("settings.db");
  {
    StoredSettings s;
    ASSERT_TRUE(s.Open(path));
    s.SetInt("Setting.MusicMuted", 1);
    s.SetFloat("Setting.MusicVolume", 0.3f);
    s.SetString("Setting.Language", "English");
    s.SetInt("Doomed", 4);
    ASSERT_TRUE(s.Save());
    s.DeleteKey("Doomed");
    // Closing saves what is pending.
  }
  StoredSettings s;
  ASSERT_TRUE(s.Open(path));
  EXPECT_EQ(s.GetInt("Setting.MusicMuted"), 1);
  EXPECT_FLOAT_EQ(s.GetFloat("Setting.MusicVolume", 1), 0.3f);
  EXPECT_EQ(s.GetString("Setting.Language"), "English");
  EXPECT_FALSE(s.HasKey("Doomed"));
  // Another kind of value reads as absent, never as a converted value.
  EXPECT_EQ(s.GetInt("Setting.MusicVolume", -1), -1);
  EXPECT_EQ(s.GetString("Setting.MusicMuted", "x"), "x");
  s.DeleteAll();
  s.Save();
  StoredSettings again;
  again.Open(path);
  EXPECT_FALSE(again.HasKey("Setting.Language"));
}

TEST(StoredSettingsTest, KeysAndValuesAreDataNotSql) {
  Testing::TempDir dir;
  StoredSettings s;
  ASSERT_TRUE(s.Open(dir.File("settings.db")));
  const std::string key = "x'); DROP TABLE settings; --";
  s.SetString(key, "it's \"quoted\"");
  ASSERT_TRUE(s.Save());
  StoredSettings again;
  again.Open(dir.File("settings.db"));
  EXPECT_EQ(again.GetString(key), "it's \"quoted\"");
}

TEST(StoredSettingsTest, ACorruptFileIsMovedAsideAndAFreshStoreCreated) {
  Testing::TempDir dir;
  const std::string path = dir.File("settings.db");
  std::ofstream(path) << "this is not a database, just some text that is long enough to have a header";
  Testing::LogCapture log;
  StoredSettings s;
  EXPECT_TRUE(s.Open(path));
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Warning), 1u);
  s.SetInt("k", 3);
  EXPECT_TRUE(s.Save());
  int aside = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.Path()))
    if (e.path().filename().string().rfind("settings.db.corrupt-", 0) == 0) ++aside;
  EXPECT_EQ(aside, 1);
  StoredSettings again;
  again.Open(path);
  EXPECT_EQ(again.GetInt("k"), 3);
}
