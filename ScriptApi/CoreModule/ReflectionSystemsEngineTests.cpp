// The reflection system between the engine and the script settings: the engine installs
// the built-in system when the scripts load, ticks whatever system the scripts hold
// (the built-in one reaching the probe manager), fetches the wrapper again once scripts
// say it changed, and hands probe events to the scripts' handlers.

#include "ScriptApi/CoreModule/ReflectionSystems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Bindings/ScriptableRuntimeReflectionSystem.h"
#include "Runtime/Camera/ReflectionProbes/TestReflectionProbes.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/ScriptBindings/ScriptBindingsTestFixture.h"
#include "ScriptApi/CoreModule/ReflectionProbe.h"

namespace ReflectionSystemEngineTests
{
std::vector<std::string> s_Journal;

class JournalReflectionSystem : public NuvroEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystem
{
public:
    bool TickRealtimeProbes() override
    {
        s_Journal.push_back("script tick");
        return false;
    }
};

void HearProbe(ScriptRuntime::Ref<NuvroEngine::ReflectionProbe> probe, NuvroEngine::ReflectionProbe::ReflectionProbeEvent probeEvent)
{
    s_Journal.push_back("probe event " + std::to_string(int(probeEvent)) + (probe.Get() != nullptr ? " probe" : " none"));
}
} // namespace ReflectionSystemEngineTests

NUVRO_SCRIPT_CLASS(ReflectionSystemEngineTests::JournalReflectionSystem, NuvroEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystem,
                   "Reflection.System.Tests.dll", "Tests", "JournalReflectionSystem")
{
}

namespace
{
using namespace ReflectionSystemEngineTests;
using NuvroEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemSettings;

class ReflectionSystemEngineTest : public ScriptBindingsTest
{
protected:
    void SetUp() override
    {
        ScriptBindingsTest::SetUp();
        Thread::SetCurrentThreadAsMainThread();
        RegisterCameraInternalCalls();
        ScriptableRuntimeReflectionSystem::RegisterCallbacks();
        s_Journal.clear();
    }
    void TearDown() override
    {
        NuvroEngine::ReflectionProbe::ResetHandlers();
        ScriptableRuntimeReflectionSystem::UnregisterCallbacks();
        ScriptBindingsTest::TearDown();
    }
};

TEST_F(ReflectionSystemEngineTest, TheEngineTicksTheSystemTheScriptsHold)
{
    TestReflectionProbes probes;
    probes.builtinUpdateRenders = true;
    EXPECT_FALSE(TickScriptReflectionSystem()) << "no script runtime: nothing ticks";
    EXPECT_EQ(probes.builtinUpdates, 0);

    StartDomain();
    EXPECT_TRUE(TickScriptReflectionSystem()) << "the built-in system, installed as the scripts loaded";
    EXPECT_EQ(probes.builtinUpdates, 1);

    // Scripts put their own system in; the engine keeps the wrapper and ticks the new one.
    ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
        ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::New<JournalReflectionSystem>().Get()));
    ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance();
    EXPECT_FALSE(TickScriptReflectionSystem());
    EXPECT_EQ(probes.builtinUpdates, 1);
    EXPECT_EQ(s_Journal, std::vector<std::string>{"script tick"});
}

TEST_F(ReflectionSystemEngineTest, ProbeEventsReachTheScriptHandlersWhileScriptsRun)
{
    NuvroEngine::ReflectionProbe::add_reflectionProbeChanged(&HearProbe);
    SendReflectionProbeEvent(0, kReflectionProbeAdded);
    EXPECT_TRUE(s_Journal.empty()) << "no script runtime";
    StartDomain();
    SendReflectionProbeEvent(0, kReflectionProbeRemoved);
    EXPECT_EQ(s_Journal, std::vector<std::string>{"probe event 1 none"});
}
} // namespace
