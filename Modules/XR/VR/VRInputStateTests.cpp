/*
 * Checks VRInputState with fill functions that stand in for the plug-in and write known node
 * records. The plain fixture covers record defaults, lookups and the tracking switch; the camera
 * fixture adds real transforms for view matrices and for storing and restoring poses. A test sets
 * its callbacks in the configuration, constructs the state, which keeps a reference to that
 * configuration, and refreshes it before reading poses. Callback results go through file-level
 * variables that the fixtures reset.
 */
#include "Modules/XR/VR/VRInputState.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Modules/XR/VR/VRDeviceRecords.h"

namespace
{
int s_Resets = 0;
void CountReset() { ++s_Resets; }

// Left eye at -0.032 and right eye at +0.032, unrotated; record 2 the head.
void FillEyes(VRNodeState* records, int32_t count)
{
    // A fatal assertion only leaves this helper, not the calling test, and requires a void
    // function.
    ASSERT_GE(count, 3);
    const float xs[2] = {-0.032f, 0.032f};
    for (int i = 0; i < 2; ++i)
    {
        records[i].nodeKind = i;
        records[i].position[0] = xs[i];
        records[i].position[1] = 1.5f;
        records[i].rotation[3] = 1.0f;
    }
    // The head's rotation is not written: it keeps the identity that the state's reset gave each
    // record.
    records[2].nodeKind = 3;
    // Fills the whole field without a terminator, so the refresh has to cut the name itself.
    std::memset(records[2].name, 'h', sizeof(records[2].name));
}

// Zeroed records leave each callback null, so a test enables just the ones it needs.
struct InputStateFixture : ::testing::Test
{
    InputStateFixture()
    {
        std::memset(&definition, 0, sizeof(definition));
        std::memset(&configuration, 0, sizeof(configuration));
        s_Resets = 0;
    }
    VRDeviceDefinition definition;
    VRDeviceConfiguration configuration;
    // The state holds a reference to this flag, so changes made through the tracking provider show
    // up here.
    bool positionalTracking = true;
};
} // namespace

TEST_F(InputStateFixture, ANewStateHoldsTwentyUnusedRecordsAndCallsTheResetCallback)
{
    configuration.nodeStatesReset = &CountReset;
    VRInputState state(definition, configuration, positionalTracking);
    ASSERT_EQ(state.GetNodeStates().size(), 20u);
    for (const VRNodeState& node : state.GetNodeStates())
    {
        EXPECT_EQ(node.nodeKind, 9);
        EXPECT_EQ(node.availableFields, 0u);
        EXPECT_EQ(node.rotation[3], 1.0f);
    }
    std::vector<VRNodeState> listed;
    state.GetTracking().GetNodeStates(listed);
    // All twenty records carry the unused kind, which the listing leaves out.
    EXPECT_TRUE(listed.empty());
    // Construction alone resets the records, and does so exactly once.
    EXPECT_EQ(s_Resets, 1);
    EXPECT_EQ(state.GetTracking().GetRefreshCount(), 0u);
}

TEST_F(InputStateFixture, NonSingletonNodesWarnAndMissingNodesAnswerQuietly)
{
    VRInputState state(definition, configuration, positionalTracking);
    LogCapture log;
    const Vector3f position = state.GetNodeLocalPosition(7, 0);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(log.Count("Calling InputTracking.GetLocalPosition(XRNode) with a non-singleton node.  Please use InputTracking.GetNodeStates to retrieve "
                        "variable quantity XRNode types."),
              1);
    // 9 is also the kind of every unused record. The range check comes before the search, so this
    // is refused with a warning and does not match an empty record.
    const Quaternionf rotation = state.GetNodeLocalRotation(9, 0);
    EXPECT_EQ(rotation.w, 1.0f);
    EXPECT_EQ(log.Count("Calling InputTracking.GetLocalRotation(XRNode) with a non-singleton node."), 1);

    log.Clear();
    // Kinds 3 and 4 are singletons but not reported, as no update callback is set: the defaults
    // come back without a log entry.
    EXPECT_EQ(state.GetNodeLocalPosition(3, 0).y, 0.0f);
    EXPECT_EQ(state.GetNodeLocalRotation(4, 0).w, 1.0f);
    EXPECT_EQ(log.Records().size(), 0u) << "a kind the plug-in did not fill is no warning";
}

