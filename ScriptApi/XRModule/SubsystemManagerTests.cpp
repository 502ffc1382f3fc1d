// The XR subsystem manager's script side over the engine's calls: the analytics report,
// the class map built once per request on a manager made on first use, and the binding of
// a script subsystem to its native peer.

#include "ScriptApi/XRModule/SubsystemManager.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Interfaces/TestAnalytics.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"
#include "Modules/XR/XRScriptMirror.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/VR/Bindings/XRSubsystemBindings.h"
#include "Modules/XR/VR/XRSubsystemManager.h"

namespace
{
namespace Script = NuvroEngine::Experimental;
using ScriptRuntime::Ref;

// Each test gets its own script domain and starts without a script-side manager, so whatever
// manager a test finds was made during that test.
class SubsystemManagerScriptTest : public ObjectModelTest
{
protected:
    // The domain comes up after the runtime hooks and before the engine calls are registered. The
    // manager reset comes last, and nothing here asks for a manager again, so the first request is
    // left to the test body.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("XR subsystem script tests");
        RegisterXRSubsystemInternalCalls();
        ResetXRScriptSubsystemManager();
    }
    void TearDown() override
    {
        // A test's analytics object is a local and is already destroyed when TearDown runs, so the
        // pointer to it is dropped before the steps below could report through it.
        SetIAnalytics(nullptr);
        // Both managers go while the domain is still up; the domain, the hooks and the base
        // fixture follow in the reverse of SetUp.
        DestroyXRSubsystemManager();
        ResetXRScriptSubsystemManager();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        ObjectModelTest::TearDown();
    }
};

// Runs the call and turns a script exception into the full name of its class, so that a test can
// compare it as text. A C++ exception of another type is not caught here and reaches the caller.
template<typename F>
std::string XRErrorOf(F call)
{
    try
    {
        call();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        return ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    return "";
}

TEST_F(SubsystemManagerScriptTest, ASubsystemIsReportedAsOneEventNamingItsIdAndNothingGoesOutWithoutAnalytics)
{
    // SetUp registers no analytics, so this report has no receiver; it must return quietly and
    // must not be kept for later.
    Script::SubsystemManager::ReportSingleSubsystemAnalytics(System::String::New("early"));

    TestAnalytics analytics;
    std::string reportedId;
    // The parameters arrive untyped, and the cast holds only for an event sent with an
    // XRAnalyticsRecord. The id is copied out, so the check below does not depend on the record's
    // lifetime; "(none)" tells a missing id from a wrong one.
    analytics.inspect = [&](const char*, const void* parameters) {
        const std::string* id = static_cast<const XRAnalyticsRecord*>(parameters)->Find("id");
        reportedId = id != nullptr ? *id : "(none)";
    };
    SetIAnalytics(&analytics);
    Script::SubsystemManager::ReportSingleSubsystemAnalytics(System::String::New("session-subsystem"));
    // One event and not two: "early" was not queued. The assertion stops the test here on failure
    // because names[0] is read next.
    ASSERT_EQ(analytics.names.size(), 1u) << "the report before analytics was registered went nowhere";
    EXPECT_EQ(analytics.names[0], "xrSubsystemInfo");
    EXPECT_EQ(reportedId, "session-subsystem");
}

TEST_F(SubsystemManagerScriptTest, TheClassMapIsBuiltOnTheManagerMadeOnFirstUse)
{
    // Nothing has asked for the manager since the reset, so this call both makes it and builds the
    // map, which gives a count of 1.
    Script::SubsystemManager::StaticConstructor();
    auto* manager = dynamic_cast<NullXRSubsystemManager*>(&GetXRScriptSubsystemManager());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetMapBuildCount(), 1);
    // A second request keeps the same manager but builds the map again: the count goes from 1 to
    // 2.
    Script::SubsystemManager::StaticConstructScriptingClassMap();
    EXPECT_EQ(&GetXRScriptSubsystemManager(), manager) << "made once";
    EXPECT_EQ(manager->GetMapBuildCount(), 2);
}

