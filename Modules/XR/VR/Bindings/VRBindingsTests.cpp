// The VR registry's loaded-device notice reaches the script XRDevice's listeners through
// the VR module's class cache, once per device the registry creates; a world anchor's
// tracking reports reach its script object's listeners, and XR input tracking's events the
// script InputTracking's; the VR and XR caches find every class and raiser they name among
// the modules' script classes.

#include "Modules/XR/VR/Bindings/VRBindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRTrackingEvents.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Modules/XR/VR/Bindings/XRTrackingEventBindings.h"
#include "Modules/XR/VR/HoloLens/WorldAnchor.h"
#include "Modules/XR/VR/VRDeviceRegistry.h"
#include "Modules/XR/VR/VRModule.h"
#include "ScriptApi/VRModule/VRScripts.h"
#include "ScriptApi/XRModule/InputTracking.h"
#include "ScriptApi/XRModule/XRSubsystems.h"
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"
#include "Modules/XR/VR/Bindings/XRScriptMirrorBindings.h"
#include "Modules/XR/XRScriptEventArguments.h"
#include "Modules/XR/XRScriptMirror.h"

namespace
{
using NuvroEngine::XR::XRDevice;

// Script listeners here are plain functions without user data, so they share this list; SetUp
// empties it for each test.
std::vector<std::string> s_Heard;
void HearDevice(ScriptRuntime::Ref<System::String> name)
{
    // A null name is written as text, so it would show up as a mismatch in the list instead of
    // being dereferenced.
    s_Heard.push_back(name.Get() != nullptr ? name->ToUtf8() : std::string("null"));
}

dynamic_array<core::string> EnabledDevices()
{
    dynamic_array<core::string> names;
    names.push_back(core::string("Headset"));
    names.push_back(core::string("Other"));
    return names;
}

// Returning true reports a successful initialisation, which the tests need for the registry to end
// up with a device.
bool InitializeDevice(VRDeviceConfiguration* configuration)
{
    configuration->refreshRate = 60.0f;
    return true;
}

VRDeviceDefinition Definition(const char* name)
{
    VRDeviceDefinition definition;
    // Zeroing the record leaves every function that is not set below null. It also ends the name:
    // strncpy copies at most one character less than the array holds, so the last byte stays zero.
    std::memset(&definition, 0, sizeof(definition));
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    definition.initialize = &InitializeDevice;
    return definition;
}

dynamic_array<core::string> Names(std::initializer_list<const char*> names)
{
    dynamic_array<core::string> list;
    for (const char* name : names)
        list.push_back(core::string(name));
    return list;
}

class VRBindingsTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        // Added after the base fixture's own classes, because the anchor test makes native
        // WorldAnchor components.
        RegisterWorldAnchorClass();
    }
    void SetUp() override
    {
        // Set before the base SetUp, so the two module assemblies are already named when it runs.
        m_MoreImages = {"NuvroEngine.VRModule.dll", "NuvroEngine.XRModule.dll"};
        ScriptLoopTest::SetUp();
        s_Heard.clear();
        SetVREnabledDeviceNamesSource(&EnabledDevices);
        // The bindings install these notifiers once during static initialisation, but TearDown
        // clears the device-loaded one, so each test has to put it back.
        InstallVRDeviceLoadedNotifier();
        InstallWorldAnchorTrackingNotifier();
        InstallXRTrackingEventReceiver();
        // Starts from an empty list, so the two definitions below are the ones the registry can
        // find, whatever was registered before.
        ClearVRDeviceDefinitions();
        RegisterVRDeviceDefinition(Definition("Headset"));
        RegisterVRDeviceDefinition(Definition("Other"));
        m_Gfx.SetRenderer(kGfxRendererOpenGLES3x);
        SetGfxDevice(&m_Gfx);
        // Created last, when the names source, the definitions and the graphics device are all in
        // place.
        m_Registry = std::make_unique<VRDeviceRegistry>();
    }
    void TearDown() override
    {
        // The script events are static and outlive a test; a listener left on them would be heard
        // in the next one.
        XRDevice::deviceLoaded().Clear();
        using NuvroEngine::XR::InputTracking;
        for (InputTracking::NodeEvent* event : {&InputTracking::trackingAcquired(), &InputTracking::trackingLost(), &InputTracking::nodeAdded(), &InputTracking::nodeRemoved()})
            event->Clear();
        CleanupVRModule();
        // The registry goes before the definitions and the graphics device that its loaded device
        // may still depend on.
        m_Registry.reset();
        ClearVRDeviceDefinitions();
        SetVREnabledDeviceNamesSource(nullptr);
        SetVRDeviceLoadedNotifier(nullptr);
        // Puts the target frame rate back to 0, so a rate set while a device was loaded does not
        // carry over to other tests.
        SetTargetFrameRate(0);
        SetGfxDevice(nullptr);
        DestroyXRSubsystemManager();
        // The base fixture is taken down last, the reverse of SetUp, so the script runtime is
        // still there for the steps above.
        ScriptLoopTest::TearDown();
    }

    RecordingGfxDevice m_Gfx;
    std::unique_ptr<VRDeviceRegistry> m_Registry;
};

