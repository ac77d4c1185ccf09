/*
 * Drives the window module through showing, hiding, closing and awaiting windows while a test
 * application steps frames, then reads the outcome from depths, visibility, object counts and log
 * text. The test windows append their callbacks to one shared journal, which the fixture clears
 * before each test. Layouts come from an in-memory loader that the fixture installs in the module:
 * synchronous loads answer at once, asynchronous ones after a set number of frames. The root
 * canvas has to be built before the module is first touched, because a module made without it can
 * show nothing.
 */
#include "GameLogic/UI/UIModule.h"
#include "GameLogic/UI/UIWidget.h"
#include "Platform/Engine/SceneLoader.h"
#include "Platform/Engine/Time.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/UITypes.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <map>

namespace GameLogic {

std::vector<std::string> gUiJournal;

// Test windows live directly in GameLogic so their full names read "GameLogic.X".
class JournalWindow : public UIWindow {
 public:
  void ScriptGenerator() override { Note("ScriptGenerator"); }
  void RegisterEvent() override { Note("RegisterEvent"); }
  void OnCreate() override { Note("OnCreate"); }
  // Only a first argument holding a std::string is added to the entry. The pointer form of
  // any_cast gives null for another type instead of throwing, so such data leaves a plain
  // "OnRefresh".
  void OnRefresh() override {
    std::string data;
    if (!_userDatas.empty())
      if (auto* s = std::any_cast<std::string>(&_userDatas.front())) data = " " + *s;
    Note("OnRefresh" + data);
  }
  void OnDispose() override { Note("OnDispose"); }
  void OnSetVisible(bool v) override { Note(v ? "Shown" : "Hidden"); }

 protected:
  // The name is taken from the window's type at run time, so subclasses that inherit these bodies
  // still write under their own names.
  void Note(const std::string& what) { gUiJournal.push_back(GetWindowType().SimpleName + "." + what); }
};

class UiWinA : public JournalWindow {};
class UiWinB : public JournalWindow {};
// Derives from UiWinA so that closing all but UiWinA can show whether classes are matched exactly
// or by inheritance.
class UiWinSub : public UiWinA {};
class UiTopWin : public JournalWindow {
 public:
  static WindowAttribute Attribute() { return {UILayer::Top}; }
};
class UiSystemWin : public JournalWindow {
 public:
  static WindowAttribute Attribute() { return {UILayer::System}; }
};
// The third attribute value makes the window full screen, so it hides the windows below it once it
// is prepared.
class UiFullWin : public JournalWindow {
 public:
  static WindowAttribute Attribute() { return {UILayer::UI, "", true}; }
};
// The fourth attribute value is the hide-to-close time. With 0 the window closes inside HideUI,
// while windows that do not set it linger for ten seconds.
class UiQuickHideWin : public JournalWindow {
 public:
  static WindowAttribute Attribute() { return {UILayer::UI, "", false, 0}; }
};
// Its layout has a RectTransform but no Canvas, which makes the set-up throw.
class UiNoCanvasWin : public JournalWindow {};
// The fixture's loader has no layout under this name, so its load yields null.
class UiMissingWin : public JournalWindow {};
// Opens another window from its own per-frame update.
class UiOpenerWin : public UIWindow {
 public:
  int Updates = 0;
  void OnUpdate() override {
    ++Updates;
    // Only the first update opens a window. The stack then stays unchanged in the second frame,
    // and that walk can reach the windows above.
    if (Updates == 1) UIModule::Instance().ShowUI<UiWinB>();
  }
};
class UiCounterWin : public UIWindow {
 public:
  int Updates = 0;
  void OnUpdate() override { ++Updates; }
};

// The counter belongs to the test and is reached by pointer. The first call still counts; reaching
// the base body is what gets the widget dropped from the cached update list afterwards.
class CountingWidget : public UIWidget {
 public:
  int* Calls = nullptr;
  void OnUpdate() override {
    if (Calls) ++*Calls;
    UIWidget::OnUpdate();  // the base body: no update of its own wanted
  }
};
class PlainWidget : public UIWidget {};
// Keeps its icons in a member list, as the screens do.
class UiIconsWin : public UIWindow {
 public:
  // The list dies with the window, so an icon filling that is still running must not touch it
  // after a close.
  WidgetList<PlainWidget> Icons;
};
// Releases the UI module (as a restart does) from its own per-frame update.
class UiReleaserWin : public UIWindow {
 public:
  // Destroys the module, and with it this window, while the module's own per-frame walk is still
  // calling into it.
  void OnUpdate() override { UIModule::Instance().Release(); }
};
// Closes itself from its quit button's click handler, then goes on using itself.
class UiSelfClosingWin : public UIWindow {
 public:
  // Written after Close has returned, so the assignment itself needs the window's memory to be
  // still there.
  std::string SeenAfterClose;
  void ScriptGenerator() override {
    FindChildComponent<UI::Button>("Panel/m_btnQuit")->OnClick.AddListener(Core::Action::Bind<&UiSelfClosingWin::OnQuit>(this));
  }
  void OnQuit() {
    Close();
    SeenAfterClose = GetWindowType().SimpleName + (IsTornDown() ? " torn down" : "");
  }
};
// Its set-up fails on a control path with a typo.
class UiTypoWin : public UIWindow {
 public:
  // The lookup does not throw: it logs the bad path and leaves an unset handle. The failure
  // surfaces in OnCreate, where the handle is first dereferenced.
  void ScriptGenerator() override { _btn = FindChildComponent<UI::Button>("Panel/m_btnQiut"); }
  void OnCreate() override { _btn->OnClick.AddListener([] {}); }

