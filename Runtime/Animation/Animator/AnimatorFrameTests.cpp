/*
 * Checks how outputs become animator records and how a record count is cut into job ranges,
 * without running a pass. The collection tests share one animator whose controller is bound during
 * set-up; they change its state or its list of outputs, call CollectAnimatorRecords and look at
 * the records that come back. Collecting is not a pure query, since it binds an unbound animator
 * on the way. The range test needs no animator state and works on counts alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Animator/AnimatorFrame.h"
#include "Runtime/Animation/Animator/AnimatorTestFixture.h"
#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"

namespace
{
class AnimatorFrameTest : public AnimatorTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first: the lines below use m_Animator, which this class never
        // assigns itself.
        AnimatorTest::SetUp();
        m_Controller = NewAsset<AnimatorController>("Moves");
        // The controller is written straight to the field, so the refresh has to come after it for
        // the binding to take it in.
        m_Animator->m_Controller = m_Controller;
        m_Animator->Refresh(true);
    }
    // Whether each pass takes the animator, as a pair (state-machine, evaluation).
    std::pair<bool, bool> Passes(bool forced = false)
    {
        // Each pass fills its own vector; with a shared one, records from the first pass would
        // make the second look as if it took the animator too.
        std::vector<AnimatorJobRecord> state;
        std::vector<AnimatorJobRecord> evaluation;
        CollectAnimatorRecords(m_Animator->GetOutputs().GetOutputs(), kAnimatorStateMachinePass, forced, state);
        CollectAnimatorRecords(m_Animator->GetOutputs().GetOutputs(), kAnimatorEvaluationPass, forced, evaluation);
        return {!state.empty(), !evaluation.empty()};
    }

    AnimatorController* m_Controller = nullptr;
};

TEST_F(AnimatorFrameTest, CullingDecidesWhichPassesAnAnimatorTakesPartIn)
{
    // Collecting would bind an unbound animator by itself, so the cases start from one already
    // bound and differ only in the columns of the table.
    ASSERT_TRUE(m_Animator->IsInitialized());
    struct Case
    {
        int32_t culling;
        bool visible;
        bool firstEvaluation;
        bool enabled;
        bool forced;
        bool statePass;
        bool evaluationPass;
    };
    const Case cases[] = {
        {kCullingAlwaysAnimate, true, false, true, false, true, true},
        // Advances its state machines but writes no pose.
        {kCullingCullUpdateTransforms, false, false, true, false, true, false},
        // Nothing runs until it is visible or its first evaluation is due.
        {kCullingCullCompletely, false, false, true, false, false, false},
        {kCullingCullCompletely, false, true, true, false, true, false},
        {kCullingCullCompletely, true, false, true, false, true, true},
        // Disabled animators only when forced.
        {kCullingAlwaysAnimate, true, false, false, false, false, false},
        {kCullingAlwaysAnimate, true, false, false, true, true, true},
    };
    for (const Case& c : cases)
    {
        // One animator serves every case, so all four settings are written each time and nothing
        // carries over from the row before. Forcing is the exception: it is an argument of the
        // collection, not a state of the animator.
        m_Animator->m_CullingMode = c.culling;
        m_Animator->SetVisible(c.visible);
        m_Animator->SetFirstEvaluation(c.firstEvaluation);
        m_Animator->SetEnabled(c.enabled);
        const std::pair<bool, bool> passes = Passes(c.forced);
        EXPECT_EQ(c.statePass, passes.first) << c.culling << " visible " << c.visible << " first " << c.firstEvaluation << " enabled " << c.enabled;
        EXPECT_EQ(c.evaluationPass, passes.second) << c.culling << " visible " << c.visible << " first " << c.firstEvaluation << " enabled " << c.enabled;
    }
}

TEST_F(AnimatorFrameTest, AnUnboundAnimatorIsBoundBeforeThePassAndGetsItsSpeed)
{
    m_Animator->OnAvatarModified();
    ASSERT_FALSE(m_Animator->IsInitialized());
    // Set while the animator is unbound, so the playable checked below can only have received this
    // speed through the binding that collecting triggers.
    m_Animator->m_Speed = 0.5f;
    std::vector<AnimatorJobRecord> records;
    CollectAnimatorRecords(m_Animator->GetOutputs().GetOutputs(), kAnimatorStateMachinePass, false, records);
    ASSERT_EQ(1u, records.size());
    EXPECT_TRUE(m_Animator->IsInitialized());
    ASSERT_NE(nullptr, m_Animator->GetControllerPlayable());
    EXPECT_EQ(0.5, m_Animator->GetControllerPlayable()->GetSpeed());
}

TEST_F(AnimatorFrameTest, TwoOutputsOnOneAnimatorMakeOneRecordWithItsOwnPlayableFirst)
{
    PlayableGraph* other = GetPlayableGraphManager().CreateGraph("Cutscene").Resolve();
    AnimationMixerPlayable* mixer = CreateAnimationPlayable<AnimationMixerPlayable>(*other);
    AnimationPlayableOutput* extra = AnimationPlayableOutput::Create(*other, "Extra");
    extra->SetSourcePlayable(mixer);
    extra->SetWeight(0.25f);
    extra->SetTarget(m_Animator);
    ASSERT_EQ(2u, m_Animator->GetOutputs().GetOutputs().size());

    // The other output comes first in the list the director hands over.
    dynamic_array<AnimationPlayableOutput*> outputs;
    // With the animator's own output second, finding its playable at entry 0 shows that ownership
    // decides the first place, not list order.
    outputs.push_back(extra);
    outputs.push_back(m_Animator->GetOutput());
    for (AnimatorPassKind pass : {kAnimatorStateMachinePass, kAnimatorEvaluationPass})
    {
        std::vector<AnimatorJobRecord> records;
        CollectAnimatorRecords(outputs, pass, false, records);
        ASSERT_EQ(1u, records.size()) << pass;
        // Stops the test before the entries are indexed, should one be absent.
        ASSERT_EQ(2u, records[0].entries.size());
        EXPECT_EQ(m_Animator->GetControllerPlayable(), records[0].entries[0].playable.Resolve());
        EXPECT_EQ(1.0f, records[0].entries[0].weight);
        EXPECT_EQ(static_cast<Playable*>(mixer), records[0].entries[1].playable.Resolve());
        EXPECT_EQ(0.25f, records[0].entries[1].weight);
    }

    // An output without a source takes no part.
    extra->SetSourcePlayable(nullptr);
    std::vector<AnimatorJobRecord> records;
    CollectAnimatorRecords(outputs, kAnimatorEvaluationPass, false, records);
    // The extra output is still in the list and still targets the animator, so the record survives
    // on the animator's own output and only the entry count drops from two to one.
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(1u, records[0].entries.size());
}

TEST_F(AnimatorFrameTest, RecordsSplitIntoRangesOfAtLeastTheSquareRootAndAtMostSixteen)
{
    struct Case
    {
        int count;
        int workers;
        int ranges;
    };
    // For 100 records and 3 workers the minimum is 10, which would allow 10 ranges, but 2 x 3 + 2
    // caps them at 8. For 500 and 20 the minimum is 23, allowing 21 ranges, and the limit of 16
    // applies.
    const Case cases[] = {
        {0, 4, 0}, {1, 0, 1}, {100, 0, 1}, {100, 3, 8}, {9, 4, 3}, {500, 20, 16}, {50, 1, 4},
    };
    for (const Case& c : cases)
    {
        JobRange ranges[kMaxAnimatorJobRanges];
        const int count = SplitAnimatorRecords(c.count, c.workers, ranges);
        EXPECT_EQ(c.ranges, count) << c.count << " records, " << c.workers << " workers";
        const int minimum = int(std::ceil(std::sqrt(double(c.count))));
        // Tracks where the next range must start: beginning at 0 and ending at the count, the
        // ranges leave no gap and no overlap. With no records the loop is skipped and 0 matches
        // the count.
        int64_t next = 0;
        for (int r = 0; r < count; ++r)
        {
            EXPECT_EQ(next, ranges[r].start);
            // The last range is exempt from the minimum, as it may hold just a remainder.
            if (r + 1 < count)
            {
                EXPECT_GE(ranges[r].count, minimum) << c.count;
            }
            next += ranges[r].count;
        }
        EXPECT_EQ(int64_t(c.count), next);
    }
}
} // namespace
