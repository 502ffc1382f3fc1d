/*
 * Checks how an animator's view of its graphs is built from real playables and outputs: the record
 * made for an output, the lookup from handle to animation playable, and the order of weighted
 * inputs. Playables are destroyed along the way to show that records and lookups give null for
 * them.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Director/AnimationDirectorTestSupport.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Director/AnimatorInputs.h"

namespace
{
// Carries the script data type, so its live, valid handle must still be refused as an animation
// playable.
class ScriptDataPlayable : public Playable
{
public:
    ScriptDataPlayable() : Playable(kPlayableDataScript) {}
};

class AnimatorInputsTest : public AnimationDirectorTest
{
protected:
    AnimationPlayableOutput* NewAnimationOutput() { return AnimationPlayableOutput::Create(*m_Graph, "out"); }
};
} // namespace

TEST_F(AnimatorInputsTest, OutputRecordsNameTheLiveSourceAndANonNegativePort)
{
    AnimationClipPlayable* clip = New<AnimationClipPlayable>();
    AnimationClipPlayable* doomed = New<AnimationClipPlayable>();
    struct Case
    {
        const char* name;
        AnimationClipPlayable* source;
        int port;
        bool destroySource;
        bool sourceKept;
        int32_t recordedPort;
    };
    // The port is recorded independently of the source: without one, port 3 is still 3. Only a
    // negative port changes, from -1 to 0.
    const Case cases[] = {
        {"no source", nullptr, 3, false, false, 3},
        {"source, port -1", clip, -1, false, true, 0},
        {"source, port 2", clip, 2, false, true, 2},
        {"destroyed source", doomed, 1, true, false, 1},
    };
    for (const Case& c : cases)
    {
        AnimationPlayableOutput* output = NewAnimationOutput();
        if (c.source != nullptr)
        {
            ASSERT_TRUE(output->SetSourcePlayable(c.source)) << c.name;
        }
        output->SetSourceOutputPort(c.port);
        // Destroyed after being connected and with no flush, so the record has to drop a source
        // that was valid when it was set. The pointer is not used again for this case.
        if (c.destroySource)
            m_Graph->DestroyPlayable(c.source->GetHandle());

        const AnimationOutputRecord record = MakeAnimationOutputRecord(*output);
        EXPECT_TRUE(record.output == output->GetHandle()) << c.name;
        if (c.sourceKept)
            EXPECT_TRUE(record.source == c.source->GetHandle()) << c.name;
        else
            EXPECT_TRUE(record.source.IsNull()) << c.name;
        EXPECT_EQ(c.recordedPort, record.sourceInputPort) << c.name;
    }
}

TEST_F(AnimatorInputsTest, OnlyLiveHandlesOfAnimationPlayablesGiveAPlayable)
{
    AnimationClipPlayable* clip = New<AnimationClipPlayable>();
    EXPECT_EQ(clip, GetAnimationPlayable(clip->GetHandle()));
    EXPECT_EQ(nullptr, GetAnimationPlayable(HPlayable()));
    EXPECT_EQ(nullptr, GetAnimationPlayable(CreatePlayable<ScriptDataPlayable>(*m_Graph)->GetHandle()));

    AnimationClipPlayable* gone = New<AnimationClipPlayable>();
    // Copied before the destruction, because the playable itself may not be touched once the graph
    // has flushed it.
    const HPlayable stale = gone->GetHandle();
    m_Graph->DestroyPlayable(stale);
    m_Graph->FlushDestroyedPlayables();
    EXPECT_EQ(nullptr, GetAnimationPlayable(stale)) << "the handle of a destroyed playable no longer matches";
}

TEST_F(AnimatorInputsTest, TheOwnControllerPlayableIsTheFirstInput)
{
    TestAnimator animator;
    AnimationClipPlayable* own = New<AnimationClipPlayable>();
    AnimationClipPlayable* first = New<AnimationClipPlayable>();
    AnimationClipPlayable* second = New<AnimationClipPlayable>();
    animator.m_Outputs.SetOwnControllerPlayable(own);

    AnimatorInputList inputs;
    inputs.Add(animator, *first, 0.25f);
    // Added second on purpose: appending alone would leave it at index 1, while the other two must
    // keep their order behind it.
    inputs.Add(animator, *own, 1.0f);
    inputs.Add(animator, *second, 0.5f);
    ASSERT_EQ(3u, inputs.GetInputs().size());
    // The weights differ so that a weight left behind when its input moves would be noticed.
    const std::pair<AnimationClipPlayable*, float> expected[] = {{own, 1.0f}, {first, 0.25f}, {second, 0.5f}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(inputs.GetInputs()[i].playable == expected[i].first->GetHandle()) << i;
        EXPECT_EQ(expected[i].second, inputs.GetInputs()[i].weight) << i;
    }
}

TEST_F(AnimatorInputsTest, ANewControllerParameterIsAnUnnamedFloatOfZero)
{
    const AnimatorControllerParameter parameter{};
    EXPECT_TRUE(parameter.name.empty());
    EXPECT_EQ(1, parameter.type);
    EXPECT_EQ(0.0f, parameter.defaultFloat);
    EXPECT_EQ(0, parameter.defaultInt);
    EXPECT_FALSE(parameter.defaultBool);
}
