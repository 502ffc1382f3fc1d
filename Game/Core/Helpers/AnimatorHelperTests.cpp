// The animator queries over the test animator calls, the relay of animation events to
// listeners and the sounds the events name, played through a recording sound player.

#include "Game/Core/Helpers/AnimatorHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Core::AnimatorHelper;
using NuvroEngine::AnimationEvent;
using NuvroEngine::Animator;
using ScriptRuntime::Ref;

// Runs the helper without a player loop: a script domain, the test animator calls and one fake
// animator are enough, as nothing here depends on frames.
class AnimatorHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because the animator, the strings and the events in these tests are all
        // script objects and need the domain.
        ScriptRuntime::InitializeDomain("Animator helper tests");
        m_Calls = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        RegisterRandomInternalCalls();
        m_Animator = NuvroEngine::NewFakeEngineObject<Animator>();
    }
    void TearDown() override
    {
        // The fixture's reference is dropped while the domain still exists, and Shutdown comes
        // last.
        m_Animator = nullptr;
        m_Calls.reset();
        ScriptRuntime::Shutdown();
    }
    static Ref<System::String> Text(const char* text) { return System::String::New(text); }
    static Ref<ScriptRuntime::Array<Ref<System::String>>> Names(std::initializer_list<const char*> names)
    {
        auto array = ScriptRuntime::NewArray<Ref<System::String>>(static_cast<int32_t>(names.size()));
        int32_t i = 0;
        for (const char* name : names)
            (*array)[i++] = Text(name);
        return array;
    }
    static Ref<AnimationEvent> Event(const char* text, float floatParameter, int32_t intParameter)
    {
        Ref<AnimationEvent> animationEvent = ScriptRuntime::New<AnimationEvent>();
        animationEvent->set_stringParameter(Text(text));
        animationEvent->set_floatParameter(floatParameter);
        animationEvent->set_intParameter(intParameter);
        return animationEvent;
    }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Calls;
    Ref<Animator> m_Animator;
};

// The last two cases lie at and beyond the end of the first pass: exactly 1.0 already counts as
// finished, and 2.3 must come back as 2.3, not as 0.3.
TEST_F(AnimatorHelperTest, PlayingEndsAtNormalizedTimeOneAndTheTimeIsReportedUnwrapped)
{
    struct Case
    {
        float normalizedTime;
        bool playing;
    };
    const Case cases[] = {{0.0f, true}, {0.999f, true}, {1.0f, false}, {2.3f, false}};
    for (const Case& c : cases)
    {
        m_Calls->SetCurrent(m_Animator.Get(), "Idle", c.normalizedTime);
        EXPECT_EQ(c.playing, AnimatorHelper::IsPlaying(m_Animator)) << c.normalizedTime;
        // Exact equality is right for these floats, since the value is handed through without any
        // arithmetic.
        EXPECT_EQ(c.normalizedTime, AnimatorHelper::GetNormalizedTime(m_Animator));
    }
}

TEST_F(AnimatorHelperTest, StateNamesMatchTheShortNameOrTheFullPathOfLayerZero)
{
    m_Calls->SetCurrent(m_Animator.Get(), "Run", 0.5f);
    // "Jump" is current on layer 1 only, so the failed match below shows that the query reads
    // layer 0.
    m_Calls->SetCurrent(m_Animator.Get(), "Jump", 0.5f, 1);
    EXPECT_TRUE(AnimatorHelper::IsInState(m_Animator, Text("Run")));
    EXPECT_TRUE(AnimatorHelper::IsInState(m_Animator, Text("Base Layer.Run")));
    EXPECT_FALSE(AnimatorHelper::IsInState(m_Animator, Text("Jump")));
    EXPECT_FALSE(AnimatorHelper::IsInState(m_Animator, Text("Walk")));
}

TEST_F(AnimatorHelperTest, AnyStateStopsAtTheFirstMatchAndAnEmptyListReadsNothing)
{
    m_Calls->SetCurrent(m_Animator.Get(), "Run", 0.5f);
    // A reference, not a copy, so the later checks see the counter as it grows.
    int& reads = m_Calls->Of(m_Animator.Get()).stateReads;
    EXPECT_FALSE(AnimatorHelper::IsInAnyState(m_Animator, Names({})));
    EXPECT_EQ(0, reads);
    EXPECT_TRUE(AnimatorHelper::IsInAnyState(m_Animator, Names({"Walk", "Run", "Base Layer.Run"})));
    // "Walk" takes the first read and "Run" the second. The third name would match as well but is
    // never reached.
    EXPECT_EQ(2, reads) << "the state is read afresh for each name up to the first match";
    EXPECT_FALSE(AnimatorHelper::IsInAnyState(m_Animator, Names({"Walk", "Jump"})));
}

TEST_F(AnimatorHelperTest, HasStateLooksUpTheBaseLayerPathOfTheName)
{
    // Registered with the full path but asked for below by the bare name, so the look-up succeeds
    // only if HasState adds the prefix.
    m_Calls->AddKnownState(m_Animator.Get(), 0, "Base Layer.Attack");
    EXPECT_TRUE(AnimatorHelper::HasState(m_Animator, 0, Text("Attack")));
    // The same name on another layer must fail, which shows that the layer argument is passed on.
    EXPECT_FALSE(AnimatorHelper::HasState(m_Animator, 1, Text("Attack")));
    EXPECT_FALSE(AnimatorHelper::HasState(m_Animator, 0, Text("Block")));
}

