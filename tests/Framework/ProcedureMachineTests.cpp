// The state-machine module, the procedure setting, the routine runner, the code-module
// registry and the update setting.
#include "Platform/Framework/CodeModules.h"
#include "Platform/Framework/Fsm.h"
#include "Platform/Framework/Procedure.h"
#include "Platform/Framework/RoutineRunner.h"
#include "Platform/Framework/UpdateSetting.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

namespace {

using Framework::Fsm;

// One journal for all states, because they are created from their class names and cannot be handed
// one. It lives as long as the process, so a test that compares it must clear it first.
std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

struct StateB;
struct StateA : Framework::ProcedureBase {
  void OnInit(Fsm&) override { Trace().push_back("A.init"); }
  void OnEnter(Fsm&) override { Trace().push_back("A.enter"); }
  // Defined below StateB, since its body switches to that class.
  void OnUpdate(Fsm& fsm, float, float) override;
  void OnLeave(Fsm&, bool shutdown) override { Trace().push_back(shutdown ? "A.shutdown" : "A.leave"); }
};
struct StateB : Framework::ProcedureBase {
  void OnInit(Fsm&) override { Trace().push_back("B.init"); }
  void OnEnter(Fsm&) override { Trace().push_back("B.enter"); }
  void OnUpdate(Fsm&, float, float) override { Trace().push_back("B.update"); }
  void OnLeave(Fsm&, bool shutdown) override { Trace().push_back(shutdown ? "B.shutdown" : "B.leave"); }
};
// Logs before switching, so the trace reads A.update, A.leave, B.enter. B gets its first update in
// the next frame.
void StateA::OnUpdate(Fsm& fsm, float, float) {
  Trace().push_back("A.update");
  fsm.ChangeState<StateB>();
}

TEST(ProcedureMachineTest, InitOnceEnterAfterAFrameOneCurrentStateChangeByClass) {
  Trace().clear();
  Testing::TestApp app;
  // The setting names its classes as text, so both must be registered before it starts.
  Framework::ProcedureRegistry::Register<StateA>();
  Framework::ProcedureRegistry::Register<StateB>();
  auto setting = Framework::ProcedureSetting::FromJson(R"({"procedures": [")" + Core::FullTypeName<StateA>() +
                                                       R"(", ")" + Core::FullTypeName<StateB>() +
                                                       R"("], "entrance": ")" + Core::FullTypeName<StateB>() + R"("})");
  // Entrance B: the chain starts wherever the setting says.
  setting.EntranceProcedureTypeName = Core::FullTypeName<StateA>();
  // Forget drops the task without waiting for it; the part that builds the states has run by the
  // time the call returns, while entering the entrance state needs a frame.
  setting.StartProcedure().Forget();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"A.init", "B.init"})) << "every state built and initialised at once";
  auto& procedures = Framework::ModuleSystem::Get<Framework::ProcedureModule>();
  EXPECT_EQ(procedures.CurrentProcedure(), nullptr) << "entered one frame later";
  app.Step();
  EXPECT_TRUE(procedures.IsCurrent<StateA>());
  // The first step entered A without updating it. This one runs A's update, which changes to B,
  // and the third gives B its update.
  app.Step();
  EXPECT_TRUE(procedures.IsCurrent<StateB>());
  app.Step();
  EXPECT_EQ(Trace(),
            (std::vector<std::string>{"A.init", "B.init", "A.enter", "A.update", "A.leave", "B.enter", "B.update"}));
  Fsm* fsm = procedures.ProcedureFsm();
  // A machine that is already running refuses a second start.
  EXPECT_THROW(fsm->Start<StateA>(), Framework::FsmError);
}

TEST(ProcedureMachineTest, ASettingNamingAnUnknownClassStartsNothing) {
  Testing::TestApp app;
  Testing::LogCapture log;
  Framework::ProcedureSetting setting;
  setting.AvailableProcedureTypeNames = {"Nowhere.ProcedureMissing"};
  setting.EntranceProcedureTypeName = "Nowhere.ProcedureMissing";
  setting.StartProcedure().Forget();
  // Two frames go past the point where an entrance state would have been entered.
  app.Step(2);
  EXPECT_EQ(log.Count("Can not find procedure type 'Nowhere.ProcedureMissing'."), 1u);
  EXPECT_FALSE(Framework::ModuleSystem::Get<Framework::ProcedureModule>().IsInitialized());
  EXPECT_THROW(Framework::ProcedureSetting::FromJson(R"({"procedures": "x"})"), std::exception);
  // States are addressed by class, as in ChangeState, so a machine built with two of the same
  // class is rejected.
  std::vector<std::unique_ptr<Framework::FsmState>> twice;
  twice.push_back(std::make_unique<StateB>());
  twice.push_back(std::make_unique<StateB>());
  EXPECT_THROW(Fsm("twice", std::move(twice)), Framework::FsmError);
}

