// Playback of a sprite animation over a recording subclass that notes every pose it is
// asked to apply: frame events for every frame passed, loops in both directions, the end
// of a non-looping play, and the clamping and wrapping of SetFrame and SetTime.

#include "Game/Core/SpriteAnimation/SpriteAnimationState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Core::SpriteAnimationState;
using ScriptRuntime::Ref;

// Replaces posing and building with records, so playback can be tested without any parts. Frame
// events and the two markers go into one list, which lets a test check their order as well as
// their number.
class RecordingAnimationState : public SpriteAnimationState
{
public:
    // Notes m_CurrentFrame at the moment of the call, so a pose applied before the frame was
    // stored would show up as the wrong number.
    void ApplyPose() override { m_Poses.push_back(m_CurrentFrame); }
    void Rebuild() override { ++m_Rebuilds; }
    // No part is needed, since Rebuild above only counts.
    Ref<Game::Core::SpritePart> CreatePart() override { return nullptr; }
    void InitPart(Game::Core::SpritePart*, Game::Core::SpriteLayerData*, bool) override {}
    void OnFrame(int32_t frame) { m_Events.push_back(frame); }
    void OnLooped() { m_Events.push_back(kLooped); }
    void OnCompleted(Ref<SpriteAnimationState>) { m_Events.push_back(kCompleted); }

    // The markers are negative so that they cannot be taken for a frame number.
    static constexpr int32_t kLooped = -100;
    static constexpr int32_t kCompleted = -200;
    std::vector<int32_t> m_Poses;
    std::vector<int32_t> m_Events;
    int m_Rebuilds = 0;
};

// These outlive a single test and SetUp does not reset them, so a test that calls Update sets the
// one it reads.
float s_AnimationTestDelta = 0;
float s_AnimationTestUnscaledDelta = 0;
float ReadAnimationTestDelta()
{
    return s_AnimationTestDelta;
}
float ReadAnimationTestUnscaledDelta()
{
    return s_AnimationTestUnscaledDelta;
}

class SpriteAnimationStateTest : public ::testing::Test
{
protected:
    // The state must exist before the handlers are bound to it and before Show, which writes into
    // it. The fixture is built anew for each test, so Loop and the speed start at their defaults.
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Sprite animation state tests");
        // Update reads its frame time through these two calls, which puts the clock under the
        // test's control.
        ScriptRuntime::AddInternalCall("NuvroEngine.Time::get_deltaTime()", &ReadAnimationTestDelta);
        ScriptRuntime::AddInternalCall("NuvroEngine.Time::get_unscaledDeltaTime()", &ReadAnimationTestUnscaledDelta);
        m_State = ScriptRuntime::New<RecordingAnimationState>();
        m_State->add_FrameChanged(SpriteAnimationState::FrameHandler(m_State.Get(), &RecordingAnimationState::OnFrame));
        m_State->add_Looped(SpriteAnimationState::LoopedHandler(m_State.Get(), &RecordingAnimationState::OnLooped));
        m_State->add_Completed(SpriteAnimationState::CompletedHandler(m_State.Get(), &RecordingAnimationState::OnCompleted));
        // Ten frames of 0.1 s make a length of 1 s, the figures most cases below rest on.
        Show(10, 0.1f);
        RegisterRandomInternalCalls();
    }
    void TearDown() override
    {
        // The state's handlers target the state itself.
        m_State->m_FrameChanged = {};
        m_State->m_Looped = {};
        m_State->m_Completed = {};
        // The last reference held here is dropped while the runtime is still up.
        m_State = nullptr;
        ScriptRuntime::Shutdown();
    }
    // Assigns m_Asset directly instead of through set_Asset, so no rebuild is counted and the play
    // position stays as it was.
    Ref<Game::Core::SpriteAnimationAsset> Show(int32_t frameCount, float frameDuration)
    {
        auto clip = std::make_shared<Game::Core::SpriteAnimationClip>();
        clip->FrameCount = frameCount;
        clip->FrameDuration = frameDuration;
        clip->Length = frameDuration * static_cast<float>(frameCount);
        Ref<Game::Core::SpriteAnimationAsset> asset = ScriptRuntime::New<Game::Core::SpriteAnimationAsset>();
        // Playback takes the count and length from the asset but the frame duration from the clip,
        // so the two must agree.
        asset->FrameCount = frameCount;
        asset->Length = clip->Length;
        asset->SetClip(clip);
        m_State->m_Asset = asset;
        return asset;
    }
    // Called after positioning, because SetFrame and SetTime apply a pose that is not part of what
    // is being tested.
    void Clear()
    {
        m_State->m_Poses.clear();
        m_State->m_Events.clear();
    }
    using Frames = std::vector<int32_t>;

    Ref<RecordingAnimationState> m_State;
};

