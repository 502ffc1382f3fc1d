// The legacy animation component's state walk, the animation-event record, and the
// typed playable wrappers, against the fake call table.

#include "ScriptApi/AnimationModule/Animation.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/AnimationModule/AnimationPlayables.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using NuvroEngine::Animation;
using NuvroEngine::AnimationState;
using NuvroEngine::Playables::PlayableHandle;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

// Gives each test its own script domain and its own fake call table, so calls recorded or faked in
// one test do not reach the next. The helpers add the engine answers a test needs; a test that
// calls neither registers its own.
class AnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Animation tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
    }
    void TearDown() override
    {
        // The references and the fakes are released while the domain still exists. Left to the
        // fixture's destructor they would go only after Shutdown, since members are destroyed
        // after TearDown has run.
        m_States.clear();
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }
    // An animation with the given number of states; the engine raises for an index
    // outside them.
    Ref<Animation> AnimationWithStates(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            m_States.push_back(ScriptRuntime::New<AnimationState>());
            // Numbers the states from 100 so that a test can tell them apart by m_Ptr: with a
            // count of 3 they carry 100, 101 and 102.
            m_States.back()->m_Ptr = 100 + i;
        }
        // The count is captured by value because the fake is called long after this function has
        // returned.
        m_Fakes->Add<int32_t(Object*)>("NuvroEngine.Animation::GetStateCount()", [count](Object*) { return count; });
        m_Fakes->Add<Object*(Object*, int32_t)>("NuvroEngine.Animation::GetStateAtIndex(System.Int32)", [this](Object*, int32_t index) -> Object* {
            // The lower bound is tested on the signed index, before the cast below: -1 turned into
            // size_t would be a huge position instead of an error.
            if (index < 0 || index >= static_cast<int32_t>(m_States.size()))
                ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Animation State out of bounds!");
            return m_States[static_cast<size_t>(index)].Get();
        });
        return NuvroEngine::NewFakeEngineObject<Animation>();
    }
    // Playable nodes the engine knows: handle pointer to the wrapper class of its kind.
    void KnowPlayables(std::map<intptr_t, ScriptRuntime::Class*> kinds)
    {
        // Has to be read before m_Kinds is assigned on the next line. It lets the two fakes be
        // registered once per test, while later calls only swap the table.
        const bool first = m_Kinds == nullptr;
        m_Kinds = std::make_shared<std::map<intptr_t, ScriptRuntime::Class*>>(std::move(kinds));
        if (!first)
            return;
        // Reads the member at each engine call instead of capturing the map, so fakes registered
        // by the first KnowPlayables call see the table that a later call puts in.
        auto table = [this] { return m_Kinds; };
        // A handle counts as valid when its pointer is a key of the table. The version is not
        // looked at, so {1, 3} and {1, 4} are both valid once 1 is known.
        m_Fakes->Add<bool(HPlayable*)>("NuvroEngine.Playables.PlayableHandle::IsValid_Injected(NuvroEngine.Playables.PlayableHandle&)",
                                       [table](HPlayable* handle) { return table()->count(reinterpret_cast<PlayableHandle*>(handle)->m_Handle) != 0; });
        m_Fakes->Add<Object*(HPlayable*)>("NuvroEngine.Playables.PlayableHandle::GetPlayableType_Injected(NuvroEngine.Playables.PlayableHandle&)",
                                          [table](HPlayable* handle) -> Object* {
                                              // The local shared pointer keeps this table alive
                                              // for as long as the iterator into it is used.
                                              auto kinds = table();
                                              auto found = kinds->find(reinterpret_cast<PlayableHandle*>(handle)->m_Handle);
                                              return found != kinds->end() ? ScriptRuntime::GetTypeObject(found->second) : nullptr;
                                          });
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    // Owns the states: the fake GetStateAtIndex hands out raw pointers into these references.
    std::vector<Ref<AnimationState>> m_States;
    // Null until the first KnowPlayables call, which is how that helper knows whether its fakes
    // are registered yet.
    std::shared_ptr<std::map<intptr_t, ScriptRuntime::Class*>> m_Kinds;
};

TEST_F(AnimationTest, TheStateWalkGivesEachStateInOrderAndStartsAgainAfterReset)
{
    Ref<Animation> animation = AnimationWithStates(3);
    Ref<Animation::Enumerator> walk = animation->GetEnumerator();
    // The expected type is the one the fake GetStateAtIndex raises for an index outside 0 to 2.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { walk->Current(); })) << "before the first step";
    std::vector<intptr_t> seen;
    while (walk->MoveNext())
        seen.push_back(walk->Current()->m_Ptr);
    EXPECT_EQ((std::vector<intptr_t>{100, 101, 102}), seen);
    // One more step past the end must still answer false, and Reset must recover from there too.
    EXPECT_FALSE(walk->MoveNext());
    walk->Reset();
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_EQ(100, walk->Current()->m_Ptr);

    // Making an enumerator over a null animation is expected to go through; the raise is checked
    // on the first step alone.
    Ref<Animation::Enumerator> overNothing = ScriptRuntime::New<Animation::Enumerator>(Ref<Animation>());
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { overNothing->MoveNext(); }));
}

