/*
 * Checks legacy animation states and their component: wrapping, fades, blending, events, queues,
 * culling, stored forms, script calls and network records. The fixture gives each test one game
 * object with an Animation, and clips that set the root's x position, so a blend or a sample can
 * be read back as a single number. Attach turns clips into states, after which a test plays or
 * enables them and passes global times itself. Many tests write fields directly and then have to
 * raise the dirty flag or register again. Script events reach the tests through two variables
 * shared by the whole file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Animation/Binding/ScriptBehaviourTestSupport.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationBindings.h"
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Graphics/TestRenderer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/TransformTestSupport.h"

using namespace legacy;

// The play mode as script code declares it.
namespace NuvroEngine
{
// The fixed underlying type lets the enum be used without its enumerators, which is enough for
// naming a call signature and casting a value into it.
enum class PlayMode : int32_t;
}

namespace
{
// The state that a Rewind event sets back; while it is null, Rewind only records its call. It
// points at a state of the current test's component, so SetUp and TearDown both clear it.
AnimationState* s_EventState = nullptr;
std::vector<std::string> s_EventCalls;

// A script method that notes its call and, for "Rewind", sets the firing state's time.
ScriptRuntime::Object* EventMethod(const ScriptRuntime::Method& method, void*, void**)
{
    s_EventCalls.push_back(method.name);
    // Setting the time from inside the handler happens in the middle of the state's own Update,
    // which is the interruption the event test is after.
    if (method.name == "Rewind" && s_EventState != nullptr)
        s_EventState->SetTime(0.25);
    return nullptr;
}

class LegacyAnimationTest : public ScriptBehaviourTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptBehaviourTest::RegisterMoreTestClasses();
        RegisterAnimationClipClasses();
        RegisterLegacyAnimationClasses();
        RegisterTestRendererClasses();
    }
    void BuildMoreScriptClasses() override
    {
        ScriptRuntime::ClassBuilder listener(script_behaviour_test::kBindingImage, "Game", "Listener");
        listener.Parent(m_BehaviourClass);
        // The three methods share one native invoker, which tells them apart by the method's name.
        for (const char* name : {"Hit", "Rewind", "Late"})
            listener.AddMethod(name, ScriptRuntime::Type{ScriptRuntime::kTypeVoid}, {}).invoker = &EventMethod;
        m_Listener = listener;
        // The script-side state, a tracked reference to the native one.
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        ScriptRuntime::ClassBuilder stateClass("NuvroEngine.AnimationModule.dll", "NuvroEngine", "AnimationState");
        // The field is pointer-sized, so the script call test can copy it out as an intptr_t from
        // the field's offset.
        stateClass.AddField("m_Ptr", ScriptRuntime::TypeOfClass(ScriptRuntime::FindCorlibClass("System", "IntPtr")));
        m_StateClass = stateClass;
    }
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        SetRendererScene(&m_Scene);
        s_EventCalls.clear();
        s_EventState = nullptr;
        m_Object = MakeGameObject("Animated");
        m_Object->SetActive(true);
        m_Animation = Add<Animation>(m_Object);
    }
    void TearDown() override
    {
        s_EventState = nullptr;
        ScriptBehaviourTest::TearDown();
        // Clips are kept by instance ID because some tests destroy a clip themselves. The lookup
        // then finds nothing and the clip isn't destroyed twice.
        for (int32_t id : m_ClipIDs)
            if (Object* clip = Object::IDToPointer(id))
                Object::DestroyPersistentAware(clip);
        // The scene is a member of the fixture, so the global pointer to it has to go before the
        // fixture does. It is cleared last, after the objects and clips have been torn down.
        SetRendererScene(nullptr);
    }

    // A legacy clip that holds the root's x position at `x` (or moves it from `x` to
    // `to`) over [0, length].
    AnimationClip* NewClip(const char* name, float x, float length = 1, float to = std::numeric_limits<float>::quiet_NaN())
    {
        AnimationClip* clip = NewObject<AnimationClip>();
        clip->SetName(name);
        clip->m_Legacy = true;
        AnimationCurveVec3 curve;
        curve.AddKey(AnimationCurveVec3::Keyframe(0, Vector3f(x, 0, 0)));
        // NaN marks a missing `to`, since any ordinary number is a usable position. The second key
        // then repeats x, which makes the clip constant and its sample independent of the time,
        // while the key's time still gives the clip its length.
        curve.AddKey(AnimationCurveVec3::Keyframe(length, Vector3f(std::isnan(to) ? x : to, 0, 0)));
        // The default path addresses the object that carries the component, which is the one RootX
        // reads. The test with a child passes the child's name here instead.
        clip->AddPositionCurve(curve, core::string());
        m_ClipIDs.push_back(clip->GetInstanceID());
        return clip;
    }
    void Attach(std::vector<AnimationClip*> clips)
    {
        for (AnimationClip* clip : clips)
            m_Animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
        // States are built here, so wrap modes and events that a state should start with must be
        // set before Attach. Fields of the states themselves can be set only afterwards.
        m_Animation->BuildStates();
    }
    float RootX() { return TransformOf(m_Object)->GetLocalPosition().x; }

    GameObject* m_Object = nullptr;
    Animation* m_Animation = nullptr;
    ScriptRuntime::Class* m_Listener = nullptr;
    ScriptRuntime::Class* m_StateClass = nullptr;
    std::vector<int32_t> m_ClipIDs;
    TestRendererScene m_Scene;
};
} // namespace

TEST(LegacyAnimationStateTest, TimesWrapIntoTheRangeByMode)
{
    // Ping-pong over [0, 2] repeats every 4: 3.0 is 1 past the end and comes back to 1, 2.5 comes
    // back to 1.5, and 5.0 is 1 into the next round. A loop takes -0.25 up by one length to 0.75,
    // while once clamps a negative time to the start.
    const struct Case
    {
        double time;
        float start, stop;
        int32_t mode;
        float expected;
    } cases[] = {
        {0.5, 0, 1, legacy::kWrapLoop, 0.5f},
        {1.0, 0, 1, legacy::kWrapLoop, 0.0f}, // the range end wraps to the start
        {2.25, 0, 1, legacy::kWrapLoop, 0.25f},
        {-0.25, 0, 1, legacy::kWrapLoop, 0.75f},
        {3.0, 0, 2, legacy::kWrapPingPong, 1.0f},
        {5.0, 0, 2, legacy::kWrapPingPong, 1.0f},
        {2.5, 0, 2, legacy::kWrapPingPong, 1.5f},
        {1.5, 0, 1, legacy::kWrapOnce, 1.0f},
        {-1.0, 0, 1, legacy::kWrapOnce, 0.0f},
        {7.0, 0, 1, legacy::kWrapClampForever, 1.0f},
        {7.0, 0, 1, legacy::kWrapDefault, 7.0f},
        {7.0, 0, 1, 3, 7.0f}, // not a wrap mode: no wrapping
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, WrapTimeInRange(c.time, c.start, c.stop, c.mode)) << c.time << " mode " << c.mode;
}

TEST(LegacyAnimationStateTest, AnInstantFadeRunsAtAHundredThousandTimesTheDifference)
{
    AnimationState state;
    state.Init(core::string("Idle"), nullptr, legacy::kWrapLoop, false, 0);
    state.m_Weight = 0.2f;
    state.FadeTo(true, 1.0f, 0.001f);
    // Plain division of the 0.8 difference by 0.001 would give 800. The length counts as instant
    // instead, and the speed is 0.8 * 100000.
    EXPECT_FLOAT_EQ(80000.0f, state.m_FadeSpeed);
    EXPECT_TRUE(state.HasFlag(AnimationState::kFading));
    state.SetEnabled(true, 0);
    // A recognisable time to find again after the stop, which must keep the place where the state
    // was last.
    state.m_WrappedTime = 0.4f;
    // A step of 0.016 at speed 80000 covers 1280, far more than the 0.8 left, so the weight has to
    // be held at the target; the exact comparison with 1 below depends on that.
    EXPECT_TRUE(state.AdvanceFade(false, 0.016f)) << "the fade ends at the next step and stops the state";
    EXPECT_EQ(1.0f, state.m_Weight);
    EXPECT_EQ(0.4f, state.m_StopWrappedTime);
    EXPECT_FALSE(state.IsEnabled());

    // A slower fade towards the same target keeps the faster one running.
    state.m_Weight = 0;
    // From 0 to 1 the instant fade runs at 100000. The 2-second fade asked for next would run at
    // only 0.5 and must not replace it.
    state.FadeTo(false, 1.0f, 0.0f);
    state.FadeTo(false, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(100000.0f, state.m_FadeSpeed);
}

TEST_F(LegacyAnimationTest, AOnceStateAtItsEndIsSampledThereOnceMoreThenRewound)
{
    AnimationClip* move = NewClip("Move", 0, 1, 10);
    m_Animation->m_Animation = PPtr<AnimationClip>(move);
    // A state gets its wrap mode in Init, so the component's mode has to be in place before Attach
    // builds the state.
    m_Animation->m_WrapMode = legacy::kWrapOnce;
    Attach({move});
    ASSERT_TRUE(m_Animation->PlayDefaultAnimation(kStopSameLayer));
    AnimationState& state = *m_Animation->GetStateAtIndex(0);
    EXPECT_TRUE(state.IsEnabled());
    EXPECT_EQ(1.0f, state.m_Weight);

    // Starting the clock at 0 makes global times equal play times: 0.5 is halfway and gives x 5,
    // and 2.0 is beyond the 1-second clip and is held at its end, x 10.
    state.m_LastGlobalTime = 0;
    m_Animation->UpdateAnimation(0.5);
    EXPECT_NEAR(5.0f, RootX(), 1e-4f);
    m_Animation->UpdateAnimation(2.0);
    EXPECT_NEAR(10.0f, RootX(), 1e-4f) << "the last sample is at the end, applied fully";
    // The state is already off and rewound here, and time 0 would give x 0. The x of 10 above
    // therefore shows that the last sample used the time and weight kept at the stop, not the
    // reset ones.
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(0.0, state.m_Time);
    EXPECT_EQ(0.0f, state.m_WrappedTime);
    EXPECT_EQ(0.0f, state.m_Weight) << "its faded weight comes back after the last sample";
}

TEST_F(LegacyAnimationTest, PlayModesStopTheirLayerOrAllLayersAndCrossFadesOfNoLengthSwitch)
{
    AnimationClip* a = NewClip("A", 1);
    AnimationClip* b = NewClip("B", 2);
    AnimationClip* c = NewClip("C", 3);
    Attach({a, b, c});
    AnimationState& stateA = *m_Animation->FindState(a);
    AnimationState& stateB = *m_Animation->FindState(b);
    AnimationState& stateC = *m_Animation->FindState(c);
    // Only C leaves layer 0, so playing A or B in the same-layer mode can't reach it.
    stateC.m_Layer = 1;
    m_Animation->Play(stateA, kStopSameLayer);
    m_Animation->Play(stateC, kStopSameLayer);
    EXPECT_TRUE(stateA.IsEnabled());
    EXPECT_TRUE(stateC.IsEnabled());

    m_Animation->Play(stateB, kStopSameLayer);
    EXPECT_FALSE(stateA.IsEnabled()) << "mode 0 stops its own layer";
    EXPECT_EQ(0.0f, stateA.m_Weight);
    EXPECT_TRUE(stateC.IsEnabled()) << "and leaves the others";
    EXPECT_EQ(1.0f, stateB.m_Weight);

    m_Animation->Play(stateA, kStopAll);
    EXPECT_FALSE(stateB.IsEnabled());
    EXPECT_FALSE(stateC.IsEnabled()) << "mode 4 stops every layer";

    // A cross fade doesn't stop A at once: A stays enabled, fades out and is marked to stop when
    // its fade ends. The fade length is also kept in B.
    m_Animation->CrossFade(stateB, 0.5f, kStopSameLayer, true);
    EXPECT_TRUE(stateA.HasFlag(AnimationState::kFading));
    EXPECT_TRUE(stateA.HasFlag(AnimationState::kStopWhenFaded));
    EXPECT_EQ(0.5f, stateB.m_FadeOutLength);

    // It shares A's clip but was never added to the component, so the refusal shows that the state
    // itself must belong to the component; a known clip isn't enough.
    AnimationState stranger;
    stranger.Init(core::string("Stranger"), a, legacy::kWrapLoop, false, 0);
    LogCapture log;
    m_Animation->CrossFade(stranger, 0, kStopSameLayer, true);
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ("The animation state Stranger could not be played because it is not attached to the animation component!\nYou have to provide an animation "
              "state that is attached to the same animation component.",
              log.Records()[0].message);
}

TEST_F(LegacyAnimationTest, AQueuedCloneWaitsBehindALoopAndStartsWhenTheLayerEndsWithinItsFade)
{
    AnimationClip* loop = NewClip("Loop", 1);
    AnimationClip* once = NewClip("Once", 2);
    AnimationClip* next = NewClip("Next", 3);
    // One clip repeats and one ends, because the queue treats them differently: only a state that
    // ends has a remaining time to compare with the fade length.
    loop->m_WrapMode = legacy::kWrapLoop;
    once->m_WrapMode = legacy::kWrapOnce;
    Attach({loop, once, next});
    AnimationState& looping = *m_Animation->FindState(loop);
    m_Animation->Play(looping, kStopSameLayer);
    AnimationState* clone = m_Animation->QueueCrossFade(*m_Animation->FindState(next), false, kStopSameLayer, 0.3f);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("Next - Queued Clone", std::string(clone->m_Name.c_str()));
    EXPECT_EQ("Next", std::string(clone->m_SourceName.c_str()));
    EXPECT_TRUE(clone->HasFlag(AnimationState::kDeleteWhenStopped));
    // The clone joins the three attached states as a fourth, leaving the state of the Next clip
    // untouched.
    EXPECT_EQ(4u, m_Animation->m_States.size());

    looping.m_LastGlobalTime = 0;
    // Updates at 1, 8, 15 and so on up to 50 take the 1-second loop through many rounds, and the
    // queued clone must not start in any of them.
    for (double t = 1; t <= 50; t += 7)
        m_Animation->UpdateAnimation(t);
    EXPECT_FALSE(clone->IsEnabled()) << "a looping state never ends";
    ASSERT_EQ(1u, m_Animation->m_Queue.size());

    // The loop ends and a non-repeating state plays on the layer (without touching the
    // queue, as Play would).
    AnimationState& finishing = *m_Animation->FindState(once);
    looping.Stop();
    // Enabling at 50 starts the 1-second clip there, so it ends at 51. At 50.5 there is 0.5 left,
    // more than the fade of 0.3; at 50.75 there is 0.25 left and the clone may start.
    finishing.SetEnabled(true, 50);
    finishing.m_Weight = 1;
    m_Animation->UpdateAnimation(50.5);
    EXPECT_FALSE(clone->IsEnabled()) << "0.5 s left is more than the fade";
    m_Animation->UpdateAnimation(50.75);
    EXPECT_TRUE(clone->IsEnabled()) << "0.25 s left is within the fade";
    EXPECT_TRUE(m_Animation->m_Queue.empty());
}

TEST_F(LegacyAnimationTest, StatesAreBuiltFromLegacyClipsOnlyAndTheDefaultMustBeAmongThem)
{
    AnimationClip* legacyClip = NewClip("Walk", 1);
    AnimationClip* modern = NewClip("Run", 2);
    modern->m_Legacy = false;
    AnimationClip* absent = NewClip("Jump", 3);
    // The default clip is a proper legacy clip that is missing from the list, so playing it fails
    // for that reason alone.
    m_Animation->m_Animation = PPtr<AnimationClip>(absent);
    m_Animation->m_Animations.push_back(PPtr<AnimationClip>(legacyClip));
    m_Animation->m_Animations.push_back(PPtr<AnimationClip>(modern));
    // An ID that stands for no object here. It yields neither a state nor a message, as the single
    // log record is about Run.
    m_Animation->m_Animations.push_back(PPtr<AnimationClip>(123456));
    LogCapture log;
    // Attach isn't used in this test: asking for the count is what builds the states and logs the
    // refused clip.
    EXPECT_EQ(1u, m_Animation->GetStateCount());
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ("The AnimationClip 'Run' used by the Animation component 'Animated' must be marked as Legacy.", log.Records()[0].message);

    // A second capture keeps the message from playing apart from the one logged while building.
    LogCapture playLog;
    EXPECT_FALSE(m_Animation->PlayDefaultAnimation(kStopSameLayer));
    ASSERT_EQ(1u, playLog.Records().size());
    EXPECT_EQ("Default clip could not be found in attached animations list.", playLog.Records()[0].message);
    // One state exists, so 1 is the first index past the end; both sides out of range give null
    // instead of failing.
    EXPECT_EQ(nullptr, m_Animation->GetStateAtIndex(1));
    EXPECT_EQ(nullptr, m_Animation->GetStateAtIndex(-1));
}

TEST_F(LegacyAnimationTest, StatesBlendByLayerWeights)
{
    AnimationClip* four = NewClip("Four", 4);
    AnimationClip* eight = NewClip("Eight", 8);
    AnimationClip* top = NewClip("Top", 100);
    Attach({four, eight, top});
    AnimationState& a = *m_Animation->FindState(four);
    AnimationState& b = *m_Animation->FindState(eight);
    AnimationState& c = *m_Animation->FindState(top);
    // Within a layer the weights are normalised: (4 * 1 + 8 * 3) / 4 = 7, and a lone 0.25 counts
    // as the whole. A higher layer takes its share first and leaves the rest: 0.5 * 100 + 0.5 * 6
    // = 53, where 6 is the even blend of 4 and 8.
    const struct Case
    {
        const char* name;
        float weightA, weightB, weightTop;
        float expected;
    } cases[] = {
        {"a lone state of weight 0.25 applies fully", 0.25f, 0, 0, 4},
        {"weights 1 and 3 blend a quarter and three quarters", 1, 3, 0, 7},
        {"a full higher layer leaves nothing below", 1, 3, 1, 100},
        {"a higher layer at 0.5 leaves half", 1, 1, 0.5f, 53},
    };
    c.m_Layer = 1;
    // The layer is a plain field, so changing it tells the component nothing. The flag makes it
    // sort the states again before the blend.
    m_Animation->m_Dirty |= Animation::kResortStates;
    for (const Case& test : cases)
    {
        for (auto [state, weight] : {std::pair{&a, test.weightA}, std::pair{&b, test.weightB}, std::pair{&c, test.weightTop}})
        {
            // A weight of 0 also switches the state off, so the cases differ in which states take
            // part as well as in their shares.
            state->SetEnabled(weight > 0, 0);
            state->m_Weight = weight;
        }
        m_Animation->Sample();
        EXPECT_NEAR(test.expected, RootX(), 1e-4f) << test.name;
    }
}

TEST_F(LegacyAnimationTest, ThirtyThreeStatesTakeThePerPropertyPathWithTheSameBlend)
{
    std::vector<AnimationClip*> clips;
    // Clip i holds x at i, so the mean of equally weighted states shows which of them took part.
    for (int i = 0; i < 33; ++i)
        clips.push_back(NewClip(("Clip" + std::to_string(i)).c_str(), float(i)));
    Attach(clips);
    for (AnimationState* state : m_Animation->m_States)
    {
        state->SetEnabled(true, 0);
        state->m_Weight = 1;
    }
    m_Animation->Sample();
    EXPECT_EQ(-1, m_Animation->m_ActiveCount) << "33 participants leave the cache alone";
    // 0 to 32 add up to 528, and 528 / 33 = 16. With the first state off the sum stays 528 but is
    // shared by 32, giving 16.5, so a disabled state that still counted would show.
    EXPECT_NEAR(16.0f, RootX(), 1e-3f) << "the mean of 0..32";

    // Any state after the 32nd counts as too many; with the first one off, the 32nd
    // participant is the last state.
    m_Animation->m_States.front()->SetEnabled(false, 0);
    m_Animation->Sample();
    EXPECT_EQ(32, m_Animation->m_ActiveCount) << "32 take the fast path";
    EXPECT_NEAR(16.5f, RootX(), 1e-3f) << "the mean of 1..32";
}

TEST_F(LegacyAnimationTest, AHandlerThatSetsTheTimeStopsTheFiringAndKeepsItsTime)
{
    AnimationClip* clip = NewClip("Events", 0, 2);
    clip->m_WrapMode = legacy::kWrapLoop;
    for (auto [time, name] : {std::pair{0.5f, "Hit"}, std::pair{1.0f, "Rewind"}, std::pair{1.5f, "Late"}})
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = name;
        clip->m_Events.push_back(event);
    }
    // The events were pushed straight into the clip's list, so the clip is told about them here,
    // before Attach builds a state that has to carry the event flag.
    clip->ClipWasModified(false);
    NovaBehaviour* listener = NewObject<NovaBehaviour>();
    // The native behaviour gets the Listener script class and joins the animated object, which
    // gives the component's events a script to call.
    listener->GetManagedReference().SetScriptByClass(*listener, m_Listener, nullptr);
    m_Object->AppendComponent(listener);
    Attach({clip});
    AnimationState& state = *m_Animation->GetStateAtIndex(0);
    ASSERT_TRUE(state.HasFlag(AnimationState::kHasEvents));
    m_Animation->Play(state, kStopSameLayer);
    s_EventState = &state;
    state.m_LastGlobalTime = 0;

    // The step from 0 to 1.75 passes all three event times. Rewind at 1.0 sets the time to 0.25,
    // so Late at 1.5 isn't fired, and the update must not put its own target of 1.75 over the
    // handler's time.
    EXPECT_FALSE(state.Update(*m_Animation, 1.75));
    EXPECT_EQ((std::vector<std::string>{"Hit", "Rewind"}), s_EventCalls);
    EXPECT_EQ(0.25, state.m_Time);
    EXPECT_EQ(0.25f, state.m_WrappedTime);

    s_EventCalls.clear();
    s_EventState = nullptr;
    // The interrupted update still moved the last global time to 1.75, so this step is 1.5 long
    // and goes from 0.25 to 1.75. Rewind now only records its call, and the firing carries on to
    // Late.
    EXPECT_FALSE(state.Update(*m_Animation, 3.25)); // 0.25 -> 1.75
    EXPECT_EQ((std::vector<std::string>{"Hit", "Rewind", "Late"}), s_EventCalls);
    s_EventCalls.clear();
    // The step runs from 1.75 to the end at 2 and on from 0 to 0.75. Late was passed before and
    // Rewind isn't reached again, so the 0.5 event is the only one due.
    EXPECT_FALSE(state.Update(*m_Animation, 4.25)); // 1.75 -> 2.75: wraps to 0.75
    EXPECT_EQ((std::vector<std::string>{"Hit"}), s_EventCalls);
    EXPECT_FLOAT_EQ(0.75f, state.m_WrappedTime);

}

TEST_F(LegacyAnimationTest, TheNetworkRecordsCarryEnabledWeightAndTimeWithinTheBuffer)
{
    Attach({NewClip("A", 1), NewClip("B", 2)});
    AnimationState& a = *m_Animation->GetStateAtIndex(0);
    AnimationState& b = *m_Animation->GetStateAtIndex(1);
    a.SetEnabled(true, 0);
    a.m_Weight = 0.5f;
    a.SetTime(0.75);
    AnimationStateNetworkProvider provider;
    EXPECT_EQ(2, provider.GetStateCount(m_Animation));

    // Room for exactly two 12-byte records. The 0xAB fill makes bytes that Write leaves alone
    // visible.
    uint8_t buffer[24];
    std::memset(buffer, 0xAB, sizeof(buffer));
    provider.Write(m_Animation, buffer, 0);
    EXPECT_EQ(0xAB, buffer[0]) << "a count of 0 writes nothing";
    provider.Write(m_Animation, buffer, 2);
    float weight, time;
    // The fields are copied out because a byte array gives no promise of alignment for a float.
    std::memcpy(&weight, buffer + 4, 4);
    std::memcpy(&time, buffer + 8, 4);
    EXPECT_EQ(1, buffer[0]);
    EXPECT_EQ(0xAB, buffer[1]) << "bytes 1-3 are left";
    EXPECT_EQ(0.5f, weight);
    EXPECT_EQ(0.75f, time);
    // Offset 12 is the flag of the second record: B was never enabled.
    EXPECT_EQ(0, buffer[12]);

    // Reading enables B (stamping its start time) with its own weight and time.
    buffer[12] = 1;
    const float newWeight = 0.3f, newTime = 0.5f;
    std::memcpy(buffer + 16, &newWeight, 4);
    std::memcpy(buffer + 20, &newTime, 4);
    // No update would leave -5 here, so it shows whether enabling stamped a new time.
    b.m_LastGlobalTime = -5;
    provider.Read(m_Animation, buffer, -1, sizeof(buffer));
    EXPECT_FALSE(b.IsEnabled()) << "a negative count reads nothing";
    // The count allows two records, but 12 bytes hold one. That one goes to A, and B stays off
    // although its record says enabled.
    provider.Read(m_Animation, buffer, 2, 12);
    EXPECT_FALSE(b.IsEnabled()) << "a buffer of one record applies one";
    // A count of 5 is cut to the two states and the two records that fit in 24 bytes.
    provider.Read(m_Animation, buffer, 5, sizeof(buffer));
    EXPECT_TRUE(b.IsEnabled());
    EXPECT_EQ(0.0, b.m_LastGlobalTime) << "enabling stamps the current time";
    EXPECT_EQ(0.3f, b.m_Weight);
    EXPECT_EQ(0.5, b.m_Time);

    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // Only the weight becomes NaN, while the flag and time stay valid; the record is refused as a
    // whole before anything is applied.
    std::memcpy(buffer + 16, &notANumber, 4);
    provider.Read(m_Animation, buffer, 2, sizeof(buffer));
    EXPECT_EQ(0.3f, b.m_Weight) << "a record that is not finite is refused";

    // The marker is set again, this time with B already on, so that a second stamp would be
    // noticed.
    b.m_LastGlobalTime = -5;
    const float again = 0.4f;
    std::memcpy(buffer + 16, &again, 4);
    provider.Read(m_Animation, buffer, 2, sizeof(buffer));
    EXPECT_EQ(0.4f, b.m_Weight);
    EXPECT_EQ(-5.0, b.m_LastGlobalTime) << "an enabled state keeps its start time";
}

TEST_F(LegacyAnimationTest, ComponentsStoredUnderTheFormerPhysicsFieldNameReadIt)
{
    m_Animation->m_AnimatePhysics = true;
    m_Animation->m_WrapMode = legacy::kWrapLoop;
    StreamWriteTransfer writer(0);
    m_Animation->WriteToStream(writer);
    dynamic_array<uint8_t> stored;
    stored.assign(writer.GetData().begin(), writer.GetData().end());
    TypeTree tree;
    TypeTreeTransfer builder(tree, 0);
    builder.BeginField("Base", "Animation", nullptr, 0);
    m_Animation->BuildTypeTree(builder);
    builder.EndField();
    const TypeTreeIterator field = tree.Root().FindChildByPath("m_AnimatePhysics");
    ASSERT_TRUE(field.IsValid());
    // Only the description of the stored bytes is renamed, not the bytes. A reader that matches
    // fields by name meets the former name and has to bring its value to m_AnimatePhysics.
    tree.SetName(field, "m_PlayFixedFrameRate");
    Animation* read = NewObject<Animation>();
    ASSERT_TRUE(ReadObjectChecked(*read, tree, stored));
    EXPECT_TRUE(read->m_AnimatePhysics);
    // A field under its usual name must still read properly beside the renamed one.
    EXPECT_EQ(legacy::kWrapLoop, read->m_WrapMode);
    Object::DestroyPersistentAware(read);
}

TEST_F(LegacyAnimationTest, StoredCullingTypesByBoundsReadAsRendererBased)
{
    // Types 0 and 1 come back as stored, while 2 and 3 both come back as 1.
    for (int32_t stored : {0, 1, 2, 3})
    {
        m_Animation->m_CullingType = stored;
        StreamWriteTransfer writer(0);
        m_Animation->WriteToStream(writer);
        Animation* read = NewObject<Animation>();
        // This reads the plain stream without a type tree, so the conversion can't depend on the
        // stored form being described.
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
        read->ReadFromStream(reader);
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_EQ(stored >= 1 ? 1 : 0, read->m_CullingType) << stored;
        Object::DestroyPersistentAware(read);
    }
}

namespace
{
// The component's fields as the second stored form laid them out: a flag to animate only
// while visible in place of the culling type, which did not exist yet.
struct SecondStoredForm
{
    PPtr<AnimationClip> clip;
    std::vector<PPtr<AnimationClip>> clips;
    int32_t wrapMode = 0;
    bool onlyIfVisible = false;
    bool playAutomatically = false;
    bool animatePhysics = false;

    // One function feeds both the tree builder and the stream writer, so the description and the
    // bytes can't drift apart. The order of the calls is the stored layout and must stay as it is.
    template<typename Fields>
    void Transfer(Fields& fields)
    {
        fields.Version(2);
        fields.Reference("m_Animation", clip);
        fields.Array("m_Animations", clips, [&](PPtr<AnimationClip>& each) { fields.Reference("data", each); });
        fields.Align();
        fields.Basic("m_WrapMode", wrapMode);
        fields.Basic("m_AnimateOnlyIfVisible", onlyIfVisible);
        fields.Basic("m_PlayAutomatically", playAutomatically);
        fields.Basic("m_AnimatePhysics", animatePhysics);
        // The three flags lie side by side, and the padding comes once after them.
        fields.Align();
    }
};
} // namespace

TEST_F(LegacyAnimationTest, TheSecondStoredFormsVisibilityFlagBecomesTheCullingType)
{
    const struct Case
    {
        bool onlyIfVisible;
        int32_t cullingType;
    } cases[] = {{true, kBasedOnRenderers}, {false, kAlwaysAnimate}};
    for (const Case& c : cases)
    {
        SecondStoredForm old;
        old.wrapMode = legacy::kWrapPingPong;
        old.onlyIfVisible = c.onlyIfVisible;
        old.animatePhysics = true;
        TypeTree tree;
        {
            TypeTreeTransfer builder(tree, 0);
            builder.BeginField("Base", "Animation", nullptr, 0);
            // The base class part comes first in the tree and, below, first in the stream.
            // Swapping the order in one place would make the tree describe the wrong bytes.
            m_Animation->Behaviour::BuildTypeTree(builder);
            TypeTreeFields fields(builder);
            old.Transfer(fields);
            builder.EndField();
        }
        StreamWriteTransfer writer(0);
        m_Animation->Behaviour::WriteToStream(writer);
        {
            StreamWriteFields fields(writer);
            old.Transfer(fields);
        }
        dynamic_array<uint8_t> stored;
        stored.assign(writer.GetData().begin(), writer.GetData().end());

        Animation* read = NewObject<Animation>();
        // The object starts with the opposite culling type, so the check passes only if reading
        // really sets it.
        read->m_CullingType = c.onlyIfVisible ? kAlwaysAnimate : kBasedOnRenderers;
        ASSERT_TRUE(ReadObjectChecked(*read, tree, stored)) << c.onlyIfVisible;
        EXPECT_EQ(c.cullingType, read->m_CullingType) << c.onlyIfVisible;
        EXPECT_EQ(legacy::kWrapPingPong, read->m_WrapMode) << "the fields before the flag";
        EXPECT_FALSE(read->m_PlayAutomatically) << "the fields after the flag";
        EXPECT_TRUE(read->m_AnimatePhysics);
        Object::DestroyPersistentAware(read);
    }
}

TEST_F(LegacyAnimationTest, AComponentAnimatingPhysicsTellsTheSystemsFollowingAnimatedTransforms)
{
    std::optional<ScopedTransformDispatches> dispatches;
    // A dispatch is made only if none exists yet. Holding it in the optional keeps it alive until
    // the test ends, past the unregistering of the system.
    if (GetTransformChangeDispatch() == nullptr)
        dispatches.emplace();
    TransformChangeDispatch& changes = *GetTransformChangeDispatch();
    // The mask has only the animation bit, so the system hears of moves marked as animation and
    // not of other changes.
    TransformChangeSystemHandle bodies = changes.RegisterSystem("AnimatedBodies", 1u << kTransformChangeAnimation);
    AnimationClip* move = NewClip("Move", 0, 1, 10);
    Attach({move});
    m_Animation->Play(*m_Animation->FindState(move), kStopSameLayer);
    Transform* root = TransformOf(m_Object);
    // The root starts off the clip's path, so that even the first sample moves it.
    root->SetLocalPosition(Vector3f(-1, 0, 0));
    const TransformAccess access = root->GetTransformAccess();
    changes.SetSystemInterested(*access.hierarchy, access.index, bodies, true);

    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    float step = 0;
    for (bool physics : {false, true})
    {
        // Taking the pending changes first empties the list, so the count after the sample covers
        // that sample alone.
        changes.GetChangedTransforms(bodies, changed);
        m_Animation->m_AnimatePhysics = physics;
        step += 0.25f;
        // The time goes to 0.25 and then 0.5, so each sample gives a new position. Without a real
        // move, a count of 0 would say nothing about the physics setting.
        m_Animation->GetStateAtIndex(0)->SetTime(step);
        const float before = RootX();
        m_Animation->Sample();
        EXPECT_NE(before, RootX()) << physics << ": the sample moves the root";
        changed.clear();
        EXPECT_EQ(physics ? 1u : 0u, changes.GetChangedTransforms(bodies, changed)) << physics;
    }
    changes.UnregisterSystem(bodies);
}

TEST_F(LegacyAnimationTest, TheScriptCallsReachTheComponentAndItsStates)
{
    ScriptRuntime::Class* stateClass = m_StateClass;
    // The calls are looked up by name, so they have to be registered before the first lookup.
    RegisterLegacyAnimationInternalCalls();
    auto* stop = ScriptRuntime::FindInternalCall<void(ScriptRuntime::Object*)>("NuvroEngine.Animation::INTERNAL_CALL_Stop");
    auto* count = ScriptRuntime::FindInternalCall<int32_t(ScriptRuntime::Object*)>("NuvroEngine.Animation::GetStateCount");
    auto* at = ScriptRuntime::FindInternalCall<ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t)>("NuvroEngine.Animation::GetStateAtIndex");
    ASSERT_NE(nullptr, stop);
    ASSERT_NE(nullptr, count);
    ASSERT_NE(nullptr, at);
    auto* play = ScriptRuntime::FindInternalCall<bool(ScriptRuntime::Object*, NuvroEngine::PlayMode)>("NuvroEngine.Animation::PlayDefaultAnimation");
    ASSERT_NE(nullptr, play) << "registered with the script side's play mode";

    AnimationClip* clip = NewClip("Walk", 1);
    m_Animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
    ScriptRuntime::Ref<ScriptRuntime::Object> self(ScriptRuntime::AllocateObject(ScriptRuntime::FindClass(ScriptRuntime::FindImage(script_behaviour_test::kBindingImage), "NuvroEngine", "Object")));
    // The script object needs no more than its cached pointer to the component to act as the
    // receiver of the calls.
    Scripting::SetCachedPtr(self.Get(), m_Animation);
    EXPECT_EQ(1, count(self.Get())) << "the states are built on the first call";
    ScriptRuntime::Object* wrapper = at(self.Get(), 0);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(wrapper, at(self.Get(), 0)) << "one script object per state";
    intptr_t pointer = 0;
    // The field is read at its offset from the start of the script object, and must hold the
    // address of the native state.
    std::memcpy(&pointer, reinterpret_cast<char*>(wrapper) + ScriptRuntime::FindField(stateClass, "m_Ptr")->offset, sizeof(pointer));
    EXPECT_EQ(reinterpret_cast<intptr_t>(m_Animation->GetStateAtIndex(0)), pointer);
    // Both indices lie just outside the single state. The script call throws for them, where the
    // native GetStateAtIndex returns null.
    for (int32_t index : {-1, 1})
        EXPECT_THROW(at(self.Get(), index), ScriptRuntime::ScriptException) << index;

    m_Animation->m_Animation = PPtr<AnimationClip>(clip);
    EXPECT_TRUE(play(self.Get(), NuvroEngine::PlayMode(kStopAll)));
    EXPECT_TRUE(m_Animation->GetStateAtIndex(0)->IsEnabled());
    stop(self.Get());
    EXPECT_FALSE(m_Animation->GetStateAtIndex(0)->IsEnabled());

    // The script object outlives its state with a cleared pointer.
    ScriptRuntime::Ref<ScriptRuntime::Object> kept(wrapper);
    // The clip goes first, then the list and the states are rebuilt, and at last the component's
    // object is destroyed. The reference above keeps the script object alive through all of it, so
    // its field can still be read.
    Object::DestroyPersistentAware(clip);
    m_Animation->m_Animations.clear();
    m_Animation->ResetToDefaults();
    m_Animation->BuildStates();
    DestroyGameObject(m_Object);
    std::memcpy(&pointer, reinterpret_cast<char*>(kept.Get()) + ScriptRuntime::FindField(stateClass, "m_Ptr")->offset, sizeof(pointer));
    // The variable last held the state's address, so the 0 must come from the field that was just
    // read.
    EXPECT_EQ(0, pointer);
}

TEST_F(LegacyAnimationTest, ADestroyedAnimatedChildRebuildsTheBindingsAndAGoneClipLeavesItsState)
{
    GameObject* child = MakeGameObject("Child", TransformOf(m_Object));
    AnimationClip* clip = NewClip("Both", 2);
    AnimationCurveVec3 curve;
    curve.AddKey(AnimationCurveVec3::Keyframe(0, Vector3f(0, 5, 0)));
    curve.AddKey(AnimationCurveVec3::Keyframe(1, Vector3f(0, 5, 0)));
    // The clip now moves two transforms, x of the root and y of the child, which makes the two
    // bound curves counted below.
    clip->AddPositionCurve(curve, core::string("Child"));
    Attach({clip});
    AnimationState& state = *m_Animation->GetStateAtIndex(0);
    state.SetEnabled(true, 0);
    state.m_Weight = 1;
    m_Animation->Sample();
    ASSERT_EQ(2u, m_Animation->m_BoundCurves.size());
    EXPECT_EQ(5.0f, TransformOf(child)->GetLocalPosition().y);

    // The test raises no flag after this, so the next sample has to notice by itself that a bound
    // transform is gone.
    DestroyGameObject(child);
    m_Animation->Sample();
    EXPECT_EQ(1u, m_Animation->m_BoundCurves.size()) << "the bindings were made again without the child";
    EXPECT_EQ(2.0f, RootX());

    Object::DestroyPersistentAware(clip);
    EXPECT_EQ(nullptr, state.m_Clip);
    EXPECT_FALSE(state.HasFlag(AnimationState::kHasEvents));
    // The state can only note in its own field that the curves need binding again; the component's
    // update below passes the note on to its own dirty flags.
    EXPECT_NE(0u, state.m_OwnerDirty & Animation::kRebindCurves);
    m_Animation->UpdateAnimation(0.5);
    EXPECT_NE(0u, m_Animation->m_Dirty & Animation::kRebindCurves) << "the next sample binds again, without the gone clip's curves";
    m_Animation->Sample();
    EXPECT_EQ(0u, m_Animation->m_BoundCurves.size()) << "a state without a clip binds nothing";
}

TEST_F(LegacyAnimationTest, ALoadedComponentPlaysItsDefaultClipAndJoinsAnUpdateListWhileItHasStates)
{
    AnimationClip* idle = NewClip("Idle", 3);
    m_Animation->m_Animation = PPtr<AnimationClip>(idle);
    // The default clip is set but the list is still empty, so loading finds nothing to build or
    // play.
    m_Animation->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_FALSE(m_Animation->IsInUpdateList()) << "no states yet";

    m_Animation->m_Animations.push_back(PPtr<AnimationClip>(idle));
    m_Animation->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_EQ(1u, m_Animation->GetStateCount());
    EXPECT_TRUE(m_Animation->GetStateAtIndex(0)->IsEnabled()) << "played automatically";
    EXPECT_TRUE(m_Animation->IsInUpdateList());

    Animation::UpdateAll();
    EXPECT_EQ(3.0f, RootX()) << "the late update list samples it";

    m_Animation->SetEnabled(false);
    EXPECT_FALSE(m_Animation->IsInUpdateList());
    m_Animation->SetEnabled(true);
    m_Animation->m_CullingType = kBasedOnRenderers;
    // Writing the culling type directly has no effect on the lists until the component registers
    // again. The object has no renderer, so none can be visible.
    m_Animation->RegisterWithManager();
    EXPECT_FALSE(m_Animation->IsInUpdateList()) << "culled while no renderer is visible";
}

TEST_F(LegacyAnimationTest, CullingByRenderersAnimatesWhileAWatchedRendererBelowIsVisible)
{
    GameObject* body = MakeGameObject("Body", TransformOf(m_Object));
    // Hand hangs below Body, so finding its renderer takes a search through all levels and not
    // just the direct children.
    GameObject* hand = MakeGameObject("Hand", TransformOf(body));
    TestRenderer* own = Add<TestRenderer>(m_Object);
    TestRenderer* below = Add<TestRenderer>(hand);
    AnimationClip* idle = NewClip("Idle", 3);
    Attach({idle});
    m_Animation->Play(*m_Animation->FindState(idle), kStopSameLayer);
    ASSERT_TRUE(m_Animation->IsInUpdateList());

    m_Animation->m_CullingType = kBasedOnRenderers;
    m_Animation->RegisterWithManager();
    EXPECT_EQ(2u, m_Animation->GetWatchedRenderers().size()) << "its own renderer and the grandchild's";
    EXPECT_FALSE(m_Animation->IsInUpdateList()) << "no watched renderer is visible";

    // The steps build on one another, so their order matters. The visible set goes from the
    // grandchild's to both, to its own, to none and back to the grandchild's; the component
    // animates while the set isn't empty.
    const struct Step
    {
        const char* what;
        TestRenderer* renderer;
        bool visible;
        bool animates;
    } steps[] = {
        {"the grandchild's shows", below, true, true},
        {"its own shows too", own, true, true},
        {"the grandchild's hides while its own shows", below, false, true},
        {"the last visible one hides", own, false, false},
        {"the grandchild's shows again", below, true, true},
    };
    for (const Step& s : steps)
    {
        if (s.visible)
            s.renderer->BecameVisible();
        else
            s.renderer->BecameInvisible();
        EXPECT_EQ(s.animates, m_Animation->IsInUpdateList()) << s.what;
        EXPECT_EQ(s.animates, m_Animation->m_Visible) << s.what;
    }

    // The destroyed renderer was the only visible one, so its end has to count as hiding too. The
    // pointer `below` must not be used from here on.
    DestroyGameObject(hand);
    EXPECT_EQ(1u, m_Animation->GetWatchedRenderers().size()) << "a destroyed renderer is no longer watched";
    EXPECT_FALSE(m_Animation->IsInUpdateList()) << "the visible renderer went";

    m_Animation->SetEnabled(false);
    EXPECT_TRUE(m_Animation->GetWatchedRenderers().empty());
    // The renderer turns visible while nobody watches it, so no notice reaches the component.
    // Enabling below must therefore ask the renderers for their present state.
    own->BecameVisible();
    EXPECT_FALSE(m_Animation->IsInUpdateList()) << "a disabled component watches nothing";
    m_Animation->SetEnabled(true);
    EXPECT_TRUE(m_Animation->IsInUpdateList()) << "registering again reads the renderers' visibility";

    m_Animation->m_CullingType = kAlwaysAnimate;
    m_Animation->RegisterWithManager();
    // Its own renderer is still visible, so being in the update list would prove nothing here; the
    // empty watch list shows the change of type.
    EXPECT_TRUE(m_Animation->GetWatchedRenderers().empty()) << "animating always watches nothing";
}