TEST_F(SubsystemManagerScriptTest, ANativeSubsystemHoldsItsScriptPeerWeaklyAndADetachedOneRaises)
{
    XRExampleSubsystem native;
    // Converted to the base before it becomes a void pointer: a void pointer keeps no type, and
    // the address of a base part may differ from that of the whole object.
    XRSubsystem* peer = &native;
    Ref<Script::IntegratedSubsystem> subsystem = ScriptRuntime::New<Script::IntegratedSubsystem>();
    Script::Internal_SubsystemInstances::Internal_InitializeManagedInstance(peer, subsystem.Get());
    EXPECT_EQ(subsystem->m_Ptr, peer);
    EXPECT_EQ(native.GetScriptObject().Resolve(), subsystem.Get());

    // Never initialised, so its m_Ptr is still null. The argument is the object itself and not
    // null, which leaves the missing native pointer as the cause of the exception.
    Ref<Script::IntegratedSubsystem> detached = ScriptRuntime::New<Script::IntegratedSubsystem>();
    EXPECT_EQ(XRErrorOf([&] { detached->SetHandle(detached.Get()); }), "System.ArgumentNullException");
}
TEST_F(SubsystemManagerScriptTest, TheEngineMirrorsDescriptorsAndInstancesWithTheKindsScriptClasses)
{
    XRScriptMirror* mirror = GetXRScriptMirror();
    ASSERT_NE(mirror, nullptr);
    // Native kinds and script classes are paired by the caller; any pairing shows the rule.
    XRExampleSubsystemDescriptor descriptor;
    mirror->InitializeManagedDescriptor(descriptor, "XRCameraSubsystemDescriptor");
    // No script class has this name, so the call adds nothing: the count below is 1 after two
    // calls.
    mirror->InitializeManagedDescriptor(descriptor, "NoSuchDescriptor");
    ASSERT_EQ(Script::Internal_SubsystemDescriptors::integratedDescriptors().Count(), 1);
    // This reference keeps the object at hand after the list is emptied, so that its cleared
    // pointer can still be read.
    Ref<Script::IntegratedSubsystemDescriptor> mirrored = Script::Internal_SubsystemDescriptors::integratedDescriptors()[0];
    EXPECT_EQ(mirrored->m_Ptr, static_cast<XRSubsystemDescriptor*>(&descriptor));
    mirror->ClearManagedDescriptors();
    EXPECT_EQ(Script::Internal_SubsystemDescriptors::integratedDescriptors().Count(), 0);
    EXPECT_EQ(mirrored->m_Ptr, nullptr);

    XRExampleSubsystem instance;
    mirror->InitializeManagedInstance(instance, "XRCameraSubsystem");
    ScriptingObjectPtr object = instance.GetScriptObject().Resolve();
    ASSERT_NE(object, nullptr) << "the script object took its handle through SetHandle";
    // The raiser is found by class and method name. No listener was added, so it returns without
    // invoking any; the step passes if the call goes through without an exception.
    mirror->InvokeEvent(instance, "XRCameraSubsystem", "InvokeFrameReceivedEvent");
    // Cleared while the native instance, a local, still exists.
    mirror->ClearManagedInstances();
}
TEST_F(SubsystemManagerScriptTest, BuildingTheClassMapMakesTheDescriptorObjectsAnew)
{
    Ref<Script::IntegratedSubsystemDescriptor> stale = ScriptRuntime::New<Script::IntegratedSubsystemDescriptor>();
    // Only the address matters: it gives the descriptor a pointer that is not null, so the
    // detaching can be seen.
    int native = 0;
    Script::Internal_SubsystemDescriptors::Internal_InitializeManagedDescriptor(&native, stale.Get());
    ASSERT_EQ(Script::Internal_SubsystemDescriptors::integratedDescriptors().Count(), 1);
    // The build drops the descriptors mirrored so far before listing the manager's own. There are
    // none here, so the count goes from 1 to 0 and the dropped object is detached.
    Script::SubsystemManager::StaticConstructScriptingClassMap();
    EXPECT_EQ(Script::Internal_SubsystemDescriptors::integratedDescriptors().Count(), 0) << "the manager has no descriptors";
    EXPECT_EQ(stale->m_Ptr, nullptr);
}
} // namespace
