/*
 * Exercises the object world: life-cycle callbacks, handles, lookup by path, JSON templates, scene
 * loads and the timing profile of a frame. Probe components write their callbacks to a journal
 * owned by the fixture and reached through a global pointer, so tests can compare the exact order
 * of calls. Frames pass only when a test steps the application, which lets it look at deferred
 * work before and after it happens. Component types are registered in set-up, before any JSON that
 * names them is built.
 */
#include "Platform/Engine/Application.h"
#include "Platform/Engine/ComponentRegistry.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Prefab.h"
#include "Platform/Engine/SceneLoader.h"
#include "Platform/Engine/World.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <time.h>

using namespace Engine;

namespace {

// Records its life cycle into a shared journal.
std::vector<std::string>* gJournal = nullptr;

// Writes "label:callback" for each event except Update, which only counts; stepping many frames
// therefore leaves the last journal entry readable as the last change of state.
class Probe : public Component {
 public:
  std::string Label = "p";
  int Updates = 0;
  // The present label doubles as the fallback, so JSON without the field keeps "p". Fields are
  // read before Awake, which is why the journal of a built object already shows the label from its
  // JSON.
  void Deserialize(FieldReader& f) override { Label = f.String("label", Label); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { ++Updates; }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) {
    // Outside a WorldTest there is no journal, and the event is dropped.
    if (gJournal) gJournal->push_back(Label + ":" + what);
  }
};

// Overrides no callback, so it stands for a component the world has nothing to call on.
class Inert : public Component {};

// A component that points at another object of its file.
class Pointer : public Component {
 public:
  Handle<SceneObject> Target;
  void Deserialize(FieldReader& f) override {
    // The target arrives through a callback instead of a return value. It may be an object that
    // stands later in the JSON, such as a child listed after the components.
    f.Ref("target", [this](SceneObject& o) { Target = &o; });
  }
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gJournal = &journal;
    // These are the names used as "type" in the JSON below. Inert is only added from code and so
    // needs no name.
    ComponentRegistry::Register<Probe>("Probe");
    ComponentRegistry::Register<Pointer>("Pointer");
  }
  // Cleared before the members are destroyed, so probes that go down with the application write
  // nothing.
  void TearDown() override { gJournal = nullptr; }
  Engine::World& World() { return app.World(); }

  // Declared before the application and therefore destroyed after it.
  std::vector<std::string> journal;
  Testing::TestApp app;
};

// Builds a template from JSON text as the loader would read it from a file.
SceneObject& Build(World& world, const std::string& text, Transform* parent = nullptr) {
  // "inline.json" is no file on disk, just the name a LoadError will report. Errors from parsing
  // and from building both go through to the caller.
  auto doc = SceneLoader::Parse(text, "inline.json");
  return world.Loader().BuildObject(doc, *doc, "inline.json", "", parent, nullptr);
}

}  // namespace

