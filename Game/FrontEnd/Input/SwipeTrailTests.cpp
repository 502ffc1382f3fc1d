// The swipe trail on touches played frame by frame: nothing without the settings' touch
// trails, the trail under its own finger while it moves or rests, the wait of the trail's
// time after the finger lifts before it goes back to the pool ready to follow again, and a
// finished swipe drawn from its start to its end.

#include "Game/FrontEnd/Input/SwipeTrail.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/FrontEnd/Input/TestGroundPlaneInput.h"
#include "Game/FrontEnd/Input/TouchTrailSetting.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/Calls/CoreModule/TrailRendererCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::FrontEnd::SwipeTrail;
using NuvroEngine::TouchPhase;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// A switchable source for the setting; trails are shown unless a test turns them off.
class TestTouchTrailSetting : public Game::FrontEnd::TouchTrailSetting
{
public:
    bool ShowTouchTrails() override { return shown; }
    bool shown = true;
};


// Runs the trail on the real player loop with a faked camera projection and trail renderer, and
// steps the tweens by hand. Pool, camera, setting and tween host are static state, so they are
// reset around each test.
class SwipeTrailTest : public Game::FrontEnd::TouchTimelineTest
{
protected:
    void SetUp() override
    {
        // Added before the base's SetUp, which brings up the runtime with the images in this list.
        m_MoreImages.push_back("Game.Toolkits.dll");
        TouchTimelineTest::SetUp();
        Tweening::TweenHost::Reset();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::GameCamera::ResetStatics();
        Game::FrontEnd::TouchTrailSetting::Install(&m_Setting);
        // The interface camera maps a screen point to the world point twice as far out; the
        // trail lasts half a second.
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<CameraCalls::ScreenToWorldPoint_Injected::Signature>(
            CameraCalls::ScreenToWorldPoint_Injected::kScriptName, [](ScriptRuntime::Object*, const Vector3f* screen, int32_t, Vector3f* world) {
                // The call's vector type differs from the script side's, so the values are copied
                // across as bytes.
                Vector3 at;
                std::memcpy(&at, screen, sizeof(at));
                // The added 7 gives the world point a depth that the trail has to flatten to z =
                // 0; without it a missing flattening would go unnoticed.
                at = Vector3{at.x * 2.0f, at.y * 2.0f, at.z + 7.0f};
                std::memcpy(world, &at, sizeof(at));
            });
        m_Fakes->Add<TrailRendererCalls::get_time::Signature>(TrailRendererCalls::get_time::kScriptName, [](ScriptRuntime::Object*) { return 0.5f; });
        ScriptRuntime::Ref<NuvroEngine::GameObject> cameraObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("camera"));
        m_Camera = cameraObject->AddComponent<Game::Core::GameCamera>();
        m_Camera->viewCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        ScriptRuntime::Ref<NuvroEngine::GameObject> trailObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("trail"));
        m_Trail = trailObject->AddComponent<SwipeTrail>();
        // The renderer is what the trail asks for its time, so the faked half second reaches both
        // the wait and the tween.
        m_Trail->m_Trail = NuvroEngine::NewFakeEngineObject<NuvroEngine::TrailRenderer>();
    }
    void TearDown() override
    {
        // The installed setting is a member of this fixture, so it is taken out before the fixture
        // goes.
        Game::FrontEnd::TouchTrailSetting::Install(nullptr);
        Tweening::TweenHost::Reset();
        m_Trail = nullptr;
        m_Camera = nullptr;
        DestroyCreatedGameObjects();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::GameCamera::ResetStatics();
        // The fakes go before the runtime they were registered with.
        m_Fakes.reset();
        TouchTimelineTest::TearDown();
    }
    Vector3 At() { return m_Trail->transform()->position(); }

    // Frames of the loop, each followed by the tweens' step.
    void Pass(std::vector<Game::FrontEnd::TimelineTouch> touches, double seconds = kFrame)
    {
        Touches(std::move(touches), seconds);
        Tweening::TweenHost::Step();
    }
    static void ExpectAt(Vector3 expected, Vector3 actual, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-3f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-3f) << what;
        EXPECT_NEAR(expected.z, actual.z, 1e-3f) << what;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    TestTouchTrailSetting m_Setting;
    Ref<Game::Core::GameCamera> m_Camera;
    Ref<SwipeTrail> m_Trail;
};

