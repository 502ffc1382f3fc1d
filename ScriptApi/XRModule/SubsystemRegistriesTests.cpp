// The registries the engine fills and empties by name: standalone descriptors listed once
// and reported, integrated descriptors and instances detached before their lists empty,
// and instances removed by their native pointer.

#include "ScriptApi/XRModule/SubsystemManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
namespace Script = NuvroEngine::Experimental;
using ScriptRuntime::Ref;

// The fakes are registered and counted under these exact texts: class, method and parameter types.
// The first one also opens the recorded call text that a test compares, so a changed signature has
// to be changed here too.
constexpr const char* kReport = "NuvroEngine.Experimental.SubsystemManager::ReportSingleSubsystemAnalytics(System.String)";
constexpr const char* kSetHandle = "NuvroEngine.Experimental.IntegratedSubsystem::SetHandle(NuvroEngine.Experimental.IntegratedSubsystem)";

// Fakes take the place of the two engine calls the registries make, so the lists and pointers are
// tested without a native subsystem behind them.
class SubsystemRegistriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("XR registry tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<void(ScriptRuntime::Object*)>(kReport).Static();
        // SetHandle has one declared parameter, but the fake takes two objects: the subsystem it
        // is called on comes first, then the argument.
        m_Fakes->Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*)>(kSetHandle).Static();
    }
    void TearDown() override
    {
        // Released by hand so that the fakes go before the domain. Left to the fixture's
        // destructor, they would outlive Shutdown, since TearDown runs first.
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};
} // namespace

TEST_F(SubsystemRegistriesTest, AStandaloneDescriptorIsListedAndReportedOnce)
{
    Ref<Script::SubsystemDescriptor> descriptor = ScriptRuntime::New<Script::SubsystemDescriptor>();
    descriptor->id = System::String::New("example-planes");
    EXPECT_TRUE(Script::Internal_SubsystemDescriptors::Internal_AddDescriptor(descriptor.Get()));
    // The same object again: it is found in the list, so the answer is false and no second report
    // goes out.
    EXPECT_FALSE(Script::Internal_SubsystemDescriptors::Internal_AddDescriptor(descriptor.Get()));
    // Comparing the whole record of calls proves both the id that was sent and that there was one
    // report for two attempts.
    EXPECT_EQ((std::vector<std::string>{std::string(kReport) + " \"example-planes\""}), m_Fakes->CallTexts());
    EXPECT_EQ(1, Script::Internal_SubsystemDescriptors::standaloneDescriptors().Count());

    // Integrated descriptors come and go with the engine's reload; standalone ones stay.
    Ref<Script::IntegratedSubsystemDescriptor> integrated = ScriptRuntime::New<Script::IntegratedSubsystemDescriptor>();
    // Stands for a native descriptor; just its address is used.
    int native = 0;
    Script::Internal_SubsystemDescriptors::Internal_InitializeManagedDescriptor(&native, integrated.Get());
    EXPECT_EQ(&native, integrated->m_Ptr);
    // The two lists part ways here: the integrated one goes from 1 to 0 and its descriptor loses
    // its pointer, while the standalone count stays at 1.
    Script::Internal_SubsystemDescriptors::Internal_ClearManagedDescriptors();
    EXPECT_EQ(nullptr, integrated->m_Ptr);
    EXPECT_EQ(0, Script::Internal_SubsystemDescriptors::integratedDescriptors().Count());
    EXPECT_EQ(1, Script::Internal_SubsystemDescriptors::standaloneDescriptors().Count());
}

