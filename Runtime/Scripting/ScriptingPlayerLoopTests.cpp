#include "Runtime/Scripting/ScriptingPlayerLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/ManagedTempMemScope.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace ScriptingPlayerLoopTestClasses
{
std::vector<std::string> s_Ticks;
// Number of scopes open now: 1 inside a single scope, and back to 0 once opens and closes balance.
int s_OpenScopes = 0;

class Ticker : public ScriptRuntime::Object
{
public:
    void Tick() { s_Ticks.push_back("tick in scope " + std::to_string(s_OpenScopes)); }
    // Leaves no tick, so a run of this method shows only in the log.
    void Fail() { ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "system failed"); }
};

// Stand-ins for the core script module's classes whose static methods loop systems call.
class MouseEventsStandIn : public ScriptRuntime::Object
{
public:
    static void DoSendMouseEvents(int32_t used) { s_Ticks.push_back("mouse " + std::to_string(used) + " in scope " + std::to_string(s_OpenScopes)); }
};
class SynchronizationContextStandIn : public ScriptRuntime::Object
{
public:
    static void ExecuteTasks() { s_Ticks.push_back("tasks in scope " + std::to_string(s_OpenScopes)); }
};
class ApplicationStandIn : public ScriptRuntime::Object
{
public:
    static void InvokeOnBeforeRender() { s_Ticks.push_back("before render in scope " + std::to_string(s_OpenScopes)); }
};
}

using namespace ScriptingPlayerLoopTestClasses;

