/*
 * Follows the SDK's settings from built-in defaults through JSON files, applied in list order, to
 * overrides, which win. Most tests write small files into a temporary folder, load them and
 * compare the resulting fields. A value of the wrong form is logged as a warning and the default
 * stays, while a number too large to parse ends the load with an exception. The last stretch
 * covers overrides parsed from the command line, the application's own Sdk picking up both
 * sources, and the cleaning of player names.
 */
#include "Platform/StoreSdk/Sdk.h"
#include "Platform/StoreSdk/SdkConfig.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace StoreSdk;

namespace {

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a test loads it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Exactly 40 letters and digits, the form a token must have, and different from the default, so it
// does not count as the placeholder.
const std::string kToken = "Abcdefghij0123456789KLMNOPQRSTuvwxyz9876";

TEST(SdkConfigTest, DefaultsAreWellFormedAndMarkedAsPlaceholder) {
  SdkConfig c;
  EXPECT_TRUE(IsValidClientId(c.ClientId));
  EXPECT_TRUE(IsValidClientId(c.LeaderboardId));
  EXPECT_TRUE(IsValidClientToken(c.ClientToken));
  EXPECT_TRUE(c.UsesPlaceholderToken());
  EXPECT_EQ(c.Region, 0);
  EXPECT_EQ(c.Language, 1);
  EXPECT_EQ(c.Describe().find(c.ClientToken), std::string::npos);
}

TEST(SdkConfigTest, FilesApplyInOrderThenOverrides) {
  Testing::TempDir dir;
  // The raw string closes and reopens around kToken, with the JSON quotes kept inside the two raw
  // parts.
  Write(dir.File("beside.json"), R"({"storeSdk": {"clientId": "aaaaaaaaaaaaaaaaaa", "region": 1, "playerName": "bob",
      "leaderboardId": "bbbbbbbbbbbbbbbbbb", "clientToken": ")" + kToken + R"("}, "other": 1})");
  Write(dir.File("data.json"), R"({"storeSdk": {"clientId": "cccccccccccccccccc", "loginSimulation": "cancel",
      "loginDelayMs": 50, "databaseFile": "sub/my.db"}})");
  ConfigOverrides o;
  o.PlayerName = "  carol\x01  ";
  o.Login = LoginSimulation::Fail;
  // Files merge key by key: region 1 survives from the first because the second does not name it.
  // The missing third file is passed over without an exception.
  auto c = SdkConfig::Load({dir.File("beside.json"), dir.File("data.json"), dir.File("absent.json")}, o, dir.Path());
  EXPECT_EQ(c.ClientId, "cccccccccccccccccc") << "the data folder's file wins over the one beside the program";
  EXPECT_EQ(c.LeaderboardId, "bbbbbbbbbbbbbbbbbb");
  EXPECT_EQ(c.ClientToken, kToken);
  EXPECT_FALSE(c.UsesPlaceholderToken());
  EXPECT_EQ(c.Region, 1);
  EXPECT_EQ(c.PlayerName, "carol") << "overrides win; control characters and spaces trimmed";
  EXPECT_EQ(c.Login, LoginSimulation::Fail);
  EXPECT_EQ(c.LoginDelayMs, 50);
  // A relative databaseFile is resolved against the folder passed last to Load.
  EXPECT_EQ(c.DatabaseFile, dir.Path() + "/sub/my.db");
}

TEST(SdkConfigTest, BadValuesAreReportedAndTheTokenIsNeverShown) {
  Testing::TempDir dir;
  Testing::LogCapture log;
  // A token of the wrong form, a wrong id, an unknown key and a bad region: all reported.
  Write(dir.File("a.json"), R"({"storeSdk": {"clientToken": "secretButTooShort", "clientId": "UPPER",
      "region": 7, "colour": "red"}})");
  // Broken JSON right after a secret: the parser's message would quote it.
  Write(dir.File("b.json"), R"({"storeSdk": {"clientToken": ")" + kToken + R"(" x}})");
  auto c = SdkConfig::Load({dir.File("a.json"), dir.File("b.json")}, {}, dir.Path());
  EXPECT_EQ(c.ClientId, ConfigDefaults::ClientId);
  EXPECT_EQ(c.ClientToken, ConfigDefaults::ClientToken);
  EXPECT_EQ(c.Region, 0);
  // Four from a.json, one for each bad entry, and one for b.json as a whole.
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Warning), 5u);
  EXPECT_TRUE(log.Contains("storeSdk.clientToken must be 40 letters and digits"));
  EXPECT_TRUE(log.Contains("storeSdk.colour"));
  EXPECT_TRUE(log.Contains("not valid JSON"));
  for (const auto& m : log.Messages()) {
    EXPECT_EQ(m.find("secretButTooShort"), std::string::npos) << m;
    // Searching for the first 12 characters also catches a message that quotes only part of the
    // token.
    EXPECT_EQ(m.find(kToken.substr(0, 12)), std::string::npos) << m;
  }
}

