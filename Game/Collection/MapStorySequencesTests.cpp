// The map's story sequences on the map's test scene with its walker, whose walks arrive
// when the test says: the path unlock without and with its path node, the rumble whose pan
// has ended before its shake stops and the rumble destroyed while it plays, and the
// reveal's view offset and camera target.

#include "Game/Collection/MapStorySequences.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Toolkits/Tween/TweenHost.h"

namespace
{
using namespace Game::Collection;
using Game::Map::MapSequence;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Drives a sequence frame by frame on the map test scene. The walker, the sounds and the player
// data record what the sequence asks for, and walks end only when a test says so, so each wait in
// a routine can be observed on its own.
class MapStorySequencesTest : public Game::Map::MapControllerTest
{
protected:
    static constexpr double kFrame = 0.05;

    void SetUp() override
    {
        MapControllerTest::SetUp();
        // The sequence queue is static, so it is emptied before and after each test to keep a
        // sequence from reaching the next one.
        MapSequence::ResetStatics();
        Tweening::TweenHost::Reset();
        // The reset comes first, so the driver that moves the tweens belongs to the fresh host.
        Tweening::TweenHost::EnsureDriver();
        Wake();
        m_Follow = m_Context->CameraTarget->gameObject()->AddComponent<Game::Map::MapCameraFollow>();
        // The zoom 12 and smoothing 0.8 differ from the sequence's own 8 and 0.3, so a changed
        // value and a restored one cannot be confused.
        m_Follow->set_TargetZoom(12.0f);
        m_Follow->set_ZoomSmoothTime(0.8f);
        m_Follow->ShakeTransform = Make("Shake")->transform();
        m_AvatarMark = Make("Avatar Mark")->transform();
        m_Follow->set_Target(m_AvatarMark);
        // The hub stands for the map overlay: the tests read its active flag to see whether the
        // overlay is shown.
        m_Hub = MakeInactiveHub();
        m_Hub->gameObject()->SetActive(true);
        m_Start = MakeNode("Start", {1.0f, 0.0f, 0.0f});
        m_Second = MakeNode("Second", {2.0f, 0.0f, 0.0f});
        m_End = MakeNode("End", {3.0f, 0.0f, 0.0f});
        m_Path = MakeNode("Path", {4.0f, 0.0f, 0.0f});
    }
    void TearDown() override
    {
        m_Follow = nullptr;
        m_AvatarMark = nullptr;
        m_Hub = nullptr;
        m_Start = m_Second = m_End = m_Path = nullptr;
        MapSequence::ResetStatics();
        Tweening::TweenHost::Reset();
        MapControllerTest::TearDown();
    }
    bool RunUntil(const std::function<bool()>& condition, double seconds)
    {
        // Adding 0.5 rounds to the nearest whole frame, so 1.1 seconds gives 22 frames. The
        // condition is tested after each frame and never before the first, so a duration of zero
        // returns false without running any.
        for (int frames = static_cast<int>(seconds / kFrame + 0.5); frames > 0; --frames)
        {
            m_Loop.Frame(kFrame);
            if (condition())
                return true;
        }
        return false;
    }
    // Its condition never holds, so the full time is run.
    void Run(double seconds) { RunUntil([] { return false; }, seconds); }
    // Whether the last walk asked of the walker goes to the node.
    bool WalkingTo(const Ref<Game::Map::MapNodeBase>& node) const { return !m_Avatar->walks.empty() && m_Avatar->walks.back().first == node.Get(); }
    bool Unlocked(const char* key) const { return Game::Figures::PlayerData::Instance()->IsUnlocked(key); }
    int Requests(const std::string& name) const
    {
        int count = 0;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            count += request.name == name ? 1 : 0;
        return count;
    }

