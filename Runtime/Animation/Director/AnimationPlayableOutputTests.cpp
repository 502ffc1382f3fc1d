/*
 * Checks how an output finds its source, which phases it runs in, how it enters and leaves its
 * animator's list, and how several outputs of one animator are blended. The tests build small
 * graphs through the fixture and compare resolved playables, evaluated floats, or the call names a
 * TestAnimator writes into its journal. Outputs keep a plain pointer to their target, so a test
 * that uses a local TestAnimator detaches its outputs before that animator goes out of scope.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Director/AnimationDirectorTestSupport.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
// A playable of script data type that forwards its inputs.
class ForwardingPlayable : public Playable
{
public:
    // The script data type keeps this playable from being a resolved source itself, so resolution
    // has to go on through its inputs.
    ForwardingPlayable() : Playable(kPlayableDataScript) {}
};

class AnimationPlayableOutputTest : public AnimationDirectorTest
{
protected:
    // Hides a NewOutput of the base fixture that returns an evaluation output instead. The blend
    // test therefore has to qualify the name to get its scratch storage.
    AnimationPlayableOutput* NewOutput() { return AnimationPlayableOutput::Create(*m_Graph, AnimationPlayableOutput::kAnimatorOutputName); }
};
} // namespace

TEST_F(AnimationPlayableOutputTest, TheAnimatorsOutputIsNamedAsStored)
{
    AnimationPlayableOutput* output = NewOutput();
    // The text is repeated as a literal and not taken from kAnimatorOutputName, so editing the
    // constant changes the stored hash and fails here.
    EXPECT_EQ(CRC32::ComputeText("AnimatorOuput"), output->GetNameHash());
    EXPECT_EQ(kPlayableDataAnimation, output->GetDataType());
    EXPECT_STREQ("%s.Animator", AnimationPlayableOutput::kAnimatorGraphNameFormat);
}

TEST_F(AnimationPlayableOutputTest, SourcesResolveThroughPlayablesOfOtherTypes)
{
    AnimationClipPlayable* first = New<AnimationClipPlayable>();
    AnimationClipPlayable* second = New<AnimationClipPlayable>();
    ForwardingPlayable* script = CreatePlayable<ForwardingPlayable>(*m_Graph);
    ForwardingPlayable* inner = CreatePlayable<ForwardingPlayable>(*m_Graph);
    // Port -1 appends an input, so script ends up with first at input 0 and inner at input 1.
    ASSERT_TRUE(ConnectPlayables(first, script, 0, -1));
    ASSERT_TRUE(ConnectPlayables(inner, script, 0, -1));
    // The inner playable is entered at input 1, the port its consumer reads.
    inner->SetInputCount(2);
    // second goes into inner's input 1 while inner's input 0 stays empty. script reads inner at
    // port 0, so starting at port 1 leads to that empty input and the expected result is null.
    ASSERT_TRUE(ConnectPlayables(second, inner, 0, 1));
    AnimationPlayableOutput* output = NewOutput();
    const struct
    {
        int port;
        AnimationPlayable* expected;
    } cases[] = {
        {0, first},
        {-1, first}, // -1 starts at input 0
        {1, nullptr}, // inner is read at its port 0, which is empty
        {2, nullptr}, // beyond the inputs
    };
    ASSERT_TRUE(output->SetSourcePlayable(script));
    for (const auto& c : cases)
    {
        // Nothing calls ResolveSource after this, so the port setter itself has to resolve again.
        output->SetSourceOutputPort(c.port);
        EXPECT_EQ(c.expected, output->GetResolvedSource()) << c.port;
    }
    ASSERT_TRUE(output->SetSourcePlayable(second));
    EXPECT_EQ(second, output->GetResolvedSource()) << "an animation source is its own resolution";
    // The source is destroyed while the output still refers to it. Resolving again has to give
    // null, not the playable the handle used to name.
    m_Graph->DestroyPlayable(second->GetHandle());
    output->ResolveSource();
    EXPECT_EQ(nullptr, output->GetResolvedSource()) << "a source waiting for destruction resolves to none";
}

TEST_F(AnimationPlayableOutputTest, AForeignSourceIsRefusedAndTheOldOneKept)
{
    // Script playables are passed through on the way to a source; a playable of the audio type has
    // to be refused outright.
    class AudioPlayable : public Playable
    {
    public:
        AudioPlayable() : Playable(kPlayableDataAudio) {}
    };
    AnimationClipPlayable* clip = New<AnimationClipPlayable>();
    AudioPlayable* audio = CreatePlayable<AudioPlayable>(*m_Graph);
    AnimationPlayableOutput* output = NewOutput();
    ASSERT_TRUE(output->SetSourcePlayable(clip));
    EXPECT_FALSE(output->SetSourcePlayable(audio));
    EXPECT_EQ(clip, output->GetResolvedSource());
}

TEST_F(AnimationPlayableOutputTest, TheUpdateModeChoosesThePhases)
{
    const struct
    {
        bool target;
        Animator::UpdateMode mode;
        int prepare, evaluate;
    } cases[] = {
        {false, Animator::kUpdateNormal, kDirectorPhaseAnimationBegin, kDirectorPhaseAnimationEnd},
        {true, Animator::kUpdateNormal, kDirectorPhaseAnimationBegin, kDirectorPhaseAnimationEnd},
        {true, Animator::kUpdateUnscaledTime, kDirectorPhaseAnimationBegin, kDirectorPhaseAnimationEnd},
        {true, Animator::kUpdateAnimatePhysics, kDirectorPhaseFixedUpdate, kDirectorPhaseFixedUpdatePostPhysics},
    };
    for (const auto& c : cases)
    {
        TestAnimator animator;
        animator.m_UpdateMode = c.mode;
        AnimationPlayableOutput output(m_Graph, "o");
        if (c.target)
            output.SetTarget(&animator);
        dynamic_array<OutputProcessor> processors(kMemTempAlloc);
        output.GetProcessors(processors);
        // The order is part of what is checked: entry 0 carries the prepare phase and entry 1 the
        // evaluate phase.
        ASSERT_EQ(2u, processors.size());
        EXPECT_EQ(c.prepare, processors[0].updatePhase) << c.mode;
        EXPECT_EQ(c.evaluate, processors[1].updatePhase) << c.mode;
        // Detaches while the animator still exists, since both are locals of this iteration.
        output.SetTarget(nullptr);
    }
}

TEST_F(AnimationPlayableOutputTest, TheAnimatorListFollowsTargetsAndSources)
{
    TestAnimator animator;
    AnimationClipPlayable* own = New<AnimationClipPlayable>();
    AnimationPlayableOutput* other = NewOutput();
    AnimationPlayableOutput* main = NewOutput();
    animator.m_Outputs.SetOwnControllerPlayable(own);
    other->SetTarget(&animator);
    other->SetTarget(&animator);
    // The source is set before the target, so main already resolves to own when it is added and
    // can be put ahead of other.
    ASSERT_TRUE(main->SetSourcePlayable(own));
    main->SetTarget(&animator);
    ASSERT_EQ(2u, animator.m_Outputs.GetOutputs().size()) << "re-setting the same target keeps one entry";
    EXPECT_EQ(main, animator.m_Outputs.GetOutputs()[0]) << "the output of the animator's own playable goes first";
    // The first SetTarget adds other, the repeated one removes and adds it again, and main is
    // added once.
    EXPECT_EQ((std::vector<std::string>{"Add", "Remove", "Add", "Add"}), animator.m_Journal);

    // Each phase function runs an animator once however many of its outputs it gets.
    animator.m_Journal.clear();
    dynamic_array<PlayableOutput*> phaseOutputs(kMemTempAlloc);
    phaseOutputs.push_back(main);
    phaseOutputs.push_back(other);
    AnimationPlayableOutput::PrepareOutputs(phaseOutputs, kDirectorPhaseAnimationBegin);
    AnimationPlayableOutput::EvaluateOutputs(phaseOutputs, kDirectorPhaseAnimationEnd);
    EXPECT_EQ((std::vector<std::string>{"Prepare 3", "Evaluate 4"}), animator.m_Journal);

    main->Rebind();
    EXPECT_EQ("Rebind", animator.m_Journal.back());
    // Giving own a new input changes the tree below main's source. That is the one difference
    // between the two Rebind calls and their expected entries.
    ASSERT_TRUE(ConnectPlayables(New<AnimationClipPlayable>(), own, 0, -1));
    main->Rebind();
    EXPECT_EQ("FullRebind", animator.m_Journal.back()) << "a changed topology makes the animator rebind completely";
    main->OnObjectDestroyed(&animator);
    EXPECT_EQ(nullptr, main->GetTarget());
    EXPECT_EQ(nullptr, animator.m_Outputs.GetOwnControllerPlayable()) << "removing its output clears the animator's own playable";
    ASSERT_EQ(1u, animator.m_Outputs.GetOutputs().size());
    other->OnDestroy();
    EXPECT_TRUE(animator.m_Outputs.GetOutputs().empty());
}

TEST_F(AnimationPlayableOutputTest, AnAnimatorBlendsItsOutputsInListOrderByWeight)
{
    // The layout has two floats. first drives both, with 2 and 4; second has its second curve
    // bound to -1, so it drives float 0 alone, with 6.
    SetLayout(0, 0, 0, 2, 0);
    AnimationClip& first = ConstantClip({2, 4});
    AnimationClip& second = ConstantClip({6, 8});
    BindClip(first, {{}, {}, {}, {0, 1}, {}});
    BindClip(second, {{}, {}, {}, {0, -1}, {}});
    AnimationPlayableOutput* a = NewOutput();
    AnimationPlayableOutput* b = NewOutput();
    ASSERT_TRUE(a->SetSourcePlayable(New<AnimationClipPlayable>(&first)));
    ASSERT_TRUE(b->SetSourcePlayable(New<AnimationClipPlayable>(&second)));
    kolvex::PlayableEvalOutput scratch = AnimationDirectorTest::NewOutput();
    dynamic_array<AnimationPlayableOutput*> outputs(kMemTempAlloc);
    outputs.push_back(a);
    // One frame in its required order: the trees are prepared, then the root motion pass runs,
    // then the animation pass, both into m_Output with the same scratch output.
    auto run = [&] {
        for (AnimationPlayableOutput* output : outputs)
            PrepareAnimatorOutputTree(*output->GetResolvedSource(), m_Constant, m_Output);
        EvaluateAnimatorOutputs(outputs, true, m_Constant, {}, scratch, m_Output);
        EvaluateAnimatorOutputs(outputs, false, m_Constant, {}, scratch, m_Output);
    };
    run();
    EXPECT_EQ(2.0f, m_Output.values->floats[0]) << "a single full output passes straight through";

    outputs.push_back(b);
    b->SetWeight(0.5f);
    run();
    // 6 is blended over 2 at weight 0.5, which gives 4.
    EXPECT_FLOAT_EQ(2 + 0.5f * (6 - 2), m_Output.values->floats[0]);
    EXPECT_FLOAT_EQ(4, m_Output.values->floats[1]) << "the second output does not write it";

    // One output is left but its weight is no longer 1, so it is blended and not evaluated
    // straight into the result: from the default 10 halfway to 2 gives 6.
    a->SetWeight(0.5f);
    outputs.pop_back();
    run();
    EXPECT_FLOAT_EQ(10 + 0.5f * (2 - 10), m_Output.values->floats[0]) << "the first output blends against the defaults";
}