// The parameters are references, so the caller's variables must live as long as the routine may
// resume. The count is 1 after the start, 2 once the gate opens and 3 a frame later, when the
// exception ends the routine.
Framework::Routine Counting(int& steps, bool& gate) {
  ++steps;  // runs at once, up to the first wait
  // Captures the gate by reference so that each check reads its current value, not the one at the
  // start.
  Framework::Until open{[&gate] { return gate; }};
  co_await std::move(open);
  ++steps;
  co_yield Framework::NextFrame;
  ++steps;
  throw std::runtime_error("routine failed");
}

TEST(RoutineRunnerTest, ResumesOncePerFrameWhenItsWaitIsOverAndLogsWhatEndsIt) {
  Testing::TestApp app;
  Testing::LogCapture log;
  auto& runner = Framework::ModuleSystem::Get<Framework::RoutineRunner>();
  int steps = 0;
  bool gate = false;
  auto id = runner.StartRoutine(Counting(steps, gate));
  EXPECT_EQ(steps, 1);
  app.Step(3);
  EXPECT_EQ(steps, 1) << "waits while the condition is false";
  gate = true;
  app.Step();
  EXPECT_EQ(steps, 2);
  app.Step();
  EXPECT_EQ(steps, 3);
  // The third increment and the throw happen in the same resume, so the routine is already gone
  // after this step.
  EXPECT_FALSE(runner.IsRunning(id));
  EXPECT_TRUE(log.Contains("routine failed"));
  // Stopped while waiting: never resumed again.
  int other = 0;
  bool never = false;
  auto second = runner.StartRoutine(Counting(other, never));
  EXPECT_TRUE(runner.StopRoutine(second));
  // Opened only after the stop: a routine still waiting would now resume and raise the count to 2.
  never = true;
  app.Step(2);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(runner.Count(), 0u);
}

TEST(CodeModulesTest, TypesAndMethodsAreFoundByExactName) {
  // The method returns its argument count as an int. The cast matters, because any_cast needs the
  // exact type and would throw on a stored size_t.
  Framework::CodeModules::Register("SampleLogic").AddType("GameApp").AddMethod("Entrance", [](std::vector<std::any> a) {
    return std::any(static_cast<int>(a.size()));
  });
  const Framework::CodeModule* found = nullptr;
  // Picks the module by name, so others in the list do not disturb the test.
  for (const auto* m : Framework::CodeModules::Loaded())
    if (m->Name() == "SampleLogic") found = m;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetType("gameapp"), nullptr) << "case-sensitive";
  const auto* entry = found->GetType("GameApp")->GetMethod("Entrance");
  ASSERT_NE(entry, nullptr);
  // Two arguments go in, so 2 comes back.
  EXPECT_EQ(std::any_cast<int>((*entry)({std::any(1), std::any(2)})), 2);
  EXPECT_EQ(found->GetType("GameApp")->GetMethod("Exit"), nullptr);
}

TEST(UpdateSettingTest, BuiltInDataAndOverrides) {
  // The style is given as a number and the notice as a word. EnableCodeDownload is not in the text
  // and is expected to be false.
  auto s = Framework::UpdateSetting::FromJson(
      R"({"updateStyle": 2, "updateNotice": "none", "hotUpdateAssemblies": ["A.dll"], "logicMainDllName": "A.dll"})");
  EXPECT_EQ(s.Style, Framework::UpdateStyle::Optional);
  EXPECT_EQ(s.Notice, Framework::UpdateNotice::NoNotice);
  EXPECT_FALSE(s.EnableCodeDownload);
  EXPECT_EQ(s.HotUpdateAssemblies, std::vector<std::string>{"A.dll"});
  std::string error;
  EXPECT_TRUE(s.ApplyOverride("updateStyle", "forced", &error));
  EXPECT_EQ(s.Style, Framework::UpdateStyle::Force);
  // A refused override returns false and names the key in the error, whereas a bad value in
  // FromJson throws.
  EXPECT_FALSE(s.ApplyOverride("updateNotice", "3", &error));
  EXPECT_NE(error.find("updateNotice"), std::string::npos);
  EXPECT_THROW(Framework::UpdateSetting::FromJson(R"({"updateStyle": 7})"), std::exception);
}

}  // namespace
