/*
 * Tests the settings store through real files in a temporary folder: values are written by one
 * StoredSettings, then read back by another opened on the same path, so what is checked has been
 * through the disk. The damage tests prepare a broken file first and then look at three things:
 * what Open reports, what lands in the log, and which files remain beside the original. The last
 * test checks the permission bits of what Open creates.
 */
#include "Platform/Core/SqliteFile.h"
#include "Platform/Core/StoredSettings.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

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
    // No Save follows this delete, so the HasKey check after reopening holds only if the end of
    // the scope writes it out.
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
  // Opened while s is still alive, so the cleared state has to come from the file and not from s
  // closing.
  StoredSettings again;
  again.Open(path);
  EXPECT_FALSE(again.HasKey("Setting.Language"));
}

TEST(StoredSettingsTest, KeysAndValuesAreDataNotSql) {
  Testing::TempDir dir;
  StoredSettings s;
  ASSERT_TRUE(s.Open(dir.File("settings.db")));
  // Pasted into a quoted SQL literal, this key would end the literal and run the DROP; as a bound
  // value it is plain text.
  const std::string key = "x'); DROP TABLE settings; --";
  s.SetString(key, "it's \"quoted\"");
  ASSERT_TRUE(s.Save());
  StoredSettings again;
  again.Open(dir.File("settings.db"));
  EXPECT_EQ(again.GetString(key), "it's \"quoted\"");
}

namespace {
// A real database whose first page is then overwritten: SQLite's own file, damaged.
void WriteDamagedDatabase(const std::string& path) {
  {
    StoredSettings s;
    s.Open(path);
    s.SetInt("k", 1);
    s.Save();
  }
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  // An SQLite file starts with a 100-byte header. Skipping it keeps the file recognisable as a
  // database while bytes 100 to 3099, the page's content, turn to junk.
  f.seekp(100);
  std::string junk(3000, '\x5a');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// Lists the files in dir whose names begin with name plus ".corrupt-"; rfind with position 0 can
// only match at the start.
std::vector<std::string> AsideFiles(const std::string& dir, const std::string& name) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind(name + ".corrupt-", 0) == 0) out.push_back(e.path().string());
  return out;
}
}  // namespace

TEST(StoredSettingsTest, ADamagedDatabaseIsMovedAsideUnderAUniqueNameAndAFreshStoreCreated) {
  Testing::TempDir dir;
  const std::string path = dir.File("settings.db");
  // The second round damages the store that the first one created, so two files must have been set
  // aside by the end, and the surviving k is the 3 saved last.
  for (int round = 0; round < 2; ++round) {
    // Both rounds fall in the same second (usually the same millisecond): the names differ.
    WriteDamagedDatabase(path);
    // Created after the damage is done, so the single warning counted comes from opening the
    // damaged file.
    Testing::LogCapture log;
    StoredSettings s;
    EXPECT_TRUE(s.Open(path));
    EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Warning), 1u);
    EXPECT_FALSE(s.HasKey("k"));
    s.SetInt("k", 3);
    EXPECT_TRUE(s.Save());
  }
  EXPECT_EQ(AsideFiles(dir.Path(), "settings.db").size(), 2u);
  StoredSettings again;
  again.Open(path);
  EXPECT_EQ(again.GetInt("k"), 3);
}

TEST(StoredSettingsTest, AFolderOrAFileThatIsNotADatabaseIsAnErrorNamingThePathAndIsLeftAlone) {
  Testing::TempDir dir;
  const std::string text = dir.File("notes.txt");
  std::ofstream(text) << "this is not a database, just some text that is long enough to have a header";
  // The inner folder gives folder.db some content, which the last check uses to see that the
  // folder was not moved or emptied.
  std::filesystem::create_directories(dir.File("folder.db/inside"));
  for (const std::string& path : {text, dir.File("folder.db")}) {
    StoredSettings s;
    try {
      s.Open(path);
      // Reached when Open returns at all, even with false: here only the exception counts as a
      // pass.
      ADD_FAILURE() << path;
    } catch (const Core::DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_TRUE(AsideFiles(dir.Path(), std::filesystem::path(path).filename().string()).empty());
  }
  std::ifstream in(text);
  std::string first;
  in >> first;
  EXPECT_EQ(first, "this");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.db/inside")));
}

TEST(StoredSettingsTest, ARowWithoutAKeyIsSkippedWithAWarning) {
  Testing::TempDir dir;
  const std::string path = dir.File("settings.db");
  {
    // The table is made with plain SQLite, its key column without NOT NULL, so that a row with a
    // NULL key can exist.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE settings (key TEXT, value); INSERT INTO settings VALUES (NULL, 3), ('a', 4)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  Testing::LogCapture log;
  StoredSettings s;
  s.Open(path);
  EXPECT_EQ(s.GetInt("a"), 4);
  EXPECT_EQ(log.Count("skipped a row without a key"), 1u);
}

TEST(StoredSettingsTest, NewDataFilesAndFoldersArePrivateToTheUser) {
  Testing::TempDir dir;
  const std::string path = dir.File("new/sub/settings.db");
  StoredSettings s;
  s.Open(path);
  s.SetInt("k", 1);
  s.Save();
  namespace fs = std::filesystem;
  // Masking with perms::all leaves the nine rwx bits, so this demands exactly 0600; both new
  // folders, the intermediate one included, must be 0700.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(dir.File("new/sub")).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(dir.File("new")).permissions() & fs::perms::all, fs::perms::owner_all);
}