TEST_F(WorldTest, LifeCycleRunsInOrderAndStartPrecedesFirstUpdate) {
  SceneObject& o = SceneObject::Create("o");
  Probe& p = o.AddComponent<Probe>();
  // Awake and OnEnable have already run inside AddComponent, before any frame. Start waits for the
  // first step, which then also gives the first Update.
  EXPECT_EQ(journal, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
  app.Step();
  EXPECT_EQ(journal.back(), "p:Start");
  EXPECT_EQ(p.Updates, 1);
  o.SetActive(false);
  app.Step(3);
  EXPECT_EQ(p.Updates, 1) << "inactive objects get no updates";
  EXPECT_EQ(journal.back(), "p:OnDisable");
  o.SetActive(true);
  app.Step();
  EXPECT_EQ(p.Updates, 2);
  // Destroy only schedules the removal: the handle still reads as alive until the next step has
  // run, and OnDestroy comes with it.
  World().Destroy(o);
  EXPECT_TRUE(Handle<SceneObject>(&o).IsAlive()) << "deferred destruction frees at the end of the frame";
  app.Step();
  EXPECT_EQ(journal.back(), "p:OnDestroy");
}

TEST_F(WorldTest, AwakeWaitsForFirstActivationAndComponentsWithoutUpdateAreNotListed) {
  SceneObject& parent = SceneObject::Create("parent");
  // Switched off before the child exists, so the child's components are added to an object that is
  // inactive in the hierarchy.
  parent.SetActive(false);
  SceneObject& child = SceneObject::Create("child", &parent.GetTransform());
  child.AddComponent<Probe>();
  child.AddComponent<Inert>();
  EXPECT_TRUE(journal.empty()) << "no Awake under an inactive parent";
  EXPECT_FALSE(child.ActiveInHierarchy());
  parent.SetActive(true);
  // Turning the parent on runs the child's outstanding Awake and then OnEnable at once, with no
  // step in between.
  EXPECT_EQ(journal, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
}

TEST_F(WorldTest, StaleHandlesReadAsEmptyAfterDestruction) {
  SceneObject& o = SceneObject::Create("o");
  Handle<SceneObject> h(&o);
  Handle<Probe> hp(&o.AddComponent<Probe>());
  Handle<Transform> ht(&o.GetTransform());
  // Unlike Destroy this needs no step, and the handles to the component and the transform die
  // together with their object.
  World().DestroyImmediate(o);
  EXPECT_FALSE(h.IsAlive());
  EXPECT_FALSE(hp.IsAlive());
  EXPECT_FALSE(ht.IsAlive());
  // Following a dead handle throws instead of reaching into freed memory.
  EXPECT_THROW(h->Name(), MissingReferenceError);
  // A new object reusing the slot does not revive the old handle.
  SceneObject& other = SceneObject::Create("other");
  EXPECT_FALSE(h.IsAlive());
  EXPECT_TRUE(Handle<SceneObject>(&other).IsAlive());
}

TEST_F(WorldTest, DestroyingAParentTakesItsSubtreeAndNotifiesListeners) {
  SceneObject& a = SceneObject::Create("a");
  SceneObject& b = SceneObject::Create("b", &a.GetTransform());
  SceneObject& c = SceneObject::Create("c", &b.GetTransform());
  int notified = 0;
  // The listener hangs on the grandchild while only the topmost object is destroyed, so it fires
  // only if destruction reaches down both levels. The count below drops by 3 for a, b and c.
  c.AddDestroyListener([&] { ++notified; });
  Handle<SceneObject> hc(&c);
  size_t before = World().ObjectCount();
  World().Destroy(a);
  app.Step();
  EXPECT_FALSE(hc.IsAlive());
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(World().ObjectCount(), before - 3);
}

TEST_F(WorldTest, FindByPathAndRootLookup) {
  SceneObject& root = SceneObject::Create("UIRoot");
  SceneObject& canvas = SceneObject::Create("Canvas", &root.GetTransform());
  SceneObject& panel = SceneObject::Create("Panel", &canvas.GetTransform());
  EXPECT_EQ(World().Find("/UIRoot"), &root);
  EXPECT_EQ(World().Find("/UIRoot/Canvas/Panel"), &panel);
  // A search from a transform is relative to it: the path starts at its children and leaves out
  // its own name.
  EXPECT_EQ(root.GetTransform().Find("Canvas/Panel"), &panel.GetTransform());
  EXPECT_EQ(root.GetTransform().Find("Canvas/Missing"), nullptr);
  EXPECT_EQ(World().Find("/Canvas"), nullptr) << "'/Name' finds root objects only";
  // A bare name without a slash is found at any depth; Panel sits two levels down.
  EXPECT_EQ(World().Find("Panel"), &panel);
}

TEST_F(WorldTest, TemplateCopiesResolveReferencesAndRunLifeCycleOnce) {
  const std::string text = R"({
    "name": "Room", "position": [1, 2, 0],
    "components": [{"type": "Probe", "label": "room"}, {"type": "Pointer", "target": "Tail"}],
    "children": [{"name": "Tail", "components": [{"type": "Probe", "label": "tail"}]}]
  })";
  SceneObject& room = Build(World(), text);
  EXPECT_EQ(room.GetTransform().Position(), Core::Vector3(1, 2, 0));
  auto* pointer = room.GetComponent<Pointer>();
  ASSERT_NE(pointer, nullptr);
  // Pointer names "Tail" although that child comes after the components in the JSON, so the
  // reference has to reach an object further down the text.
  EXPECT_EQ(pointer->Target.Get(), &room.GetTransform().GetChild(0)->GetSceneObject());
  // The parent gets both of its callbacks before the child gets any. The whole list is compared,
  // so a second Awake would fail as well.
  EXPECT_EQ(journal, (std::vector<std::string>{"room:Awake", "room:OnEnable", "tail:Awake", "tail:OnEnable"}));

  SceneObject& copy = World().Instantiate(room);
  EXPECT_NE(&copy, &room);
  EXPECT_EQ(copy.GetComponent<Pointer>()->Target.Get(), &copy.GetTransform().GetChild(0)->GetSceneObject())
      << "a copy's references point into the copy";
}

