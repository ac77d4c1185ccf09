/*
 * Drives one application frame by frame for a test, with its settings in a data folder. The
 * constructor opens the shared settings store in that folder before it builds the application, and
 * the destructor undoes the two steps in reverse. A LogCapture gets its entries through a callback
 * that is subscribed from its constructor to its destructor.
 */
#include "Support/TestApp.h"

#include "Platform/Core/StoredSettings.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace Testing {

LogCapture::LogCapture() {
  _id = Core::Log::Subscribe([this](const Core::LogEntry& e) { _entries.push_back(e); });
}

LogCapture::~LogCapture() { Core::Log::Unsubscribe(_id); }

size_t LogCapture::Count(const std::string& text) const {
  size_t n = 0;
  for (auto& e : _entries)
    if (e.Message.find(text) != std::string::npos) ++n;
  return n;
}

size_t LogCapture::CountAtLevel(Core::LogLevel level) const {
  size_t n = 0;
  for (auto& e : _entries) n += e.Level == level;
  return n;
}

std::vector<std::string> LogCapture::Messages() const {
  std::vector<std::string> out;
  for (auto& e : _entries) out.push_back(e.Message);
  return out;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "towerstack-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  _path = made ? made : tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(_path, ec);
}

// _data is declared before _dataDir, so its path exists when _dataDir falls back to it.
TestApp::TestApp(double fixedDeltaTime, std::string dataDir, std::function<double()> deltas)
    : _dataDir(dataDir.empty() ? _data.Path() : dataDir) {
  Engine::ApplicationOptions options;
  options.FixedDeltaTime = fixedDeltaTime;
  options.DeltaSource = std::move(deltas);
  options.DataDirectory = _dataDir;
  // Each test starts with the settings store of its data folder (empty for a fresh one).
  Core::StoredSettings::Shared().Open(_dataDir + "/settings.db");
  _app = std::make_unique<Engine::Application>(options);
}

TestApp::~TestApp() {
  // The application goes first, while the store is still open; the temporary folder goes after
  // both, when the members are destroyed.
  _app.reset();
  Core::StoredSettings::Shared().Close();
}

void TestApp::Step(int frames) {
  for (int i = 0; i < frames; ++i) _app->RunFrame();
}

bool TestApp::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    _app->RunFrame();
  }
  return done();
}

void TestApp::StepSeconds(double seconds) {
  double dt = _app->Options().FixedDeltaTime > 0 ? _app->Options().FixedDeltaTime : 1.0 / 60.0;
  // Rounds up to whole frames; the small subtraction keeps a quotient such as 6.0000000001 at 6
  // frames instead of 7.
  Step(static_cast<int>(std::ceil(seconds / dt - 1e-9)));
}

std::string SourceAssetsDir() { return std::string(TOWERSTACK_SOURCE_DIR) + "/Assets"; }
std::string SourceBuiltInDir() { return std::string(TOWERSTACK_SOURCE_DIR) + "/BuiltIn"; }

}  // namespace Testing