TEST_F(VRBindingsTest, EachCreatedDeviceIsAnnouncedToTheScriptListenersByName)
{
    // Nobody listens yet: the notice goes out and nothing fails.
    m_Registry->RequestLoadDevices(Names({"Headset"}), false, false);
    m_Registry->Update();
    ASSERT_NE(nullptr, m_Registry->GetDevice());

    XRDevice::deviceLoaded().Add(&HearDevice);
    // The same listener is added twice on purpose: one notice must then be heard two times, which
    // shows that repeated additions are kept.
    XRDevice::deviceLoaded().Add(&HearDevice);
    m_Registry->RequestLoadDevices(Names({"Other"}), false, false);
    m_Registry->Update();
    // A frame without a new device tells nobody again.
    m_Registry->Update();
    // Two entries stand for one notice with two listeners. A second notice from the extra Update
    // would make four, and "Headset" is absent because it was loaded before anyone listened.
    EXPECT_EQ((std::vector<std::string>{"Other", "Other"}), s_Heard);
}

using ScriptAnchor = NuvroEngine::XR::WSA::WorldAnchor;
// Listeners get no user data, so the anchor to compare against is kept here.
ScriptAnchor* s_ExpectedAnchor = nullptr;
void HearAnchor(ScriptRuntime::Ref<ScriptAnchor> anchor, bool located)
{
    // Compares object identity, not contents: a different wrapper handed to the listener would
    // read "another anchor" and fail the test.
    s_Heard.push_back(std::string(anchor.Get() == s_ExpectedAnchor ? "anchor" : "another anchor") + (located ? " located" : " lost"));
}

TEST_F(VRBindingsTest, AWorldAnchorsTrackingReportsReachItsScriptObjectsListeners)
{
    // An anchor whose wrapper is a script anchor, as a script's own anchor is.
    WorldAnchor* anchor = Add<WorldAnchor>(MakeGameObject("Anchored"));
    auto* script = static_cast<ScriptAnchor*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<ScriptAnchor>()));
    // Connected before the first report, because the notifier asks for the anchor's wrapper and
    // the engine would otherwise supply one of the component class. Getting the same pointer back
    // confirms that this object is now the wrapper.
    ASSERT_EQ(script, Scripting::ConnectScriptingWrapper(script, anchor));
    anchor->ReportTrackingChanged(true);  // nobody listens yet
    s_ExpectedAnchor = script;
    script->onTrackingChanged.Add(&HearAnchor);
    script->onTrackingChanged.Add(&HearAnchor);

    // Capture starts before the reports and is checked at the end, so it also covers the anchor
    // with the engine's own wrapper.
    LogCapture log;
    anchor->ReportTrackingChanged(false);
    anchor->ReportTrackingChanged(true);
    // The engine's own wrapper of an anchor is of the component class, which the raiser
    // cannot read as an anchor: its reports reach nobody, and nothing fails.
    WorldAnchor* plain = Add<WorldAnchor>(MakeGameObject("Elsewhere"));
    ASSERT_NE(ScriptRuntime::ClassOf<ScriptAnchor>(), ScriptRuntime::GetObjectClass(Scripting::GetScriptingWrapper(plain)));
    plain->ReportTrackingChanged(false);
    // Two reports with two listeners each give four entries. The early report made without
    // listeners and the one from the plain anchor add none.
    EXPECT_EQ((std::vector<std::string>{"anchor lost", "anchor lost", "anchor located", "anchor located"}), s_Heard);
    EXPECT_TRUE(log.Records().empty());
    // The pointer is static, so it is cleared rather than left pointing at this test's object.
    s_ExpectedAnchor = nullptr;
}