TEST(SdkConfigTest, IntegersOutOfRangeAreRejectedNotWrappedAndHugeNumbersNameTheFile) {
  Testing::TempDir dir;
  Testing::LogCapture log;
  // 4294967297 read as an int would wrap to 1, a valid region.
  Write(dir.File("a.json"), R"({"storeSdk": {"region": 4294967297, "loginDelayMs": -4294967096}})");
  auto c = SdkConfig::Load({dir.File("a.json")}, {}, dir.Path());
  EXPECT_EQ(c.Region, 0);
  // -4294967096 is 200 - 2^32, so it would wrap to a believable delay of 200.
  EXPECT_EQ(c.LoginDelayMs, ConfigDefaults::LoginDelayMs);
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Warning), 2u);
  // 1e400 is beyond the largest double, about 1.8e308, so it fails in parsing, before any check of
  // the region's range.
  Write(dir.File("b.json"), R"({"storeSdk": {"region": 1e400}})");
  try {
    SdkConfig::Load({dir.File("b.json")}, {}, dir.Path());
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), dir.File("b.json") + ": a number is out of range");
  }
}

TEST(SdkConfigTest, CommandLineFlagsBecomeOverrides) {
  std::vector<std::string> rest, errors;
  // Values may follow a flag as the next argument or after an equals sign. Arguments that are not
  // store flags go to rest in their order.
  auto o = ConfigOverrides::FromCommandLine({"--fixed-dt", "0.016", "--player-name", "张三", "--store-login=cancel",
                                             "--store-region", "1", "--store-login-delay-ms", "abc", "--store-db",
                                             "/tmp/x.db", "--store-client-id=dddddddddddddddddd", "--player-avatar-url"},
                                            &rest, &errors);
  EXPECT_EQ(rest, (std::vector<std::string>{"--fixed-dt", "0.016"}));
  EXPECT_EQ(o.PlayerName, "张三");
  EXPECT_EQ(o.Login, LoginSimulation::Cancel);
  EXPECT_EQ(o.Region, 1);
  // A rejected value leaves the override unset, so a setting from a file or the default would
  // still stand.
  EXPECT_FALSE(o.LoginDelayMs);
  EXPECT_EQ(o.DatabaseFile, "/tmp/x.db");
  EXPECT_EQ(o.ClientId, "dddddddddddddddddd");
  EXPECT_FALSE(o.PlayerAvatarUrl);
  EXPECT_EQ(errors.size(), 2u) << "the bad delay and the avatar flag without value";
}

TEST(SdkConfigTest, TheApplicationsSdkReadsTheDataFolderAndLaunchOverrides) {
  Testing::TestApp app;
  Write(app.DataDir() + "/towerstack.json", R"({"storeSdk": {"playerName": "dora", "loginDelayMs": 0}})");
  ConfigOverrides o;
  o.PlayerAvatarUrl = "http://127.0.0.1:1/a.png";
  Sdk::SetLaunchOverrides(o);
  auto& sdk = Sdk::Current();
  // Launch overrides are static state, so they are cleared for later tests. The Sdk already
  // obtained keeps the values it was loaded with.
  Sdk::SetLaunchOverrides({});
  EXPECT_EQ(sdk.Config().PlayerName, "dora");
  EXPECT_EQ(sdk.Config().LoginDelayMs, 0);
  EXPECT_EQ(sdk.Config().PlayerAvatarUrl, "http://127.0.0.1:1/a.png");
  EXPECT_EQ(sdk.Config().DatabaseFile, app.DataDir() + "/store.db");
  sdk.Client();
  ASSERT_TRUE(sdk.Local());
  EXPECT_EQ(sdk.Local()->PlayerName(), "dora");
}

TEST(SdkConfigTest, PlayerNamesAreCleanedAndCutOnACharacterBoundary) {
  EXPECT_EQ(CleanPlayerName("\tann\n"), "ann");
  std::string longName;
  for (int i = 0; i < 30; ++i) longName += "塔";  // 3 bytes each
  // 30 characters make 90 bytes. The 63 kept are 21 whole characters; a 64th byte would be a
  // fragment of the next one and break the UTF-8.
  std::string cut = CleanPlayerName(longName);
  EXPECT_EQ(cut.size(), 63u);
  EXPECT_FALSE(SystemUserName().empty());
}

}  // namespace
