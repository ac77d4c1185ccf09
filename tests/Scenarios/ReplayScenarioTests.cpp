// Run replays: a run played by the bot through input is recorded; the same seeds and
// frame time give the same run again; `towerstack --verify-replay` plays the recording
// back in its own process to the same result, and refuses or rejects what was tampered
// with.
#include "Scenarios/RecordedRun.h"
#include "Support/ChildProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using GameLogic::Replay;

using Testing::RecordRun;

constexpr const char* kAccount = "0123456789abcdef0123456789abcdef";

const Replay& Recorded() {
  static const Replay replay = RecordRun(11, 0.55f, kAccount);
  return replay;
}

std::string WriteReplay(const Testing::TempDir& dir, const std::string& name, const Replay& replay) {
  std::string path = dir.File(name);
  std::ofstream(path, std::ios::binary) << GameLogic::EncodeReplay(replay);
  return path;
}

Testing::ProgramResult Verify(const std::string& path) {
  return Testing::RunProgram({TOWERSTACK_BINARY, "--verify-replay", path});
}

TEST(ReplayScenario, TheSameSeedsAndFrameTimeGiveTheSameRun) {
  const Replay& first = Recorded();
  ASSERT_GT(first.Drops.size(), 2u);
  ASSERT_FALSE(first.Landings.empty());
  EXPECT_EQ(first.Build, GameLogic::ReplayBuild());
  EXPECT_EQ(first.Account, kAccount);  // the account signed in when the run started
  Replay again = RecordRun(11, 0.55f, kAccount);
  EXPECT_EQ(again, first);
  // A fixed frame time repeats one delta: the whole run is a few hundred bytes.
  EXPECT_LT(GameLogic::EncodeReplay(first).size(), 2000u);
}

TEST(ReplayScenario, VerifyingTwiceGivesTheRecordedResultBothTimes) {
  Testing::TempDir dir;
  std::string path = WriteReplay(dir, "run.tsr", Recorded());
  Testing::ProgramResult one = Verify(path), two = Verify(path);
  ASSERT_EQ(one.ExitCode, 0) << one.Out;
  EXPECT_EQ(one.Out, two.Out);
  auto j = nlohmann::json::parse(one.Out);
  EXPECT_EQ(j["result"], "verified");
  EXPECT_EQ(j["rooms"], Recorded().Rooms);
  EXPECT_EQ(j["account"], kAccount);
  EXPECT_EQ(j["maxCombo"], Recorded().MaxCombo);
}

TEST(ReplayScenario, TamperedReplaysAreRejectedAndOtherBuildsRefused) {
  struct Case {
    const char* Name;
    std::function<void(Replay&)> Tamper;
    int Exit;
    const char* Reason;
  };
  const std::vector<Case> cases = {
      {"a drop one frame later",
       [](Replay& r) {
         size_t k = r.Drops.size() / 2;
         r.Drops[k] += 1;
       },
       1, "differs"},
      {"a raised score", [](Replay& r) { r.Rooms += 5; }, 1, "claims"},
      {"another seed", [](Replay& r) { r.Seed ^= 0x9E3779B97F4A7C15ull; }, 1, "random"},
      {"another account", [](Replay& r) { r.Account = "fedcba9876543210fedcba9876543210"; }, 1, "random"},
      {"no account", [](Replay& r) { r.Account.clear(); }, 1, "random"},
      {"another build", [](Replay& r) { r.Build = "towerstack 0.0.1 run-logic 0"; }, 3, "recorded by build"},
  };
  Testing::TempDir dir;
  for (const Case& c : cases) {
    Replay r = Recorded();
    c.Tamper(r);
    Testing::ProgramResult got = Verify(WriteReplay(dir, "tampered.tsr", r));
    EXPECT_EQ(got.ExitCode, c.Exit) << c.Name << ": " << got.Out;
    EXPECT_NE(got.Out.find(c.Reason), std::string::npos) << c.Name << ": " << got.Out;
  }
  std::ofstream(dir.File("junk.tsr")) << "TSRP2\nnot compressed at all";
  Testing::ProgramResult junk = Verify(dir.File("junk.tsr"));
  EXPECT_EQ(junk.ExitCode, 1) << junk.Out;
  EXPECT_NE(junk.Out.find("rejected"), std::string::npos);
  // A file of the format before accounts: refused as another build's, not rejected as broken.
  std::ofstream(dir.File("old.tsr"), std::ios::binary) << "TSRP1\n" << GameLogic::EncodeReplay(Recorded()).substr(6);
  Testing::ProgramResult old = Verify(dir.File("old.tsr"));
  EXPECT_EQ(old.ExitCode, 3) << old.Out;
  EXPECT_NE(old.Out.find("format 1"), std::string::npos) << old.Out;
}

}  // namespace
