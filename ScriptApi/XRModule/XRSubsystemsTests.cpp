// The concrete XR subsystems' raisers: each event receives its own argument record naming
// the subsystem and carrying what the native side reported, and nothing runs without
// listeners or without a completion.

#include "ScriptApi/XRModule/XRSubsystems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using namespace NuvroEngine::Experimental::XR;
using ScriptRuntime::Ref;

// The listeners are plain functions and cannot capture anything, so they write to this shared log,
// in the order they are called.
std::vector<std::string> s_Raised;
// The subsystem expected as the sender; a test sets it before raising an event whose listener
// checks it.
const ScriptRuntime::Object* s_Subsystem = nullptr;

std::string Whose(const ScriptRuntime::Object* subsystem)
{
    return subsystem == s_Subsystem ? "this" : "another";
}
void HearFrame(FrameReceivedEventArgs args)
{
    s_Raised.push_back("frame " + Whose(args.m_CameraSubsystem.Get()));
}
void HearPointCloud(PointCloudUpdatedEventArgs args)
{
    s_Raised.push_back("points " + Whose(args.m_DepthSubsystem.Get()));
}
void HearPlaneAdded(PlaneAddedEventArgs args)
{
    s_Raised.push_back("added " + Whose(args.PlaneSubsystem.Get()) + " " + std::to_string(args.Plane.m_InstanceId.m_SubId1));
}
// Logs no sender; the id alone tells this event from its neighbours.
void HearPlaneUpdated(PlaneUpdatedEventArgs args)
{
    s_Raised.push_back("updated " + std::to_string(args.Plane.m_InstanceId.m_SubId1));
}
void HearPlaneRemoved(PlaneRemovedEventArgs args)
{
    s_Raised.push_back("removed " + std::to_string(args.Plane.m_InstanceId.m_SubId1));
}
// Reads the second half of the id, where the plane listeners read the first. The position is cut
// to a whole number to keep the text short: 3.0 gives "3".
void HearReferencePoint(ReferencePointUpdatedEventArgs args)
{
    s_Raised.push_back("point " + std::to_string(args.m_ReferencePoint.m_Id.m_SubId2) + " was " + std::to_string(int32_t(args.m_PreviousTrackingState)) + " at " +
                      std::to_string(int32_t(args.m_PreviousPose.position.x)));
}
void HearSession(SessionTrackingStateChangedEventArgs args)
{
    s_Raised.push_back("session " + Whose(args.m_Session.Get()) + " " + std::to_string(int32_t(args.m_NewState)));
}
void HearMesh(MeshGenerationResult result)
{
    s_Raised.push_back("mesh " + std::to_string(result.MeshId.m_SubId1) + " " + std::to_string(int32_t(result.Status)));
}

// The log and the expected sender are globals that outlive a test, so the fixture resets them
// around each one.
class XRSubsystemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("XR subsystem event tests");
        s_Raised.clear();
    }
    void TearDown() override
    {
        // Forgotten before Shutdown, so the global does not go on pointing at an object of a
        // domain that has ended.
        s_Subsystem = nullptr;
        ScriptRuntime::Shutdown();
    }
};

// The braces zero all the other fields; the id goes into the first half, which the plane listeners
// log.
BoundedPlane Plane(uint64_t id)
{
    BoundedPlane plane{};
    plane.m_InstanceId = TrackableId{id, 0};
    return plane;
}
} // namespace

TEST_F(XRSubsystemsTest, EachRaiserReachesItsOwnEventWithItsRecord)
{
    Ref<XRCameraSubsystem> camera = ScriptRuntime::New<XRCameraSubsystem>();
    Ref<XRDepthSubsystem> depth = ScriptRuntime::New<XRDepthSubsystem>();
    Ref<XRPlaneSubsystem> planes = ScriptRuntime::New<XRPlaneSubsystem>();
    Ref<XRReferencePointSubsystem> points = ScriptRuntime::New<XRReferencePointSubsystem>();
    Ref<XRSessionSubsystem> session = ScriptRuntime::New<XRSessionSubsystem>();

    // Nobody listens yet: nothing happens.
    camera->InvokeFrameReceivedEvent();
    // With no listener added, the raisers must return without calling anything, and the log stays
    // empty.
    planes->InvokePlaneAddedEvent(Plane(1));
    session->InvokeTrackingStateChangedEvent(TrackingState::Tracking);
    EXPECT_TRUE(s_Raised.empty());

    // Each event gets a listener with a text of its own, so a raiser that reached the wrong event
    // would show in the log.
    camera->FrameReceived.Add(&HearFrame);
    depth->PointCloudUpdated.Add(&HearPointCloud);
    planes->PlaneAdded.Add(&HearPlaneAdded);
    planes->PlaneUpdated.Add(&HearPlaneUpdated);
    planes->PlaneRemoved.Add(&HearPlaneRemoved);
    points->ReferencePointUpdated.Add(&HearReferencePoint);
    session->TrackingStateChanged.Add(&HearSession);

    s_Subsystem = camera.Get();
    camera->InvokeFrameReceivedEvent();
    s_Subsystem = depth.Get();
    depth->InvokePointCloudUpdatedEvent();
    s_Subsystem = planes.Get();
    planes->InvokePlaneAddedEvent(Plane(7));
    planes->InvokePlaneUpdatedEvent(Plane(8));
    planes->InvokePlaneRemovedEvent(Plane(9));
    // Zeroed, so its own state is Unknown (0). The log shows the previous values instead:
    // Unavailable is 2 and x is 3, hence "point 42 was 2 at 3". The expected sender is not set for
    // this raise, as the record names none.
    ReferencePoint point{};
    point.m_Id = TrackableId{0, 42};
    points->InvokeReferencePointUpdatedEvent(point, TrackingState::Unavailable, NuvroEngine::PoseValue{NuvroEngine::Vector3{3.0f, 0.0f, 0.0f}, {}});
    s_Subsystem = session.Get();
    session->InvokeTrackingStateChangedEvent(TrackingState::Tracking);
    // One comparison covers the content, the order and the number of calls: seven raises, seven
    // entries.
    EXPECT_EQ((std::vector<std::string>{"frame this", "points this", "added this 7", "updated 8", "removed 9", "point 42 was 2 at 3", "session this 1"}), s_Raised);
}

TEST_F(XRSubsystemsTest, AMeshResultGoesToTheCompletionOfItsRequest)
{
    Ref<NuvroEngine::Mesh> mesh = NuvroEngine::NewFakeEngineObject<NuvroEngine::Mesh>();
    const MeshGenerationResult result{TrackableId{5, 0}, mesh, nullptr, MeshGenerationStatus::Canceled, MeshVertexAttributes::None};
    // The result is valid but there is no completion to take it, so the call does nothing.
    XRMeshSubsystem::InvokeMeshReadyDelegate(result, nullptr);
    EXPECT_TRUE(s_Raised.empty());
    // The same result with a completion. "mesh 5 3" is the first half of the id and the number of
    // Canceled, which shows that a canceled request is answered too.
    XRMeshSubsystem::InvokeMeshReadyDelegate(result, MeshGenerationCallback::Of(&HearMesh));
    EXPECT_EQ((std::vector<std::string>{"mesh 5 3"}), s_Raised);
}
