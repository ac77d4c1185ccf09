// The same update against the server a deployer puts in front of the files: Debian's
// nginx (nginx-light), started here on loopback with its own config in a temporary folder
// and stopped by pid. Skipped, saying so, where nginx is not installed.
#include "PackageFixture.h"

#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

using namespace Testing;
using Framework::PlayMode;
namespace fs = std::filesystem;

namespace {

// execl runs this path as given without searching PATH, so SetUp tests the same path that the
// child will execute.
constexpr const char* kNginx = "/usr/sbin/nginx";

// Owns one nginx child process. _pid is positive only while there is a child left to stop and
// reap.
class Nginx {
 public:
  Nginx(const std::string& root, const std::string& dir) : _dir(dir) {
    // The port is picked before the config is written, because the listen line and Url() must name
    // the same one.
    _port = ClosedLoopbackPort();
    for (const char* sub : {"body", "proxy", "fastcgi", "uwsgi", "scgi", "logs"}) fs::create_directories(dir + "/" + sub);
    // With daemon and master_process off, nginx stays in the forked process, so _pid is the
    // serving process itself and one signal ends it. The log format puts request, status and Range
    // header on one line, which the test searches for.
    WriteText(dir + "/nginx.conf",
              "daemon off;\nmaster_process off;\npid " + dir + "/nginx.pid;\nerror_log " + dir +
                  "/logs/error.log;\nevents { worker_connections 64; }\nhttp {\n"
                  "  log_format range '$request $status $http_range';\n"
                  "  access_log " + dir + "/logs/access.log range;\n"
                  "  client_body_temp_path " + dir + "/body;\n  proxy_temp_path " + dir + "/proxy;\n"
                  "  fastcgi_temp_path " + dir + "/fastcgi;\n  uwsgi_temp_path " + dir + "/uwsgi;\n"
                  "  scgi_temp_path " + dir + "/scgi;\n"
                  "  server {\n    listen 127.0.0.1:" + std::to_string(_port) + ";\n    root " + root +
                  ";\n  }\n}\n");
    _pid = fork();
    if (_pid == 0) {
      std::string conf = dir + "/nginx.conf";
      execl(kNginx, kNginx, "-p", dir.c_str(), "-e", (dir + "/logs/error.log").c_str(), "-c", conf.c_str(),
            static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit leaves out the exit handlers and destructors the
      // child inherited from the test program; Ready then sees the child gone.
      _exit(127);
    }
  }
  ~Nginx() {
    // Ready sets _pid to -1 once it has reaped the child. kill with -1 would signal every process
    // this user may signal.
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    int status = 0;
    waitpid(_pid, &status, 0);
  }
  // Waits until it answers; false when it exited or never did.
  bool Ready() {
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      // WNOHANG returns 0 while the child runs and its pid once it has exited, so a config that
      // nginx refuses ends the wait early.
      if (waitpid(_pid, &status, WNOHANG) == _pid) {
        _pid = -1;
        return false;
      }
      auto r = Packages::FetchBlocking(Url() + "/", 1 << 20, {});
      // The served folder is still empty here, so an error status is a normal answer. An error
      // text that starts with HTTP/ came from a running server, unlike a refused connection.
      if (r.Ok || r.Error.find("HTTP/") == 0) return true;
      usleep(10000);
    }
    return false;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port); }
  std::string Log(const char* name) const { return ReadText(_dir + "/logs/" + name); }

 private:
  std::string _dir;
  int _port = 0;
  pid_t _pid = -1;
};

class NginxTest : public PackageTest {
 protected:
  void SetUp() override {
    if (!fs::exists(kNginx)) GTEST_SKIP() << kNginx << " is missing (Debian package nginx-light; scripts/setup installs it)";
    PackageTest::SetUp();
  }
  TempDir nginxDir;
};

}  // namespace

TEST_F(NginxTest, UpdatesAHostModeCopyAndResumesAPartialBundleWithARange) {
  fs::create_directories(served.File("live"));
  Nginx nginx(served.File("live"), nginxDir.Path());
  ASSERT_TRUE(nginx.Ready()) << nginx.Log("error.log");

  // Publishing is copying the built folder to the server's root.
  auto publish = [&](const std::string& version) {
    for (auto& e : fs::directory_iterator(served.File(version)))
      fs::copy_file(e.path(), served.File("live/" + e.path().filename().string()), fs::copy_options::overwrite_existing);
  };
  Build("1.0", 1);
  publish("1.0");
  Install(PlayMode::Host, nginx.Url());
  auto first = Update();
  ASSERT_TRUE(first.Succeeded) << first.Error;
  EXPECT_EQ(Resources().GetPackageVersion(), "1.0");

  // New text under the same name changes the data bundle, so the second version has something to
  // fetch.
  WriteText(assets.File("Data/notes.txt"), FillerText(8000, 5));
  std::string v2 = Build("2.0", 2);
  publish("2.0");
  std::string data;
  for (auto& e : fs::directory_iterator(v2))
    if (e.path().filename().string().rfind("data_", 0) == 0) data = e.path().filename().string();
  std::string full = ReadText(v2 + "/" + data);
  // Half a bundle under the .part name stands for a download that was cut off.
  WriteText(cache.File("bundles/" + data + ".part"), full.substr(0, full.size() / 2));

  Install(PlayMode::Host, nginx.Url());  // the next launch
  auto second = Update();
  ASSERT_TRUE(second.Succeeded) << second.Error;
  EXPECT_EQ(Resources().GetPackageVersion(), "2.0");
  EXPECT_EQ(ReadText(cache.File("bundles/" + data)), full);
  EXPECT_EQ(Resources().LoadAsset<Framework::TextAsset>("notes")->Bytes, FillerText(8000, 5));
  std::string log = nginx.Log("access.log");
  // Status 206 with a range starting at the half proves the resume: for a bundle of 1001 bytes,
  // the log would hold bytes=500-.
  EXPECT_NE(log.find("GET /" + data + " HTTP/1.1 206 bytes=" + std::to_string(full.size() / 2) + "-"), std::string::npos)
      << log;

  // A missing file reads as the boot expects it.
  fs::remove(served.File("live/PackageManifest_DefaultPackage.version"));
  EXPECT_EQ(RequestVersion().Error, "PackageManifest_DefaultPackage.version Error : HTTP/1.1 404 Not Found");
}