    Game::Core::RecordingSoundPlayer m_Sounds;
    Ref<Game::Map::MapCameraFollow> m_Follow;
    Ref<NuvroEngine::Transform> m_AvatarMark;
    Ref<Game::Map::TestGameEvents> m_Hub;
    Ref<Game::Map::MapNodeBase> m_Start, m_Second, m_End, m_Path;
};

// Both passes use the same map, so each also shows that the pass before it left the zoom,
// smoothing, target and overlay restored.
TEST_F(MapStorySequencesTest, APathUnlockWithoutItsPathNodeGoesStraightToTheZoomAndWithItWaitsForTheWalk)
{
    for (const bool withPath : {false, true})
    {
        m_Avatar->walks.clear();
        Ref<PathUnlockSequence> unlock = Make("Path Unlock")->AddComponent<PathUnlockSequence>();
        unlock->Clip = System::String::New("Sfx_PathOpens");
        unlock->ClipDelay = 0.2f;
        unlock->EndNode = m_End;
        if (withPath)
            unlock->PathNode = m_Path;
        // With a path the walker reports walking until the test clears this flag, which holds the
        // routine in its polling loop.
        m_Avatar->walking = withPath;
        unlock->Play();
        ASSERT_TRUE(RunUntil([this] { return !m_Hub->gameObject()->activeSelf(); }, 1.0)) << withPath;
        // Just past the 1 second wait for the cinematic overlay, so the routine has reached the
        // path step.
        Run(1.1);
        if (withPath)
        {
            EXPECT_TRUE(WalkingTo(m_Path));
            EXPECT_EQ(12.0f, m_Follow->get_TargetZoom()) << "no zoom while the walker moves";
            // A further second shows that the routine waits for the walker and does not give up
            // after some time.
            Run(1.0);
            EXPECT_EQ(12.0f, m_Follow->get_TargetZoom());
            m_Avatar->walking = false;
            // Two frames, enough for the loop to see that the walk has ended and to go on to the
            // zoom.
            Run(0.1);
        }
        else
        {
            EXPECT_TRUE(m_Avatar->walks.empty()) << "no walk before the zoom";
        }
        EXPECT_EQ(nullptr, m_Follow->get_Target().Get()) << "the camera follows nothing";
        EXPECT_EQ(PathUnlockSequence::kZoom, m_Follow->get_TargetZoom());
        EXPECT_EQ(PathUnlockSequence::kZoomSmoothing, m_Follow->get_ZoomSmoothTime());
        // Exactly one in each pass, because the requests are cleared at the end of the loop.
        ASSERT_EQ(1, Requests("Sfx_PathOpens"));
        EXPECT_EQ(0.2f, m_Sounds.m_Requests.back().delay);

        // From the sound to this walk the routine waits 0.7 + 1.0 + 0.5 = 2.2 seconds, which fits
        // in the 3 allowed.
        ASSERT_TRUE(RunUntil([this] { return WalkingTo(m_End); }, 3.0)) << "on to the end node";
        EXPECT_TRUE(Unlocked(PathUnlockSequence::kProgressKey));
        EXPECT_EQ(12.0f, m_Follow->get_TargetZoom()) << "the zoom back before the walk";
        EXPECT_EQ(PathUnlockSequence::kZoomSmoothing, m_Follow->get_ZoomSmoothTime()) << "the smoothing after it";
        m_Avatar->Arrive();
        ASSERT_TRUE(RunUntil([] { return !MapSequence::get_AnyQueued(); }, 1.0));
        EXPECT_EQ(0.8f, m_Follow->get_ZoomSmoothTime());
        EXPECT_TRUE(m_Hub->gameObject()->activeSelf()) << "the overlay back";
        // The routine only lets the target go and never sets it again, so its return comes from
        // the queue.
        EXPECT_EQ(m_AvatarMark.Get(), m_Follow->get_Target().Get()) << "the queue puts the target back";
        m_Sounds.m_Requests.clear();
    }
}

// The half-second pan is shorter than the one-second wait after it, so the loop that waits for the
// pan has nothing left to do. No path node or animator is set, so those steps are skipped too.
TEST_F(MapStorySequencesTest, ARumbleWhosePanHasEndedGoesOnAtOnceAndStopsItsShakeAndRumble)
{
    Ref<RumbleSequence> rumble = Make("Rumble")->AddComponent<RumbleSequence>();
    rumble->StartNode = m_Start;
    rumble->SecondNode = m_Second;
    rumble->EndNode = m_End;
    rumble->RumbleDelay = 0.5f;
    rumble->PanDuration = 0.5f;
    rumble->AfterPanWait = 1.0f;
    rumble->RumbleClip = System::String::New("Sfx_Rumble");
    rumble->NamedClip = System::String::New("Sfx_Quake");
    rumble->Play();
    ASSERT_TRUE(RunUntil([this] { return WalkingTo(m_Start); }, 1.0));
    EXPECT_FALSE(m_Hub->gameObject()->activeSelf());
    m_Avatar->Arrive();
    // The shake starts in the same step as the rumble sound, so the request also marks the start
    // of the shake.
    ASSERT_TRUE(RunUntil([this] { return Requests("Sfx_Rumble") == 1; }, 0.2));
    EXPECT_TRUE(m_Sounds.m_Requests.back().loop);
    ASSERT_TRUE(RunUntil([this] { return WalkingTo(m_Second); }, 1.0)) << "after the rumble's delay";
    m_Avatar->Arrive();
    ASSERT_TRUE(RunUntil([this] { return Requests("Sfx_Quake") == 1; }, 0.2));
    EXPECT_EQ(RumbleSequence::kSoundName, m_Sounds.m_Requests.back().id) << "registered under the sound name";

    // 1 s with the overlay, then the half-second pan and a second's wait: the pan is over
    // when the shake stops, so the walk to the end follows at once.
    ASSERT_TRUE(RunUntil([this] { return WalkingTo(m_End); }, 3.0));
    EXPECT_TRUE(Unlocked(RumbleSequence::kProgressKey));
    EXPECT_NEAR(0.91f, m_Context->TouchCamera->ViewOffset.y, 1e-4f) << "panned";
    // The named sound must not be stopped here: it plays on until its fade after the last walk.
    ASSERT_EQ(1u, m_Sounds.m_Stops.size());
    EXPECT_EQ("Sfx_Rumble", m_Sounds.m_Stops[0]);
    const Vector3 rest = m_Follow->ShakeTransform->localPosition();
    // Four frames in which a running shake would have moved the transform.
    Run(0.2);
    EXPECT_EQ(rest.x, m_Follow->ShakeTransform->localPosition().x) << "the shake is over";

    m_Avatar->Arrive();
    // The rest takes about 2 seconds, 1 for the pan back and 1 after the cinematic overlay is
    // hidden.
    ASSERT_TRUE(RunUntil([] { return !MapSequence::get_AnyQueued(); }, 3.0));
    EXPECT_NEAR(0.0f, m_Context->TouchCamera->ViewOffset.y, 1e-4f) << "panned back";
    ASSERT_FALSE(m_Sounds.m_Fades.empty());
    EXPECT_EQ(RumbleSequence::kSoundName, m_Sounds.m_Fades.back().first);
    EXPECT_EQ(RumbleSequence::kNamedFadeSeconds, m_Sounds.m_Fades.back().second);
}

// The sequence is destroyed on its first walk, before the named sound has been requested, and the
// fade is still expected once.
TEST_F(MapStorySequencesTest, ARumbleDestroyedWhileItPlaysLeavesTheQueueAndFadesItsNamedSound)
{
    Ref<RumbleSequence> rumble = Make("Rumble")->AddComponent<RumbleSequence>();
    rumble->StartNode = m_Start;
    rumble->Play();
    ASSERT_TRUE(RunUntil([this] { return WalkingTo(m_Start); }, 1.0));
    ASSERT_TRUE(MapSequence::get_AnyQueued());
    // Destroyed at once, so the checks below hold without another frame.
    NuvroEngine::Object::DestroyImmediate(rumble->gameObject().Get());
    EXPECT_FALSE(MapSequence::get_AnyQueued());
    ASSERT_EQ(1u, m_Sounds.m_Fades.size());
    EXPECT_EQ(RumbleSequence::kSoundName, m_Sounds.m_Fades[0].first);
}

// Checks the order of the reveal: the offset jumps before the walk, sound and key wait for the
// arrival, and the target returns only after the pan back.
TEST_F(MapStorySequencesTest, ARevealSetsTheViewOffsetAtOnceAndPansItBackBeforeTheTargetReturns)
{
    Ref<RevealSequence> reveal = Make("Reveal")->AddComponent<RevealSequence>();
    reveal->StartNode = m_Start;
    reveal->EndNode = m_End;
    reveal->PanDuration = 1.0f;
    reveal->Clip = System::String::New("Sfx_Reveal");
    reveal->Play();
    ASSERT_TRUE(RunUntil([this] { return WalkingTo(m_Start); }, 1.0));
    EXPECT_NEAR(-6.68f, m_Context->TouchCamera->ViewOffset.z, 1e-5f) << "at once";
    EXPECT_EQ(nullptr, m_Follow->get_Target().Get());
    EXPECT_EQ(0, Requests("Sfx_Reveal")) << "not before the arrival";
    m_Avatar->Arrive();
    Run(0.1);
    EXPECT_EQ(1, Requests("Sfx_Reveal"));
    EXPECT_TRUE(Unlocked(RevealSequence::kProgressKey));
    // With the 0.1 seconds before, this ends just after the 1.5 second wait. The one-second pan
    // has then run for about 0.1 seconds and, with its slow start, has covered only some 2 percent
    // of the way from -6.68 to 0.
    Run(1.5);
    EXPECT_LT(m_Context->TouchCamera->ViewOffset.z, -1.0f) << "the pan has not ended";
    EXPECT_EQ(nullptr, m_Follow->get_Target().Get());
    ASSERT_TRUE(RunUntil([this] { return WalkingTo(m_End); }, 2.0));
    EXPECT_NEAR(0.0f, m_Context->TouchCamera->ViewOffset.z, 1e-4f);
    // Checked while the sequence is still queued, so it is the routine and not the queue that has
    // put the target back.
    EXPECT_EQ(m_AvatarMark.Get(), m_Follow->get_Target().Get()) << "the remembered target before the last walk";
    m_Avatar->Arrive();
    ASSERT_TRUE(RunUntil([] { return !MapSequence::get_AnyQueued(); }, 1.0));
    EXPECT_TRUE(m_Hub->gameObject()->activeSelf());
}
} // namespace