 private:
  Engine::Handle<UI::Button> _btn;
};

namespace {

// One layout serves nearly every test window. The root canvas carries the window's depth, the
// canvases of Inner and Deep show how child orders follow it, and Panel/m_btnQuit is the target
// for path lookups.
const char* kPanel = R"({"name": "P", "layer": 5, "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Canvas"}, {"type": "Raycaster"}],
  "children": [{"name": "Inner", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}]},
               {"name": "Deep", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}]},
               {"name": "Panel", "transform": {"type": "RectTransform"}, "children": [
                  {"name": "m_btnQuit", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"}]}]}]})";

// Layouts by location; asynchronous loads answer a frame later, as the resource module does.
class TestLoader final : public IUIResourceLoader {
 public:
  // Keyed by location, which for these windows is the plain class name. A missing key stands for a
  // layout that does not exist.
  std::map<std::string, std::string> Layouts;
  int AsyncDelayFrames = 1;

  // The object is built straight into the current world under the given parent, so it counts among
  // the world's objects as soon as this returns. The ".json" name is only a label for the parser;
  // no file is read.
  Engine::SceneObject* LoadSceneObject(const std::string& location, Engine::Transform* parent,
                                       const std::string&) override {
    auto it = Layouts.find(location);
    if (it == Layouts.end()) return nullptr;
    auto doc = Engine::SceneLoader::Parse(it->second, location + ".json");
    return &Engine::World::Current().Loader().BuildObject(doc, *doc, location + ".json", "", parent, nullptr);
  }
  // The strings are taken by value because the coroutine outlives the call that started it, and
  // references to a caller's temporaries would dangle after the first await.
  Async::Task<Engine::Handle<Engine::SceneObject>> LoadSceneObjectAsync(std::string location, Engine::Transform* parent,
                                                                        Async::CancellationToken token,
                                                                        std::string pkg) override {
    // Waits one frame per count before building anything, so a test can close the window in
    // between. With a count of 0 the layout would be built without waiting.
    for (int i = 0; i < AsyncDelayFrames; ++i) co_await Async::NextFrame(token);
    co_return Engine::Handle<Engine::SceneObject>(LoadSceneObject(location, parent, pkg));
  }
};

class UIModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gUiJournal.clear();
    // The component types must be known before a layout naming Canvas or CanvasScaler is built.
    UI::RegisterUITypes();
    auto doc = Engine::SceneLoader::Parse(R"({"name": "UIRoot", "children": [{"name": "UICanvas",
      "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}]}]})",
                                          "root.json");
    app.World().Loader().BuildObject(doc, *doc, "root.json", "", nullptr, nullptr);
    Ui();  // made now, with the root in place
    loader = std::make_shared<TestLoader>();
    // UiMissingWin is absent from this list and relies on that. A new test window needs its class
    // name added here, or its layout will not be found.
    for (const char* name : {"UiWinA", "UiWinB", "UiWinSub", "UiTopWin", "UiSystemWin", "UiFullWin", "UiQuickHideWin",
                             "UiOpenerWin", "UiCounterWin", "Widget", "UiIconsWin", "UiReleaserWin",
                             "UiSelfClosingWin", "UiTypoWin", "PlainWidget"})
      loader->Layouts[name] = kPanel;
    loader->Layouts["UiNoCanvasWin"] = R"({"name": "x", "transform": {"type": "RectTransform"}})";
    // The loader is held in a static member, so it is set anew for each test, before the first
    // window is shown.
    UIModule::Resource = loader;
  }
  // Runs before the fixture's members are destroyed, so the windows are torn down while the
  // application and its world still exist.
  void TearDown() override { SingletonSystem::Release(); }

  UIModule& Ui() { return UIModule::Instance(); }
  // Gives null when no window of that class is open. The cast is unchecked and rests on the
  // qualified name belonging to T.
  template <class T>
  T* Window() {
    return static_cast<T*>(Ui().GetWindow(WindowType::Of<T>().QualifiedName));
  }
  // Matches whole entries: "UiWinA.OnRefresh" does not count "UiWinA.OnRefresh again".
  size_t Count(const std::string& entry) { return std::count(gUiJournal.begin(), gUiJournal.end(), entry); }

  Testing::TestApp app;
  std::shared_ptr<TestLoader> loader;
};

}  // namespace