TEST_F(WorldTest, MalformedTemplatesNameFilePathAndExpectationAndLeaveNothingBehind) {
  // Each row breaks one rule. The path is a JSON pointer to the offending value:
  // /children/0/components/0/type is the type of the first component of the first child. A missing
  // field is reported at the place it would have had.
  struct Case {
    const char* json;
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"position": [0, 0, 0]})", "/name", "the object's name"},
      {R"({"name": "a", "children": [{"name": "b", "components": [{"type": "Nope"}]}]})",
       "/children/0/components/0/type", "a known component type"},
      {R"({"name": "a", "components": [{"type": "Probe", "label": 5}]})", "/components/0/label", "a string"},
      {R"({"name": "a", "components": [{"type": "Probe", "lable": "x"}]})", "/components/0/lable", "a known field"},
      {R"({"name": "a", "layer": 40})", "/layer", "a render layer"},
      {R"({"name": "a", "components": [{"type": "Pointer", "target": "Nowhere"}]})", "/components/0/target",
       "a path to an object"},
  };
  for (const auto& c : cases) {
    // The count must be the same after the failure, so whatever a failed build had made by then
    // has to be taken away again.
    size_t before = World().ObjectCount();
    try {
      Build(World(), c.json);
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const LoadError& e) {
      EXPECT_EQ(e.File(), "inline.json");
      EXPECT_EQ(e.JsonPath(), c.path) << c.json;
      // Matched as a part of the message, so the wording around it is free to change.
      EXPECT_NE(e.Expected().find(c.expected), std::string::npos) << e.what();
    }
    EXPECT_EQ(World().ObjectCount(), before) << "half-made objects stay behind for " << c.json;
  }
  // The journal covers all rows together: not even a valid component next to the error may have
  // woken up.
  EXPECT_TRUE(journal.empty()) << "no life cycle ran for a failed load";
  // Text that is not JSON fails in Parse, before there is anything to build, and the error carries
  // the name given there.
  try {
    SceneLoader::Parse("{\"name\": ", "broken.json");
    ADD_FAILURE();
  } catch (const LoadError& e) {
    EXPECT_EQ(e.File(), "broken.json");
    EXPECT_NE(e.Expected().find("valid JSON"), std::string::npos);
  }
}

TEST_F(WorldTest, DeepNestingAndNumbersNoFieldHoldsAreLoadErrors) {
  // Wraps a leaf in the given number of objects, each with a one-entry children array: nested(1)
  // is one "n" holding the leaf.
  auto nested = [](int levels) {
    std::string text, close;
    for (int i = 0; i < levels; ++i) {
      text += R"({"name": "n", "children": [)";
      close += "]}";
    }
    return text + R"({"name": "leaf"})" + close;
  };
  // The path of the object 64 levels below the root. In nested(65) that object still has a
  // children array, and this array is the one refused.
  std::string deepPath;
  for (int i = 0; i < 64; ++i) deepPath += "/children/0";
  struct Case {
    std::string Json, Path, Expected;
  };
  // 1e39 fits a double but not a float, so it parses and fails at its field; 1e400 fits neither
  // and fails in parsing, with an empty path. Cut down to 32 bits, 4294967296 would turn into 0
  // and -4294967295 into 1, both plausible layers, so the range has to be checked on the full
  // number.
  const std::vector<Case> cases = {
      {R"({"name": "a", "position": [1e39, 0, 0]})", "/position", "[x, y, z]"},
      {R"({"name": "a", "layer": 4294967296})", "/layer", "an integer from"},
      {R"({"name": "a", "layer": -4294967295})", "/layer", "an integer from"},
      {nested(65), deepPath + "/children", "at most 64 levels of nested children"},
      {nested(20000), "", "at most 256 nested arrays and objects"},
      {R"({"name": "a", "position": [1e400, 0, 0]})", "", "numbers in range"},
  };
  for (const auto& c : cases) {
    size_t before = World().ObjectCount();
    try {
      Build(World(), c.Json);
      // Shortened because the deepest case is hundreds of thousands of characters long.
      ADD_FAILURE() << "no error for " << c.Json.substr(0, 80);
    } catch (const LoadError& e) {
      EXPECT_EQ(e.JsonPath(), c.Path) << e.what();
      EXPECT_NE(e.Expected().find(c.Expected), std::string::npos) << e.what();
    }
    EXPECT_EQ(World().ObjectCount(), before);
  }
  // The deepest tree accepted: 64 objects, their 64 arrays and the leaf make 129 nested
  // containers, well below the limit of 256.
  EXPECT_NO_THROW(Build(World(), nested(64)));
}

