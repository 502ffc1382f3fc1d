// The map camera's follow component on the real player loop: the offset taken at start,
// snapped and eased following, the zoom's smoothing towards the target size (a velocity
// left not-a-number starts again from rest), and the smooth-camera preference read when
// the component comes up and again when a pause ends.

#include "Game/Map/Camera/MapCameraFollow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace
{
using Game::Map::MapCameraFollow;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The follow component sits on a rig that stays inactive until a test calls Start(), while the
// camera and its toolkit component sit on a child of the rig. Tests can therefore look at the
// constructor's values and change fields before anything is enabled.
class MapCameraFollowTest : public ScriptLoopTest
{
protected:
    static constexpr float kFrame = 0.05f;

    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterCameraClass();
    }
    void SetUp() override
    {
        // Both image names are added before the base set-up runs, since nothing in this fixture
        // hands them over later.
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Map.dll");
        ScriptLoopTest::SetUp();
        RegisterCameraInternalCalls();
        // The fake calls keep a pointer to m_Prefs, so a value a test writes into the map is what
        // the next LoadSetting reads. The map starts empty, which stands for a player with no
        // stored preference.
        NuvroEngine::AddFakeIntPlayerPrefsCalls(m_Fakes, &m_Prefs);
        m_Target = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("avatar"));
        m_Target->transform()->set_position({1, 0, 0});
        m_Rig = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("camera rig"));
        // Switched off before the component is added, so that OnEnable and Start wait and Target
        // is already set when the offset is measured.
        m_Rig->SetActive(false);
        m_Rig->transform()->set_position({0, 10, -5});
        Ref<NuvroEngine::GameObject> cameraObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("map camera"));
        cameraObject->transform()->SetParent(m_Rig->transform(), false);
        m_Camera = cameraObject->AddComponent<NuvroEngine::Camera>();
        m_Camera->set_orthographic(true);
        // Equal to the component's default target zoom, so the zoom is at rest until a test
        // changes one of the two.
        m_Camera->set_orthographicSize(12.0f);
        cameraObject->AddComponent<Sprite2DToolkit::ToolkitCameraComponent>();
        m_Follow = m_Rig->AddComponent<MapCameraFollow>();
        m_Follow->Target = m_Target->transform();
    }
    void TearDown() override
    {
        // The component references are dropped before their objects are destroyed, and everything
        // is gone before the base class tears the runtime down.
        m_Follow = nullptr;
        m_Camera = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Rig.Get());
        NuvroEngine::Object::DestroyImmediate(m_Target.Get());
        m_Rig = nullptr;
        m_Target = nullptr;
        ScriptLoopTest::TearDown();
    }
    // Activating the rig runs OnEnable, and the one frame that follows runs Start and a first
    // LateUpdate.
    void Start()
    {
        m_Rig->SetActive(true);
        m_Loop.Frame(kFrame);
    }
    Vector3 Position() const { return m_Rig->transform()->position(); }

    ScriptRuntime::FakeInternalCalls m_Fakes;
    std::map<std::string, int32_t> m_Prefs;
    Ref<NuvroEngine::GameObject> m_Target;
    Ref<NuvroEngine::GameObject> m_Rig;
    Ref<NuvroEngine::Camera> m_Camera;
    Ref<MapCameraFollow> m_Follow;
};

// The first three checks run before Start(), so they see what the constructor left and not
// something a set-up step wrote.
TEST_F(MapCameraFollowTest, DefaultsAndTheCamerasTakenFromTheChildrenAtStart)
{
    EXPECT_EQ(8.0f, m_Follow->FollowSpeed);
    EXPECT_EQ(12.0f, m_Follow->get_TargetZoom());
    EXPECT_FALSE(m_Follow->Smooth);
    Start();
    ASSERT_NE(nullptr, m_Follow->ToolkitCamera);
    EXPECT_EQ(m_Camera.Get(), m_Follow->ToolkitCamera->ViewCamera().Get());
    EXPECT_EQ(m_Camera.Get(), m_Follow->SecondComponent.Get());
}

