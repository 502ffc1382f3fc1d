/*
 * Builds a three-state machine in memory, steps it frame by frame and checks the memory, the
 * output and what the step told a recording motion set. A test first links its transitions, then
 * calls Begin, which sizes the runtime records from the finished constant, and then alternates
 * between changing parameter values and calling Step. Input and memory persist between steps, so a
 * value set once stays in force, and table tests call SetUp again before each case that needs a
 * clean machine. Conditions read the parameter arrays during the step, so a value changed after
 * Begin takes effect in the next Step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"
#include "Runtime/Animation/Controller/StateMachine.h"

namespace
{
namespace anim = kolvex::animation;
using anim::ControllerBlobBuilder;

// The identifiers only have to differ from one another. Tests use 0x999 as one that no parameter
// and no state has.
constexpr uint32_t kMachineSpeed = 0x100, kMachineTrigger = 0x200, kMachineFlag = 0x300, kMachineRate = 0x400, kMachineClock = 0x500;

// Plays nothing: records what the step tells each input and reports the weighted leaves
// it was given.
class RecordingMotionSet final : public anim::StateMachineMotionSet
{
public:
    struct Input
    {
        // Marks an input that was never activated. Zero would not do, as it is the index of a real
        // state.
        uint32_t state = 0xFFFFFFFF;
        const anim::BlendTreeConstant* tree = nullptr;
        std::vector<float> clipWeights;
        anim::MotionSetTiming timing;
        bool holdsValues = false;
    };

    void ActivateState(int input, const anim::BlendTreeConstant* tree, const anim::StateConstant&, uint32_t stateIndex) override
    {
        m_Inputs[input].state = stateIndex;
        m_Inputs[input].tree = tree;
        // Drops the weights of the state bound before, so the input counts no clips until
        // ApplyLeaves delivers those of the new tree.
        m_Inputs[input].clipWeights.clear();
        m_Journal.push_back("activate " + std::to_string(input) + " " + std::to_string(stateIndex));
    }
    void ApplyLeaves(int input, const anim::BlendTreeLeafOutput& leaves, bool, float) override
    {
        m_Inputs[input].clipWeights.clear();
        // Weights are kept in leaf order, so position 0 is the first leaf and not clip 0: "fall"
        // has its single weight at position 0 although it plays clip 2.
        for (uint32_t i = 0; i < leaves.m_Count; ++i)
            m_Inputs[input].clipWeights.push_back(leaves.m_Leaves[i].m_Weight);
    }
    int32_t SetInputTime(int input, const anim::MotionSetTiming& timing) override
    {
        m_Inputs[input].timing = timing;
        // The code 1 means that the clips play values. The step weighs this answer when it sets
        // holdsValues, so another code here could change what the speed test sees.
        return 1;
    }
    void SetHoldsValues(int input, bool holds) override { m_Inputs[input].holdsValues = holds; }
    uint32_t CountWeightedClips(int input) const override
    {
        uint32_t count = 0;
        for (float weight : m_Inputs[input].clipWeights)
            count += weight != 0 ? 1 : 0;
        return count;
    }
    void SetInputWeights(float current, float next) override
    {
        m_Weights[0] = current;
        m_Weights[1] = next;
    }
    void Reset() override
    {
        // Only the inputs are forgotten. The weights, counters and journal outlive a reset, which
        // lets a test count resets across steps.
        m_Inputs[0] = Input{};
        m_Inputs[1] = Input{};
        ++m_Resets;
    }
    void FreezeInterruption(bool) override { ++m_Freezes; }
    void SetInterrupted(bool interrupted) override { m_Interrupted = interrupted; }

    Input m_Inputs[2];
    // Starts outside the range of blend weights, so an untouched value cannot pass for a weight of
    // 0 or 1.
    float m_Weights[2] = {-1, -1};
    int m_Resets = 0;
    int m_Freezes = 0;
    bool m_Interrupted = false;
    std::vector<std::string> m_Journal;
};

class RecordingHost final : public anim::StateMachineBehaviourHost
{
public:
    // Counts the query before comparing, so the first m_ValidQueries calls answer true and later
    // ones false; with 0 the very first call reports the animator gone. Failing queries are
    // counted too.
    bool IsAnimatorValid() override { return ++m_Queries <= m_ValidQueries; }
    void OnStateMachineEnter(uint32_t id) override { m_Messages.push_back("enter " + std::to_string(id)); }
    void OnStateMachineExit(uint32_t id) override { m_Messages.push_back("exit " + std::to_string(id)); }

    // High enough that the animator stays valid throughout a test that does not lower it.
    int m_ValidQueries = 1 << 30;
    int m_Queries = 0;
    std::vector<std::string> m_Messages;
};

// States "idle" (0, clip 0 of 1 s), "run" (1, clip 1 of 2 s) and "fall" (2, clip 2 of
// 4 s), each a one-leaf tree in one motion set. Tests add the transitions they need.
class StateMachineTest : public ::testing::Test
{
protected:
    // Called again by table tests for a fresh machine per case.
    void SetUp() override
    {
        // Assigned in place, so the address that Begin puts in the output stays the same from case
        // to case.
        m_Set = RecordingMotionSet();
        // Also clears m_Host. Hosts are locals of the tests, so a pointer kept from an earlier
        // case would dangle.
        m_Input = anim::StateMachineInput();
        m_Request = anim::StateMachineRequest();
        m_Triggers[0] = m_Triggers[1] = 0;
        m_Machine = b.New<anim::StateMachineConstant>();
        m_Machine->m_SynchronizedLayerCount = 1;
        for (uint32_t i = 0; i < 3; ++i)
        {
            m_States[i] = b.New<anim::StateConstant>();
            // The three kinds of identifier lie in separate ranges, so a lookup shows which kind
            // matched.
            m_States[i]->m_NameID = 0xA0 + i;
            m_States[i]->m_PathID = 0xB0 + i;
            m_States[i]->m_FullPathID = 0xC0 + i;
            b.Link(m_States[i]->m_BlendTreeConstantArray, {b.Tree({b.Leaf(i)})});
            // There is one motion set, so one entry is enough; it selects the state's only tree.
            b.Fill(m_States[i]->m_BlendTreeConstantIndexArray, {0});
        }
        b.Link(m_Machine->m_StateConstantArray, {m_States[0], m_States[1], m_States[2]});

        m_Constants = b.New<anim::ValueArrayConstant>();
        // The last number is the slot in the value array of the parameter's type. Triggers share
        // the boolean array with plain flags: the trigger has slot 0 and the flag slot 1, while
        // speed, rate and clock have float slots 0, 1 and 2.
        b.Fill(m_Constants->m_ValueArray, {anim::ValueConstant{kMachineSpeed, anim::kFloatType, 0}, anim::ValueConstant{kMachineTrigger, anim::kTriggerType, 0},
                                           anim::ValueConstant{kMachineFlag, anim::kBoolType, 1}, anim::ValueConstant{kMachineRate, anim::kFloatType, 1},
                                           anim::ValueConstant{kMachineClock, anim::kFloatType, 2}});
        m_Values = b.New<anim::ParameterValueArray>();
        // The rate starts at 1 so that a state using it as its speed parameter plays at normal
        // speed. Speed starts at 0 and both booleans at false, so the conditions built here with
        // positive thresholds fail until a test changes a value.
        b.Fill(m_Values->m_FloatValues, {0.0f, 1.0f, 0.0f});
        b.Fill(m_Values->m_BoolValues, {false, false});
    }

    // Builds a transition without linking it; the caller puts it in a state's list or in the
    // any-state list, and its position there matters for ordered interruption. The duration counts
    // in lengths of the current state, so 0.5 from the 1 s "idle" lasts 0.5 s. Source 0 forbids
    // interruption until a test sets another.
    anim::TransitionConstant* Transition(uint32_t destination, std::initializer_list<anim::ConditionConstant*> conditions, float duration = 0.5f)
    {
        anim::TransitionConstant* transition = b.New<anim::TransitionConstant>();
        transition->m_DestinationState = destination;
        transition->m_TransitionDuration = duration;
        transition->m_InterruptionSource = 0;
        b.Link(transition->m_ConditionConstantArray, conditions);
        return transition;
    }
    anim::ConditionConstant* SpeedAbove(float threshold) { return b.Condition(anim::ConditionMode::Greater, kMachineSpeed, threshold); }
    anim::ConditionConstant* Triggered() { return b.Condition(anim::ConditionMode::IsTrue, kMachineTrigger); }

    // Creates the runtime records once the constant is complete.
    void Begin(uint32_t defaultState = 0)
    {
        // Must be set before the memory is created, because the memory takes its current state
        // from it.
        m_Machine->m_DefaultState = defaultState;
        m_Memory = anim::CreateStateMachineMemory(*m_Machine, b.allocator);
        m_Output = anim::CreateStateMachineOutput(*m_Machine, b.allocator);
        // The leaf buffers are sized from the largest tree linked so far, so trees have to be in
        // place before this call.
        m_Workspace = anim::CreateStateMachineWorkspace(*m_Machine, anim::LargestStateLeafCount(*m_Machine), b.allocator);
        ASSERT_TRUE(m_Memory != nullptr && m_Output != nullptr && m_Workspace != nullptr);
        // A new output has null entries here, so the set has to be entered before the first step.
        m_Output->m_MotionSets[0] = &m_Set;
        m_Input.m_Parameters = {m_Constants, m_Values};
        m_Input.m_Clips = {m_ClipLengths, 3};
        m_Input.m_Request = &m_Request;
        m_Input.m_TriggersToReset = m_Triggers;
        // One byte for each boolean slot, the plain flag included, since a trigger is marked at
        // its slot number.
        m_Input.m_TriggerCount = 2;
    }

    void Step(float deltaTime)
    {
        // Only the step length is set here; speed, evaluation mode and host keep what the test
        // last gave them.
        m_Input.m_DeltaTime = deltaTime;
        anim::StepStateMachine(*m_Machine, m_Input, *m_Output, *m_Memory, *m_Workspace);
    }

    ControllerBlobBuilder b;
    anim::StateMachineConstant* m_Machine = nullptr;
    anim::StateConstant* m_States[3] = {};
    anim::ValueArrayConstant* m_Constants = nullptr;
    anim::ParameterValueArray* m_Values = nullptr;
    // Indexed by clip. The lengths differ, so the same number of seconds gives a different
    // normalized time in each state: 0.5 s is 0.5 of "idle" but 0.25 of "run".
    float m_ClipLengths[3] = {1.0f, 2.0f, 4.0f};
    anim::StateMachineMemory* m_Memory = nullptr;
    anim::StateMachineOutput* m_Output = nullptr;
    anim::StateMachineWorkspace* m_Workspace = nullptr;
    anim::StateMachineInput m_Input;
    anim::StateMachineRequest m_Request;
    uint8_t m_Triggers[2] = {};
    RecordingMotionSet m_Set;
};

TEST_F(StateMachineTest, NewRecordsStartInTheDefaultStateWithNothingRunning)
{
    // A default other than 0 shows that the index is really taken from the constant and is not
    // just zeroed memory.
    Begin(2);
    EXPECT_EQ(m_Memory->m_SynchronizedLayerCount, 1u);
    EXPECT_EQ(m_Memory->m_SynchronizedLayerAutoWeightArray[0], 0);
    EXPECT_EQ(m_Memory->m_CurrentStateIndex, 2u);
    // Index 0 is a real state, so m_NextStateIndex says something only while m_InTransition is
    // true.
    EXPECT_EQ(m_Memory->m_NextStateIndex, 0u);
    EXPECT_EQ(m_Memory->m_TransitionIndex, -1);
    EXPECT_EQ(m_Memory->m_TransitionSourceStateIndex, -1);
    EXPECT_EQ(m_Memory->m_TransitionType, 1u);
    EXPECT_FALSE(m_Memory->m_InTransition || m_Memory->m_JumpPending || m_Memory->m_InterruptionFrozen);
    // Here and below, statuses are compared as plain numbers: 128 idle, 25 started, 26 completed,
    // 28 timed offline. Renumbering the enum therefore fails these tests, even where the step
    // itself is consistent.
    for (int32_t status : m_Output->m_Status)
        EXPECT_EQ(status, 128);
    EXPECT_EQ(anim::LargestStateLeafCount(*m_Machine), 1u);
    EXPECT_EQ(m_Workspace->m_MotionSetCount, 1u);
    EXPECT_EQ(m_Workspace->m_MotionSets[0].m_Leaves->m_Capacity, 1u);
}

TEST_F(StateMachineTest, CreateAndDestroyThroughTheHeapLeaveNothingBehind)
{
    kolvex::memory::HeapAllocator heap(kMemAnimation);
    // Two layers make two entries in each per-set array, so creation and destruction must walk
    // past the first.
    m_Machine->m_SynchronizedLayerCount = 2;
    anim::StateMachineMemory* memory = anim::CreateStateMachineMemory(*m_Machine, heap);
    anim::StateMachineOutput* output = anim::CreateStateMachineOutput(*m_Machine, heap);
    anim::StateMachineWorkspace* workspace = anim::CreateStateMachineWorkspace(*m_Machine, 3, heap);
    ASSERT_TRUE(memory != nullptr && output != nullptr && workspace != nullptr);
    EXPECT_EQ(output->m_MotionSetCount, 2u);
    EXPECT_EQ(output->m_MotionSets[1], nullptr);
    // The tree workspace does not follow the leaf capacity of 3 passed in; it is 1 here, where
    // each tree is a single leaf.
    EXPECT_EQ(workspace->m_MotionSets[1].m_Tree->m_Capacity, 1u);
    anim::DestroyStateMachineMemory(memory, heap);
    anim::DestroyStateMachineOutput(output, heap);
    anim::DestroyStateMachineWorkspace(workspace, heap);
    // Each destroy function must accept null, so a caller can clean up after a creation that
    // failed.
    anim::DestroyStateMachineMemory(nullptr, heap);
    anim::DestroyStateMachineOutput(nullptr, heap);
    anim::DestroyStateMachineWorkspace(nullptr, heap);
}

TEST_F(StateMachineTest, StatesAreFoundByFullPathPathOrName)
{
    m_States[1]->m_PathID = 0xA0; // the same as state 0's name: the first state wins
    EXPECT_EQ(anim::FindStateByIdentifier(*m_Machine, 0xC2), 2);
    EXPECT_EQ(anim::FindStateByIdentifier(*m_Machine, 0xB1), -1) << "state 1's path was replaced";
    // 0xA0 is the name of state 0 and the path of state 1. The answer 0 shows that one state's
    // identifiers are all tried before the next state; looking through all paths first would give
    // 1.
    EXPECT_EQ(anim::FindStateByIdentifier(*m_Machine, 0xA0), 0);
    EXPECT_EQ(anim::FindStateByIdentifier(*m_Machine, 0xA2), 2);
    EXPECT_EQ(anim::FindStateByIdentifier(*m_Machine, 0x999), -1);
}

// The carried time is how far the step ran past the exit. From 0.5 to 0.8 the exit 0.75 leaves
// 0.05; from 0.8 to 1.8 it is met at 1.75 and again leaves 0.05. In reverse the sign turns: from
// 0.1 to -0.3 it is met at -0.25 and leaves -0.05. An exit time above 1 does not repeat each loop,
// so 1.5 fires between 1.4 and 1.6 but not between 2.4 and 2.6.
TEST_F(StateMachineTest, TransitionsPassOnExitTimesAndConditions)
{
    anim::ConditionConstant* fast = SpeedAbove(0.5f);
    struct Case
    {
        const char* what;
        bool hasExitTime;
        float exitTime;
        bool withCondition;
        float speed; // the condition's parameter
        float t0, t1, modifier;
        bool passed;
        float carried;
    } cases[] = {
        {"no exit time, no conditions", false, 0, false, 0, 0, 0.5f, 1, false, 0},
        {"condition holds", false, 0, true, 1, 0, 0.1f, 1, true, 0},
        {"condition fails", false, 0, true, 0, 0, 0.1f, 1, false, 0},
        {"exit time crossed", true, 0.75f, false, 0, 0.5f, 0.8f, 1, true, 0.05f},
        {"exit time not reached", true, 0.75f, false, 0, 0.1f, 0.5f, 1, false, 0},
        {"exit time reached exactly", true, 0.75f, false, 0, 0.5f, 0.75f, 1, true, 0},
        {"exit time across the loop end", true, 0.75f, false, 0, 0.8f, 1.8f, 1, true, 0.05f},
        {"exit time in a later loop", true, 0.75f, false, 0, 2.7f, 2.8f, 1, true, 0.05f},
        {"reverse play", true, 0.75f, false, 0, 0.8f, 0.7f, -1, true, -0.05f},
        {"reverse play below 0", true, 0.75f, false, 0, 0.1f, -0.3f, -1, true, -0.05f},
        {"one-time exit", true, 1.5f, false, 0, 1.4f, 1.6f, 1, true, 0.1f},
        {"one-time exit passed long ago", true, 1.5f, false, 0, 2.4f, 2.6f, 1, false, 0},
        {"exit time with a failing condition", true, 0.75f, true, 0, 0.5f, 0.8f, 1, false, 0},
    };
    for (const Case& c : cases)
    {
        // With neither an exit time nor a condition a transition must not pass, or the state would
        // be left in its first step.
        anim::TransitionConstant* transition = c.withCondition ? Transition(1, {fast}) : Transition(1, {});
        transition->m_HasExitTime = c.hasExitTime;
        transition->m_ExitTime = c.exitTime;
        m_Values->m_FloatValues[0] = c.speed;
        anim::TransitionResult result;
        // TransitionTiming takes the new time before the previous one, the reverse of the table's
        // t0, t1.
        const bool passed = anim::EvaluateTransition(*transition, {c.t1, c.t0, c.modifier}, result, {m_Constants, m_Values});
        EXPECT_EQ(passed, c.passed) << c.what;
        EXPECT_EQ(result.m_Passed, c.passed) << c.what;
        // The carried time has a meaning only for a transition that passed.
        if (c.passed)
        {
            EXPECT_NEAR(result.m_CarriedTime, c.carried, 1e-5f) << c.what;
        }
    }
}

TEST_F(StateMachineTest, TheCurrentStateAdvancesByItsLengthAndSpeed)
{
    m_States[1]->m_SpeedParamID = kMachineRate;
    m_States[1]->m_Speed = -2.0f; // only its size counts
    // The clock value goes to the motion set as m_Time, while the state's own normalized time
    // still advances by length and speed. That is why 0.3 and 0.75 appear side by side below.
    m_States[1]->m_TimeParamID = kMachineClock;
    m_States[1]->m_WriteDefaultValues = false;
    Begin(1);
    m_Values->m_FloatValues[1] = 1.5f;
    m_Values->m_FloatValues[2] = 0.3f;
    Step(0.5f);
    // Clip of 2 s at speed 1.5 × 2: 0.5 s advance 0.75 of the state.
    EXPECT_NEAR(m_Memory->m_CurrentStatePreviousTime, 0.75f, 1e-6f);
    EXPECT_NEAR(m_Memory->m_CurrentStateDuration, 2.0f / 3.0f, 1e-6f);
    // Holds the parameter's part alone. The state's own speed of 2 enters the duration, 2 s / (1.5
    // × 2), but not this modifier.
    EXPECT_FLOAT_EQ(m_Memory->m_CurrentStateSpeedModifier, 1.5f);
    EXPECT_EQ(m_Output->m_Status[0], 25);
    const RecordingMotionSet::Input& input = m_Set.m_Inputs[0];
    EXPECT_EQ(input.state, 1u);
    EXPECT_TRUE(input.timing.m_DrivenByParameter);
    EXPECT_FLOAT_EQ(input.timing.m_Time, 0.3f);
    EXPECT_NEAR(input.timing.m_NormalizedTime, 0.75f, 1e-6f);
    EXPECT_FALSE(input.holdsValues) << "the set answered that it plays values";
    EXPECT_EQ(m_Memory->m_SynchronizedLayerAutoWeightArray[0], 1.0f);
    EXPECT_EQ(m_Set.m_Weights[0], 1.0f);
    EXPECT_EQ(m_Set.m_Weights[1], 0.0f);

    // A missing speed parameter counts as 1; offline evaluation reports 28.
    m_States[1]->m_SpeedParamID = 0x999;
    m_Input.m_EvaluationMode = 0;
    Step(0.5f);
    // Speed is now 1 × 2, so the 2 s clip lasts 1 s and 0.5 s adds 0.5. The sum of 1.25 is not
    // wrapped at 1, which the exit-time test needs to tell one loop from the next.
    EXPECT_NEAR(m_Memory->m_CurrentStatePreviousTime, 0.75f + 0.5f, 1e-6f);
    EXPECT_EQ(m_Output->m_Status[0], 28);
}

TEST_F(StateMachineTest, AConditionalTransitionBlendsAndCompletes)
{
    b.Link(m_States[0]->m_TransitionConstantArray, {Transition(1, {SpeedAbove(0.1f)}, 0.5f)});
    Begin();
    Step(0.25f);
    EXPECT_FALSE(m_Memory->m_InTransition);

    m_Values->m_FloatValues[0] = 1.0f;
    // Takes the transition while "idle" moves from 0.25 to 0.5. The blend starts counting in the
    // next step.
    Step(0.25f);
    ASSERT_TRUE(m_Memory->m_InTransition);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 1u);
    EXPECT_EQ(m_Memory->m_TransitionIndex, 0);
    EXPECT_EQ(m_Memory->m_TransitionSourceStateIndex, 0);
    EXPECT_EQ(m_Output->m_Status[1], 25);
    EXPECT_FLOAT_EQ(m_Memory->m_TransitionTime, 0) << "no advance in the step that takes it";
    EXPECT_EQ(m_Set.m_Inputs[1].state, 1u);

    Step(0.125f); // 0.125 s of a 1 s state over a duration of 0.5 state lengths
    EXPECT_FLOAT_EQ(m_Memory->m_TransitionTime, 0.25f);
    EXPECT_FLOAT_EQ(m_Set.m_Weights[0], 0.75f);
    EXPECT_FLOAT_EQ(m_Set.m_Weights[1], 0.25f);
    EXPECT_NEAR(m_Memory->m_NextStatePreviousTime, 0.125f / 2.0f, 1e-6f);

    // Adds 0.375 / 0.5 = 0.75 to the 0.25 already there. These fractions are exact in binary, so
    // the sum is exactly 1 and completes the blend without a rounding margin.
    Step(0.375f);
    EXPECT_FALSE(m_Memory->m_InTransition);
    EXPECT_TRUE(m_Output->m_TransitionCompletedThisStep);
    EXPECT_EQ(m_Output->m_Status[0], 26);
    EXPECT_EQ(m_Memory->m_CurrentStateIndex, 1u);
    EXPECT_EQ(m_Memory->m_ExitStateIndex, 0u);
    EXPECT_EQ(m_Memory->m_TransitionIndex, -1);
    // The reset is left to the next step, so the sets keep the finished blend for this frame; the
    // state moves from input 1 to input 0 only after that.
    EXPECT_TRUE(m_Memory->m_RestartMotionSets);

    Step(0.1f);
    EXPECT_EQ(m_Set.m_Resets, 1);
    EXPECT_FALSE(m_Memory->m_RestartMotionSets);
    EXPECT_EQ(m_Set.m_Inputs[0].state, 1u) << "the new current state plays at input 0";
    EXPECT_FALSE(m_Output->m_TransitionCompletedThisStep);
}

TEST_F(StateMachineTest, AnExitTimeFiresAcrossTheLoopEndAndCarriesTheOvershoot)
{
    anim::TransitionConstant* onExit = Transition(1, {}, 0.25f);
    onExit->m_HasExitTime = true;
    onExit->m_ExitTime = 0.75f;
    b.Link(m_States[0]->m_TransitionConstantArray, {onExit});
    Begin();
    Step(0.8f);
    ASSERT_TRUE(m_Memory->m_InTransition) << "0 to 0.8 passes 0.75";
    m_Memory->m_InTransition = false; // take it again from the next loop
    m_Memory->m_CurrentStatePreviousTime = 0.8f;
    Step(1.0f); // 0.8 to 1.8: the exit at 1.75
    ASSERT_TRUE(m_Memory->m_InTransition);
    // The start is recorded within the loop, as 0.75 and not 1.75.
    EXPECT_FLOAT_EQ(m_Memory->m_TransitionStartTime, 0.75f);
    // 0.05 of the 1 s state carried into the 2 s "run": 0.025 of it.
    EXPECT_NEAR(m_Memory->m_NextStatePreviousTime, 0.025f, 1e-5f);
    EXPECT_FALSE(m_Memory->m_JumpPending);
}

// The time of one step is the starting point of the next, so a single NaN stored in memory would
// make later exit-time comparisons fail for good. Each case therefore spoils one frame, before and
// then during a blend, and checks that normal frames afterwards still work. In the last row 1e30 ×
// 1e30 exceeds the float range and becomes infinite although both factors are finite.
TEST_F(StateMachineTest, AFrameOfNoFiniteSpeedOrStepAdvancesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        float parameterSpeed;
        float animatorSpeed;
        float deltaTime;
    } cases[] = {
        {"NaN speed parameter", nan, 1, 0.25f},   {"infinite speed parameter", inf, 1, 0.25f}, {"NaN animator speed", 1, nan, 0.25f},
        {"NaN step", 1, 1, nan},                  {"infinite step", 1, 1, inf},                {"negative infinite step", 1, 1, -inf},
        {"speed times step overflows", 1e30f, 1, 1e30f},
    };
    for (const Case& c : cases)
    {
        SetUp();
        // "idle" (1 s) leaves for "run" at its exit time 0.75, in a blend of half a state.
        anim::TransitionConstant* onExit = Transition(1, {}, 0.5f);
        onExit->m_HasExitTime = true;
        onExit->m_ExitTime = 0.75f;
        b.Link(m_States[0]->m_TransitionConstantArray, {onExit});
        // Ties the speed of "idle" to a parameter, so a case can spoil it for one frame and
        // restore it.
        m_States[0]->m_SpeedParamID = kMachineRate;
        Begin();
        Step(0.25f);

        m_Values->m_FloatValues[1] = c.parameterSpeed;
        m_Input.m_Speed = c.animatorSpeed;
        Step(c.deltaTime);
        EXPECT_FLOAT_EQ(0.25f, m_Memory->m_CurrentStatePreviousTime) << c.what;
        EXPECT_FALSE(m_Memory->m_InTransition) << c.what;

        m_Values->m_FloatValues[1] = 1;
        m_Input.m_Speed = 1;
        // Goes from 0.25 to 0.85 and so passes 0.75. Had the spoiled frame moved the time, the
        // exit could have been missed.
        Step(0.6f);
        ASSERT_TRUE(m_Memory->m_InTransition) << c.what << ": the exit time still fires";
        EXPECT_NEAR(0.85f, m_Memory->m_CurrentStatePreviousTime, 1e-6f) << c.what;

        // The same frame in the running blend leaves the blend where it was.
        const float blend = m_Memory->m_TransitionTime;
        m_Values->m_FloatValues[1] = c.parameterSpeed;
        m_Input.m_Speed = c.animatorSpeed;
        Step(c.deltaTime);
        EXPECT_TRUE(std::isfinite(m_Memory->m_TransitionTime)) << c.what;
        EXPECT_TRUE(std::isfinite(m_Memory->m_CurrentStatePreviousTime)) << c.what;
        EXPECT_TRUE(std::isfinite(m_Memory->m_NextStatePreviousTime)) << c.what;
        EXPECT_GE(m_Memory->m_TransitionTime, blend) << c.what;
        m_Values->m_FloatValues[1] = 1;
        m_Input.m_Speed = 1;
        // The blend lasts half of the 1 s state, so 0.5 s is enough to complete it from any
        // starting point.
        Step(0.5f);
        EXPECT_FALSE(m_Memory->m_InTransition) << c.what << ": the blend completes";
        EXPECT_EQ(m_Memory->m_CurrentStateIndex, 1u) << c.what;
    }
}

TEST_F(StateMachineTest, TransitionsToTheCurrentStateNeedPermission)
{
    struct Case
    {
        bool allowed;
        bool taken;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases)
    {
        SetUp();
        // Destination 0 is also the current state, so only the permission decides whether the
        // transition is taken.
        anim::TransitionConstant* self = Transition(0, {b.Condition(anim::ConditionMode::IsTrue, kMachineFlag)});
        self->m_CanTransitionToSelf = c.allowed;
        b.Link(m_Machine->m_AnyStateTransitionConstantArray, {self});
        Begin();
        m_Values->m_BoolValues[1] = true;
        Step(0.1f);
        EXPECT_EQ(m_Memory->m_InTransition, c.taken) << "allowed " << c.allowed;
    }
}

TEST_F(StateMachineTest, InterruptionFollowsTheRunningTransitionsSource)
{
    struct Case
    {
        int32_t source;
        bool interrupted;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}};
    // The interrupting transition is in the any-state list, which every source but 0 lets in here.
    for (const Case& c : cases)
    {
        SetUp();
        anim::TransitionConstant* toRun = Transition(1, {SpeedAbove(0.1f)}, 1.0f);
        toRun->m_InterruptionSource = c.source;
        b.Link(m_States[0]->m_TransitionConstantArray, {toRun});
        b.Link(m_Machine->m_AnyStateTransitionConstantArray, {Transition(2, {Triggered()}, 1.0f)});
        Begin();
        m_Values->m_FloatValues[0] = 1.0f;
        Step(0.1f);
        ASSERT_TRUE(m_Memory->m_InTransition);
        m_Values->m_BoolValues[0] = true;
        Step(0.1f);
        EXPECT_EQ(m_Memory->m_NextStateIndex, c.interrupted ? 2u : 1u) << "source " << c.source;
        EXPECT_EQ(m_Output->m_InterruptedThisStep, c.interrupted) << "source " << c.source;
        EXPECT_EQ(m_Output->m_Status[2], c.interrupted ? 26 : 128) << "source " << c.source;
        // The step only marks the slot; the parameter itself stays true until the caller resets
        // it.
        EXPECT_EQ(m_Triggers[0], c.interrupted ? 1 : 0) << "the used trigger is marked for reset";
    }
}

TEST_F(StateMachineTest, AnInterruptionFreezesTheBlendOnce)
{
    b.Link(m_States[0]->m_TransitionConstantArray, {Transition(1, {SpeedAbove(0.1f)}, 1.0f)});
    m_States[0]->m_TransitionConstantArray[0]->m_InterruptionSource = 1;
    anim::TransitionConstant* toFall = Transition(2, {Triggered()}, 1.0f);
    toFall->m_InterruptionSource = 1;
    // The second interruption comes from this same transition, which is the first entry of its
    // list. With ordering on, only entries before it could be tried, and there are none.
    toFall->m_OrderedInterruption = false;
    b.Link(m_Machine->m_AnyStateTransitionConstantArray, {toFall});
    Begin();
    m_Values->m_FloatValues[0] = 1.0f;
    Step(0.1f);
    m_Values->m_BoolValues[0] = true;
    Step(0.1f);
    EXPECT_EQ(m_Set.m_Freezes, 1);
    EXPECT_TRUE(m_Set.m_Interrupted);
    EXPECT_TRUE(m_Memory->m_InterruptionFrozen);
    EXPECT_EQ(m_Memory->m_InterruptedStateIndex, 1u) << "the next state of the step's start";

    // Interrupted again before completion: flagged, not frozen again.
    Step(0.1f);
    // The trigger was never reset in m_Values, so the condition still holds and the transition to
    // "fall" is taken again.
    EXPECT_TRUE(m_Output->m_InterruptedThisStep);
    EXPECT_EQ(m_Set.m_Freezes, 1);
    EXPECT_EQ(m_Output->m_Status[0], 28) << "the frozen source is not timed";
    // While the blend is frozen the current input counts as one motion, whatever clips the set
    // holds.
    EXPECT_EQ(anim::CountActiveMotions(*m_Output, *m_Memory, 0, true), 1u);
}

TEST_F(StateMachineTest, OrderedInterruptionTriesOnlyTransitionsBeforeTheRunningOne)
{
    // Any-state list: [to fall on the trigger, to run on speed]; run is taken, then the
    // trigger may interrupt only when the order allows the earlier entry.
    struct Case
    {
        bool ordered;
        uint32_t runningFirst; // 1: the running transition is the first entry
        bool interrupted;
    } cases[] = {{true, 0, true}, {true, 1, false}, {false, 1, true}};
    // With [fall, run] the running entry is 1, so entry 0 may interrupt it. With [run, fall] the
    // running entry is 0 and nothing comes before it, unless ordering is off.
    for (const Case& c : cases)
    {
        SetUp();
        anim::TransitionConstant* toRun = Transition(1, {SpeedAbove(0.1f)}, 1.0f);
        toRun->m_InterruptionSource = 1;
        toRun->m_OrderedInterruption = c.ordered;
        anim::TransitionConstant* toFall = Transition(2, {Triggered()}, 1.0f);
        if (c.runningFirst)
            b.Link(m_Machine->m_AnyStateTransitionConstantArray, {toRun, toFall});
        else
            b.Link(m_Machine->m_AnyStateTransitionConstantArray, {toFall, toRun});
        Begin();
        m_Values->m_FloatValues[0] = 1.0f;
        Step(0.1f);
        ASSERT_EQ(m_Memory->m_NextStateIndex, 1u);
        // Makes the condition of "run" fail. Otherwise, in the unordered case with "run" first,
        // that entry could pass again before the trigger's entry is tried.
        m_Values->m_FloatValues[0] = 0;
        m_Values->m_BoolValues[0] = true;
        Step(0.1f);
        EXPECT_EQ(m_Memory->m_NextStateIndex, c.interrupted ? 2u : 1u) << "ordered " << c.ordered << " first " << c.runningFirst;
    }
}

TEST_F(StateMachineTest, AZeroDurationCompletesInTheStepThatTakesIt)
{
    b.Link(m_States[0]->m_TransitionConstantArray, {Transition(2, {SpeedAbove(0.1f)}, 0)});
    Begin();
    m_Values->m_FloatValues[0] = 1.0f;
    // Unlike a transition with a length, this one does not wait for the next step: "fall" is
    // reported started and "idle" completed in the same output.
    Step(0.1f);
    EXPECT_FALSE(m_Memory->m_InTransition);
    EXPECT_TRUE(m_Output->m_TransitionCompletedThisStep);
    EXPECT_EQ(m_Memory->m_CurrentStateIndex, 2u);
    EXPECT_EQ(m_Output->m_Status[1], 25);
    EXPECT_EQ(m_Output->m_Status[0], 26);
}

TEST_F(StateMachineTest, SelectorsResolveDestinationsOrFallBackToStateZero)
{
    struct Case
    {
        const char* what;
        bool passes;
        bool loop;
        uint32_t expected;
    } cases[] = {{"a passing selector transition", true, false, 2}, {"none passes", false, false, 0}, {"selectors in a loop", true, true, 0}};
    for (const Case& c : cases)
    {
        SetUp();
        anim::SelectorStateConstant* entry = b.New<anim::SelectorStateConstant>();
        entry->m_IsEntry = true;
        entry->m_FullPathID = 77;
        anim::SelectorTransitionConstant* onward = b.New<anim::SelectorTransitionConstant>();
        // Destinations from kSelectorStateBase upward name selectors, so the base itself is
        // selector 0. In the loop case the selector leads back to itself and resolution has to
        // give up.
        onward->m_Destination = c.loop ? anim::kSelectorStateBase : 2;
        // A selector transition without conditions passes, unlike a state's transition with no
        // exit time. The failing case therefore needs the flag, which SetUp leaves false.
        if (!c.passes)
            b.Link(onward->m_ConditionConstantArray, {b.Condition(anim::ConditionMode::IsTrue, kMachineFlag)});
        b.Link(entry->m_TransitionConstantArray, {onward});
        b.Link(m_Machine->m_SelectorStateConstantArray, {entry});
        b.Link(m_States[1]->m_TransitionConstantArray, {Transition(anim::kSelectorStateBase, {SpeedAbove(0.1f)})});
        // Starting in state 1 keeps the fallback to state 0 apart from not having moved at all.
        Begin(1);
        RecordingHost host;
        m_Input.m_Host = &host;
        m_Values->m_FloatValues[0] = 1.0f;
        Step(0.1f);
        ASSERT_TRUE(m_Memory->m_InTransition) << c.what;
        EXPECT_EQ(m_Memory->m_NextStateIndex, c.expected) << c.what;
        // The flag is set even when resolution falls back, since the selector was entered either
        // way.
        EXPECT_EQ(m_Output->m_EnteredSelectors, anim::kEnteredEntrySelector) << c.what;
        ASSERT_FALSE(host.m_Messages.empty()) << c.what;
        EXPECT_EQ(host.m_Messages[0], "enter 77") << c.what;
    }
}

TEST_F(StateMachineTest, AJumpRequestReplacesTheRunningTransitionAndLocksIt)
{
    b.Link(m_States[0]->m_TransitionConstantArray, {Transition(1, {SpeedAbove(0.1f)}, 1.0f)});
    // Allows interruption from the any-state list, so the later refusal can only come from the
    // lock.
    m_States[0]->m_TransitionConstantArray[0]->m_InterruptionSource = 1;
    b.Link(m_Machine->m_AnyStateTransitionConstantArray, {Transition(1, {Triggered()}, 1.0f)});
    Begin();
    m_Values->m_FloatValues[0] = 1.0f;
    Step(0.1f);
    ASSERT_TRUE(m_Memory->m_InTransition);

    m_Request.m_StateID = 0xC2; // "fall" by its full path
    m_Request.m_NormalizedTime = 0.5f;
    m_Request.m_TransitionDuration = 0.5f;
    // Filling in the request is not enough; the step acts on it when this flag is set in the
    // memory.
    m_Memory->m_JumpPending = true;
    Step(0.1f);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 2u);
    EXPECT_TRUE(m_Memory->m_TransitionLocked);
    EXPECT_FALSE(m_Memory->m_JumpPending);
    // A jump comes from no transition list, so there is no index to record.
    EXPECT_EQ(m_Memory->m_TransitionIndex, -1);
    EXPECT_TRUE(m_Output->m_InterruptedThisStep);
    EXPECT_EQ(m_Output->m_Status[1], 25);
    // The next state starts at the requested time; the transition advances by the step.
    EXPECT_NEAR(m_Memory->m_NextStatePreviousTime, 0.5f, 1e-6f);
    // A transition taken from a list would still be at 0 here. The jump's blend counts its first
    // step at once: 0.1 s over half of the 1 s "idle" is 0.2.
    EXPECT_NEAR(m_Memory->m_TransitionTime, 0.1f / 0.5f, 1e-6f);

    // Locked: the trigger's any-state transition may not interrupt it.
    m_Values->m_BoolValues[0] = true;
    // Brings the blend to 0.4, so it is still running and there is something to interrupt.
    Step(0.1f);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 2u);
    EXPECT_FALSE(m_Output->m_InterruptedThisStep);

    // An unknown state leaves the request pending and changes nothing.
    m_Request.m_StateID = 0x999;
    m_Memory->m_JumpPending = true;
    Step(0.1f);
    // The flag stays set, so the caller can tell that the jump was not made.
    EXPECT_TRUE(m_Memory->m_JumpPending);
}

TEST_F(StateMachineTest, AHostThatReportsTheAnimatorGoneStopsTheStep)
{
    b.Link(m_Machine->m_AnyStateTransitionConstantArray, {Transition(1, {SpeedAbove(0.1f)}, 1.0f)});
    Begin();
    RecordingHost host;
    host.m_ValidQueries = 0;
    m_Input.m_Host = &host;
    m_Values->m_FloatValues[0] = 1.0f;
    Step(0.1f);
    // The transition is taken, then the step ends before advancing it.
    EXPECT_TRUE(m_Memory->m_InTransition);
    EXPECT_EQ(m_Set.m_Inputs[1].state, 0xFFFFFFFFu) << "the next state was never activated";
    // After the first negative answer the step stops without asking again.
    EXPECT_EQ(host.m_Queries, 1);

    // Without a host the same step goes on to start the next state.
    SetUp();
    b.Link(m_Machine->m_AnyStateTransitionConstantArray, {Transition(1, {SpeedAbove(0.1f)}, 1.0f)});
    Begin();
    m_Values->m_FloatValues[0] = 1.0f;
    Step(0.1f);
    EXPECT_EQ(m_Set.m_Inputs[1].state, 1u);
}

TEST_F(StateMachineTest, StartAndEmptyMachines)
{
    Begin(1);
    // Binds the default state and gives its layer full weight without a Step before it.
    anim::StartStateMachine(*m_Machine, m_Input, *m_Output, *m_Memory, *m_Workspace);
    EXPECT_EQ(m_Set.m_Inputs[0].state, 1u);
    EXPECT_EQ(m_Memory->m_SynchronizedLayerAutoWeightArray[0], 1.0f);
    EXPECT_EQ(anim::CountActiveMotions(*m_Output, *m_Memory, 0, false), 0u);
    EXPECT_EQ(anim::CountActiveMotions(*m_Output, *m_Memory, 5, true), 0u) << "a set the output does not have";

    // The machine has no states, yet the memory still holds current state 1 from before, so the
    // step must not use that index. The layer's weight falls back to 0 because nothing plays.
    anim::StateMachineConstant empty;
    // Matches the one set for which the memory, output and workspace were created.
    empty.m_SynchronizedLayerCount = 1;
    anim::StepStateMachine(empty, m_Input, *m_Output, *m_Memory, *m_Workspace);
    EXPECT_EQ(m_Memory->m_SynchronizedLayerAutoWeightArray[0], 0);
}
} // namespace