TEST_F(InputStateFixture, RefreshedEyesGiveTheirPosesAndSeparation)
{
    configuration.updateNodeStates = &FillEyes;
    VRInputState state(definition, configuration, positionalTracking);
    state.RefreshNodeStates();
    EXPECT_EQ(state.GetTracking().GetRefreshCount(), 1u);
    EXPECT_NEAR(state.GetEyeSeparation(), 0.064f, 1e-6f);
    // Transform ID 0 returns the record unchanged, so exact comparison is fine.
    EXPECT_EQ(state.GetNodeLocalPosition(1, 0).x, 0.032f);
    EXPECT_EQ(state.GetNodeLocalPosition(0, 0).y, 1.5f);
    EXPECT_EQ(state.GetNodeStates()[2].name[63], 0) << "a full name is cut to its field";
    std::vector<VRNodeState> listed;
    state.GetTracking().GetNodeStates(listed);
    // Two eyes and the head; the other 17 records stay unused.
    EXPECT_EQ(listed.size(), 3u);
}

TEST_F(InputStateFixture, ThePositionalTrackingSwitchIsTheDevicesFlagInverted)
{
    VRInputState state(definition, configuration, positionalTracking);
    EXPECT_FALSE(state.GetTracking().GetPositionalTrackingDisabled());
    state.GetTracking().SetPositionalTrackingDisabled(true);
    // Disabling tracking clears the fixture's own variable, not a copy.
    EXPECT_FALSE(positionalTracking);
    EXPECT_TRUE(state.GetTracking().GetPositionalTrackingDisabled());
}

namespace
{
// Left eye, centre eye and right eye of a head at (0, 1.5, 0) turned 90 degrees about y:
// in the head's own frame the eyes sit at x = -0.032 and +0.032.
void FillTurnedHead(VRNodeState* records, int32_t count)
{
    ASSERT_GE(count, 3);
    // Sine and cosine of 45 degrees, half the turn, as a quaternion needs: (0, s, 0, s) is 90
    // degrees about y.
    const float s = std::sqrt(0.5f);
    // The centre eye sits between the two eyes, so a lookup by record index instead of kind would
    // pick the wrong pose.
    const int32_t kinds[3] = {0, 2, 1};
    // The turn takes x to -z, so an offset of x along the head lands at -x along world z.
    const float z[3] = {0.032f, 0.0f, -0.032f};
    for (int i = 0; i < 3; ++i)
    {
        records[i].nodeKind = kinds[i];
        records[i].position[1] = 1.5f;
        records[i].position[2] = z[i];
        records[i].rotation[1] = s;
        records[i].rotation[3] = s;
    }
}

// Records with a left eye only.
void FillLeftEyeOnly(VRNodeState* records, int32_t count)
{
    ASSERT_GE(count, 1);
    records[0].nodeKind = 0;
    records[0].position[0] = -0.032f;
    records[0].rotation[3] = 1.0f;
}

int32_t s_TrackedAnswer = 0;
std::vector<int32_t> s_TrackedIds;
// Notes which cameras the plug-in is told about and answers with a value the test picks, so that
// the value can be followed through TrackCamera.
int32_t NoteTrackedCamera(int32_t transformId, const float*, const float*)
{
    s_TrackedIds.push_back(transformId);
    return s_TrackedAnswer;
}

class InputStateCameraTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, as cameras are made through it. The file-level variables
        // outlive a test and need clearing for each one.
        GameObjectTest::SetUp();
        std::memset(&definition, 0, sizeof(definition));
        std::memset(&configuration, 0, sizeof(configuration));
        s_TrackedIds.clear();
        s_TrackedAnswer = 0;
    }
    Transform* MakeCamera(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity())
    {
        Transform* transform = TransformOf(MakeGameObject("Camera"));
        transform->SetLocalPosition(position);
        transform->SetLocalRotation(rotation);
        return transform;
    }
    // Compares all 16 elements with a tolerance, since inversion and quaternion products round;
    // the text names the failing case.
    static void ExpectMatrix(const Matrix4x4f& expected, const Matrix4x4f& actual, const char* what)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(actual.m_Data[i], expected.m_Data[i], 1e-5f) << what << ", element " << i;
    }
    // The engine's view of an eye at `position` with no rotation: the inverse translation
    // with the third row negated.
    static Matrix4x4f ViewAt(const Vector3f& position)
    {
        Matrix4x4f view;
        view.SetTranslate(-position);
        // For an eye at (1, 2, 3) the translation column is (-1, -2, -3); negating the third row
        // turns it into (0, 0, -1, 3).
        for (int column = 0; column < 4; ++column)
            view.Get(2, column) = -view.Get(2, column);
        view.Get(3, 3) = 1.0f;
        return view;
    }

    VRDeviceDefinition definition;
    VRDeviceConfiguration configuration;
    bool positionalTracking = true;
};
} // namespace