TEST_F(UIModuleTest, DepthsPerLayerAndReSortingOnReShow) {
  Ui().ShowUI<UiWinA>();
  Ui().ShowUI<UiWinB>();
  Ui().ShowUI<UiTopWin>();
  Ui().ShowUI<UiSystemWin>();
  // The default layer starts at 2000, Top at 4000 and System at 8000. Windows in one layer are 100
  // apart, so the second one gets 2100.
  EXPECT_EQ(Window<UiWinA>()->Depth(), 2000);
  EXPECT_EQ(Window<UiWinB>()->Depth(), 2100);
  EXPECT_EQ(Window<UiTopWin>()->Depth(), 4000);
  EXPECT_EQ(Window<UiSystemWin>()->Depth(), 8000);
  // Child canvases follow in steps of 5.
  auto* inner = Window<UiWinA>()->rootTransform()->Find("Inner")->GetSceneObject().GetComponent<UI::Canvas>();
  auto* deep = Window<UiWinA>()->rootTransform()->Find("Deep")->GetSceneObject().GetComponent<UI::Canvas>();
  EXPECT_EQ(inner->SortingOrder(), 2005);
  EXPECT_EQ(deep->SortingOrder(), 2010);

  UIWindow* first = Window<UiWinA>();
  // Showing an open window again moves it to the top of its layer. B drops to the first slot,
  // 2000, and A takes 2100; only OnRefresh runs again, not OnCreate.
  Ui().ShowUI<UiWinA>(UserDataList{std::string("again")});
  EXPECT_EQ(Window<UiWinA>(), first) << "re-show keeps the same window";
  EXPECT_EQ(Window<UiWinB>()->Depth(), 2000);
  EXPECT_EQ(Window<UiWinA>()->Depth(), 2100);
  EXPECT_EQ(Count("UiWinA.OnCreate"), 1u);
  EXPECT_EQ(Count("UiWinA.OnRefresh again"), 1u);
  // A Top window shown now goes below the System window in the stack.
  Ui().CloseUI<UiTopWin>();
  Ui().ShowUI<UiTopWin>();
  // The stack runs from bottom to top: the System window is last, and the reopened Top window
  // belongs just before it.
  auto stack = Ui().Stack();
  EXPECT_EQ(stack[stack.size() - 2], Window<UiTopWin>());
  // Given a layer without windows, the result is an empty string; without an argument, the whole
  // stack is searched.
  EXPECT_EQ(Ui().GetTopWindow(3), "");
  EXPECT_EQ(Ui().GetTopWindow(), "GameLogic.UiSystemWin");
}

TEST_F(UIModuleTest, PreparedFullScreenWindowCoversEverythingBelowUntilHidden) {
  Ui().ShowUI<UiWinA>();
  Ui().ShowUIAsync<UiFullWin>();
  EXPECT_TRUE(Window<UiWinA>()->Visible()) << "a loading full-screen window covers nothing yet";
  app.Step(2);
  EXPECT_FALSE(Window<UiWinA>()->Visible());
  EXPECT_FALSE(Window<UiWinA>()->Interactable());
  EXPECT_TRUE(Window<UiFullWin>()->Visible());
  Ui().HideUI<UiFullWin>();
  EXPECT_TRUE(Window<UiWinA>()->Visible());
  EXPECT_TRUE(Window<UiWinA>()->Interactable());
  // One entry for each real change: the first show of a window writes no "Shown", and the cover
  // and its removal write one entry apiece.
  EXPECT_EQ(Count("UiWinA.Hidden"), 1u);
  EXPECT_EQ(Count("UiWinA.Shown"), 1u);
}