TEST_F(AnimatorHelperTest, AMissingAnimatorRaisesTheNullReferenceError)
{
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { AnimatorHelper::IsPlaying(nullptr); }));
}

TEST_F(AnimatorHelperTest, RandomSoundSuffixesLieBetweenTheTruncatedFloatAndTheInt)
{
    struct Case
    {
        float low;
        int32_t high;
        int minimum;
        int maximum;
    };
    // The bounds tell truncation from other roundings: 1.7 must become 1, where rounding would
    // give 2, and -1.5 must become -1, where rounding down would give -2. The upper bound belongs
    // to the range, so 0 and 0 still leave one value.
    const Case cases[] = {{0.0f, 0, 0, 0}, {1.7f, 1, 1, 1}, {2.9f, 2, 2, 2}, {-1.5f, 1, -1, 1}, {1.0f, 3, 1, 3}};
    // Seeded once for the whole table, so every run sees the same draws. With at most three
    // possible values, 200 draws are ample to meet each of them.
    NuvroEngine::Random::InitState(7);
    for (const Case& c : cases)
    {
        std::set<int> seen;
        for (int draw = 0; draw < 200; ++draw)
        {
            // The event is a temporary that lives until the end of this full expression, so the
            // raw pointer stays valid throughout the call.
            const std::string name = AnimatorHelper::RandomSoundName(Event("hit", c.low, c.high).Get());
            // Searching backwards from position 0 can only match at the start, so this tests for
            // the prefix. The three letters are then cut off to leave the number.
            ASSERT_EQ(0u, name.rfind("hit", 0));
            seen.insert(std::stoi(name.substr(3)));
        }
        EXPECT_EQ(c.minimum, *seen.begin()) << c.low << " " << c.high;
        EXPECT_EQ(c.maximum, *seen.rbegin()) << c.low << " " << c.high;
        // The smallest and largest values alone would not reveal a gap. For -1 to 1 the set must
        // hold 1 - (-1) + 1 = 3 different numbers.
        EXPECT_EQ(static_cast<size_t>(c.maximum - c.minimum + 1), seen.size());
    }
}

TEST_F(AnimatorHelperTest, SoundEventsPlayOneShotEffectsByName)
{
    Game::Core::RecordingSoundPlayer player;
    Ref<AnimatorHelper> helper = ScriptRuntime::New<AnimatorHelper>();
    helper->PlaySoundEvent(Event("step", 0, 0));
    // Both bounds are 0, so the draw can only be 0 and the name is certain to be "grunt0" without
    // a seed.
    helper->PlayRandomSoundEvent(Event("grunt", 0, 0));
    ASSERT_EQ(2u, player.m_Requests.size());
    EXPECT_EQ("step", player.m_Requests[0].name);
    EXPECT_EQ("grunt0", player.m_Requests[1].name);
    // Both methods must send the same settings, so that they differ in nothing but the name.
    for (const Game::Core::SoundPlayRequest& request : player.m_Requests)
    {
        EXPECT_EQ(Game::Core::SoundGroup::EffectsGroup, request.group);
        EXPECT_EQ("", request.id);
        EXPECT_FALSE(request.loop);
        EXPECT_FALSE(request.ignoreInterval);
        EXPECT_TRUE(request.cache);
        EXPECT_EQ(1.0f, request.volume);
        EXPECT_EQ(0.0f, request.delay);
    }
}

// Keeps bare pointers in order to compare identity, not content. They own nothing, so the test has
// to hold the event for as long as it compares them.
class AnimatorHelperListener : public ScriptRuntime::Object
{
public:
    void OnSound(Ref<AnimationEvent> animationEvent) { m_Heard.push_back(animationEvent.Get()); }
    std::vector<AnimationEvent*> m_Heard;
};

TEST_F(AnimatorHelperTest, ForwardedEventsReachTheListenersUntilTheyUnsubscribe)
{
    Ref<AnimatorHelper> helper = ScriptRuntime::New<AnimatorHelper>();
    Ref<AnimationEvent> animationEvent = Event("anything", 0, 0);
    // Forwarded before anyone listens, which must simply do nothing.
    helper->ForwardEvent(animationEvent);
    Ref<AnimatorHelperListener> listener = ScriptRuntime::New<AnimatorHelperListener>();
    AnimatorHelper::SoundEventHandler handler(listener.Get(), &AnimatorHelperListener::OnSound);
    helper->add_SoundEvent(handler);
    helper->ForwardEvent(animationEvent);
    helper->remove_SoundEvent(handler);
    helper->ForwardEvent(animationEvent);
    // Of the three forwards only the middle one falls between subscribing and unsubscribing, so
    // exactly one may be heard.
    ASSERT_EQ(1u, listener->m_Heard.size());
    // The listener must get the very event object that was forwarded, not a copy with equal
    // contents.
    EXPECT_EQ(animationEvent.Get(), listener->m_Heard[0]);
}
} // namespace

// The body is empty because the delegate is built from a member pointer, so OnSound needs no
// registered name here.
NUVRO_SCRIPT_CLASS(AnimatorHelperListener, ScriptRuntime::Object, "Game.Core.Tests.dll", "Game.Core.Tests", "AnimatorHelperListener")
{
}