// Each row names the world position where the eye should end up. The head's height of 1.5 never
// appears there, because eye and centre eye share it and only their difference counts.
TEST_F(InputStateCameraTest, AnEyesViewIsItsPoseRelativeToTheCentreEyeOnTheCamera)
{
    Transform* camera = MakeCamera(Vector3f(1, 2, 3));
    struct Case
    {
        const char* what;
        void (*fill)(VRNodeState*, int32_t);
        int32_t eye;
        bool onCamera;
        Vector3f eyeAt;
    };
    // With the camera at x = 1, the left eye's offset of -0.032 gives 0.968. The turned head's
    // rotation cancels out, so the expected views have none.
    const Case cases[] = {
        {"no records: the camera's own view", nullptr, 0, true, Vector3f(1, 2, 3)},
        {"no records, no camera: the origin", nullptr, 0, false, Vector3f(0, 0, 0)},
        {"left eye of a turned head, alone", &FillTurnedHead, 0, false, Vector3f(-0.032f, 0, 0)},
        {"right eye of a turned head, alone", &FillTurnedHead, 1, false, Vector3f(0.032f, 0, 0)},
        {"left eye on the camera", &FillTurnedHead, 0, true, Vector3f(0.968f, 2, 3)},
        {"the centre eye is no offset", &FillTurnedHead, 2, true, Vector3f(1, 2, 3)},
        {"an eye without a centre eye has no offset", &FillLeftEyeOnly, 0, true, Vector3f(1, 2, 3)},
    };
    for (const Case& c : cases)
    {
        // Set before the state is built and refreshed. With a null function the refresh returns at
        // once and the records stay unused.
        configuration.updateNodeStates = c.fill;
        // A new state per case keeps records of one case out of the next.
        VRInputState state(definition, configuration, positionalTracking);
        state.RefreshNodeStates();
        ExpectMatrix(ViewAt(c.eyeAt), state.GetEyeViewMatrix(c.eye, c.onCamera ? camera->GetInstanceID() : 0), c.what);
    }
}

TEST_F(InputStateCameraTest, AnEyesViewFollowsTheCamerasRotationAndScale)
{
    // A camera turned 180 degrees about y and scaled by 2: the left eye's offset of -0.032
    // becomes +0.064 along world x.
    Transform* camera = MakeCamera(Vector3f(0, 0, 0), Quaternionf(0, 1, 0, 0));
    // The offset is applied in the camera's local space, so scale and rotation of the camera both
    // act on it.
    camera->SetLocalScale(Vector3f(2, 2, 2));
    configuration.updateNodeStates = &FillTurnedHead;
    VRInputState state(definition, configuration, positionalTracking);
    state.RefreshNodeStates();
    const Matrix4x4f view = state.GetEyeViewMatrix(0, camera->GetInstanceID());
    // The eye's own world position must land on the origin of its view.
    const Vector3f eyeInView = view.MultiplyPoint3(Vector3f(0.064f, 0, 0));
    EXPECT_NEAR(eyeInView.x, 0.0f, 1e-5f);
    EXPECT_NEAR(eyeInView.y, 0.0f, 1e-5f);
    EXPECT_NEAR(eyeInView.z, 0.0f, 1e-5f);
    // Turned round, the camera looks along world -z.
    const Vector3f ahead = view.MultiplyPoint3(Vector3f(0.064f, 0, -2));
    // The point lies 2 world units ahead; undoing the scale of 2 leaves 1, and the negated row
    // makes it about -1.
    EXPECT_LT(ahead.z, 0.0f) << "in the engine's convention what lies ahead has negative view z";
}