TEST_F(SubsystemRegistriesTest, InstancesAreDetachedByPointerOrAllAtOnce)
{
    // Two addresses stand for two native subsystems; their values are not read.
    int first = 0;
    int second = 0;
    Ref<Script::IntegratedSubsystem> a = ScriptRuntime::New<Script::IntegratedSubsystem>();
    Ref<Script::IntegratedSubsystem> b = ScriptRuntime::New<Script::IntegratedSubsystem>();
    Ref<Script::IntegratedSubsystem> c = ScriptRuntime::New<Script::IntegratedSubsystem>();
    Script::Internal_SubsystemInstances::Internal_InitializeManagedInstance(&first, a.Get());
    Script::Internal_SubsystemInstances::Internal_InitializeManagedInstance(&second, b.Get());
    // Shares its native pointer with the first instance: the registry does not insist on one
    // script instance for each pointer.
    Script::Internal_SubsystemInstances::Internal_InitializeManagedInstance(&first, c.Get());
    // Unlike Internal_AddDescriptor, attaching does not look for an earlier entry. The list is now
    // a, b, c, a, and SetHandle has run once for each of the four calls.
    Script::Internal_SubsystemInstances::Internal_InitializeManagedInstance(&first, a.Get());  // listed twice
    EXPECT_EQ(4u, m_Fakes->CountOf(kSetHandle));
    EXPECT_EQ(4, Script::Internal_SubsystemInstances::integratedInstances().Count());

    // Goes from a, b, c, a to b alone. Two things make this case hard: once a is detached through
    // one entry, its pointer is null and its other entry no longer matches &first; and c and a are
    // neighbours, so a forward loop that steps on after each removal would pass over the last
    // entry. Both entries must go all the same.
    Script::Internal_SubsystemInstances::Internal_RemoveInstanceByPtr(&first);
    EXPECT_EQ(nullptr, a->m_Ptr);
    EXPECT_EQ(nullptr, c->m_Ptr);
    EXPECT_EQ(&second, b->m_Ptr);
    // Asserted, because the element at index 0 is read next.
    ASSERT_EQ(1, Script::Internal_SubsystemInstances::integratedInstances().Count());
    EXPECT_EQ(b.Get(), Script::Internal_SubsystemInstances::integratedInstances()[0].Get());

    // The standalone list holds plain objects, so a string will do as an entry. Clearing the
    // instances empties this list as well, whereas clearing the descriptors spares the standalone
    // ones.
    Script::Internal_SubsystemInstances::standaloneInstances().Add(Ref<ScriptRuntime::Object>(System::String::New("standalone")));
    Script::Internal_SubsystemInstances::Internal_ClearManagedInstances();
    EXPECT_EQ(nullptr, b->m_Ptr);
    EXPECT_EQ(0, Script::Internal_SubsystemInstances::integratedInstances().Count());
    EXPECT_EQ(0, Script::Internal_SubsystemInstances::standaloneInstances().Count());
}

// The engine reaches these methods through text, which the compiler cannot check against the
// declarations. Renaming a class or method on one side alone shows up here.
TEST_F(SubsystemRegistriesTest, TheEngineFindsTheRegistriesByName)
{
    const ScriptRuntime::Image* image = ScriptRuntime::FindImage("NuvroEngine.XRModule.dll");
    struct Case
    {
        const char* nameSpace;
        const char* klass;
        const char* method;
    };
    // The last row lies in another namespace, but is looked up in the same image as the
    // registries.
    for (const Case& c : {Case{"NuvroEngine.Experimental", "Internal_SubsystemDescriptors", "Internal_AddDescriptor"},
                          Case{"NuvroEngine.Experimental", "Internal_SubsystemDescriptors", "Internal_ClearManagedDescriptors"},
                          Case{"NuvroEngine.Experimental", "Internal_SubsystemDescriptors", "Internal_InitializeManagedDescriptor"},
                          Case{"NuvroEngine.Experimental", "Internal_SubsystemInstances", "Internal_ClearManagedInstances"},
                          Case{"NuvroEngine.Experimental", "Internal_SubsystemInstances", "Internal_InitializeManagedInstance"},
                          Case{"NuvroEngine.Experimental", "Internal_SubsystemInstances", "Internal_RemoveInstanceByPtr"},
                          Case{"NuvroEngine.XR", "InputTracking", "InvokeTrackingEvent"}})
    {
        const ScriptRuntime::Class* klass = ScriptRuntime::FindClass(image, c.nameSpace, c.klass);
        // A missing class ends the test, since the method lookup needs it; a missing method is
        // merely noted and the loop goes on to the next row.
        ASSERT_NE(nullptr, klass) << c.klass;
        EXPECT_NE(nullptr, ScriptRuntime::FindMethod(klass, c.method, -1)) << c.method;
    }
}