std::string NodeText(const char* what, const NuvroEngine::XR::XRNodeState& state)
{
    // Type and id are written as numbers and the tracked flag only when set: type 3, id 5 and
    // tracked with "acquired" gives "acquired 3 5 tracked".
    return std::string(what) + " " + std::to_string(int32_t(state.m_Type)) + " " + std::to_string(state.m_UniqueID) + (state.m_Tracked != 0 ? " tracked" : "");
}
void HearAcquired(NuvroEngine::XR::XRNodeState state)
{
    s_Heard.push_back(NodeText("acquired", state));
}
void HearLost(NuvroEngine::XR::XRNodeState state)
{
    s_Heard.push_back(NodeText("lost", state));
}
void HearAdded(NuvroEngine::XR::XRNodeState state)
{
    s_Heard.push_back(NodeText("added", state));
}
void HearRemoved(NuvroEngine::XR::XRNodeState state)
{
    s_Heard.push_back(NodeText("removed", state));
}

TEST_F(VRBindingsTest, TrackingEventsReachTheScriptInputTrackingListenersInOrder)
{
    using NuvroEngine::XR::InputTracking;
    InputTracking::trackingAcquired().Add(&HearAcquired);
    InputTracking::trackingLost().Add(&HearLost);
    InputTracking::nodeAdded().Add(&HearAdded);
    InputTracking::nodeRemoved().Add(&HearRemoved);
    // A device handle with the top bit set: scripts see the same 64 bits as a signed id.
    const uint64_t handle = 0x8000000000000005ull;
    struct Event
    {
        int32_t type;
        int32_t node;
        bool tracked;
    };
    XRTrackingEventQueue queue;
    // Type 7 is none of the four known kinds and sits in the middle, so the lost and removed
    // events after it show that one refused event does not end the delivery. The last event uses
    // node 5 to show that the node type comes from each event.
    for (const Event& e : {Event{XRTrackingEvent::kNodeAdded, 3, false}, Event{XRTrackingEvent::kTrackingAcquired, 3, true}, Event{7, 3, true},
                           Event{XRTrackingEvent::kTrackingLost, 3, false}, Event{XRTrackingEvent::kNodeRemoved, 5, false}})
    {
        XRTrackingEvent event;
        event.eventType = e.type;
        event.nodeType = e.node;
        event.deviceHandle = handle;
        event.tracked = e.tracked;
        queue.Queue(event);
    }
    // Capture begins after queuing, so the logged exception counted below comes from the delivery.
    LogCapture log;
    queue.Deliver();
    // Read as a signed number, 0x8000000000000005 is -2^63 + 5, that is -9223372036854775803. The
    // listeners must print exactly this, so a lost or altered top bit would be noticed.
    const std::string id = std::to_string(int64_t(handle));
    // Five events were queued but four are heard, in queue order; the listener texts differ, so an
    // event sent to the wrong script event would show.
    EXPECT_EQ((std::vector<std::string>{"added 3 " + id, "acquired 3 " + id + " tracked", "lost 3 " + id, "removed 5 " + id}), s_Heard);
    EXPECT_EQ(1, log.Count("ArgumentException")) << "the unknown event type is refused and logged; the events after it still go out";
}

TEST_F(VRBindingsTest, TheClassCachesFindEveryClassAndRaiserTheyName)
{
    const struct
    {
        void (*destroy)();
        void (*build)();
        // The bracketed assembly name is the text searched for in the log, where a class or method
        // that the build could not find is expected to be reported.
        const char* assembly;
    } caches[] = {
        {&DestroyVRScriptingClasses, &BuildVRScriptingClasses, "[NuvroEngine.VRModule.dll]"},
        {&DestroyXRScriptingClasses, &BuildXRScriptingClasses, "[NuvroEngine.XRModule.dll]"},
    };
    for (const auto& cache : caches)
    {
        // A new capture in each pass keeps one cache's messages out of the other's count.
        LogCapture log;
        // Destroying first makes the build look everything up again, so its messages fall inside
        // this capture.
        cache.destroy();
        cache.build();
        EXPECT_EQ(0, log.Count(cache.assembly)) << cache.assembly;
    }
    // Fetched after the loop, since the loop destroys and rebuilds this cache.
    const VRScriptingClasses& classes = GetVRScriptingClasses();
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::XR::WSA::WorldAnchor>(), classes.worldAnchor);
    EXPECT_NE(nullptr, classes.worldAnchor_Internal_TriggerEventOnTrackingLost);
    EXPECT_NE(nullptr, classes.xrDevice_InvokeDeviceLoaded);
}
} // namespace

