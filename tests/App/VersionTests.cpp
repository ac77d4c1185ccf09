// `--version`: the program's version and the built-in package's, read from its folder.
#include "App/CommandLine.h"
#include "App/Version.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

TEST(VersionTest, BuiltInPackageVersionIsTheManifestsFirstLineOrEmpty) {
  // The process id keeps test processes running side by side apart; the removal below clears what
  // an earlier process with the same id may have left.
  fs::path root = fs::temp_directory_path() / ("ts-version-" + std::to_string(::getpid()));
  fs::path folder = root / "packages" / "DefaultPackage";
  fs::remove_all(root);
  EXPECT_EQ(App::BuiltInPackageVersion(root.string()), "") << "no folder";
  fs::create_directories(folder);
  // In the second case the spaces and the carriage return are trimmed and the second line ignored,
  // leaving "1.4.2".
  const std::pair<const char*, const char*> cases[] = {
      {"2026-12-30-1\n", "2026-12-30-1"}, {"  1.4.2 \r\nsecond line\n", "1.4.2"}, {"", ""}, {" \n", ""}};
  for (auto [content, expected] : cases) {
    // The temporary stream truncates the old content and closes at the end of this statement, so
    // the next line reads the complete file.
    std::ofstream(folder / "PackageManifest_DefaultPackage.version") << content;
    EXPECT_EQ(App::BuiltInPackageVersion(root.string()), expected) << '"' << content << '"';
  }
  fs::remove_all(root);
}

TEST(VersionTest, FlagIsParsedAndListed) {
  EXPECT_TRUE(App::ParseCommandLine({"--version"}).Opts.Version);
  EXPECT_NE(App::Usage("towerstack").find("--version"), std::string::npos);
  std::string text = App::VersionText("towerstack");
  // With start position 0, rfind can match only at the very beginning, so this is a prefix test.
  EXPECT_EQ(text.rfind("towerstack " + App::ProgramVersion() + "\n", 0), 0u) << text;
  EXPECT_NE(text.find("built-in package DefaultPackage "), std::string::npos) << text;
}
