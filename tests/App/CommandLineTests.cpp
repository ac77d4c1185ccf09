/*
 * Runs the built program as a child process and judges it by its exit code and captured text, so
 * flag parsing, boot and shutdown are tested together. Exit code 2 stands for a usage error, 1 for
 * a start that failed on an unusable file or folder, and 0 for a normal end. Runs that boot are
 * bounded by --frames, so they stop without any input.
 */
#include "Support/TestApp.h"
#include "Support/LoopbackPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef TOWERSTACK_BINARY
#error "the test needs the program's path"
#endif

namespace {
// Runs the program; returns its exit code and what it wrote to stdout and stderr.
int RunProgram(const std::string& args, std::string& output) {
  std::string cmd = TOWERSTACK_BINARY;
  // The shell splits the arguments at spaces and nothing is quoted, so paths passed here must hold
  // no spaces or shell characters. The redirect is needed because popen with "r" captures stdout
  // alone.
  cmd += " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  // Clearing first lets a test reuse one string for several runs without finding text from an
  // earlier one.
  output.clear();
  while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  // Reached after the read loop has hit the end of the output; closing earlier could cut off a
  // child that is still writing.
  int status = pclose(p);
  // pclose returns a wait status, not the exit code itself. A child killed by a signal gives -1,
  // or 128 plus the signal number if the shell reports the death, so a crash matches none of the
  // codes 0, 1 and 2.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(CommandLineTest, UnknownFlagsAndBadValuesAreUsageErrors) {
  std::string out;
  EXPECT_EQ(RunProgram("--no-such-flag", out), 2);
  EXPECT_NE(out.find("unknown option '--no-such-flag'"), std::string::npos);
  EXPECT_NE(out.find("Usage:"), std::string::npos);
  // A value that is no number and, on the next line, a value that is absent both count as usage
  // errors.
  EXPECT_EQ(RunProgram("--frames lots", out), 2);
  EXPECT_EQ(RunProgram("--fixed-dt", out), 2);
}

TEST(CommandLineTest, HelpListsTheFlags) {
  std::string out;
  EXPECT_EQ(RunProgram("--help", out), 0);
  for (const char* flag : {"--headless", "--frames", "--fixed-dt", "--data-dir", "--seed", "--screenshot"})
    EXPECT_NE(out.find(flag), std::string::npos) << flag;
}

TEST(BootProcessTest, TheBotRetriesAFailedVersionCheckOnceThenCancelsAndTheProgramEndsCleanly) {
  // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/towerstack-boot-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string d = dir;
  std::string out;
  // 3000 frames of 1/60 s give about 50 s of game time for the failed check, the retry and the
  // second box. The server address is on loopback, so the failure needs no outside network.
  int code = RunProgram("--headless --fixed-dt 0.0166667 --frames 3000 --autoplay --data-dir " + d +
                            " --play-mode host --package-server http://127.0.0.1:" + std::to_string(Testing::ClosedLoopbackPort()) + "/",
                        out);
  EXPECT_EQ(code, 0) << out;
  size_t confirm = out.find("[Autoplay] launcher box: confirm");
  size_t cancel = out.find("[Autoplay] launcher box: cancel");
  ASSERT_NE(confirm, std::string::npos) << out;
  ASSERT_NE(cancel, std::string::npos) << out;
  // The order matters: the first box is confirmed, which retries, and the later one is cancelled,
  // which quits. The entrance line must then be absent, since the game was never entered.
  EXPECT_LT(confirm, cancel);
  EXPECT_NE(out.find("The player quit from the launcher."), std::string::npos);
  EXPECT_EQ(out.find("Entrance GameApp"), std::string::npos);
  std::string rm = "rm -rf " + d;
  EXPECT_EQ(std::system(rm.c_str()), 0);
}

TEST(BootProcessTest, StartRunGoesThroughTheBootIntoARun) {
  char dir[] = "/tmp/towerstack-boot-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string d = dir;
  std::string out;
  int code = RunProgram("--headless --fixed-dt 0.0166667 --frames 120 --start-run --data-dir " + d, out);
  EXPECT_EQ(code, 0) << out;
  size_t boot = out.find("Package resource mode detected.");
  size_t entry = out.find("Entrance GameApp");
  ASSERT_NE(boot, std::string::npos) << out;
  ASSERT_NE(entry, std::string::npos) << out;
  EXPECT_LT(boot, entry);
  // The search starts at the entrance line, so building nodes logged earlier would not count.
  EXPECT_NE(out.find("[BuildTowerSystem] 生成房屋节点", entry), std::string::npos) << "a run, not the sign-in";
  EXPECT_EQ(out.find("LoginUI"), std::string::npos);
  std::string rm = "rm -rf " + d;
  EXPECT_EQ(std::system(rm.c_str()), 0);
}

TEST(CommandLineTest, UpdateStyleAndNoticeTakeOnlyTheirValues) {
  std::string out;
  EXPECT_EQ(RunProgram("--update-style sometimes", out), 2);
  EXPECT_NE(out.find("bad value 'sometimes' for --update-style"), std::string::npos);
  // The value is joined with "=" here and separated by a space above, so both spellings reach the
  // value check.
  EXPECT_EQ(RunProgram("--update-notice=loud", out), 2);
  EXPECT_EQ(RunProgram("--help", out), 0);
  EXPECT_NE(out.find("--update-style"), std::string::npos);
  EXPECT_NE(out.find("--update-notice"), std::string::npos);
}

TEST(CommandLineTest, UnusableFilesAndFoldersEndWithOneMessageAndExitOne) {
  Testing::TempDir dir;
  std::filesystem::create_directories(dir.File("folder.db"));
  std::ofstream(dir.File("notes.txt")) << "my notes, not a database";
  std::filesystem::create_directories(dir.File("cfg"));
  // 1e400 is well-formed JSON but lies beyond the largest double, about 1.8e308, so the error has
  // to come from the range and not the syntax.
  std::ofstream(dir.File("cfg/towerstack.json")) << R"({"storeSdk": {"region": 1e400}})";
  struct Case {
    std::string Args, Message;
  };
  // If a bad path were accepted after all, the run would stop after 20 frames and fail on its exit
  // code instead of hanging.
  const std::string common = "--headless --frames 20 ";
  const std::vector<Case> cases = {
      {"--data-dir " + dir.File("d1") + " --store-db " + dir.File("folder.db"), "is a folder, not a database file"},
      {"--data-dir " + dir.File("d2") + " --store-db " + dir.File("notes.txt"), "is not a database file"},
      {"--data-dir " + dir.File("cfg"), dir.File("cfg/towerstack.json") + ": a number is out of range"},
      // A folder that exists but takes no files (even for root).
      {"--data-dir /proc/self/fdinfo", "/proc/self/fdinfo/settings.db"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(RunProgram(common + c.Args, out), 1) << c.Args << "\n" << out;
    EXPECT_NE(out.find(c.Message), std::string::npos) << c.Args << "\n" << out;
    // The C++ runtime prints this text for an uncaught exception; the failure must end in the
    // program's own message.
    EXPECT_EQ(out.find("terminate called"), std::string::npos) << out;
  }
  // Refusing the file is not enough: its first word is read back to show that the attempt to open
  // it as a database did not overwrite it.
  std::ifstream in(dir.File("notes.txt"));
  std::string first;
  in >> first;
  EXPECT_EQ(first, "my") << "the user's file was left as it is";
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.db")));
}

TEST(CommandLineTest, FrameTimeAndSkillOutsideTheirRangesAreUsageErrors) {
  // 1e-300 is above zero and still refused, so a plain sign check would not do. NaN compares false
  // with both bounds, so a test of the form "below min or above max" would let it through.
  for (const char* bad : {"--fixed-dt 1e-300", "--fixed-dt 0", "--fixed-dt 2", "--fixed-dt nan", "--autoplay=nan",
                          "--autoplay=-0.1", "--autoplay=1.5"}) {
    std::string out;
    EXPECT_EQ(RunProgram(bad, out), 2) << bad;
  }
}

TEST(CommandLineTest, StatsCountTheRoomsOfARunThatHasNotFinished) {
  Testing::TempDir dir;
  std::string out;
  // 400 frames of 0.05 s make 20 s of game time, and the fixed seed keeps the run repeatable. The
  // run is still open at exit, so the room totals must include it while the finished count stays
  // 0.
  ASSERT_EQ(RunProgram("--headless --fixed-dt 0.05 --seed 7 --autoplay=1 --start-run --frames 400 --data-dir " + dir.Path() +
                           " --stats " + dir.File("stats.json"),
                       out),
            0)
      << out;
  std::ifstream in(dir.File("stats.json"));
  std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(json.find("\"runs_finished\":0"), std::string::npos) << json;
  EXPECT_EQ(json.find("\"rooms_placed_total\":0"), std::string::npos) << json;
  EXPECT_EQ(json.find("\"best_rooms\":0"), std::string::npos) << json;
}

TEST(CommandLineTest, ThePlayModeFlagChoosesWhereResourcesComeFrom) {
  std::string out;
  EXPECT_EQ(RunProgram("--play-mode sideways", out), 2);
  EXPECT_NE(out.find("bad value 'sideways' for --play-mode"), std::string::npos) << out;
  char dir[] = "/tmp/towerstack-playmode-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string common = std::string("--headless --frames 2 --fixed-dt 0.0166667 --data-dir ") + dir;
  struct Case {
    const char* Flags;
    const char* Line;
  };
  // The mode can be given by name or by number, and no flag at all means offline. Two frames
  // suffice for each expected line, so the host case needs no answer from its server.
  for (const auto& c : {Case{"", "Resources: Offline mode, package DefaultPackage version "},
                        Case{"--play-mode editor", "TowerStack started"},
                        Case{"--play-mode=2 --package-server http://127.0.0.1:9", "Resources: Host mode"}}) {
    EXPECT_EQ(RunProgram(common + " " + c.Flags, out), 0) << c.Flags << "\n" << out;
    EXPECT_NE(out.find(c.Line), std::string::npos) << c.Flags << "\n" << out;
  }
  // Editor mode is run again because the loop left the host run's output in the string, which does
  // hold a "Resources: " line.
  EXPECT_EQ(RunProgram(common + " --play-mode editor", out), 0);
  EXPECT_EQ(out.find("Resources: "), std::string::npos) << "editor mode opens no package";
  std::string rm = std::string("rm -rf ") + dir;
  EXPECT_EQ(std::system(rm.c_str()), 0);
}
