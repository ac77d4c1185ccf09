#include <gtest/gtest.h>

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
  cmd += " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  output.clear();
  while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(CommandLineTest, UnknownFlagsAndBadValuesAreUsageErrors) {
  std::string out;
  EXPECT_EQ(RunProgram("--no-such-flag", out), 2);
  EXPECT_NE(out.find("unknown option '--no-such-flag'"), std::string::npos);
  EXPECT_NE(out.find("Usage:"), std::string::npos);
  EXPECT_EQ(RunProgram("--frames lots", out), 2);
  EXPECT_EQ(RunProgram("--fixed-dt", out), 2);
}

TEST(CommandLineTest, HelpListsTheFlags) {
  std::string out;
  EXPECT_EQ(RunProgram("--help", out), 0);
  for (const char* flag : {"--headless", "--frames", "--fixed-dt", "--data-dir", "--seed", "--screenshot"})
    EXPECT_NE(out.find(flag), std::string::npos) << flag;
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
  for (const auto& c : {Case{"", "Resources: Offline mode, package DefaultPackage version "},
                        Case{"--play-mode editor", "TowerStack started"},
                        Case{"--play-mode=2 --package-server http://127.0.0.1:9", "Resources: Host mode"}}) {
    EXPECT_EQ(RunProgram(common + " " + c.Flags, out), 0) << c.Flags << "\n" << out;
    EXPECT_NE(out.find(c.Line), std::string::npos) << c.Flags << "\n" << out;
  }
  EXPECT_EQ(RunProgram(common + " --play-mode editor", out), 0);
  EXPECT_EQ(out.find("Resources: "), std::string::npos) << "editor mode opens no package";
  std::string rm = std::string("rm -rf ") + dir;
  EXPECT_EQ(std::system(rm.c_str()), 0);
}