TEST_F(UIModuleTest, HideClosesAfterTenSecondsOfGameTimeUnlessShownAgain) {
  Ui().ShowUI<UiWinA>();
  UIWindow* a = Window<UiWinA>();
  Ui().HideUI<UiWinA>();
  EXPECT_TRUE(a->IsHide());
  EXPECT_FALSE(a->Visible());
  // A positive id means that a close is pending; 0 means that none is.
  EXPECT_GT(a->HideTimerId, 0);
  app.StepSeconds(9.9);
  ASSERT_TRUE(Ui().HasWindow<UiWinA>());
  Ui().ShowUI<UiWinA>();
  EXPECT_EQ(Window<UiWinA>(), a);
  EXPECT_FALSE(a->IsHide());
  EXPECT_EQ(a->HideTimerId, 0);
  // 9.9 and 1.0 seconds make 10.9 since the hide, so a timer that had not been cancelled would
  // have fired by now.
  app.StepSeconds(1.0);
  EXPECT_TRUE(Ui().HasWindow<UiWinA>()) << "the re-show cancelled the close";

  Ui().HideUI<UiWinA>();
  // At half speed 10.0 seconds of stepping are 5 seconds of game time. The next 10.1 bring it to
  // 10.05, just past the ten-second limit.
  Engine::Time::SetTimeScale(0.5f);
  app.StepSeconds(10.0);
  EXPECT_TRUE(Ui().HasWindow<UiWinA>()) << "game time, not wall time";
  app.StepSeconds(10.1);
  EXPECT_FALSE(Ui().HasWindow<UiWinA>());

  Ui().ShowUI<UiQuickHideWin>();
  Ui().HideUI<UiQuickHideWin>();
  EXPECT_FALSE(Ui().HasWindow<UiQuickHideWin>()) << "hide-to-close 0 closes at once";
}

TEST_F(UIModuleTest, ReShowWhileLoadingPreparesOnceWithTheLatestUserData) {
  Ui().ShowUIAsync<UiWinA>(UserDataList{std::string("first")});
  // The synchronous show joins the load already under way instead of starting a second one. It
  // only replaces the user data, so the window is still unprepared when the call returns.
  Ui().ShowUI<UiWinA>(UserDataList{std::string("second")});
  EXPECT_FALSE(Window<UiWinA>()->IsPrepare());
  EXPECT_TRUE(Ui().IsAnyLoading());
  app.Step(2);
  EXPECT_EQ(Count("UiWinA.OnCreate"), 1u);
  EXPECT_EQ(Count("UiWinA.OnRefresh second"), 1u);
  EXPECT_EQ(Count("UiWinA.OnRefresh first"), 0u);
  EXPECT_FALSE(Ui().IsAnyLoading());
  EXPECT_EQ(std::any_cast<std::string>(Window<UiWinA>()->UserData()), "second");
}

TEST_F(UIModuleTest, AWindowClosedWhileItsLayoutLoadsDiscardsTheLayout) {
  Ui().ShowUIAsync<UiWinA>();
  // Counted after the load has started but before its layout exists, so an equal count later means
  // that the late layout was removed again.
  size_t objects = app.World().ObjectCount();
  Ui().CloseUI<UiWinA>();
  // Disposal is reported even for a window that was never created, so OnDispose cannot assume that
  // OnCreate has run.
  EXPECT_EQ(Count("UiWinA.OnDispose"), 1u);
  app.Step(3);
  EXPECT_EQ(Count("UiWinA.OnCreate"), 0u);
  EXPECT_EQ(app.World().ObjectCount(), objects) << "the late layout was destroyed";
  EXPECT_FALSE(Ui().HasWindow<UiWinA>());
}