namespace
{
void HearScriptPlane(NuvroEngine::Experimental::XR::PlaneAddedEventArgs args)
{
    const NuvroEngine::Experimental::XR::BoundedPlane& plane = args.Plane;
    // Takes one value from each of several places in the record: the first half of the id, the
    // second half of the subsuming id, the alignment and the y size. A field that sits at another
    // offset on the script side would change the text.
    s_Heard.push_back("plane " + std::to_string(plane.m_InstanceId.m_SubId1) + " in " + std::to_string(plane.m_SubsumedById.m_SubId2) + " aligned " +
                      std::to_string(int32_t(plane.m_Alignment)) + " size " + std::to_string(int32_t(plane.m_Size.y)));
}
void HearScriptPoint(NuvroEngine::Experimental::XR::ReferencePointUpdatedEventArgs args)
{
    // Prints the new state beside the previous one, and the x of the previous pose, so mixed-up
    // arguments can be told apart.
    s_Heard.push_back("point " + std::to_string(args.m_ReferencePoint.m_Id.m_SubId1) + " state " + std::to_string(int32_t(args.m_ReferencePoint.m_TrackingState)) +
                      " was " + std::to_string(int32_t(args.m_PreviousTrackingState)) + " at " + std::to_string(int32_t(args.m_PreviousPose.position.x)));
}
} // namespace

TEST_F(VRBindingsTest, NativeEventRecordsReachTheScriptEventsInTheScriptsOwnLayout)
{
    InstallXRScriptMirror();
    using namespace NuvroEngine::Experimental;
    // Script and native classes share their names: XR:: marks the script side here and a leading
    // :: the native side.
    ScriptRuntime::Ref<XR::XRPlaneSubsystem> scriptPlanes = ScriptRuntime::New<XR::XRPlaneSubsystem>();
    ScriptRuntime::Ref<XR::XRReferencePointSubsystem> scriptPoints = ScriptRuntime::New<XR::XRReferencePointSubsystem>();
    scriptPlanes->PlaneAdded.Add(&HearScriptPlane);
    scriptPoints->ReferencePointUpdated.Add(&HearScriptPoint);
    ::XRPlaneSubsystem planes;
    ::XRReferencePointSubsystem points;
    // Ties each native subsystem to its script object, through which the mirror finds whose event
    // to raise. The handles are strong and so are released at the end of the test.
    ScriptObjectHandle::AcquireStrong(planes.GetScriptObject(), scriptPlanes.Get());
    ScriptObjectHandle::AcquireStrong(points.GetScriptObject(), scriptPoints.Get());

    ::BoundedPlane plane{};
    // The two ids fill opposite halves, 5 in the first and 6 in the second, so swapped halves
    // would print 0 instead.
    plane.id = TrackableId{5, 0};
    plane.subsumingId = TrackableId{0, 6};
    // Index 1 of the native size is what the script reads as size.y.
    plane.size[1] = 3.0f;
    plane.alignment = kXRPlaneAlignmentVertical;
    // A record travels by address with the number left at 0, while a tracking state travels as the
    // number with a null pointer. The pointed-to record has to stay alive until the call returns.
    const XRScriptEventArgument planeArgument = {XRScriptEventArgument::kBoundedPlane, 0, &plane};
    GetXRScriptMirror()->InvokeEventWithArguments(planes, "XRPlaneSubsystem", "InvokePlaneAddedEvent", &planeArgument, 1);

    ::ReferencePoint point{TrackableId{9, 0}, 1, XRPose{{0, 0, 0}, {0, 0, 0, 1}}};
    // Its x of 4 differs from the point's own x of 0, so "at 4" can come only from the previous
    // pose.
    const XRPose previous = {{4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    // The order is the one the script method takes: the point, its previous state, its previous
    // pose. The point's own state is 1 and the previous one 2, so an exchange would read "state 2
    // was 1".
    const XRScriptEventArgument pointArguments[3] = {{XRScriptEventArgument::kReferencePoint, 0, &point},
                                                     {XRScriptEventArgument::kTrackingState, 2, nullptr},
                                                     {XRScriptEventArgument::kPose, 0, &previous}};
    GetXRScriptMirror()->InvokeEventWithArguments(points, "XRReferencePointSubsystem", "InvokeReferencePointUpdatedEvent", pointArguments, 3);
    EXPECT_EQ((std::vector<std::string>{"plane 5 in 6 aligned 1 size 3", "point 9 state 1 was 2 at 4"}), s_Heard);
    // The strong handles are let go while the native subsystems that own them and the script
    // objects they hold are both still in scope.
    ScriptObjectHandle::Release(planes.GetScriptObject());
    ScriptObjectHandle::Release(points.GetScriptObject());
}
