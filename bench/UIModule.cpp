// The UI module's per-frame update with many open windows whose widgets need no
// updates: after the first frame the cached update lists leave almost nothing to do.
#include "GameLogic/UI/UIModule.h"
#include "GameLogic/UI/UIWidget.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/SceneLoader.h"
#include "Platform/UI/UITypes.h"

#include <benchmark/benchmark.h>

#include <string>

namespace GameLogic {

class BenchWidget : public UIWidget {};

// The number only makes each instantiation a type of its own, so ShowUI can be called for ten
// different window classes.
template <int N>
class BenchWindow : public UIWindow {};

namespace {

// Builds the JSON of one window with 50 children, w0 to w49. CreateWidget later looks for these
// names, so the count and the "w" prefix must match the loop in the benchmark.
std::string Layout() {
  std::string children;
  for (int i = 0; i < 50; ++i) {
    // The comma goes before each child but the first, because JSON allows none after the last.
    if (i) children += ",";
    children += R"({"name": "w)" + std::to_string(i) + R"(", "transform": {"type": "RectTransform"}})";
  }
  return R"({"name": "P", "layer": 5, "transform": {"type": "RectTransform"},
    "components": [{"type": "Canvas"}, {"type": "Raycaster"}], "children": [)" +
         children + "]}";
}

class InlineLoader final : public IUIResourceLoader {
 public:
  Engine::SceneObject* LoadSceneObject(const std::string&, Engine::Transform* parent, const std::string&) override {
    // The text is built once and shared by later calls, but it is parsed anew for each window.
    static const std::string text = Layout();
    auto doc = Engine::SceneLoader::Parse(text, "bench.json");
    return &Engine::World::Current().Loader().BuildObject(doc, *doc, "bench.json", "", parent, nullptr);
  }
  // The strings come by value because a coroutine's frame copies value parameters, while a
  // reference could outlive its argument. The body awaits nothing and simply wraps the result of
  // the synchronous load.
  Async::Task<Engine::Handle<Engine::SceneObject>> LoadSceneObjectAsync(std::string l, Engine::Transform* p,
                                                                        Async::CancellationToken, std::string k) override {
    co_return Engine::Handle<Engine::SceneObject>(LoadSceneObject(l, p, k));
  }
};

// The comma fold runs the calls from left to right: the sequence 0 to 9 shows BenchWindow<0> first
// and BenchWindow<9> last.
template <int... I>
void ShowAll(UIModule& ui, std::integer_sequence<int, I...>) {
  (ui.ShowUI<BenchWindow<I>>(), ...);
}

void BM_UIModuleUpdateTenWindowsOfFiftyWidgets(benchmark::State& state) {
  Core::Log::SetLevel(Core::LogLevel::Warning);
  Engine::ApplicationOptions o;
  o.FixedDeltaTime = 1.0 / 60.0;
  Engine::Application app(o);
  UI::RegisterUITypes();
  auto rootDoc = Engine::SceneLoader::Parse(R"({"name": "UIRoot", "children": [{"name": "UICanvas",
      "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}]}]})",
                                            "root.json");
  app.GetWorld().Loader().BuildObject(rootDoc, *rootDoc, "root.json", "", nullptr, nullptr);
  UIModule& ui = UIModule::Instance();
  // The loader must be in place before ShowAll, since the windows' layouts are to come from it and
  // not from files.
  UIModule::Resource = std::make_shared<InlineLoader>();
  ShowAll(ui, std::make_integer_sequence<int, 10>{});
  // Ten windows with 50 widgets each give the 500 of the label. This happens outside the timed
  // loop.
  for (UIWindow* w : ui.Stack())
    for (int i = 0; i < 50; ++i) w->CreateWidget<BenchWidget>("w" + std::to_string(i));
  ui.OnUpdate();  // the first frame builds the cached lists
  for (auto _ : state) ui.OnUpdate();
  state.SetLabel("500 widgets, none with an update of its own");
  // Releases the singletons while app is still alive; app is a local and is destroyed only when
  // the function returns.
  SingletonSystem::Release();
}
BENCHMARK(BM_UIModuleUpdateTenWindowsOfFiftyWidgets);

}  // namespace
}  // namespace GameLogic

BENCHMARK_MAIN();