TEST_F(SpriteAnimationStateTest, ALoopingStepRaisesEveryFramePassedAndPosesOnlyTheLast)
{
    struct Case
    {
        const char* what;
        float startTime;
        float speed;
        float step;
        float time;
        Frames events;
        Frames poses;
    };
    // Across the end, 0.95 + 0.1 gives 1.05, which wraps to 0.05 and frame 0. Backwards, 0.15 -
    // 0.2 gives -0.05, which wraps to 0.95, so the walk from frame 1 passes 0 and ends at 9. In
    // both, the loop marker comes last.
    const Case cases[] = {
        {"two frames on", 0.3f, 1, 0.25f, 0.55f, {4, 5}, {5}},
        {"across the end", 0.95f, 1, 0.1f, 0.05f, {0, RecordingAnimationState::kLooped}, {0}},
        {"backwards across the start", 0.15f, -1, 0.2f, 0.95f, {0, 9, RecordingAnimationState::kLooped}, {9}},
        {"within a frame", 0.31f, 1, 0.05f, 0.36f, {}, {}},
        {"speed zero", 0.31f, 0, 0.5f, 0.31f, {}, {}},
    };
    for (const Case& c : cases)
    {
        m_State->Loop = true;
        m_State->PlayFromTime(c.startTime);
        m_State->set_Speed(c.speed);
        Clear();
        m_State->Advance(c.step);
        EXPECT_NEAR(c.time, m_State->Time(), 1e-5f) << c.what;
        EXPECT_EQ(c.events, m_State->m_Events) << c.what;
        EXPECT_EQ(c.poses, m_State->m_Poses) << c.what;
        EXPECT_TRUE(m_State->IsPlaying()) << c.what;
    }
}

TEST_F(SpriteAnimationStateTest, ANonLoopingPlayCompletesOnceAndLeavesTheTimePastTheEnd)
{
    // Frame 8 sets the time to 0.8, and the step takes it to 1.1, past the length of 1.
    m_State->PlayFromFrame(8);
    Clear();
    m_State->Advance(0.3f);
    EXPECT_EQ((Frames{9, RecordingAnimationState::kCompleted}), m_State->m_Events);
    EXPECT_EQ((Frames{9}), m_State->m_Poses);
    EXPECT_FALSE(m_State->IsPlaying());
    EXPECT_GT(m_State->Time(), 1.0f);
    s_AnimationTestDelta = 0.1f;
    m_State->Update();
    EXPECT_EQ(2u, m_State->m_Events.size()) << "a stopped play is not stepped by Update";
    // Play keeps the time of 1.1, so the next update is past the end at once. The frame is already
    // 9, hence no frame event, only the completion.
    m_State->Play();
    Clear();
    m_State->Update();
    EXPECT_EQ((Frames{RecordingAnimationState::kCompleted}), m_State->m_Events) << "played again past the end it completes again";

    m_State->set_Speed(-1);
    // From 0.1 s a step of 0.2 s at speed -1 gives -0.1, which is kept and not clamped to 0.
    m_State->PlayFromFrame(1);
    Clear();
    m_State->Advance(0.2f);
    EXPECT_EQ((Frames{0, RecordingAnimationState::kCompleted}), m_State->m_Events);
    EXPECT_LT(m_State->Time(), 0.0f);
}

TEST_F(SpriteAnimationStateTest, UnscaledPlaysReadTheUnscaledFrameTime)
{
    m_State->UseUnscaledTime = true;
    m_State->PlayFromFrame(0);
    // The scaled delta is zero, so only the unscaled clock can move the play: 0.25 s is frame 2.
    s_AnimationTestDelta = 0;
    s_AnimationTestUnscaledDelta = 0.25f;
    m_State->Update();
    EXPECT_EQ(2, m_State->CurrentFrame());
}