TEST_F(WorldTest, SceneLoadKeepsPersistentObjectsAndReplacesTheRest) {
  Testing::TempDir assets;
  std::filesystem::create_directories(assets.Path() + "/Scenes");
  // A scene called "One" lives in Scenes/One.scene.json. The stream is a temporary, so the file is
  // closed and complete when the statement ends.
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(assets.Path() + "/Scenes/" + name + ".scene.json") << text;
  };
  write("One", R"({"settings": {"fog": {"color": "#FF0000", "start": 5, "end": 20}},
                   "objects": [{"name": "A", "components": [{"type": "Probe", "label": "A"}]}]})");
  write("Two", R"({"objects": [{"name": "B"}]})");
  write("Bad", R"({"objects": [{"name": "C", "components": [{"type": "Missing"}]}]})");
  World().SetAssetSource(std::make_shared<DirectoryAssetSource>(assets.Path()));

  SceneObject& keeper = SceneObject::Create("Keeper");
  // Marked before the first load, since a load clears away the objects that are not.
  World().KeepAcrossSceneLoads(keeper);
  Scene* loaded = nullptr;
  // Only a request: the load happens during the next step, and the callback then receives the
  // scene or the error.
  World().RequestSceneLoad("One", [&](Scene* s, std::exception_ptr) { loaded = s; });
  app.Step();
  ASSERT_NE(loaded, nullptr);
  // The JSON has no switch for fog; giving its settings is enough to turn it on.
  EXPECT_TRUE(loaded->Settings.Fog.Enabled);
  EXPECT_FLOAT_EQ(loaded->Settings.Fog.End, 20);
  EXPECT_NE(World().Find("/A"), nullptr);

  // A null callback is accepted when the caller does not care about the outcome.
  World().RequestSceneLoad("Two", nullptr);
  app.Step();
  EXPECT_EQ(World().Find("/A"), nullptr);
  EXPECT_NE(World().Find("/B"), nullptr);
  EXPECT_NE(World().Find("/Keeper"), nullptr);
  // The replaced scene's objects go through ordinary destruction, callbacks included.
  EXPECT_EQ(journal.back(), "A:OnDestroy");

  std::exception_ptr error;
  // A failed load does not throw out of the step. It hands the exception to the callback, and the
  // half-built object C is not left in the world.
  World().RequestSceneLoad("Bad", [&](Scene*, std::exception_ptr e) { error = e; });
  app.Step();
  ASSERT_TRUE(error);
  EXPECT_EQ(World().Find("/C"), nullptr);
  EXPECT_NE(World().Find("/Keeper"), nullptr);
}

// Where a frame's wall time went (the slowest frame in --stats, the frame trace): a wait in
// a phase is that phase's, work shows as main-thread CPU, and the sections make up the frame.
TEST(FrameProfileTest, SectionsMakeUpTheFrameAndNameWhereItsTimeWent) {
  Testing::TestApp app;
  auto& application = app.App();
  // Sleeping takes wall time but next to no CPU time, whereas the spin in the other hook takes
  // both; the checks below tell them apart by this.
  application.AddHook(FramePhase::Render, [] { std::this_thread::sleep_for(std::chrono::milliseconds(6)); });
  application.AddHook(FramePhase::LateUpdate, [] {
    timespec start{}, now{};
    // The thread's CPU clock is used, not the wall clock, so the loop burns a full 3 ms even if
    // the thread is interrupted. Seconds times 1e3 plus nanoseconds over 1e6 gives milliseconds.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    do clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    while ((now.tv_sec - start.tv_sec) * 1e3 + (now.tv_nsec - start.tv_nsec) / 1e6 < 3.0);
  });
  app.Step(3);
  // Between two frames: the profile is of the frame before.
  std::this_thread::sleep_for(std::chrono::milliseconds(4));
  app.Step();
  const FrameProfile& p = application.LastFrameProfile();
  // Four steps have run, and frames count from 0, so the third one is frame 2. Its profile takes
  // in the 4 ms pause before the fourth step, which is why that pause shows up as pacing.
  EXPECT_EQ(p.Frame, 2u);
  EXPECT_GE(p.SectionMs[FrameProfile::Render], 6.0);
  EXPECT_GE(p.SectionMs[FrameProfile::Late], 3.0);
  EXPECT_GE(p.SectionMs[FrameProfile::Pacing], 4.0);
  EXPECT_GE(p.CpuMs, 3.0);
  // The two sleeps make 6 + 4 = 10 ms without work, so wall time must lead CPU time by more than
  // 9, with 1 ms of slack.
  EXPECT_LT(p.CpuMs, p.WallMs - 9.0) << "waiting is not CPU time";
  double sum = 0;
  for (double ms : p.SectionMs) sum += ms;
  // The sections neither overlap nor leave gaps, so apart from rounding they add up to the whole
  // frame.
  EXPECT_NEAR(sum, p.WallMs, 1e-6);
  EXPECT_STREQ(FrameProfile::SectionName(FrameProfile::Pacing), "pacing");
}