// Image, namespace, class and method names must equal the strings that
// InstallPlayerLoopScriptHooks looks up, and so must the parameter count. On a mismatch the lookup
// gives null, the system calls nothing and the expected tick is missing.
NUVRO_SCRIPT_CLASS(MouseEventsStandIn, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "SendMouseEvents")
{
    c.Method("DoSendMouseEvents", &MouseEventsStandIn::DoSendMouseEvents);
}
NUVRO_SCRIPT_CLASS(SynchronizationContextStandIn, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NuvroSynchronizationContext")
{
    c.Method("ExecuteTasks", &SynchronizationContextStandIn::ExecuteTasks);
}
NUVRO_SCRIPT_CLASS(ApplicationStandIn, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Application")
{
    c.Method("InvokeOnBeforeRender", &ApplicationStandIn::InvokeOnBeforeRender);
}
class PhaseTypeStandIn : public ScriptRuntime::Object
{
};
class SystemTypeStandIn : public ScriptRuntime::Object
{
};
// The loop's type lookup finds classes by phase name, or by "phase/system" for a system. Only
// these two are registered, so the tests can check both a found type and a missing one.
NUVRO_SCRIPT_CLASS(PhaseTypeStandIn, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "Update") {}
NUVRO_SCRIPT_CLASS(SystemTypeStandIn, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop",
                   "Update/ScriptRunBehaviourUpdate") {}

NUVRO_SCRIPT_CLASS(Ticker, ScriptRuntime::Object, "Scripting.PlayerLoop.Tests.dll", "Tests", "Ticker")
{
    c.Method("Tick", &Ticker::Tick);
    c.Method("Fail", &Ticker::Fail);
}

namespace
{
class ScriptingPlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Scripting Player Loop Tests");
        Scripting::TempMemoryScopeHooks scope;
        // Counts instead of allocating. The returned address is just a non-null token, which close
        // ignores.
        scope.open = []() -> void* {
            ++s_OpenScopes;
            return &s_OpenScopes;
        };
        scope.close = [](void*) { --s_OpenScopes; };
        Scripting::SetTempMemoryScopeHooks(scope);
        s_Ticks.clear();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, with the loop hooks removed while the domain is still up. A
        // test may have removed them already; a second removal only clears the same slots again.
        Scripting::RemovePlayerLoopScriptHooks();
        Scripting::SetTempMemoryScopeHooks(Scripting::TempMemoryScopeHooks());
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }

    // A root with the given script systems, each calling its method on the target.
    static std::vector<NativePlayerLoopSystem> Loop(ScriptingObjectPtr target, const std::vector<const char*>& methods)
    {
        ScriptingClassPtr klass = Scripting::ClassFromName(ScriptRuntime::FindImage("Scripting.PlayerLoop.Tests.dll"), "Tests", "Ticker");
        // One node more than there are methods: the root comes first and its children follow it
        // directly. Three methods give four nodes, with numSubSystems 3 in node 0.
        std::vector<NativePlayerLoopSystem> nodes(methods.size() + 1);
        nodes[0].numSubSystems = methods.size();
        for (size_t i = 0; i < methods.size(); ++i)
        {
            // Every node takes its own strong handle to the same target.
            ScriptObjectHandle::AcquireStrong(nodes[i + 1].updateDelegate, target);
            nodes[i + 1].updateMethod = ScriptRuntime::FindMethod(klass, methods[i], 0);
        }
        return nodes;
    }
};

TEST_F(ScriptingPlayerLoopTest, ScriptSystemsRunInAScopeAndAFailingOneIsLoggedWithoutStoppingTheLoop)
{
    ScriptingClassPtr klass = Scripting::ClassFromName(ScriptRuntime::FindImage("Scripting.PlayerLoop.Tests.dll"), "Tests", "Ticker");
    ScriptingObjectPtr ticker = Scripting::NewObject(klass);
    std::vector<NativePlayerLoopSystem> nodes = Loop(ticker, {"Tick", "Fail", "Tick"});

    // Before the hooks are installed script systems are skipped.
    ExecutePlayerLoop(nodes.data());
    EXPECT_TRUE(s_Ticks.empty());

    Scripting::InstallPlayerLoopScriptHooks();
    LogCapture capture;
    ExecutePlayerLoop(nodes.data());
    // Three systems ran but only two left a tick: the failing one in the middle raised instead.
    // The second tick proves that the loop went on, and the depth of 1 in both shows that scopes
    // do not pile up.
    EXPECT_EQ(s_Ticks, (std::vector<std::string>{"tick in scope 1", "tick in scope 1"}));
    EXPECT_EQ(capture.Count("system failed"), 1);
    EXPECT_EQ(s_OpenScopes, 0);

    // The core's own scope reaches the same hooks.
    {
        ManagedTempMemScope scope;
        EXPECT_EQ(s_OpenScopes, 1);
    }
    // With the hooks removed, the core's scope no longer reaches the counter, so it stays at 0
    // even while a scope is open.
    Scripting::RemovePlayerLoopScriptHooks();
    {
        ManagedTempMemScope scope;
        EXPECT_EQ(s_OpenScopes, 0);
    }
}
TEST_F(ScriptingPlayerLoopTest, CoreModuleSystemsCallTheirStaticMethodsInAScope)
{
    Scripting::InstallPlayerLoopScriptHooks();
    const PlayerLoopCallbackSlots& slots = GetPlayerLoopCallbackSlots();
    for (PlayerLoopSystem system : {kPlayerLoopPreUpdateSendMouseEvents, kPlayerLoopUpdateScriptRunDelayedTasks, kPlayerLoopPostLateUpdatePlayerSendFrameStarted})
        ASSERT_NE(nullptr, slots.callbacks[system]);

    // Mouse events only in play and when the game uses them.
    struct Case
    {
        bool used;
        bool play;
        bool calls;
    };
    // Each flag is tried without the other, then both together. Only the last case calls the
    // script, and the 1 after "mouse" is the argument that the system passes.
    for (const Case& test : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}})
    {
        s_Ticks.clear();
        Scripting::SetSendMouseEventsUsed(test.used);
        SetPlayModeActiveThisFrame(test.play);
        slots.callbacks[kPlayerLoopPreUpdateSendMouseEvents]();
        EXPECT_EQ(s_Ticks, test.calls ? std::vector<std::string>{"mouse 1 in scope 1"} : std::vector<std::string>{});
    }
    // The last case above left its mouse tick in the list.
    s_Ticks.clear();
    // Modules' frame-started hooks run before the script method.
    GetFrameStartedHooks().Register([] { s_Ticks.push_back("frame started hook"); });
    slots.callbacks[kPlayerLoopUpdateScriptRunDelayedTasks]();
    slots.callbacks[kPlayerLoopPostLateUpdatePlayerSendFrameStarted]();
    GetFrameStartedHooks().Clear();
    // The hook's line carries no depth because it does not record one. The two script calls each
    // open a scope of their own, so both report 1.
    EXPECT_EQ(s_Ticks, (std::vector<std::string>{"tasks in scope 1", "frame started hook", "before render in scope 1"}));

    // The default loop takes its script-side types from the core module's classes.
    BuildDefaultPlayerLoop();
    const dynamic_array<NativePlayerLoopSystem>& loop = GetDefaultPlayerLoop();
    const int updatePhaseNode = kPlayerLoopPhaseNodeIndices[4];
    ASSERT_NE(nullptr, loop[updatePhaseNode].type);
    EXPECT_STREQ(Scripting::GetClassName(loop[updatePhaseNode].type), "Update");
    EXPECT_EQ(slots.types[kPlayerLoopUpdateScriptRunBehaviourUpdate], ScriptRuntime::FindClass(ScriptRuntime::FindImage("NuvroEngine.CoreModule.dll"),
                                                                                                 "NuvroEngine.Experimental.PlayerLoop", "Update/ScriptRunBehaviourUpdate"));
    EXPECT_NE(nullptr, slots.types[kPlayerLoopUpdateScriptRunBehaviourUpdate]);
    // No class is registered for this system, so its type stays null although its callback is
    // installed. The same goes for the node at index 1.
    EXPECT_EQ(nullptr, slots.types[kPlayerLoopUpdateScriptRunDelayedTasks]);
    EXPECT_EQ(nullptr, loop[1].type);

    Scripting::RemovePlayerLoopScriptHooks();
    CleanupPlayerLoop();
    ClearPlayerLoopCallbackSlots();
    EXPECT_EQ(nullptr, slots.callbacks[kPlayerLoopUpdateScriptRunDelayedTasks]);
    // Removing the hooks does not reset this flag, and the last case above left it on, so it is
    // switched off here for later tests.
    Scripting::SetSendMouseEventsUsed(false);
    ResetPlayerLoopFrameValues();
}
} // namespace