TEST_F(InputStateCameraTest, ATrackedCameraKeepsItsFirstPoseAndGetsItBackWhenReleased)
{
    const Quaternionf turned(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    Transform* first = MakeCamera(Vector3f(1, 2, 3), turned);
    Transform* second = MakeCamera(Vector3f(-4, 0, 0));
    configuration.cameraTracked = &NoteTrackedCamera;
    configuration.updateNodeStates = &FillEyes;
    VRInputState state(definition, configuration, positionalTracking);
    state.RefreshNodeStates();

    s_TrackedAnswer = 7;
    EXPECT_EQ(state.TrackCamera(first->GetInstanceID()), 7) << "the plug-in's answer";
    // Moves the camera after its pose was stored, so the checks below can tell the stored pose
    // from the current one.
    first->SetLocalPosition(Vector3f(9, 9, 9));
    EXPECT_EQ(state.TrackCamera(first->GetInstanceID()), 0) << "tracked already: nothing new";
    EXPECT_EQ(state.TrackCamera(0), 0) << "no transform";
    // The refused calls must not reach the plug-in: it heard of the first camera once.
    EXPECT_EQ(s_TrackedIds, std::vector<int32_t>{first->GetInstanceID()});
    EXPECT_EQ(state.GetTrackedCameraPose(first->GetInstanceID()).position, Vector3f(1, 2, 3)) << "the first pose is kept";
    EXPECT_EQ(state.GetTrackedCameraPose(second->GetInstanceID()).position, Vector3f(0, 0, 0)) << "untracked: the default pose";
    EXPECT_EQ(state.GetTrackedCameraPose(second->GetInstanceID()).rotation.w, 1.0f);

    // A node read relative to the tracked camera: its stored pose carries the node's pose.
    const Vector3f right = state.GetNodeLocalPosition(1, first->GetInstanceID());
    // The right eye (0.032, 1.5, 0) turned 90 degrees about y is (0, 1.5, -0.032); added to the
    // stored (1, 2, 3) that makes (1, 3.5, 2.968). The current position (9, 9, 9) plays no part.
    EXPECT_NEAR(right.x, 1.0f, 1e-5f);
    EXPECT_NEAR(right.y, 3.5f, 1e-5f);
    EXPECT_NEAR(right.z, 3.0f - 0.032f, 1e-5f);
    // The right eye is unrotated, so the product is the stored rotation itself.
    EXPECT_NEAR(state.GetNodeLocalRotation(1, first->GetInstanceID()).y, turned.y, 1e-6f);

    // Untracking restores the pose exactly; releasing restores every tracked camera.
    state.UntrackCamera(first->GetInstanceID());
    EXPECT_EQ(first->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_FALSE(state.IsTracked(first->GetInstanceID()));
    // Tracking again stores the pose anew; the camera is back at (1, 2, 3) by now, so that is what
    // the release must restore.
    state.TrackCamera(first->GetInstanceID());
    state.TrackCamera(second->GetInstanceID());
    first->SetLocalPosition(Vector3f(5, 5, 5));
    second->SetLocalPosition(Vector3f(6, 6, 6));
    state.ReleaseTrackedCameras();
    EXPECT_EQ(first->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(second->GetLocalPosition(), Vector3f(-4, 0, 0));
    EXPECT_FALSE(state.IsTracked(second->GetInstanceID()));
    // The right eye filled in by the earlier refresh is gone, so poses need another refresh after
    // a release.
    EXPECT_EQ(state.GetNodeStates()[1].nodeKind, 9) << "releasing also empties the node records";
}

TEST_F(InputStateCameraTest, ACameraDestroyedWhileTrackedIsSkippedOnRelease)
{
    Transform* camera = MakeCamera(Vector3f(1, 0, 0));
    // Kept as a number, because the transform cannot be asked for it once destroyed.
    const int32_t id = camera->GetInstanceID();
    VRInputState state(definition, configuration, positionalTracking);
    // No callback is set, yet the pose is stored and the camera counts as tracked.
    state.TrackCamera(id);
    DestroyCreatedGameObjects();
    state.UntrackCamera(id);
    EXPECT_TRUE(state.IsTracked(id)) << "nothing to put back: the record stays until release";
    // Must get past the ID that no longer resolves and still drop its entry.
    state.ReleaseTrackedCameras();
    EXPECT_FALSE(state.IsTracked(id));
}