// Finger 3 is listed second in the first frame, so the trail has to find it by id and not by
// index. The camera doubles the point: (50, 60) becomes (100, 120).
TEST_F(SwipeTrailTest, TheTrailFollowsItsOwnFingerAndWaitsItsTimeBeforeGoingBackToThePool)
{
    m_Trail->SetFinger(3);
    Pass({{0, TouchPhase::Moved, 400, 400}, {3, TouchPhase::Moved, 50, 60}});
    ExpectAt({100, 120, 0}, At(), "under its finger, on the plane z = 0");
    Pass({{3, TouchPhase::Stationary, 70, 80}});
    ExpectAt({140, 160, 0}, At(), "resting");
    Pass({{0, TouchPhase::Moved, 400, 400}});
    ExpectAt({140, 160, 0}, At(), "another finger alone moves nothing");

    Pass({{3, TouchPhase::Ended, 90, 90}});
    EXPECT_FALSE(m_Trail->Following());
    EXPECT_EQ(-1, m_Trail->FingerId());
    // Following the release point (90, 90) would have moved the trail to (180, 180).
    ExpectAt({140, 160, 0}, At(), "a lifted finger is not followed");
    // 25 frames of 1/60 s are about 0.42 s, short of the half second; the 10 that follow bring it
    // to about 0.58 s.
    for (int frame = 0; frame < 25; ++frame)
        Pass({});
    EXPECT_TRUE(m_Trail->gameObject()->activeSelf()) << "the trail's time has not passed";
    EXPECT_FALSE(m_Trail->Following());
    for (int frame = 0; frame < 10; ++frame)
        Pass({});
    EXPECT_TRUE(m_Trail->Following()) << "ready to follow again";
    EXPECT_FALSE(m_Trail->gameObject()->activeSelf()) << "back in the pool";
}

// The screen points double to (20, 40) and (220, 40), a sweep of 200 units. After 15 frames, half
// the time, a quadratic ease-out has covered three quarters, about x = 170, while a linear move
// would be at 120. After 35 frames the tween is over.
TEST_F(SwipeTrailTest, AFinishedSwipeIsDrawnFromItsStartToItsEndOverTheTrailsTime)
{
    Game::FrontEnd::SwipeData swipe{};
    swipe.startScreen = Vector3{10, 20, 5};
    swipe.endScreen = Vector3{110, 20, 5};
    m_Trail->ShowSwipe(swipe);
    ExpectAt({20, 40, 0}, At(), "at the start");
    for (int frame = 0; frame < 15; ++frame)
        Pass({});
    EXPECT_GT(At().x, 20.0f + 200.0f * 0.5f) << "eased out: past halfway at half the time";
    EXPECT_LT(At().x, 220.0f);
    for (int frame = 0; frame < 20; ++frame)
        Pass({});
    ExpectAt({220, 40, 0}, At(), "at the end");
}

// Update returns before it looks at the touches, so even the lift goes unseen: the finger stays
// assigned and no return to the pool starts.
TEST_F(SwipeTrailTest, WithoutTheSettingsTouchTrailsNothingIsDrawn)
{
    m_Setting.shown = false;
    m_Trail->SetFinger(0);
    Pass({{0, TouchPhase::Moved, 50, 60}});
    Game::FrontEnd::SwipeData swipe{};
    swipe.startScreen = Vector3{10, 20, 0};
    swipe.endScreen = Vector3{110, 20, 0};
    m_Trail->ShowSwipe(swipe);
    Pass({{0, TouchPhase::Ended, 50, 60}});
    ExpectAt({0, 0, 0}, At(), "never moved");
    EXPECT_TRUE(m_Trail->Following());
    EXPECT_EQ(0, m_Trail->FingerId());
}
} // namespace