TEST_F(AnimationTest, PlayStartsTheDefaultClipStoppingTheSameLayerUnlessToldOtherwise)
{
    m_Fakes->Add<bool(Object*, NuvroEngine::PlayMode)>("NuvroEngine.Animation::PlayDefaultAnimation(NuvroEngine.PlayMode)",
                                                       [](Object*, NuvroEngine::PlayMode) { return true; });
    // Added without a body: the call returns nothing, and the test needs only its entry in the
    // recorded texts.
    m_Fakes->Add<void(Object*)>("NuvroEngine.Animation::INTERNAL_CALL_Stop(NuvroEngine.Animation)");
    Ref<Animation> animation = NuvroEngine::NewFakeEngineObject<Animation>();
    EXPECT_TRUE(animation->Play());
    // Passes a mode other than the default, so the recorded 4 shows that the argument reaches the
    // engine unchanged.
    animation->Play(static_cast<NuvroEngine::PlayMode>(4));
    animation->Stop();
    // Each recorded text is the call's name followed by its arguments without the object: 0 is
    // what Play sends when no mode is given.
    EXPECT_EQ((std::vector<std::string>{"NuvroEngine.Animation::PlayDefaultAnimation(NuvroEngine.PlayMode) 0",
                                        "NuvroEngine.Animation::PlayDefaultAnimation(NuvroEngine.PlayMode) 4",
                                        "NuvroEngine.Animation::INTERNAL_CALL_Stop(NuvroEngine.Animation)"}),
              m_Fakes->CallTexts());
}

TEST_F(AnimationTest, ANewAnimationEventHasEmptyTextsAndNoSource)
{
    Ref<NuvroEngine::AnimationEvent> event = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
    // These two are assertions because the Length calls below go through the pointers; a null text
    // ends the test here.
    ASSERT_NE(nullptr, event->functionName().Get());
    ASSERT_NE(nullptr, event->stringParameter().Get());
    EXPECT_EQ(0, event->functionName()->Length());
    EXPECT_EQ(0, event->stringParameter()->Length());
    EXPECT_EQ(0, event->source());
    EXPECT_EQ(nullptr, event->objectReferenceParameter().Get());
    event->set_intParameter(42);
    EXPECT_EQ(42, event->intParameter());
    EXPECT_EQ(0.0f, event->floatParameter()) << "the int does not spill into the float";
}

TEST_F(AnimationTest, WrappersTakeTheNullHandleAndEqualTheirNullInstance)
{
    // With an empty table no handle is valid, the null one included, so each New below has to
    // accept an invalid handle without raising.
    KnowPlayables({});
    namespace A = NuvroEngine::Animations;
    const PlayableHandle null = PlayableHandle::Null();
    EXPECT_TRUE(A::AnimationMixerPlayable::New(null).Equals(A::AnimationMixerPlayable::Null()));
    EXPECT_TRUE(A::AnimationLayerMixerPlayable::New(null).Equals(A::AnimationLayerMixerPlayable::Null()));
    EXPECT_TRUE(A::AnimationMotionXToDeltaPlayable::New(null).Equals(A::AnimationMotionXToDeltaPlayable::Null()));
    EXPECT_TRUE(A::AnimationOffsetPlayable::New(null).Equals(A::AnimationOffsetPlayable::Null()));
    EXPECT_TRUE(A::AnimationPosePlayable::New(null).Equals(A::AnimationPosePlayable::Null()));
    EXPECT_TRUE(A::AnimationRemoveScalePlayable::New(null).Equals(A::AnimationRemoveScalePlayable::Null()));
    // The controller is the one wrapper here that goes through the hand-written New and SetHandle.
    EXPECT_TRUE(A::AnimatorControllerPlayable::New(null).Equals(A::AnimatorControllerPlayable::Null()));
    EXPECT_TRUE(NuvroEngine::Experimental::Animations::AnimationScriptPlayable::New(null).Equals(NuvroEngine::Experimental::Animations::AnimationScriptPlayable::Null()));
}

TEST_F(AnimationTest, AWrapperOfAnotherKindOfNodeRaisesTheInvalidCastError)
{
    namespace A = NuvroEngine::Animations;
    // Node 1 is a clip and node 2 a controller, so clipNode fits the clip wrapper alone among the
    // three tried below.
    KnowPlayables({{1, ScriptRuntime::ClassOf<A::AnimationClipPlayable>()}, {2, ScriptRuntime::ClassOf<A::AnimatorControllerPlayable>()}});
    const PlayableHandle clipNode{1, 3};
    const PlayableHandle controllerNode{2, 1};
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([&] { A::AnimationMixerPlayable::New(clipNode); }));
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([&] { A::AnimatorControllerPlayable::New(clipNode); }));
    EXPECT_EQ("", ScriptRuntime::ScriptExceptionRaisedBy([&] { A::AnimationClipPlayable::New(clipNode); }));

    A::AnimatorControllerPlayable controller = A::AnimatorControllerPlayable::New(controllerNode);
    // Even the handle it already holds is refused: the test in SetHandle is for a valid handle,
    // not for a different one.
    EXPECT_EQ("System.InvalidOperationException", ScriptRuntime::ScriptExceptionRaisedBy([&] { controller.SetHandle(controllerNode); }))
        << "a controller wrapper takes one handle";
    EXPECT_TRUE(controller.GetHandle() == controllerNode);

    // Equality needs both parts to match: {1, 4} differs from the clip's {1, 3} in the version,
    // {2, 3} in the pointer.
    const struct
    {
        PlayableHandle other;
        bool equal;
    } cases[] = {{{1, 3}, true}, {{1, 4}, false}, {{2, 3}, false}};
    const A::AnimationClipPlayable clip = A::AnimationClipPlayable::New(clipNode);
    // Turns node 2 into a clip as well. Under the first table, New would raise the cast error for
    // {2, 3} before the handles could be compared.
    KnowPlayables({{1, ScriptRuntime::ClassOf<A::AnimationClipPlayable>()}, {2, ScriptRuntime::ClassOf<A::AnimationClipPlayable>()}});
    for (const auto& c : cases)
        EXPECT_EQ(c.equal, clip.Equals(A::AnimationClipPlayable::New(c.other))) << c.other.m_Handle << " v" << c.other.m_Version;
}
} // namespace