TEST_F(SpriteAnimationStateTest, SetFrameClampsAndSetTimeWrapsAndBothStopWithoutEvents)
{
    struct FrameCase
    {
        int32_t frame;
        int32_t expected;
    };
    for (const FrameCase& c : {FrameCase{-5, 0}, FrameCase{1000, 9}, FrameCase{4, 4}})
    {
        // Started each time so that the check for a stopped play means something.
        m_State->Play();
        Clear();
        m_State->SetFrame(c.frame);
        EXPECT_EQ(c.expected, m_State->CurrentFrame()) << c.frame;
        EXPECT_NEAR(0.1f * static_cast<float>(c.expected), m_State->Time(), 1e-6f);
        EXPECT_FALSE(m_State->IsPlaying());
        EXPECT_TRUE(m_State->m_Events.empty());
        EXPECT_EQ((Frames{c.expected}), m_State->m_Poses);
    }
    Show(20, 0.1f); // 2 s
    struct TimeCase
    {
        float time;
        float expected;
        int32_t frame;
    };
    // In 2 s, -0.5 wraps to 1.5 (frame 15) and 2.25 wraps to 0.25 (frame 2).
    for (const TimeCase& c : {TimeCase{-0.5f, 1.5f, 15}, TimeCase{2.25f, 0.25f, 2}, TimeCase{0.0f, 0.0f, 0}})
    {
        m_State->Play();
        m_State->SetTime(c.time);
        EXPECT_NEAR(c.expected, m_State->Time(), 1e-5f) << c.time;
        EXPECT_EQ(c.frame, m_State->CurrentFrame()) << c.time;
        EXPECT_FALSE(m_State->IsPlaying());
    }
}

TEST_F(SpriteAnimationStateTest, WithoutAnAssetPositionsStayAndNothingIsPosed)
{
    m_State->m_Asset = nullptr;
    m_State->SetFrame(3);
    m_State->SetTime(1.0f);
    // The state counts as playing here, yet Advance returns before it touches the time.
    m_State->Play();
    m_State->Advance(0.5f);
    EXPECT_EQ(0, m_State->CurrentFrame());
    EXPECT_TRUE(m_State->m_Poses.empty());
}
TEST_F(SpriteAnimationStateTest, TheEnableMessageStartsAtTheBeginningOrAtASeededRandomTime)
{
    m_State->OnEnable();
    EXPECT_FALSE(m_State->IsPlaying()) << "only with PlayOnEnable";
    m_State->PlayOnEnable = true;
    // Moves away from the start first, so a time of 0 afterwards shows that OnEnable reset it.
    m_State->SetFrame(4);
    m_State->OnEnable();
    EXPECT_TRUE(m_State->IsPlaying());
    EXPECT_EQ(0.0f, m_State->Time());

    m_State->StartAtBeginning = false;
    // Seeding twice with the same value makes OnEnable draw the same number as the line between,
    // over the asset's length of 1 s.
    NuvroEngine::Random::InitState(5);
    const float expected = NuvroEngine::Random::Range(0.0f, 1.0f);
    NuvroEngine::Random::InitState(5);
    m_State->OnEnable();
    // The fmod mirrors SetTime, which would turn a draw of exactly 1 into 0.
    EXPECT_NEAR(std::fmod(expected, 1.0f), m_State->Time(), 1e-6f);
    EXPECT_TRUE(m_State->IsPlaying());
}

TEST_F(SpriteAnimationStateTest, SetAnimationOfTheShownAssetKeepsItsPivotAndBuildsNothing)
{
    Ref<Game::Core::SpriteAnimationAsset> shown = m_State->Asset();
    m_State->SetAnimation(shown, 0.0f, 1.0f);
    EXPECT_EQ(0.5f, m_State->PivotX);
    EXPECT_EQ(0.5f, m_State->PivotY);
    EXPECT_EQ(0, m_State->m_Rebuilds);
    // This asset has no clip, which is enough because the recording Rebuild never looks at it.
    Ref<Game::Core::SpriteAnimationAsset> other = ScriptRuntime::New<Game::Core::SpriteAnimationAsset>();
    m_State->SetAnimation(other, 0.0f, 1.0f);
    EXPECT_EQ(other.Get(), m_State->Asset().Get());
    EXPECT_EQ(0.0f, m_State->PivotX);
    EXPECT_EQ(1.0f, m_State->PivotY);
    EXPECT_EQ(1, m_State->m_Rebuilds);
}
} // namespace

// Beyond its base the class holds only integers and lists of them, so there is no field or
// reference to list.
NUVRO_SCRIPT_CLASS(RecordingAnimationState, Game::Core::SpriteAnimationState, "Game.Core.Tests.dll", "Game.Core.Tests", "RecordingAnimationState")
{
}
