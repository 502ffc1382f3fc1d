/*
 * Exercises the animator controller playable through its public calls: small controllers are built
 * in memory, handed over through a source stub, and the tests check parameter results, layer
 * weights, the sub-graph, transitions, behaviour copies and recorded memory. The fixture installs
 * a step that consumes the jump trigger in place of the compiled state machines, and
 * NewCompiledController removes it again for tests that need real transitions. A controller
 * constant is finished before SetAnimatorController receives it, because the playable builds its
 * parameters, memory and mixers from it there. Tests about curves or clip events also set the
 * value layout and reallocate the tree before they check. Error messages are counted through a log
 * capture opened ahead of the calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>

#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"
#include "Runtime/Animation/Controller/ControllerMemory.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationControllerMixers.h"
#include "Runtime/Animation/Director/AnimationDirectorTestSupport.h"
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPosePlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Evaluation/ValueArray.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
namespace data = kolvex::animation;

// These plain numbers serve both as the IDs in the built controller and as the IDs the tests
// query, so no name has to be hashed.
constexpr uint32_t kSpeed = 0x100, kJump = 0x200, kGrounded = 0x300, kMode = 0x400;
constexpr uint32_t kIdle = 0xA1, kRun = 0xA2;

// A controller of two layers ("Base" and "Upper", the second synchronized to the first
// when asked) over one state machine of two states, with four parameters.
struct ControllerFixtureBuilder : data::ControllerBlobBuilder
{
    // Makes a new constant on each call, so a test may alter the result before a controller reads
    // it, as NewCompiledController does. The states get no blend trees or transitions here.
    data::ControllerConstant* Build(bool synchronizedUpper)
    {
        data::ControllerConstant* controller = New<data::ControllerConstant>();
        data::ValueArrayConstant* values = New<data::ValueArrayConstant>();
        // The last number of each entry is the slot within the defaults of its type. A trigger
        // shares the bool slots, so Jump takes bool 0 and Grounded bool 1, while Speed and Mode
        // each have slot 0 of their own type.
        Fill(values->m_ValueArray, {data::ValueConstant{kSpeed, data::kFloatType, 0}, data::ValueConstant{kJump, data::kTriggerType, 0},
                                    data::ValueConstant{kGrounded, data::kBoolType, 1}, data::ValueConstant{kMode, data::kIntType, 0}});
        controller->m_Values.Set(values);
        data::ParameterValueArray* defaults = New<data::ParameterValueArray>();
        Fill(defaults->m_FloatValues, {0.5f});
        Fill(defaults->m_IntValues, {7});
        // Slot 0 is Jump (false) and slot 1 is Grounded (true). Swapping them would make Jump
        // start set.
        Fill(defaults->m_BoolValues, {false, true});
        controller->m_DefaultValues.Set(defaults);
        data::StateConstant* idle = New<data::StateConstant>();
        idle->m_NameID = kIdle;
        // Differs from the name ID on purpose: the state queries report both, and the goto test
        // checks that either one identifies the state.
        idle->m_FullPathID = 0xF1;
        data::StateConstant* run = New<data::StateConstant>();
        run->m_NameID = kRun;
        data::StateMachineConstant* machine = New<data::StateMachineConstant>();
        // The order matters: transitions name their destination by this index (idle 0, run 1), and
        // the compiled fixture gives state i clip i.
        Link(machine->m_StateConstantArray, {idle, run});
        data::LayerConstant* base = New<data::LayerConstant>();
        // Layers carry the CRC32 of their name, which is what lets GetLayerIndex find "Upper" from
        // plain text.
        base->m_Binding = CRC32::ComputeText("Base");
        // Not 1, so that the stored weight can be told apart from the full weight the layer mixer
        // applies to layer 0.
        base->m_DefaultWeight = 0.25f;
        data::LayerConstant* upper = New<data::LayerConstant>();
        upper->m_Binding = CRC32::ComputeText("Upper");
        upper->m_DefaultWeight = 0.5f;
        upper->m_LayerBlendingMode = 1;
        // A nonzero index makes the layer follow the machine of the base layer with a further
        // motion set, and GotoState then refuses it. With 0 it is an ordinary layer.
        upper->m_StateMachineSynchronizedLayerIndex = synchronizedUpper ? 1 : 0;
        Link(controller->m_LayerArray, {base, upper});
        Link(controller->m_StateMachineArray, {machine});
        return controller;
    }
};

// Stands in for the controller asset. Its fields are public so that a test can set them before the
// controller reads them, or change them afterwards to imitate an override.
class TestControllerSource : public AnimatorControllerSource
{
public:
    const data::ControllerConstant* GetControllerConstant() const override { return m_Constant; }
    const char* GetName() const override { return "Hero"; }
    // Grounded and Mode have no name here and answer with an empty string, as the interface asks
    // for unknown IDs.
    const char* GetParameterName(uint32_t id) const override { return id == kSpeed ? "Speed" : id == kJump ? "Jump" : ""; }
    // Stays 2 even while both clip pointers are null, so each blend tree still gets two clip
    // inputs.
    uint32_t GetClipCount() const override { return 2; }
    AnimationClip* GetClip(uint32_t index) const override { return index < 2 ? m_Clips[index] : nullptr; }
    bool IsMultiThreadedStateMachine() const override { return m_MultiThreaded; }
    bool HasStateMachineBehaviours() const override { return m_Behaviours; }
    int32_t GetInstanceID() const override { return 77; }

    uint32_t GetStateMachineBehaviourCount() const override { return m_BehaviourCount; }
    // Index 0 answers with the shared ID 500, and later ones are copies numbered from 1000, for
    // example 1002 for index 2. A test can thus tell from the ID alone whether it has to be
    // destroyed.
    int32_t PrepareStateMachineBehaviour(uint32_t index, bool& copied, core::string& className) override
    {
        copied = index != 0; // the first is shared between animators
        className = "StepSounds";
        // Dropping the count to 0 in the middle of the collection plays the part of an awake
        // callback that resets the animator.
        if (copied && m_ResetOnAwake)
            m_BehaviourCount = 0;
        return copied ? 1000 + int32_t(index) : 500;
    }
    // Keeps the IDs in the order of the calls, so a test can check both which copies went and that
    // the shared behaviour stayed.
    void DestroyStateMachineBehaviourCopy(int32_t instanceID) override { m_Destroyed.push_back(instanceID); }

    // Left null, this is a source without a usable controller, which the first test uses to
    // provoke the error message.
    const data::ControllerConstant* m_Constant = nullptr;
    AnimationClip* m_Clips[2] = {};
    bool m_MultiThreaded = true;
    bool m_Behaviours = false;
    uint32_t m_BehaviourCount = 0;
    bool m_ResetOnAwake = false;
    std::vector<int32_t> m_Destroyed;
};

// Consumes the jump trigger whenever it is set, as a transition on it would.
class JumpConsumingStep : public AnimatorStateMachineStep
{
public:
    // A trigger is stored as a bool, so GetBool reads it. ConsumeTrigger only marks it here, and
    // the controller turns it false once the step is over.
    void Update(AnimatorControllerPlayable& controller, float) override
    {
        bool jump = false;
        controller.GetBool(kJump, jump);
        if (jump)
            controller.ConsumeTrigger(kJump);
        // Lets a test check that one update of the controller calls the step once.
        ++m_Updates;
    }
    int m_Updates = 0;
};

class AnimatorControllerPlayableTest : public AnimationDirectorTest
{
protected:
    void SetUp() override
    {
        AnimationDirectorTest::SetUp();
        // The step is set through a free function and not per controller, so it applies to the
        // controllers of the whole test.
        SetAnimatorStateMachineStep(&m_Step);
    }
    void TearDown() override
    {
        // The installed step is a member of this fixture. Without this call the pointer would
        // outlive it and reach into the next test.
        SetAnimatorStateMachineStep(nullptr);
        AnimationDirectorTest::TearDown();
    }
    // Uses the one shared m_Source, so a second call in the same test would also change the
    // constant that the first controller's source reports.
    AnimatorControllerPlayable* NewController(bool synchronizedUpper = false)
    {
        m_Source.m_Constant = m_Builder.Build(synchronizedUpper);
        AnimatorControllerPlayable* controller = New<AnimatorControllerPlayable>();
        controller->SetAnimatorController(&m_Source);
        return controller;
    }
    // The controller running its compiled state machine: "idle" and "run" each play their
    // own clip (0 and 1) through a one-leaf tree, and "idle" goes to "run" over half a state
    // on the jump trigger.
    AnimatorControllerPlayable* NewCompiledController()
    {
        // With no step installed the controller advances its compiled state machines itself. This
        // undoes what SetUp installed.
        SetAnimatorStateMachineStep(nullptr);
        data::ControllerConstant* constant = m_Builder.Build(false);
        data::StateMachineConstant& machine = *constant->m_StateMachineArray[0];
        // One motion set, which fits the single tree and the single index entry that each state
        // receives below.
        machine.m_SynchronizedLayerCount = 1;
        for (uint32_t i = 0; i < 2; ++i)
        {
            data::StateConstant& state = *machine.m_StateConstantArray[i];
            data::BlendTreeNodeConstant* leaf = m_Builder.New<data::BlendTreeNodeConstant>();
            // State 0 (idle) plays clip 0 and state 1 (run) plays clip 1, so the clip in a tree
            // tells which state it was bound to.
            leaf->m_ClipID = i;
            data::BlendTreeConstant* tree = m_Builder.New<data::BlendTreeConstant>();
            m_Builder.Link(tree->m_NodeArray, {leaf});
            m_Builder.Link(state.m_BlendTreeConstantArray, {tree});
            // The entry says which of the state's trees the motion set plays: tree 0, the one just
            // linked.
            m_Builder.Fill(state.m_BlendTreeConstantIndexArray, {0});
        }
        data::ConditionConstant* onJump = m_Builder.New<data::ConditionConstant>();
        onJump->m_ConditionMode = uint32_t(data::ConditionMode::IsTrue);
        onJump->m_EventID = kJump;
        data::TransitionConstant* toRun = m_Builder.New<data::TransitionConstant>();
        // An index into the machine's state array, not a hash: 1 is run.
        toRun->m_DestinationState = 1;
        // Half a state's length. The steps of 0.25 in the tests below therefore move the
        // transition on by half each.
        toRun->m_TransitionDuration = 0.5f;
        // This and the full path ID are marker values without meaning, different from each other
        // so that a mix-up in the transition info would show.
        toRun->m_UserID = 0x55;
        toRun->m_FullPathID = 0x66;
        m_Builder.Link(toRun->m_ConditionConstantArray, {onJump});
        m_Builder.Link(machine.m_StateConstantArray[0]->m_TransitionConstantArray, {toRun});
        m_Source.m_Constant = constant;
        AnimatorControllerPlayable* controller = New<AnimatorControllerPlayable>();
        controller->SetAnimatorController(&m_Source);
        return controller;
    }
    // Compares whole messages for equality, so an expected text has to match to the last
    // character, and messages that merely contain it are not counted.
    static size_t Count(const LogCapture& log, const std::string& message)
    {
        return size_t(std::count_if(log.Records().begin(), log.Records().end(), [&](const CapturedLog& record) { return record.message == message; }));
    }

    ControllerFixtureBuilder m_Builder;
    TestControllerSource m_Source;
    // Holds a controller's memory while it is one block; outlives every playable.
    kolvex::memory::HeapAllocator m_RecordingMemory{kMemAnimation};
    JumpConsumingStep m_Step;
};
} // namespace

TEST_F(AnimatorControllerPlayableTest, WithoutAControllerEveryQueryAnswersItsInvalidValue)
{
    // No controller is set, so the queries below run without a constant.
    AnimatorControllerPlayable* controller = New<AnimatorControllerPlayable>();
    LogCapture log;
    // Layer 0 answers full weight even without a controller, and other indices answer 0.
    EXPECT_EQ(1.0f, controller->GetLayerWeight(0));
    EXPECT_EQ(0.0f, controller->GetLayerWeight(3));
    EXPECT_EQ(0, controller->GetLayerCount());
    // Starts at 9 so that the 0 read below proves that the failed lookup wrote the output.
    float value = 9;
    EXPECT_EQ(kParameterNoController, controller->GetFloat(kSpeed, value));
    EXPECT_EQ(0.0f, value);
    EXPECT_EQ(kParameterNoController, controller->SetTrigger(kJump));
    EXPECT_FALSE(controller->GotoState(-1, 0));
    EXPECT_TRUE(log.Records().empty()) << "an invalid controller logs nothing";

    // The constant of this source is null. Handing it over is what logs the message, which takes
    // its name from GetName.
    TestControllerSource broken;
    controller->SetAnimatorController(&broken);
    EXPECT_EQ(1u, Count(log, "The Animator Controller (Hero) you have used is not valid. Animations will not play"));
}

TEST_F(AnimatorControllerPlayableTest, ParametersAnswerWithTheirResultCodes)
{
    AnimatorControllerPlayable* controller = NewController();
    float speed = 0;
    int32_t mode = 0;
    bool flag = true;
    // The calls run while the table is filled, and a braced list is evaluated from top to bottom.
    // "get float" therefore reads the default before "set float" writes 2.
    const struct
    {
        const char* what;
        int32_t result;
        int32_t expected;
    } cases[] = {
        {"get float", controller->GetFloat(kSpeed, speed), kParameterDone},
        {"set float", controller->SetFloat(kSpeed, 2.0f), kParameterDone},
        {"trigger on an integer", controller->SetTrigger(kMode), kParameterTypeMismatch},
        {"float on a bool", controller->SetFloat(kGrounded, 1.0f), kParameterTypeMismatch},
        {"get int", controller->GetInteger(kMode, mode), kParameterDone},
        {"bool on a trigger", controller->GetBool(kJump, flag), kParameterDone},
        {"unknown", controller->SetInteger(0x999, 1), kParameterNotFound},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.result) << c.what;
    EXPECT_EQ(0.5f, speed) << "the default";
    EXPECT_EQ(7, mode);
    // The flag started as true, so false proves that GetBool read the trigger's default.
    EXPECT_FALSE(flag);
    controller->GetFloat(kSpeed, speed);
    EXPECT_EQ(2.0f, speed);

    dynamic_array<AnimatorControllerParameter> parameters(kMemTempAlloc);
    controller->GetParameters(parameters);
    ASSERT_EQ(4u, parameters.size());
    EXPECT_EQ("Speed", std::string(parameters[0].name.c_str()));
    // The listing reports the stored default, still 0.5 although the current value was set to 2
    // above.
    EXPECT_EQ(0.5f, parameters[0].defaultFloat);
    EXPECT_EQ(int32_t(data::kTriggerType), parameters[1].type);
    // Taken from bool slot 1. Slot 0, which belongs to Jump, would give false.
    EXPECT_TRUE(parameters[2].defaultBool);
    EXPECT_EQ(7, parameters[3].defaultInt);
}

TEST_F(AnimatorControllerPlayableTest, ACurveDrivenParameterRefusesToBeSet)
{
    AnimatorControllerPlayable* controller = NewController();
    // The fourth count is the number of float values in the layout. The binding below ends in 0,
    // the index of that one value.
    SetLayout(0, 0, 0, 1, 0);
    const kolvex::ParameterCurveBinding curve{0, kSpeed, 0, 0};
    m_Constant.parameterCurves = &curve;
    m_Constant.parameterCurveCount = 1;
    // The link from parameter to curve is made together with the memory, so the curves have to be
    // in the constant before this call.
    ReallocateAnimationTree(*controller, m_Constant);
    EXPECT_EQ(kParameterDrivenByCurve, controller->SetFloat(kSpeed, 3.0f));
    float speed = 0;
    controller->GetFloat(kSpeed, speed);
    EXPECT_EQ(0.5f, speed) << "unchanged";
}

TEST_F(AnimatorControllerPlayableTest, OnlyCurveDrivenParametersTakeTheirBindingsDefaults)
{
    AnimatorControllerPlayable* controller = NewController();
    SetLayout(0, 0, 0, 2, 0);
    // Speed is driven by the second float value; Mode (an integer) is not driven.
    const kolvex::ParameterCurveBinding curve{0, kSpeed, 0, 1};
    m_Constant.parameterCurves = &curve;
    m_Constant.parameterCurveCount = 1;

    // Without memory nothing changes.
    controller->WriteCurveParameterDefaults(*m_Defaults);
    float speed = 0;
    controller->GetFloat(kSpeed, speed);
    EXPECT_EQ(0.5f, speed);

    // From here on Speed is tied to float value 1, and the same call as above takes effect.
    ReallocateAnimationTree(*controller, m_Constant);
    // Neither the default 7 nor 0, so a value overwritten by mistake would show below.
    EXPECT_EQ(kParameterDone, controller->SetInteger(kMode, 3));
    controller->WriteCurveParameterDefaults(*m_Defaults);
    controller->GetFloat(kSpeed, speed);
    EXPECT_EQ(11.0f, speed) << "the default of the curve's value, not of the first";
    int32_t mode = 0;
    controller->GetInteger(kMode, mode);
    EXPECT_EQ(3, mode) << "a parameter no curve drives keeps its value";
}

TEST_F(AnimatorControllerPlayableTest, AConsumedTriggerReadsFalseAfterTheFrame)
{
    AnimatorControllerPlayable* controller = NewController();
    EXPECT_EQ(kParameterDone, controller->SetTrigger(kJump));
    bool jump = false;
    controller->GetBool(kJump, jump);
    EXPECT_TRUE(jump);
    // The step sees the trigger as true and marks it, and the controller clears it before this
    // call returns.
    controller->UpdateStateMachines(0.1f);
    controller->GetBool(kJump, jump);
    EXPECT_FALSE(jump);
    EXPECT_EQ(1, m_Step.m_Updates);
}

TEST_F(AnimatorControllerPlayableTest, LayersAreFoundByNameAndWeightedAsStored)
{
    AnimatorControllerPlayable* controller = NewController();
    EXPECT_EQ(2, controller->GetLayerCount());
    EXPECT_EQ(1, controller->GetLayerIndex("Upper"));
    EXPECT_EQ(-1, controller->GetLayerIndex("Legs"));
    EXPECT_EQ(0.25f, controller->GetLayerWeight(0)) << "the stored weight";
    AnimationLayerMixerPlayable* layers = controller->GetLayerMixer();
    ASSERT_NE(nullptr, layers);
    EXPECT_EQ(1.0f, layers->GetInputWeight(0)) << "layer 0 is always applied in full";
    EXPECT_EQ(0.5f, layers->GetInputWeight(1));
    EXPECT_TRUE(layers->GetLayer(1).additive);
    // Takes effect on the mixer input at once, with no update in between.
    EXPECT_TRUE(controller->SetLayerWeight(1, 0.75f));
    EXPECT_EQ(0.75f, layers->GetInputWeight(1));

    LogCapture log;
    EXPECT_FALSE(controller->SetLayerWeight(7, 1.0f));
    EXPECT_EQ(0.0f, controller->GetLayerWeight(7));
    // One message comes from SetLayerWeight and one from GetLayerWeight, since both check the
    // index.
    EXPECT_EQ(2u, Count(log, "Invalid Layer Index '7'"));
    EXPECT_EQ(77, log.Records()[0].instanceID) << "the controller is the context";

    // The sub-graph: a state-machine mixer per layer over two trees and a pose.
    AnimationStateMachineMixerPlayable* machine = controller->GetStateMachineMixer(0);
    ASSERT_NE(nullptr, machine);
    // Input 0 is the tree of the current state, input 1 that of the next state, and input 2 the
    // pose.
    EXPECT_EQ(3, machine->GetInputCount());
    EXPECT_EQ(2, machine->GetPoseInputIndex());
    AnimationBlendTreePlayable* tree = dynamic_cast<AnimationBlendTreePlayable*>(machine->GetInput(0));
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(3, tree->GetInputCount()) << "one clip per controller clip, then a pose";
    EXPECT_NE(nullptr, tree->GetPoseInput());
}

TEST_F(AnimatorControllerPlayableTest, GotoStateFindsItsLayerAndRefusesSynchronizedOnes)
{
    AnimatorControllerPlayable* controller = NewController(true);
    LogCapture log;
    EXPECT_TRUE(controller->GotoState(-1, 0)) << "hash 0 targets layer 0";
    EXPECT_TRUE(controller->GetGotoRequest(0).requested);
    EXPECT_EQ(0.0f, controller->GetGotoRequest(0).normalizedTimeOffset) << "no offset becomes 0";
    // Layer -1 searches for a layer that has the state. Run is found in the machine of layer 0, so
    // the request lands there.
    EXPECT_TRUE(controller->GotoState(-1, kRun, 0.25f));
    EXPECT_EQ(kRun, controller->GetGotoRequest(0).targetStateHash);
    EXPECT_EQ(0.25f, controller->GetGotoRequest(0).normalizedTimeOffset);

    EXPECT_FALSE(controller->GotoState(-1, 0xDEAD));
    EXPECT_EQ(1u, Count(log, "Animator.GotoState: State could not be found"));
    // Idle exists in the machine that this layer follows, so the refusal comes from the
    // synchronization and not from a missing state.
    EXPECT_FALSE(controller->GotoState(1, kIdle));
    EXPECT_EQ(1u, Count(log, "Calling Animator.GotoState on Synchronize layer"));

    // The state already playing without a transition and no offset: nothing to do.
    controller->UpdateStateMachines(0);
    // The installed step moves no state machine, so the test reports the current state itself. The
    // last argument says that no transition is running.
    controller->SetCurrentState(0, kIdle, false);
    EXPECT_TRUE(controller->GotoState(0, kIdle));
    EXPECT_FALSE(controller->GetGotoRequest(0).requested);
    // The step reports the state by its full path; a request by its name is the same state.
    controller->SetCurrentState(0, 0xF1, false);
    EXPECT_TRUE(controller->GotoState(0, kIdle));
    EXPECT_FALSE(controller->GetGotoRequest(0).requested);
    // No offset is given here either, but run is not the current state, so the request is kept.
    EXPECT_TRUE(controller->GotoState(0, kRun));
    EXPECT_TRUE(controller->GetGotoRequest(0).requested) << "another state restarts at offset 0";
    EXPECT_EQ(0.0f, controller->GetGotoRequest(0).normalizedTimeOffset);
}

TEST_F(AnimatorControllerPlayableTest, StateMachinesWithScriptBehavioursStayOffTheJobs)
{
    const struct
    {
        bool multiThreaded, behaviours, jobSafe;
    } cases[] = {
        {true, false, true},
        {false, false, false},
        {true, true, false},
    };
    for (const auto& c : cases)
    {
        TestControllerSource source;
        source.m_Constant = m_Builder.Build(false);
        source.m_MultiThreaded = c.multiThreaded;
        // The behaviour count stays 0 in this test, so the flag alone decides whether jobs are
        // ruled out.
        source.m_Behaviours = c.behaviours;
        AnimatorControllerPlayable* controller = New<AnimatorControllerPlayable>();
        controller->SetAnimatorController(&source);
        EXPECT_EQ(c.jobSafe, controller->IsJobSafe()) << c.multiThreaded << " " << c.behaviours;
        // The source is local to this loop pass while the playable lives on, so the playable has
        // to let go of it first.
        controller->SetAnimatorController(nullptr);
    }
}

TEST_F(AnimatorControllerPlayableTest, TreesBindStatesAndMixersRewireWithoutTopologyChanges)
{
    AnimatorControllerPlayable* controller = NewController();
    AnimationStateMachineMixerPlayable* machine = controller->GetStateMachineMixer(0);
    ASSERT_NE(nullptr, machine);
    AnimationBlendTreePlayable* current = dynamic_cast<AnimationBlendTreePlayable*>(machine->GetInput(0));
    ASSERT_NE(nullptr, current);

    // A blend of two leaves naming clips 1 and 0.
    data::BlendTreeConstant* tree = m_Builder.New<data::BlendTreeConstant>();
    data::BlendTreeNodeConstant* root = m_Builder.New<data::BlendTreeNodeConstant>();
    // Node 0 blends nodes 1 and 2, whose clip IDs are in reverse order. Input 0 then holds clip 1,
    // which shows that the inputs follow the leaves and not the clip numbers.
    m_Builder.Fill(root->m_ChildIndices, {1u, 2u});
    data::BlendTreeNodeConstant* first = m_Builder.New<data::BlendTreeNodeConstant>();
    first->m_ClipID = 1;
    data::BlendTreeNodeConstant* second = m_Builder.New<data::BlendTreeNodeConstant>();
    second->m_ClipID = 0;
    m_Builder.Link(tree->m_NodeArray, {root, first, second});
    data::StateConstant state;
    state.m_NameID = kRun;
    state.m_Loop = true;
    state.m_Speed = 2.0f;
    AnimationClip* clips[2] = {&ConstantClip({0}, 2.0f), &ConstantClip({0}, 4.0f)};
    current->BindState(*tree, state, clips, 2);
    EXPECT_EQ(2, current->m_UsedClipCount);
    EXPECT_EQ(clips[1], current->GetClipInput(0)->GetClip());
    EXPECT_EQ(clips[0], current->GetClipInput(1)->GetClip());
    EXPECT_EQ(int32_t(kRun), current->GetClipInput(0)->GetStateInfo().shortNameHash);

    // Only weighted inputs are given a time, so input 0 needs a weight before SetClipTimes while
    // input 1 stays at 0.
    current->SetInputWeight(0, 1.0f);
    EXPECT_TRUE(current->SetClipTimes(0.5f, 0.5f, 0.25f, 4.0f, 1.0f, false, nullptr));
    AnimationClipPlayable* played = current->GetClipInput(0);
    EXPECT_EQ(2.0, played->GetTime()) << "half of the 4-second clip";
    // The previous position is scaled by the clip length too: 0.25 of 4 seconds is 1.
    EXPECT_EQ(1.0, played->GetPreviousLocalTime());
    // The speed comes from the state that BindState was given.
    EXPECT_EQ(2.0f, played->GetStateInfo().speed);
    EXPECT_EQ(0.0, current->GetClipInput(1)->GetTime()) << "an input without weight is not seeked";
    current->SetPoseHold(true);
    EXPECT_TRUE(current->GetPoseInput()->IsCaptureRequested());

    // A capture pass clears the connection marks of building the sub-graph.
    machine->CapturePoses(m_Constant, m_Output);
    EXPECT_FALSE(machine->HasTopologyChanged());
    Playable* pose = machine->GetInput(2);
    // Swaps the pose with the tree of the current state: the pose moves from input 2 to 0 and the
    // tree from 0 to 2. The interrupted pose thus blends from the place of the current state.
    machine->Interrupt(true, true);
    EXPECT_EQ(pose, machine->GetInput(0));
    EXPECT_EQ(current, machine->GetInput(2));
    EXPECT_EQ(0, machine->GetPoseInputIndex());
    EXPECT_FALSE(machine->HasTopologyChanged()) << "rewiring is no topology change";
    // With the interruption over, the swap is undone and the input of the next state loses its
    // weight.
    machine->UpdateInterruption(false, false);
    EXPECT_EQ(2, machine->GetPoseInputIndex());
    EXPECT_EQ(pose, machine->GetInput(2));
    EXPECT_EQ(0.0f, machine->GetInputWeight(1));
}

// The sub-graph's type test answers only for a playable of exactly the class asked for:
// a blend tree is a mixer, but a mixer is no blend tree.
TEST_F(AnimatorControllerPlayableTest, PlayablesAreFoundOnlyAsTheirOwnClass)
{
    Playable* clip = New<AnimationClipPlayable>();
    Playable* pose = New<AnimationPosePlayable>();
    Playable* tree = New<AnimationBlendTreePlayable>();
    Playable* mixer = New<AnimationMixerPlayable>();
    const struct
    {
        const char* name;
        Playable* playable;
        bool isClip, isPose, isTree;
    } cases[] = {
        {"clip", clip, true, false, false},   {"pose", pose, false, true, false}, {"blend tree", tree, false, false, true},
        {"mixer", mixer, false, false, false}, {"none", nullptr, false, false, false},
    };
    // Each row asks for all three classes, so a match that also accepted related classes would
    // fail in some row. The last row checks that null gives null.
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.isClip ? c.playable : nullptr, static_cast<Playable*>(PlayableAs<AnimationClipPlayable>(c.playable))) << c.name;
        EXPECT_EQ(c.isPose ? c.playable : nullptr, static_cast<Playable*>(PlayableAs<AnimationPosePlayable>(c.playable))) << c.name;
        EXPECT_EQ(c.isTree ? c.playable : nullptr, static_cast<Playable*>(PlayableAs<AnimationBlendTreePlayable>(c.playable))) << c.name;
    }
}

TEST_F(AnimatorControllerPlayableTest, ClipInfoAndEventsFollowTheStateWeights)
{
    SetLayout(0, 0, 0, 1, 0);
    AnimatorControllerPlayable* controller = NewController();
    AnimationStateMachineMixerPlayable* machine = controller->GetStateMachineMixer(0);
    ASSERT_NE(nullptr, machine);
    AnimationBlendTreePlayable* current = dynamic_cast<AnimationBlendTreePlayable*>(machine->GetInput(0));
    AnimationBlendTreePlayable* next = dynamic_cast<AnimationBlendTreePlayable*>(machine->GetInput(1));
    ASSERT_TRUE(current != nullptr && next != nullptr);
    AnimationClip& walk = ConstantClip({1});
    AnimationClip& run = ConstantClip({2});
    for (AnimationClip* clip : {&walk, &run})
    {
        AnimationEvent& event = clip->m_Events.emplace_back();
        event.time = 0.5f;
        // The fourth list ties the clip's one float curve to value 0, matching the single float
        // value of the layout set above.
        BindClip(*clip, {{}, {}, {}, {0}, {}});
    }
    // The source has no clips in this test, so they are put straight into the trees, one for the
    // current state and one for the next.
    current->GetClipInput(0)->SetClip(&walk);
    current->SetInputWeight(0, 1.0f);
    next->GetClipInput(0)->SetClip(&run);
    next->SetInputWeight(0, 1.0f);
    machine->SetInputWeight(0, 0.75f);
    machine->SetInputWeight(1, 0.25f);

    dynamic_array<AnimatorClipInfo> clips(kMemTempAlloc);
    ASSERT_TRUE(controller->GetAnimatorClipInfo(0, true, clips));
    ASSERT_EQ(1u, clips.size());
    EXPECT_EQ(walk.GetInstanceID(), clips[0].instanceID);
    // The clip's weight of 1 in its tree times the state's weight of 0.75 in the mixer.
    EXPECT_EQ(0.75f, clips[0].weight);
    clips.clear();
    ASSERT_TRUE(controller->GetAnimatorClipInfo(0, false, clips));
    ASSERT_EQ(1u, clips.size());
    EXPECT_EQ(0.25f, clips[0].weight) << "the next state takes what the current leaves";

    ReallocateAnimationTree(*controller, m_Constant);
    dynamic_array<ClipEventRecord> events(kMemTempAlloc);
    controller->CollectClipEvents(events, 1.0f);
    // One event per clip. The trees of the second layer hold no clips and add nothing.
    ASSERT_EQ(2u, events.size());
    // With the stored weight of 0.25 this would be 0.25 * 0.75 = 0.1875.
    EXPECT_FLOAT_EQ(0.75f, events[0].clipInfo.weight) << "layer 0 counts in full, whatever its stored weight";
    EXPECT_FLOAT_EQ(0.25f, events[1].clipInfo.weight);
}

TEST_F(AnimatorControllerPlayableTest, BehaviourCopiesLiveWithThePlayableAndAResetInAwakeLeavesNoHalfGraph)
{
    TestControllerSource source;
    source.m_Constant = m_Builder.Build(false);
    source.m_BehaviourCount = 3;
    AnimatorControllerPlayable* controller = New<AnimatorControllerPlayable>();
    controller->SetAnimatorController(&source);
    EXPECT_EQ((std::vector<int32_t>{500, 1001, 1002}), std::vector<int32_t>(controller->GetStateMachineBehaviours().begin(), controller->GetStateMachineBehaviours().end()));
    // The source still reports that it has no behaviours, so the collected instances alone are
    // enough to keep the playable off the jobs.
    EXPECT_FALSE(controller->IsJobSafe()) << "behaviours are script code";
    controller->SetAnimatorController(nullptr);
    EXPECT_EQ((std::vector<int32_t>{1001, 1002}), source.m_Destroyed) << "only the copies are destroyed";

    TestControllerSource resetting;
    resetting.m_Constant = m_Builder.Build(false);
    resetting.m_BehaviourCount = 2;
    // Index 0 is shared and passes. Preparing index 1 drops the count to 0, which the controller
    // notices and reports with the class name.
    resetting.m_ResetOnAwake = true;
    LogCapture log;
    AnimatorControllerPlayable* reset = New<AnimatorControllerPlayable>();
    reset->SetAnimatorController(&resetting);
    EXPECT_EQ(1u, Count(log, "An animator Reset was caused during StepSounds::Awake. This will lead to undefined behaviour"));
    EXPECT_FALSE(reset->IsValid());
    EXPECT_EQ(nullptr, reset->GetLayerMixer()) << "no sub-graph is left over the released memory";
    // Gives 1 only if a live playable still hangs on input 0. No inputs, an empty input and one
    // marked as destroyed all count as gone.
    EXPECT_EQ(0, reset->GetInputCount() > 0 && reset->GetInput(0) != nullptr && !reset->GetInput(0)->IsMarkedDestroyed() ? 1 : 0);
    EXPECT_EQ(1.0f, reset->GetLayerWeight(0));
    // With the controller reset there is nothing to step, and the call has to cope with that.
    reset->UpdateStateMachines(0.1f);
    reset->SetAnimatorController(nullptr);
}

// With no step installed the controller runs its compiled state machines: "idle" goes to
// "run" on the jump trigger over half a state, and a goto request jumps back.
TEST_F(AnimatorControllerPlayableTest, WithoutAnInstalledStepTheCompiledStateMachinesRun)
{
    AnimatorControllerPlayable* controller = NewCompiledController();
    ASSERT_TRUE(controller->IsValid());
    ASSERT_NE(controller->GetControllerMemory(), nullptr);

    controller->UpdateStateMachines(0.1f);
    AnimatorStateInfo info;
    ASSERT_TRUE(controller->GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ(int32_t(kIdle), info.shortNameHash);
    EXPECT_EQ(0xF1, info.fullPathHash);
    // The source has no clips here, and the state then counts as one second long: a step of 0.1
    // gives 0.1.
    EXPECT_FLOAT_EQ(0.1f, info.normalizedTime);
    EXPECT_FALSE(controller->IsInTransition(0));
    EXPECT_FALSE(controller->GetAnimatorStateInfo(0, false, info)) << "no next state outside a transition";
    AnimatorTransitionInfo transition;
    EXPECT_FALSE(controller->GetAnimatorTransitionInfo(0, transition));

    controller->SetTrigger(kJump);
    // This step starts the transition but does not move it on, which is why the weights below come
    // out even after a single step of 0.25.
    controller->UpdateStateMachines(0.1f);
    EXPECT_TRUE(controller->IsInTransition(0));
    ASSERT_TRUE(controller->GetAnimatorStateInfo(0, false, info));
    EXPECT_EQ(int32_t(kRun), info.shortNameHash);
    ASSERT_TRUE(controller->GetAnimatorTransitionInfo(0, transition));
    EXPECT_EQ(0x55, transition.userNameHash);
    EXPECT_EQ(0x66, transition.fullPathHash);
    EXPECT_FLOAT_EQ(0.5f, transition.duration);
    // The transition belongs to idle itself and not to the machine's any-state list.
    EXPECT_FALSE(transition.anyState);
    bool jump = true;
    controller->GetBool(kJump, jump);
    EXPECT_FALSE(jump) << "the transition used the trigger";
    AnimationStateMachineMixerPlayable* mixer = controller->GetStateMachineMixer(0);
    ASSERT_NE(mixer, nullptr);

    controller->UpdateStateMachines(0.25f);
    // 0.25 of a duration of 0.5 is half way, so both states weigh the same.
    EXPECT_FLOAT_EQ(0.5f, mixer->GetInputWeight(0));
    EXPECT_FLOAT_EQ(0.5f, mixer->GetInputWeight(1));
    // Reaches 0.5 of 0.5, so the transition completes and run becomes the current state.
    controller->UpdateStateMachines(0.25f);
    EXPECT_FALSE(controller->IsInTransition(0));
    ASSERT_TRUE(controller->GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ(int32_t(kRun), info.shortNameHash);

    // A goto request with no duration lands in the state at once, at its offset.
    EXPECT_TRUE(controller->GotoState(0, kIdle, 0.25f));
    // A step of zero time carries out the request without moving the state on, so the offset of
    // 0.25 can be read back exactly.
    controller->UpdateStateMachines(0);
    ASSERT_TRUE(controller->GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ(int32_t(kIdle), info.shortNameHash);
    EXPECT_FLOAT_EQ(0.25f, info.normalizedTime);
    EXPECT_FALSE(controller->GetAnimatorStateInfo(7, true, info)) << "an invalid layer";
}

TEST_F(AnimatorControllerPlayableTest, StateTreesTakeTheControllersClipsAgainOnRebind)
{
    AnimationClip& first = ConstantClip({1});
    AnimationClip& second = ConstantClip({2});
    AnimationClip& replacement = ConstantClip({3});
    m_Source.m_Clips[0] = &first;
    m_Source.m_Clips[1] = &second;
    AnimatorControllerPlayable* controller = NewCompiledController();
    controller->UpdateStateMachines(0.1f);
    controller->SetTrigger(kJump);
    // Starts the transition, so that the trees of both the current and the next state are bound
    // when the clips change.
    controller->UpdateStateMachines(0.1f);
    ASSERT_TRUE(controller->IsInTransition(0));
    AnimationStateMachineMixerPlayable* mixer = controller->GetStateMachineMixer(0);
    // Looks the tree up anew on each call and reads its first clip input. Input 0 is the current
    // state and input 1 the next.
    auto clipOf = [&](int input) { return static_cast<AnimationBlendTreePlayable*>(mixer->GetInput(input))->GetClipInput(0)->GetClip(); };
    ASSERT_EQ(&first, clipOf(0));
    ASSERT_EQ(&second, clipOf(1));

    // An override replaces both clips: the current and the next state's trees follow.
    m_Source.m_Clips[0] = &replacement;
    // The old first clip moves to index 1, so a tree that kept its clip would be noticed on either
    // input.
    m_Source.m_Clips[1] = &first;
    // No update follows, so the new clips have to come from this call alone.
    controller->RebindStateClips();
    EXPECT_EQ(&replacement, clipOf(0));
    EXPECT_EQ(&first, clipOf(1));
}

TEST_F(AnimatorControllerPlayableTest, RecordedMemoryReplacesTheStateMachinesAndHoldsThem)
{
    AnimatorControllerPlayable* controller = NewCompiledController();
    EXPECT_EQ(0u, controller->GetFlatMemorySize());
    // Set before the copy is made, so the record holds 0.75 for the check at the end.
    ASSERT_EQ(kParameterDone, controller->SetFloat(kSpeed, 0.75f));
    controller->UpdateStateMachines(0.2f);
    // Holds the test's own records, apart from the allocator that receives the controller's
    // memory, so a record can be freed while the controller runs on.
    kolvex::memory::HeapAllocator records(kMemAnimation);
    // The copy is a single block, which is why one Deallocate releases it later.
    data::ControllerMemory* recorded = data::CopyControllerMemory(*controller->GetControllerMemory(), records);
    ASSERT_NE(nullptr, recorded);

    controller->SetTrigger(kJump);
    controller->UpdateStateMachines(0.1f);
    // 0.5 covers the whole duration of the transition, so run is current when the memory is
    // flattened.
    controller->UpdateStateMachines(0.5f);
    AnimatorStateInfo info;
    ASSERT_TRUE(controller->GetAnimatorStateInfo(0, true, info));
    ASSERT_EQ(int32_t(kRun), info.shortNameHash);

    // Flattened, the memory is one block and the machines go on stepping on it.
    ASSERT_TRUE(controller->FlattenControllerMemory(m_RecordingMemory));
    EXPECT_NE(0u, controller->GetFlatMemorySize());
    controller->UpdateStateMachines(0.1f);
    ASSERT_TRUE(controller->GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ(int32_t(kRun), info.shortNameHash);

    // A record of another shape is refused and changes nothing.
    data::ControllerMemory* foreign = data::CopyControllerMemory(*recorded, records);
    // The controller has two layers. The change is made on a second copy, which leaves the good
    // record usable below.
    foreign->m_LayerCount = 5;
    EXPECT_FALSE(controller->RestoreControllerMemory(*foreign, m_RecordingMemory));
    EXPECT_FALSE(controller->IsRestoredFromRecording());
    records.Deallocate(foreign);

    // Differs from the recorded 0.75, so the last check can tell a restored value from one left
    // alone.
    controller->SetFloat(kSpeed, 0.25f);
    ASSERT_TRUE(controller->RestoreControllerMemory(*recorded, m_RecordingMemory));
    // The record is freed before the checks, which shows that the controller works on its own copy
    // of it.
    records.Deallocate(recorded);
    EXPECT_TRUE(controller->IsRestoredFromRecording());
    ASSERT_TRUE(controller->GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ(int32_t(kIdle), info.shortNameHash);
    // The 0.2 of the single step taken before the copy. The later transition to run has left no
    // trace.
    EXPECT_FLOAT_EQ(0.2f, info.normalizedTime);
    EXPECT_FALSE(controller->IsInTransition(0));
    float speed = 0;
    controller->GetFloat(kSpeed, speed);
    EXPECT_EQ(0.75f, speed) << "the parameters follow the recorded frame";
}

// The controller's parameter values and the evaluated values are two types that a file
// using both namespaces names without qualifying either.
namespace parameter_and_evaluated_values
{
using namespace kolvex;
using namespace kolvex::animation;
// The unqualified names are the point here: if both namespaces declared a ValueArray, using it
// under the two directives would be ambiguous and would not compile.
static_assert(!std::is_same_v<ParameterValueArray, ValueArray>);
static_assert(std::is_same_v<ValueArray, kolvex::ValueArray>);
static_assert(std::is_same_v<ParameterValueArray, kolvex::animation::ParameterValueArray>);
} // namespace parameter_and_evaluated_values

TEST(AnimationPlayableWalkSteps, AnimationPlayablesSkipOnlyTheStepsTheyKeep)
{
    // A set bit means that the class leaves this step as the base has it, so the walk over the
    // graph can skip the call.
    constexpr uint8_t kJob = kPlayableWalkBaseJobSafety, kAdvance = kPlayableWalkBaseAdvanceTime, kNoPrepare = kPlayableWalkNoPrepareFrame;
    const struct
    {
        const char* name;
        uint8_t steps;
        uint8_t expected;
    } cases[] = {
        {"mixer", PlayableWalkStepsOf<AnimationMixerPlayable>(), kJob | kAdvance | kNoPrepare},
        {"layer mixer", PlayableWalkStepsOf<AnimationLayerMixerPlayable>(), kJob | kAdvance | kNoPrepare},
        {"pose", PlayableWalkStepsOf<AnimationPosePlayable>(), kJob | kAdvance | kNoPrepare},
        {"blend tree", PlayableWalkStepsOf<AnimationBlendTreePlayable>(), kJob | kAdvance | kNoPrepare},
        {"state machine mixer", PlayableWalkStepsOf<AnimationStateMachineMixerPlayable>(), kJob | kAdvance | kNoPrepare},
        {"clip", PlayableWalkStepsOf<AnimationClipPlayable>(), kJob | kNoPrepare},
        {"controller", PlayableWalkStepsOf<AnimatorControllerPlayable>(), kAdvance},
    };
    // The controller lacks two bits because it overrides IsJobSafe and PrepareFrame, and the clip
    // lacks the time bit. The casts to int make a failure print numbers, since a uint8_t would
    // print as a character.
    for (const auto& c : cases)
        EXPECT_EQ(int(c.expected), int(c.steps)) << c.name;
}