// The walk goes from the bottom of the stack upwards, so the opener, shown first, is updated
// before the counter. Its change to the stack costs the counter one update, which resumes in the
// next frame.
TEST_F(UIModuleTest, ThePerFrameWalkStopsWhenAWindowOpensAnother) {
  Ui().ShowUI<UiOpenerWin>();
  Ui().ShowUI<UiCounterWin>();
  app.Step();
  EXPECT_EQ(Window<UiOpenerWin>()->Updates, 1);
  EXPECT_EQ(Window<UiCounterWin>()->Updates, 0) << "the walk ended when the stack changed";
  app.Step();
  EXPECT_EQ(Window<UiCounterWin>()->Updates, 1);
}

TEST_F(UIModuleTest, CloseAllWithOutKeepsExactlyTheGivenClass) {
  Ui().ShowUI<UiWinA>();
  Ui().ShowUI<UiWinSub>();
  Ui().ShowUI<UiSystemWin>();
  int depth = Window<UiWinA>()->Depth();
  Ui().CloseAllWithOut<UiWinA>();
  EXPECT_TRUE(Ui().HasWindow<UiWinA>());
  EXPECT_FALSE(Ui().HasWindow<UiWinSub>()) << "a subclass does not match";
  EXPECT_FALSE(Ui().HasWindow<UiSystemWin>());
  // The kept window was already the lowest of its layer, so removing those above leaves its depth
  // alone.
  EXPECT_EQ(Window<UiWinA>()->Depth(), depth);
}

TEST_F(UIModuleTest, WidgetsWithoutAnUpdateOfTheirOwnAreSkippedOnceTheListIsCached) {
  Ui().ShowUI<UiCounterWin>();
  auto* win = Window<UiCounterWin>();
  int calls = 0;
  auto w = win->CreateWidget<CountingWidget>("Panel");
  ASSERT_TRUE(w);
  w->Calls = &calls;
  // A widget is named after its class, not after the "Panel" object it is bound to.
  EXPECT_EQ(w->name(), "CountingWidget");
  app.Step();
  EXPECT_EQ(calls, 1);
  // The first step called the widget once and learned that it wants no updates, so these three add
  // nothing. The window itself reaches 1 + 3 = 4.
  app.Step(3);
  EXPECT_EQ(calls, 1) << "not called once it answered that it needs no updates";
  EXPECT_EQ(win->Updates, 4) << "a window's own update runs every frame";
  win->CreateWidget<PlainWidget>("Panel/m_btnQuit");
  app.Step();
  EXPECT_EQ(calls, 2) << "adding a widget below the same parent rebuilt the list";
  EXPECT_FALSE(win->CreateWidget<PlainWidget>("Panel/m_btnNope")) << "a path that finds nothing yields none";
  EXPECT_NE(win->FindChildComponent<UI::Button>("Panel/m_btnQuit"), nullptr);
  EXPECT_EQ(win->FindChildComponent<UI::Button>("Panel/m_btnQiut"), nullptr);

  // Destroy detaches; OnDestroyWidget alone does not.
  auto plain = win->ListChild().back();
  plain->OnDestroyWidget();
  // The two children are the counting widget and the plain one; the creation that failed on a bad
  // path added none.
  EXPECT_EQ(win->ListChild().size(), 2u);
  plain->Destroy();
  EXPECT_EQ(win->ListChild().size(), 1u);
}

