// The reflection probe's engine callbacks reach the handlers game code added, in order,
// and nothing without any.

#include "ScriptApi/CoreModule/ReflectionProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

// The handlers append to this one list, so a single comparison checks which of them ran, in what
// order and with what arguments.
std::vector<std::string> s_ProbeCalls;
// Event 1 with a probe is recorded as "first 1 probe", and with a null reference as "first 1
// none".
void FirstProbeHandler(Ref<Script::ReflectionProbe> probe, Script::ReflectionProbe::ReflectionProbeEvent probeEvent)
{
    s_ProbeCalls.push_back("first " + std::to_string(int(probeEvent)) + (probe.Get() != nullptr ? " probe" : " none"));
}
void SecondProbeHandler(Ref<Script::ReflectionProbe>, Script::ReflectionProbe::ReflectionProbeEvent probeEvent)
{
    s_ProbeCalls.push_back("second " + std::to_string(int(probeEvent)));
}
void DefaultReflectionHandler(Ref<Script::Cubemap> cubemap) { s_ProbeCalls.push_back(cubemap.Get() != nullptr ? "cubemap" : "no cubemap"); }

class ReflectionProbeScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Reflection probe tests");
        s_ProbeCalls.clear();
    }
    void TearDown() override
    {
        // The handler lists are static and would carry over into the next test. They are cleared
        // before the runtime shuts down.
        Script::ReflectionProbe::ResetHandlers();
        ScriptRuntime::Shutdown();
    }
};

TEST_F(ReflectionProbeScriptTest, TheEnginesCallsReachTheAddedHandlersOnly)
{
    // The handlers just test the reference for null, so the probe is not connected to a native
    // one.
    Ref<ScriptRuntime::Object> probe(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<Script::ReflectionProbe>()));
    Ref<Script::ReflectionProbe> asProbe(static_cast<Script::ReflectionProbe*>(probe.Get()));
    Script::ReflectionProbe::CallReflectionProbeEvent(asProbe, 1);
    Script::ReflectionProbe::CallSetDefaultReflection(nullptr);
    EXPECT_TRUE(s_ProbeCalls.empty()) << "no handlers: nothing";

    Script::ReflectionProbe::add_reflectionProbeChanged(&FirstProbeHandler);
    Script::ReflectionProbe::add_reflectionProbeChanged(&SecondProbeHandler);
    Script::ReflectionProbe::add_defaultReflectionSet(&DefaultReflectionHandler);
    // Both probe handlers run in the order they were added. The null cubemap still reaches its
    // handler, which records "no cubemap".
    Script::ReflectionProbe::CallReflectionProbeEvent(asProbe, 1);
    Script::ReflectionProbe::CallSetDefaultReflection(nullptr);
    Script::ReflectionProbe::remove_reflectionProbeChanged(&FirstProbeHandler);
    // With the first handler removed, this call adds just "second 0", which shows that removal
    // leaves the other handler in place.
    Script::ReflectionProbe::CallReflectionProbeEvent(asProbe, 0);
    EXPECT_EQ((std::vector<std::string>{"first 1 probe", "second 1", "no cubemap", "second 0"}), s_ProbeCalls);
}
} // namespace