TEST_F(MapCameraFollowTest, TheOffsetIsTakenAtStartAndSnappedToWithoutSmoothing)
{
    Start();
    EXPECT_EQ((Vector3{-1, 10, -5}), m_Follow->Offset);
    // Both objects are moved, so the result can only come from the new target place plus the old
    // offset: (3, 1, 2) + (-1, 10, -5) = (2, 11, -3). Nothing of the 40s may remain.
    m_Rig->transform()->set_position({40, 40, 40});
    m_Target->transform()->set_position({3, 1, 2});
    m_Loop.Frame(kFrame);
    EXPECT_EQ((Vector3{-1, 10, -5}), m_Follow->Offset) << "moving the camera later keeps the offset";
    EXPECT_EQ((Vector3{2, 11, -3}), Position());
}

TEST_F(MapCameraFollowTest, SmoothFollowingMovesByFrameTimeTimesTheFollowSpeed)
{
    Start();
    // Written straight to the field; no preference is stored and no pause ends here, so nothing
    // overrides it before the frame.
    m_Follow->Smooth = true;
    m_Target->transform()->set_position({11, 0, 0});
    m_Loop.Frame(kFrame);
    // 0.05 s x 8 = 0.4 of the way from (0, 10, -5) to (10, 10, -5).
    const Vector3 position = Position();
    EXPECT_NEAR(4.0f, position.x, 1e-4f);
    EXPECT_NEAR(10.0f, position.y, 1e-4f);
    EXPECT_NEAR(-5.0f, position.z, 1e-4f);
}

TEST_F(MapCameraFollowTest, TheZoomSmoothDampsToTheTargetAndANotANumberVelocityStartsFromRest)
{
    Start();
    m_Follow->set_ZoomSmoothTime(0.3f);
    m_Follow->set_TargetZoom(8.0f);
    m_Follow->ZoomVelocity = std::numeric_limits<float>::quiet_NaN();
    m_Loop.Frame(kFrame);
    float velocity = 0.0f;
    // The expected size is computed from a velocity of zero. A match shows that the not-a-number
    // was replaced before the smoothing, as it would otherwise spread into the size.
    const float expected = NuvroEngine::Mathf::SmoothDamp(12.0f, 8.0f, &velocity, 0.3f, INFINITY, kFrame);
    EXPECT_NEAR(expected, m_Camera->orthographicSize(), 1e-5f);
    EXPECT_FALSE(std::isnan(m_Follow->ZoomVelocity));
    EXPECT_LT(m_Camera->orthographicSize(), 12.0f);
    // 200 frames of 0.05 s are 10 s, over thirty times the smoothing time of 0.3 s, so the size
    // has settled.
    for (int frame = 0; frame < 200; ++frame)
        m_Loop.Frame(kFrame);
    EXPECT_NEAR(8.0f, m_Camera->orthographicSize(), 1e-3f);

    // The frames above only bring the size close to 8, so it is set exactly here. The not-a-number
    // then serves as a marker: it survives only if the smoothing step is skipped.
    m_Camera->set_orthographicSize(8.0f);
    m_Follow->ZoomVelocity = std::numeric_limits<float>::quiet_NaN();
    m_Loop.Frame(kFrame);
    EXPECT_TRUE(std::isnan(m_Follow->ZoomVelocity)) << "at the target nothing is smoothed";
    EXPECT_EQ(8.0f, m_Camera->orthographicSize());
}

TEST_F(MapCameraFollowTest, TheSmoothCameraPreferenceIsReadOnEnableAndWhenAPauseEnds)
{
    Start();
    EXPECT_FALSE(m_Follow->Smooth) << "no preference: the field stays";
    m_Prefs[MapCameraFollow::kSmoothCameraKey] = 1;
    m_Follow->OnApplicationPause(true);
    EXPECT_FALSE(m_Follow->Smooth) << "not when the pause begins";
    m_Follow->OnApplicationPause(false);
    EXPECT_TRUE(m_Follow->Smooth);
    // Smooth is on at this point, so the value 2 must actively turn it off, unlike a missing
    // preference, which leaves it alone. Switching the rig off and on runs OnEnable again without
    // needing a frame.
    m_Prefs[MapCameraFollow::kSmoothCameraKey] = 2;
    m_Rig->SetActive(false);
    m_Rig->SetActive(true);
    EXPECT_FALSE(m_Follow->Smooth) << "only the value 1 turns it on";
}
} // namespace