TEST_F(UIModuleTest, ChildCanvasesOfAWidgetAreRebasedOnTheParentCanvas) {
  Ui().ShowUI<UiWinA>();
  Ui().ShowUI<UiWinB>();
  auto* b = Window<UiWinB>();
  ASSERT_EQ(b->Depth(), 2100);
  auto widgetLayout = Engine::SceneLoader::Parse(R"({"name": "W", "transform": {"type": "RectTransform"},
      "components": [{"type": "Canvas", "sortingOrder": 205}],
      "children": [{"name": "C", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas", "sortingOrder": 7}]}]})",
                                                 "w.json");
  auto& obj = app.World().Loader().BuildObject(widgetLayout, *widgetLayout, "w.json", "", b->rootTransform(), nullptr);
  auto w = b->CreateWidget<PlainWidget>(&obj);
  ASSERT_TRUE(w);
  // The parent's depth of 2100 is the base. The widget's own 205 contributes only its 5, giving
  // 2105, while the child's 7 is kept whole, giving 2107.
  EXPECT_EQ(obj.GetComponent<UI::Canvas>()->SortingOrder(), 2105);
  EXPECT_EQ(obj.GetTransform().GetChild(0)->GetSceneObject().GetComponent<UI::Canvas>()->SortingOrder(), 2107);
}

TEST_F(UIModuleTest, AsyncAdjustIconNumSpreadsCreationOverFrames) {
  Ui().ShowUI<UiWinA>();
  auto* win = Window<UiWinA>();
  auto templDoc = Engine::SceneLoader::Parse(R"({"name": "Icon", "transform": {"type": "RectTransform"}})", "icon.json");
  auto& templ = app.World().Loader().BuildObject(templDoc, *templDoc, "icon.json", "", win->rootTransform(), nullptr);
  UIBase::WidgetList<PlainWidget> list;
  std::vector<int> indices;
  // The first five icons are made inside the call, and each later frame adds up to five more: 5,
  // 10, then 12.
  win->AsyncAdjustIconNum<PlainWidget>(&list, 12, win->rootTransform(), &templ, "", 5,
                                       [&](std::shared_ptr<PlainWidget>, int i) { indices.push_back(i); });
  EXPECT_EQ(list.size(), 5u);
  app.Step();
  EXPECT_EQ(list.size(), 10u);
  app.Step();
  EXPECT_EQ(list.size(), 12u);
  indices.clear();
  // Shrinking from 12 to 4 needs no extra frame. The callback runs again for the icons that stay,
  // so they can be refilled with new data.
  win->AsyncAdjustIconNum<PlainWidget>(&list, 4, win->rootTransform(), &templ, "", 5,
                                       [&](std::shared_ptr<PlainWidget>, int i) { indices.push_back(i); });
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(win->ListChild().size(), 4u) << "the last 8 were torn down and detached";
}

TEST_F(UIModuleTest, AWindowWhoseSetUpThrowsIsClosedAndTheErrorNamesWindowAndPath) {
  Testing::LogCapture log;
  // Taken before either window is shown, so one comparison at the end covers both failed layouts.
  size_t objects = app.World().ObjectCount();
  Ui().ShowUI<UiNoCanvasWin>();
  // The module catches the set-up error, logs it and closes the window, so the caller of ShowUI
  // sees no exception.
  EXPECT_TRUE(log.Contains("Window GameLogic.UiNoCanvasWin could not be set up: Not found Canvas in panel GameLogic.UiNoCanvasWin"));
  EXPECT_EQ(Count("UiNoCanvasWin.OnDispose"), 1u);
  EXPECT_FALSE(Ui().HasWindow<UiNoCanvasWin>()) << "not left half-built in the stack";

  log.Clear();
  Ui().ShowUI<UiTypoWin>();
  EXPECT_TRUE(log.Contains("GameLogic.UiTypoWin: no UI.Button at \"Panel/m_btnQiut\""));
  EXPECT_TRUE(log.Contains("Window GameLogic.UiTypoWin could not be set up: This handle was never set to an object "
                           "(no UI.Button at \"Panel/m_btnQiut\")"));
  EXPECT_FALSE(Ui().HasWindow<UiTypoWin>());
  // Gives the destruction of both layouts a frame to complete before the objects are counted.
  app.Step();
  EXPECT_EQ(app.World().ObjectCount(), objects) << "both layouts were destroyed";
}

TEST_F(UIModuleTest, AMissingLayoutLeavesTheWindowUnloadedAndAwaitersGiveUpAfterSixtySeconds) {
  UIWindow* got = nullptr;
  bool done = false;
  // A coroutine lambda reads its captures from the closure object, so the closure must stay alive
  // until the coroutine has finished.
  auto waiter = [&]() -> Async::Task<void> {
    got = co_await Ui().ShowUIAsyncAwait<UiMissingWin>();
    done = true;
  };
  waiter().Forget();
  app.StepSeconds(59.5);
  EXPECT_FALSE(done);
  EXPECT_TRUE(Ui().IsAnyLoading());
  // 59.5 and 1.0 make 60.5 seconds, just past the limit.
  app.StepSeconds(1.0);
  EXPECT_TRUE(done);
  // After a timeout the awaiter still gets the window, not null, and has to ask IsLoadDone. Null
  // is the answer for a window closed during its load.
  ASSERT_NE(got, nullptr);
  EXPECT_FALSE(got->IsLoadDone());
}

TEST_F(UIModuleTest, UserDataAndUnknownWindowClasses) {
  Ui().ShowUI<UiWinA>();
  EXPECT_FALSE(Window<UiWinA>()->UserData().has_value());
  // The text is wrapped in std::string because std::any keeps the exact type: a bare literal would
  // be stored as a character pointer, and the any_cast below would throw.
  Ui().ShowUI<UiWinA>(UserDataList{std::string("text"), 42});
  EXPECT_EQ(std::any_cast<std::string>(Window<UiWinA>()->UserData()), "text");
  EXPECT_EQ(Window<UiWinA>()->UserDatas().size(), 2u);
  try {
    // The class is a widget, so no window can be made from it. This error reaches the caller
    // directly, unlike a failure in a window's set-up, which is only logged.
    Ui().ShowUI(WindowType::Of<CountingWidget>());
    ADD_FAILURE();
  } catch (const UIException& e) {
    EXPECT_STREQ(e.what(), "Window GameLogic.CountingWidget create instance failed.");
  }
}

TEST(UIModuleNoRootTest, WithoutAUIRootEveryShowFailsCleanly) {
  Testing::TestApp app;
  Testing::LogCapture log;
  // The first access creates the module, and creating it is what looks for the root and logs the
  // fatal entry.
  UIModule::Instance();
  ASSERT_EQ(log.Count("UIRoot not found !"), 1u);
  EXPECT_EQ(log.Entries()[0].Level, Core::LogLevel::Fatal);
  UIModule::Instance().ShowUI<UiWinA>();
  app.Step();
  auto* w = UIModule::Instance().GetWindow("GameLogic.UiWinA");
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->IsPrepare());
  EXPECT_GE(log.CountAtLevel(Core::LogLevel::Error), 1u);
  SingletonSystem::Release();
}

// Each case below was a use-after-free under the asan preset.
TEST_F(UIModuleTest, AsyncIconFillingStopsWhenItsWindowIsClosedBetweenFrames) {
  // Covers both ways of making icons: cloning a template object, and loading each layout by its
  // location.
  for (bool fromTemplate : {true, false}) {
    Ui().ShowUI<UiIconsWin>();
    auto* win = Window<UiIconsWin>();
    auto templDoc = Engine::SceneLoader::Parse(R"({"name": "Icon", "transform": {"type": "RectTransform"}})", "icon.json");
    auto& templ = app.World().Loader().BuildObject(templDoc, *templDoc, "icon.json", "", win->rootTransform(), nullptr);
    // Twelve icons at five per frame cannot finish within this call, so the filling is still
    // pending, with a pointer to the window's own list, when the window closes.
    win->AsyncAdjustIconNum<PlainWidget>(&win->Icons, 12, win->rootTransform(), fromTemplate ? &templ : nullptr,
                                         "PlainWidget", 5);
    Ui().CloseUI<UiIconsWin>();
    app.Step(6);
    EXPECT_FALSE(Ui().HasWindow<UiIconsWin>());
  }
  size_t objects = app.World().ObjectCount();
  app.Step(3);
  EXPECT_EQ(app.World().ObjectCount(), objects) << "no icon was made after the window closed";
}

TEST_F(UIModuleTest, AWidgetLoadFinishingAfterItsWindowClosedBindsToNothing) {
  Ui().ShowUI<UiWinA>();
  size_t objects = app.World().ObjectCount();
  bool done = false;
  // Starts as a real widget, so that null afterwards proves the awaited result was assigned.
  std::shared_ptr<PlainWidget> got = std::make_shared<PlainWidget>();
  auto load = [&](UIWindow* w) -> Async::Task<void> {
    auto create = w->CreateWidgetByPathAsync<PlainWidget>(w->rootTransform(), "PlainWidget");
    got = co_await std::move(create);
    done = true;
  };
  load(Window<UiWinA>()).Forget();
  // The load answers in the next frame's tasks: after the close, before that frame ends.
  Ui().CloseUI<UiWinA>();
  app.Step(2);
  EXPECT_TRUE(done);
  EXPECT_EQ(got, nullptr);
  // The count was taken with the window's layout in place, so it must fall below that, not merely
  // return to it.
  EXPECT_LT(app.World().ObjectCount(), objects) << "the late widget layout went with the window";
}

TEST_F(UIModuleTest, AWindowReleasingTheModuleFromItsUpdateEndsTheWalk) {
  Ui().ShowUI<UiReleaserWin>();
  Ui().ShowUI<UiCounterWin>();
  app.Step();
  // IsValid only asks. Calling Instance here would create a fresh module and hide the result.
  EXPECT_FALSE(UIModule::IsValid());
}

TEST_F(UIModuleTest, AwaitersOfAWindowClosedDuringItsLoadGetNone) {
  // The value 1 is a marker that is never dereferenced: it tells an answer of null from a variable
  // that was never written.
  UIWindow* shown = reinterpret_cast<UIWindow*>(1);
  UIWindow* got = reinterpret_cast<UIWindow*>(1);
  bool shownDone = false, gotDone = false, calledBack = false;
  auto show = [&]() -> Async::Task<void> {
    shown = co_await Ui().ShowUIAsyncAwait<UiWinA>();
    shownDone = true;
  };
  auto get = [&]() -> Async::Task<void> {
    got = co_await Ui().GetUIAsyncAwait<UiWinA>();
    gotDone = true;
  };
  // Five frames keep the load running when the window is closed after a single step.
  loader->AsyncDelayFrames = 5;
  show().Forget();
  get().Forget();
  Ui().GetUIAsync<UiWinA>([&](UiWinA*) { calledBack = true; });
  app.Step();
  Ui().CloseUI<UiWinA>();
  app.Step(2);
  EXPECT_TRUE(shownDone) << "no 60-second wait for a closed window";
  EXPECT_TRUE(gotDone);
  EXPECT_EQ(shown, nullptr);
  EXPECT_EQ(got, nullptr);
  // Steps past the five-frame delay, so even the late arrival of the layout does not trigger the
  // callback.
  app.Step(6);
  EXPECT_FALSE(calledBack);
}

TEST_F(UIModuleTest, AWindowKeepsItsOwnCopyOfTheTypeItWasShownWith) {
  {
    // The copy ends with the block, long before the hide timer fires, so the window and its timer
    // must not refer to it.
    WindowType copy = WindowType::Of<UiWinA>();
    Ui().ShowUI(copy);
    Ui().HideUI(copy);
  }
  ASSERT_TRUE(Ui().HasWindow<UiWinA>());
  EXPECT_EQ(Window<UiWinA>()->GetWindowType().SimpleName, "UiWinA");
  app.StepSeconds(10.1);
  EXPECT_FALSE(Ui().HasWindow<UiWinA>()) << "the hide timer closed it by its own copy";
}

TEST_F(UIModuleTest, AWindowClosingItselfFromItsClickHandlerLivesUntilTheFrameEnds) {
  Ui().ShowUI<UiSelfClosingWin>();
  auto* win = Window<UiSelfClosingWin>();
  // A weak pointer observes the window's lifetime without extending it.
  std::weak_ptr<void> life = win->LifeToken();
  win->FindChildComponent<UI::Button>("Panel/m_btnQuit")->OnClick.Invoke();
  EXPECT_EQ(win->SeenAfterClose, "UiSelfClosingWin torn down");
  EXPECT_FALSE(Ui().HasWindow<UiSelfClosingWin>());
  EXPECT_FALSE(life.expired()) << "freed only at the end of the frame";
  app.Step();
  EXPECT_TRUE(life.expired());
}

TEST_F(UIModuleTest, AWidgetDestroyingItselfIsFreedAtTheEndOfTheFrame) {
  Ui().ShowUI<UiWinA>();
  // The returned shared pointer is dropped at once, so from here on only the UI's own references
  // keep the widget alive.
  std::weak_ptr<PlainWidget> widget = Window<UiWinA>()->CreateWidget<PlainWidget>("Panel");
  ASSERT_FALSE(widget.expired());
  widget.lock()->Destroy();
  EXPECT_FALSE(widget.expired());
  EXPECT_TRUE(widget.lock()->IsTornDown());
  app.Step();
  EXPECT_TRUE(widget.expired());
}

TEST(HandleTest, TheMessageTellsANeverSetHandleFromADestroyedOne) {
  Testing::TestApp app;
  Engine::Handle<Engine::SceneObject> never;
  try {
    (void)never->Name();
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "This handle was never set to an object");
  }
  Engine::SceneObject& o = Engine::SceneObject::Create("x");
  Engine::Handle<Engine::SceneObject> gone(o);
  // Destroys the object on the spot instead of at the end of a frame, so the handle is stale on
  // the next line.
  app.World().DestroyImmediate(o);
  try {
    (void)gone->Name();
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "The object behind this handle has been destroyed");
  }
}

}  // namespace GameLogic
