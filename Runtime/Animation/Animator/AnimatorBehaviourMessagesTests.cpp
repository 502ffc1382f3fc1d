// State machine behaviours through a real animator: which methods a behaviour class has
// for the seven messages, and which behaviour gets which message as the controller's state
// machine enters, plays, leaves and interrupts its states, driven by the animator's manual
// update; and that update itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorBehaviourMessages.h"
#include "Runtime/Animation/Animator/AnimatorFrame.h"
#include "Runtime/Animation/Animator/AnimatorMessages.h"
#include "Runtime/Animation/Animator/AnimatorTestFixture.h"
#include "Runtime/Animation/Assets/ControllerPlayableSource.h"
#include "Runtime/Animation/Binding/ClipCurveGroups.h"
#include "Runtime/Animation/Binding/ScriptBehaviourTestSupport.h"
#include "Runtime/Animation/Clip/MuscleClipBuilder.h"
#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"
#include "Runtime/Animation/Controller/StateMachine.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Evaluation/HumanTestSupport.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
namespace data = kolvex::animation;

// The strings and numbers here are matched across separate places, so a change to one has to be
// carried through. This image name, for instance, is both added to the fixture's image list and
// given to every engine class built for it.
constexpr const char* kAnimationImage = "NuvroEngine.AnimationModule.dll";
// One ID ties together the trigger's parameter record, both transition conditions and the tests'
// SetTrigger calls.
constexpr uint32_t kJump = 0x200;
// The clip names its curve by the text "Speed" while the controller knows the parameter by this
// hash. Both have to come from the same spelling, or the curve would find no parameter to drive.
const uint32_t kSpeed = CRC32::ComputeText("Speed");
// The first three are states of the built machine. kLocomotionPath belongs to no state: it appears
// only as a key in the behaviour ranges, and tests send its messages by hand through the behaviour
// host.
constexpr uint32_t kIdlePath = 0xF1, kRunPath = 0xF2, kAirPath = 0xF3, kLocomotionPath = 0xABC;

// What a behaviour method was called with.
struct BehaviourCall
{
    std::string method;
    ScriptRuntime::Object* target = nullptr;
    int arguments = 0;
    int32_t state = 0; // the state record's full path hash, or the path hash of a sub-state machine
    int32_t layer = -1;
    bool withPlayable = false;
};
// Global because the recorder is installed as a plain function pointer and has no fixture to write
// to. SetUp empties it, and Frame empties it before each step, so a test that dispatches by other
// means has to clear it first.
std::vector<BehaviourCall> s_Calls;
// The layer of every "OnAnimatorIK" a component of the animated game object received.
std::vector<int32_t> s_IKLayers;

// The message carries its layer as a pointer to an int, which is valid to read here because the
// handler is registered with "int" as the parameter type.
void RecordAnimatorIK(Object*, int32_t, const void* data)
{
    s_IKLayers.push_back(*static_cast<const int32_t*>(data));
}

// Stands in for the body of every behaviour method, so a test sees exactly which method was
// picked, on which object and in which parameter form. It returns null, as all the methods are
// void.
ScriptRuntime::Object* RecordBehaviourCall(const ScriptRuntime::Method& method, void* target, void** arguments)
{
    BehaviourCall call;
    call.method = method.name;
    call.target = static_cast<ScriptRuntime::Object*>(target);
    call.arguments = method.ParameterCount();
    // The third parameter tells the two families apart. State messages take (animator, state info,
    // layer) and perhaps a playable, so the third is an int. Sub-state machine messages take
    // (animator, path hash) and perhaps a playable, so the third is missing or a value type. The
    // size is tested first because the short form has only two entries to index.
    const bool stateMessage = method.parameters.size() >= 3 && method.parameters[2].code == ScriptRuntime::kTypeI4;
    if (stateMessage)
    {
        // Value type arguments arrive as pointers to the value itself, so the second one is read
        // directly as the native record and the third as an int.
        call.state = static_cast<const AnimatorStateInfo*>(arguments[1])->fullPathHash;
        call.layer = *static_cast<const int32_t*>(arguments[2]);
        // The playable is an optional last parameter: the fourth for a state message, but the
        // third for a sub-state machine message, whose list has no layer.
        call.withPlayable = call.arguments == 4;
    }
    else
    {
        // A sub-state machine message carries no layer, so the call keeps its initial layer of -1.
        call.state = *static_cast<const int32_t*>(arguments[1]);
        call.withPlayable = call.arguments == 3;
    }
    s_Calls.push_back(call);
    return nullptr;
}

// Builds a small controller, animator and set of script classes for each test. The usual path is
// NewBehaviour, then MakeAnimator with the lists for "Idle" and "Run", then Frame, which returns
// the calls of one update as readable text.
class StateMachineBehaviourTest : public ScriptBehaviourTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptBehaviourTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
    }
    void RegisterHandlers() override
    {
        ScriptBehaviourTest::RegisterHandlers();
        // Every game object has a Transform, so a handler registered for that type hears the
        // message on the hero without adding a component just for it.
        GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), GetAnimatorIKMessage(), &RecordAnimatorIK, GetCoreValueType("int"));
    }
    void BuildMoreScriptClasses() override
    {
        using namespace ScriptRuntime;
        // The image is listed before the first class is built into it.
        m_MoreImages.push_back(kAnimationImage);
        Class* engineObject = FindClass(FindImage(script_behaviour_test::kBindingImage), "NuvroEngine", "Object");
        Class* animator = ClassBuilder(kAnimationImage, "NuvroEngine", "Animator").Parent(engineObject);
        // The recorder reads this argument as the native AnimatorStateInfo, so the size and
        // alignment declared here have to agree with that record.
        Class* stateInfo = ClassBuilder(kAnimationImage, "NuvroEngine", "AnimatorStateInfo").Kind(kKindValueType).ValueType(36, 4);
        Class* playable = ClassBuilder(kAnimationImage, "NuvroEngine.Animations", "AnimatorControllerPlayable").Kind(kKindValueType).ValueType(16, 8);
        // The parameter lists below are made from these class types, which is what lets
        // WrongSounds differ from a fitting signature by a single type.
        const Type animatorType = TypeOfClass(animator), stateType = TypeOfClass(stateInfo), playableType = TypeOfClass(playable);
        const Type intType = TypeOfClass(FindCorlibClass("System", "Int32")), floatType = TypeOfClass(FindCorlibClass("System", "Single"));
        const std::vector<Type> state = {animatorType, stateType, intType};
        const std::vector<Type> stateWithPlayable = {animatorType, stateType, intType, playableType};
        const std::vector<Type> machine = {animatorType, intType};
        const std::vector<Type> machineWithPlayable = {animatorType, intType, playableType};

        // The base class declares every message; a class that does not declare one of its own has none.
        ClassBuilder base(kAnimationImage, "NuvroEngine", "StateMachineBehaviour");
        base.Parent(m_BehaviourClass);
        // The base methods record as well. If a message were ever resolved to an inherited method,
        // it would show up in s_Calls and break the expected lists, instead of passing unnoticed.
        for (const char* name : {"OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK"})
            base.AddMethod(name, Type{kTypeVoid}, state).invoker = &RecordBehaviourCall;
        for (const char* name : {"OnStateMachineEnter", "OnStateMachineExit"})
            base.AddMethod(name, Type{kTypeVoid}, machine).invoker = &RecordBehaviourCall;
        m_BaseClass = base;

        // Covers both parameter forms: the enter messages take the playable, the others do not.
        // OnStateIK and OnStateMachineExit are left to the base class, so tests can check that an
        // inherited method alone does not count.
        ClassBuilder sounds(script_behaviour_test::kBindingImage, "Game", "StepSounds");
        sounds.Parent(m_BaseClass);
        sounds.AddMethod("OnStateEnter", Type{kTypeVoid}, stateWithPlayable).invoker = &RecordBehaviourCall;
        sounds.AddMethod("OnStateExit", Type{kTypeVoid}, state).invoker = &RecordBehaviourCall;
        sounds.AddMethod("OnStateUpdate", Type{kTypeVoid}, state).invoker = &RecordBehaviourCall;
        sounds.AddMethod("OnStateMove", Type{kTypeVoid}, state).invoker = &RecordBehaviourCall;
        sounds.AddMethod("OnStateMachineEnter", Type{kTypeVoid}, machineWithPlayable).invoker = &RecordBehaviourCall;
        m_SoundsClass = sounds;

        // Handles nothing but OnStateIK, so in the human avatar test its calls come from IK passes
        // alone.
        ClassBuilder reaching(script_behaviour_test::kBindingImage, "Game", "Reaching");
        reaching.Parent(m_BaseClass);
        reaching.AddMethod("OnStateIK", Type{kTypeVoid}, state).invoker = &RecordBehaviourCall;
        m_ReachingClass = reaching;

        // Names with other signatures: no handler.
        ClassBuilder wrong(script_behaviour_test::kBindingImage, "Game", "WrongSounds");
        wrong.Parent(m_BaseClass);
        // Each method misses in its own way: this one lacks the animator and state, the next has a
        // float where the layer goes, the third an int where the playable goes, and the last has
        // no path hash.
        wrong.AddMethod("OnStateEnter", Type{kTypeVoid}, {intType}).invoker = &RecordBehaviourCall;
        wrong.AddMethod("OnStateExit", Type{kTypeVoid}, {animatorType, stateType, floatType}).invoker = &RecordBehaviourCall;
        wrong.AddMethod("OnStateUpdate", Type{kTypeVoid}, {animatorType, stateType, intType, intType}).invoker = &RecordBehaviourCall;
        wrong.AddMethod("OnStateMachineExit", Type{kTypeVoid}, {animatorType}).invoker = &RecordBehaviourCall;
        m_WrongClass = wrong;
    }
    void SetUp() override
    {
        s_Calls.clear();
        s_IKLayers.clear();
        // The messages and the clip builder are in place before the base SetUp runs, and TearDown
        // takes them away only after the base TearDown, in the reverse order.
        RegisterStateMachineBehaviourMessages();
        SetMuscleClipBuilder(&m_ClipBuilder);
        ScriptBehaviourTest::SetUp();
    }
    void TearDown() override
    {
        // The animators go first because they refer to the controllers, clips and avatars
        // destroyed next. The graph manager follows once no animator is left to use a graph.
        DestroyCreatedGameObjects();
        // Assets are looked up by ID, not kept as pointers, so one that has already been destroyed
        // gives null and is skipped.
        for (int32_t id : m_Assets)
            if (Object* asset = Object::IDToPointer(id))
                Object::DestroyPersistentAware(asset);
        DestroyPlayableGraphManager();
        ScriptBehaviourTest::TearDown();
        SetMuscleClipBuilder(nullptr);
        UnregisterStateMachineBehaviourMessages();
        // The recorded calls hold raw pointers to script objects, so none are kept beyond the test
        // that made them.
        s_Calls.clear();
    }
    template<typename T>
    T* NewAsset()
    {
        T* asset = NewObject<T>();
        // Anything made through here is destroyed in TearDown, so tests do not destroy their
        // assets themselves.
        m_Assets.push_back(asset->GetInstanceID());
        return asset;
    }
    // A state machine behaviour of the class, shared between animators so that the
    // animator's playable calls this very object.
    NovaBehaviour* NewBehaviour(ScriptRuntime::Class* klass)
    {
        NovaBehaviour* behaviour = NewAsset<NovaBehaviour>();
        // The script has to be set before the cache is asked for, since the cache belongs to the
        // class set here.
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, klass, nullptr);
        if (NovaScriptCache* cache = behaviour->GetCache())
            cache->sharedBetweenAnimators = true;
        return behaviour;
    }
    AnimationClip* NewClip()
    {
        // Moves "B" along x from 0 to 2 in one second. Both keys are flat, so the path is 2(3t² -
        // 2t³): x is 1 at half a second and 1.6875 at three quarters.
        AnimationClip* clip = NewAsset<AnimationClip>();
        AnimationCurveVec3 curve;
        curve.AddKey(AnimationCurveVec3::Keyframe(0, Vector3f(0, 0, 0)));
        curve.AddKey(AnimationCurveVec3::Keyframe(1, Vector3f(2, 0, 0)));
        clip->AddPositionCurve(curve, core::string("B"));
        if (m_WithSpeedCurve)
        {
            // The animator's own "Speed" from 1 at 0 to 3 at 1.
            AnimationCurve speed;
            speed.AddKey(AnimationCurve::Keyframe(0, 1.0f));
            speed.AddKey(AnimationCurve::Keyframe(1, 3.0f));
            clip->AddFloatCurve(speed, core::string(), AnimatorComponent::GetTypeStatic(), "Speed", 0);
        }
        // Comes after every curve has been added, since the muscle clip is built from the curves
        // the clip holds at that point.
        clip->EnsureMuscleClip();
        return clip;
    }
    // One layer over "Idle", "Run" and "Air", each playing a clip of one second: the jump
    // trigger takes "Idle" to "Run" over half a state, and a jump again during it
    // interrupts it towards "Air" (from "Run"'s own list, the destination's).
    const data::ControllerConstant* BuildStateMachine(const std::vector<bool>& layerIKPasses = {true})
    {
        // All parts come from the fixture's m_Blob, so they last as long as the test and are not
        // freed one by one.
        data::ControllerConstant* controller = m_Blob.New<data::ControllerConstant>();
        data::ValueArrayConstant* values = m_Blob.New<data::ValueArrayConstant>();
        // The last number of each record is an index into the default array for its kind, so both
        // may be 0: the trigger reads m_BoolValues[0] and "Speed" reads m_FloatValues[0].
        if (m_WithSpeedCurve)
            m_Blob.Fill(values->m_ValueArray, {data::ValueConstant{kJump, data::kTriggerType, 0}, data::ValueConstant{kSpeed, data::kFloatType, 0}});
        else
            m_Blob.Fill(values->m_ValueArray, {data::ValueConstant{kJump, data::kTriggerType, 0}});
        controller->m_Values.Set(values);
        data::ParameterValueArray* defaults = m_Blob.New<data::ParameterValueArray>();
        m_Blob.Fill(defaults->m_BoolValues, {false});
        // Filled even without the speed curve. In that case no parameter record points at it, so
        // it has no effect.
        m_Blob.Fill(defaults->m_FloatValues, {0.5f});
        controller->m_DefaultValues.Set(defaults);
        data::StateMachineConstant* machine = m_Blob.New<data::StateMachineConstant>();
        machine->m_SynchronizedLayerCount = 1;
        std::vector<data::StateConstant*> states;
        // The order of this list fixes the state indices the transitions use: "Idle" is 0, "Run"
        // is 1 and "Air" is 2. The first is the state the machine starts in.
        for (uint32_t path : {kIdlePath, kRunPath, kAirPath})
        {
            data::StateConstant* state = m_Blob.New<data::StateConstant>();
            // Kept different from the full path, for example 0x1F1 against 0xF1 for "Idle", so
            // that code mixing up the two IDs would not match a state by chance.
            state->m_NameID = path + 0x100;
            state->m_FullPathID = path;
            state->m_Speed = 1.0f;
            data::BlendTreeConstant* tree = m_Blob.New<data::BlendTreeConstant>();
            // The leaf's number is an index into the controller's clip list. "Idle" plays clip 0,
            // while "Run" and "Air" share clip 1, which is why overriding clip 1 later changes
            // "Run" and leaves "Idle" alone.
            m_Blob.Link(tree->m_NodeArray, {m_Blob.Leaf(path == kIdlePath ? 0 : 1)});
            m_Blob.Link(state->m_BlendTreeConstantArray, {tree});
            m_Blob.Fill(state->m_BlendTreeConstantIndexArray, {0});
            states.push_back(state);
        }
        data::TransitionConstant* toRun = m_Blob.New<data::TransitionConstant>();
        toRun->m_DestinationState = 1;
        toRun->m_TransitionDuration = 0.5f;
        // This makes the running transition look at the transitions of "Run", its destination.
        // Without it a second jump during the transition would not be answered by toAir.
        toRun->m_InterruptionSource = 2;
        m_Blob.Link(toRun->m_ConditionConstantArray, {m_Blob.Condition(data::ConditionMode::IsTrue, kJump)});
        // Which list a transition sits in decides when it is considered. toRun is in the list of
        // "Idle". toAir is in the list of "Run", so it is open to a jump both while "Run" plays
        // alone and while "Run" is being entered.
        m_Blob.Link(states[0]->m_TransitionConstantArray, {toRun});
        data::TransitionConstant* toAir = m_Blob.New<data::TransitionConstant>();
        toAir->m_DestinationState = 2;
        toAir->m_TransitionDuration = 0.5f;
        m_Blob.Link(toAir->m_ConditionConstantArray, {m_Blob.Condition(data::ConditionMode::IsTrue, kJump)});
        m_Blob.Link(states[1]->m_TransitionConstantArray, {toAir});
        m_Blob.Link(machine->m_StateConstantArray, {states[0], states[1], states[2]});
        // Every layer plays the one state machine; only the IK-pass flags differ.
        std::vector<data::LayerConstant*> layers;
        for (bool ikPass : layerIKPasses)
        {
            data::LayerConstant* layer = m_Blob.New<data::LayerConstant>();
            layer->m_DefaultWeight = 1.0f;
            layer->m_IKPass = ikPass;
            layers.push_back(layer);
        }
        // The number of layers is known only at run time, so the array is allocated and filled by
        // hand where the fixed ones are linked from a list.
        if (AllocateCountedArray(controller->m_LayerArray, uint32_t(layers.size()), m_Blob.allocator, 8))
            for (size_t i = 0; i < layers.size(); ++i)
                controller->m_LayerArray[i].Set(layers[i]);
        m_Blob.Link(controller->m_StateMachineArray, {machine});
        return controller;
    }
    // "Hero" (with a child "B") animated by a controller whose "Idle" lists the behaviours
    // at `idle` and whose "Run" lists those at `run` (indices into `behaviours`).
    AnimatorComponent* MakeAnimator(const std::vector<NovaBehaviour*>& behaviours, const std::vector<uint32_t>& idle, const std::vector<uint32_t>& run,
                                    const std::vector<bool>& layerIKPasses = {true}, Avatar* avatar = nullptr)
    {
        // The controller is filled completely, then loaded, and only then given to the animator,
        // because Refresh binds whatever the animator holds at that moment.
        AnimatorController* controller = NewAsset<AnimatorController>();
        controller->SetName("Moves");
        AnimatorController* scratch = NewAsset<AnimatorController>();
        EXPECT_TRUE(LoadControllerConstant(*controller, *scratch, *BuildStateMachine(layerIKPasses)));
        // Two clips, in the order the blend tree leaves number them: the first for "Idle", the
        // second for "Run" and "Air".
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(NewClip()));
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(NewClip()));
        controller->m_MultiThreadedStateMachine = false;
        StateMachineBehaviourVectorDescription& ranges = controller->m_StateMachineBehaviourVectorDescription;
        // All states share one flat index list, and each range is a start and a count into it.
        // With idle {0, 2, 7} and run {1} the list is 0, 2, 7, 1, "Idle" gets {0, 3} and "Run"
        // gets {3, 1}. Indices are not checked here, so a test can pass one past the behaviour
        // list on purpose.
        for (uint32_t index : idle)
            ranges.m_StateMachineBehaviourIndices.push_back(index);
        for (uint32_t index : run)
            ranges.m_StateMachineBehaviourIndices.push_back(index);
        // The key is a path together with a layer, and only layer 0 is listed. The same state
        // playing in a higher layer therefore finds no behaviours.
        ranges.m_StateMachineBehaviourRanges.push_back({StateKey{kIdlePath, 0}, StateRange{0, uint32_t(idle.size())}});
        ranges.m_StateMachineBehaviourRanges.push_back({StateKey{kRunPath, 0}, StateRange{uint32_t(idle.size()), uint32_t(run.size())}});
        // The sub-state machine path reuses the range of "Idle", so whatever a test lists for
        // "Idle" also receives its enter and exit.
        ranges.m_StateMachineBehaviourRanges.push_back({StateKey{kLocomotionPath, 0}, StateRange{0, uint32_t(idle.size())}});
        for (NovaBehaviour* behaviour : behaviours)
            controller->m_StateMachineBehaviours.push_back(PPtr<Object>(behaviour));
        // Called once the clips, ranges and behaviours are all in, so that loading sees the
        // finished controller.
        controller->OnLoaded(0);

        GameObject* hero = MakeGameObject("Hero");
        hero->SetActive(true);
        // "B" exists before the animator is refreshed, so the clips' position curve finds it. A
        // child added after MakeAnimator needs another Refresh to be bound.
        MakeGameObject("B", TransformOf(hero))->SetActive(true);
        AnimatorComponent* animator = Add<AnimatorComponent>(hero);
        animator->m_Controller = controller;
        animator->m_Avatar = avatar;
        animator->Refresh(false);
        return animator;
    }
    // The calls of one frame as "behaviour:method/state", behaviours named by `names`.
    std::vector<std::string> Frame(AnimatorComponent& animator, const std::vector<std::pair<NovaBehaviour*, const char*>>& names, float step = 0.1f)
    {
        // Emptied before the step, so the result holds this frame's calls alone. The raw calls
        // stay in s_Calls afterwards for tests that look at layers or parameter forms.
        s_Calls.clear();
        animator.Update(step);
        return Described(names);
    }
    // Turns s_Calls into text such as "idle:OnStateEnter/Idle". A target that matches none of the
    // named behaviours becomes "?" and an unknown path "other", so a stray call makes the
    // comparison fail and is not dropped.
    static std::vector<std::string> Described(const std::vector<std::pair<NovaBehaviour*, const char*>>& names)
    {
        std::vector<std::string> described;
        for (const BehaviourCall& call : s_Calls)
        {
            std::string who = "?";
            for (const auto& [behaviour, name] : names)
                if (behaviour->GetInstance() == call.target)
                    who = name;
            const char* state = call.state == int32_t(kIdlePath) ? "Idle" : call.state == int32_t(kRunPath) ? "Run" : call.state == int32_t(kAirPath) ? "Air" : "other";
            described.push_back(who + ":" + call.method + "/" + state);
        }
        return described;
    }

    // Installed by pointer in SetUp, so it has to outlive every clip built during the test.
    // TearDown resets the pointer before this member goes.
    kolvex::CurveGroupingClipBuilder m_ClipBuilder;
    data::ControllerBlobBuilder m_Blob;
    // The clips also drive the animator's float parameter "Speed" (default 0.5).
    bool m_WithSpeedCurve = false;
    // Instance IDs of everything made by NewAsset, in the order of creation, which is also the
    // order TearDown destroys them in.
    std::vector<int32_t> m_Assets;
    ScriptRuntime::Class* m_BaseClass = nullptr;
    ScriptRuntime::Class* m_SoundsClass = nullptr;
    ScriptRuntime::Class* m_WrongClass = nullptr;
    ScriptRuntime::Class* m_ReachingClass = nullptr;
};

using Calls = std::vector<std::string>;
} // namespace

TEST_F(StateMachineBehaviourTest, AClassHasAMessageOnlyWithItsOwnMethodOfASuitableSignature)
{
    // Starts before the behaviours are made, so a warning given while their classes are examined
    // would be caught as well.
    LogCapture log;
    NovaBehaviour* sounds = NewBehaviour(m_SoundsClass);
    NovaBehaviour* wrong = NewBehaviour(m_WrongClass);
    // The handled rows also check the parameter count, which shows that the class's own form was
    // chosen: 4 for the enter of StepSounds where the base declares 3. Its IK and sub-machine exit
    // are declared by the base alone and count as absent.
    const struct
    {
        NovaBehaviour* behaviour;
        uint32_t bit;
        bool handled;
        int parameters;
    } cases[] = {
        {sounds, kStateMessageEnter, true, 4},  {sounds, kStateMessageExit, true, 3},        {sounds, kStateMessageUpdate, true, 3},
        {sounds, kStateMessageMove, true, 3},   {sounds, kStateMessageIK, false, 0},        {sounds, kStateMachineMessageEnter, true, 3},
        {sounds, kStateMachineMessageExit, false, 0}, {wrong, kStateMessageEnter, false, 0}, {wrong, kStateMessageExit, false, 0},
        {wrong, kStateMessageUpdate, false, 0}, {wrong, kStateMachineMessageExit, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.behaviour->GetClass()->name << " bit " << c.bit);
        ASSERT_NE(nullptr, c.behaviour->GetCache());
        const ScriptingMethodPtr method = c.behaviour->GetCache()->GetMethod(StateMachineMessageSlot(c.bit));
        EXPECT_EQ(c.handled, method != nullptr);
        EXPECT_EQ(c.parameters, method != nullptr ? method->ParameterCount() : 0);
    }
    // Each single bit from 1 to 64 maps to 21 plus its position, so 8, the fourth bit, gives 24.
    // No bit, two bits at once (3) and a bit past the seventh (128) all give -1.
    const struct
    {
        uint32_t bit;
        int slot;
    } slots[] = {{1, 21}, {2, 22}, {4, 23}, {8, 24}, {16, 25}, {32, 26}, {64, 27}, {0, -1}, {3, -1}, {128, -1}};
    for (const auto& s : slots)
        EXPECT_EQ(s.slot, StateMachineMessageSlot(s.bit)) << s.bit;
    EXPECT_TRUE(log.Records().empty()) << "a signature that does not fit is left out without a message";
}

// Follows one machine from its first step through a whole transition, comparing the full ordered
// call list of the frames that matter. The order counts as much as the set of calls.
TEST_F(StateMachineBehaviourTest, EachStateHearsItsEnterUpdateMoveAndExitAsTheMachineRuns)
{
    NovaBehaviour* idleSounds = NewBehaviour(m_SoundsClass);
    NovaBehaviour* runSounds = NewBehaviour(m_SoundsClass);
    NovaBehaviour* wrong = NewBehaviour(m_WrongClass);
    // "Idle" also lists a behaviour without handlers and an index past the list.
    AnimatorComponent* animator = MakeAnimator({idleSounds, runSounds, wrong}, {0, 2, 7}, {1});
    ASSERT_TRUE(animator->IsInitialized());
    ASSERT_TRUE(animator->HasStateMachineBehaviours());
    const std::vector<std::pair<NovaBehaviour*, const char*>> names = {{idleSounds, "idle"}, {runSounds, "run"}, {wrong, "wrong"}};

    EXPECT_EQ((Calls{"idle:OnStateEnter/Idle", "idle:OnStateUpdate/Idle", "idle:OnStateMove/Idle"}), Frame(*animator, names))
        << "the first step enters the default state";
    ASSERT_FALSE(s_Calls.empty());
    EXPECT_TRUE(s_Calls[0].withPlayable) << "the four-parameter form also gets the controller playable";
    EXPECT_EQ(0, s_Calls[0].layer);
    EXPECT_FALSE(s_Calls[1].withPlayable);
    EXPECT_TRUE(animator->IsRootMotionHandled()) << "a behaviour that handles the state's move takes the root over";
    EXPECT_EQ((Calls{"idle:OnStateUpdate/Idle", "idle:OnStateMove/Idle"}), Frame(*animator, names));

    animator->SetTrigger(kJump);
    // The moves come after all the enters and updates of the frame, not state by state: both
    // states are updated first, then both hear their move. The state being left comes before the
    // one being entered in each group.
    EXPECT_EQ((Calls{"idle:OnStateUpdate/Idle", "run:OnStateEnter/Run", "run:OnStateUpdate/Run", "idle:OnStateMove/Idle", "run:OnStateMove/Run"}),
              Frame(*animator, names))
        << "a transition begins: the next state is entered while the current one still plays";

    Calls completed;
    // Keeps the calls of the last frame only, because the transition ends within that frame and
    // its calls are the ones to check. At 0.1 a step the half-second blend ends well inside 20
    // frames; the cap keeps a transition that never ends from hanging the test.
    for (int frame = 0; frame < 20 && animator->GetControllerPlayable()->IsInTransition(0); ++frame)
        completed = Frame(*animator, names);
    ASSERT_FALSE(animator->GetControllerPlayable()->IsInTransition(0));
    // "Idle" gets its exit in place of an update and has no move either. "Run" was entered when
    // the transition began, so it hears no second enter now that it is the current state.
    EXPECT_EQ((Calls{"idle:OnStateExit/Idle", "run:OnStateUpdate/Run", "run:OnStateMove/Run"}), completed)
        << "the transition completes: the state left hears its exit, the new current state plays";
    EXPECT_EQ((Calls{"run:OnStateUpdate/Run", "run:OnStateMove/Run"}), Frame(*animator, names));

    // A further pass before the machines step again (a catch-up) delivers nothing twice.
    s_Calls.clear();
    ProcessAnimatorOutputs(animator->GetOutputs().GetOutputs(), true, true, true, 0.1f);
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(StateMachineBehaviourTest, AnInterruptedTransitionLeavesTheStateItWasGoingTo)
{
    NovaBehaviour* idleSounds = NewBehaviour(m_SoundsClass);
    NovaBehaviour* runSounds = NewBehaviour(m_SoundsClass);
    AnimatorComponent* animator = MakeAnimator({idleSounds, runSounds}, {0}, {1});
    const std::vector<std::pair<NovaBehaviour*, const char*>> names = {{idleSounds, "idle"}, {runSounds, "run"}};
    // Uses up the enter of "Idle", so the later lists hold only what the jumps cause.
    Frame(*animator, names);
    animator->SetTrigger(kJump);
    Frame(*animator, names);
    ASSERT_TRUE(animator->GetControllerPlayable()->IsInTransition(0));

    // A second jump interrupts "Idle" to "Run" from "Run"'s list, towards "Air".
    animator->SetTrigger(kJump);
    const Calls interrupted = Frame(*animator, names);
    // "Idle" is still the state being left, so it goes on being updated and moved. "Run" hears an
    // exit although it never became the current state, which pairs with the enter it got when the
    // transition began.
    EXPECT_EQ((Calls{"idle:OnStateUpdate/Idle", "run:OnStateExit/Run", "idle:OnStateMove/Idle"}), interrupted)
        << "the abandoned destination hears its exit; \"Air\" lists no behaviour";
}

TEST_F(StateMachineBehaviourTest, UnknownMessagesWarnPerBehaviourAndSubMachineMessagesReachTheirList)
{
    NovaBehaviour* idleSounds = NewBehaviour(m_SoundsClass);
    NovaBehaviour* wrong = NewBehaviour(m_WrongClass);
    // Both behaviours and an index past the list are given to "Idle" and, through the shared
    // range, to the sub-state machine path.
    AnimatorComponent* animator = MakeAnimator({idleSounds, wrong}, {0, 1, 9}, {});
    // Puts the machine into "Idle" so that its state record can be fetched. The calls are not
    // described, so no names are needed.
    Frame(*animator, {});
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    ASSERT_NE(nullptr, playable);
    AnimatorStateInfo idle;
    ASSERT_TRUE(playable->GetAnimatorStateInfo(0, true, idle));

    {
        LogCapture log;
        s_Calls.clear();
        // 128 is one bit past the seven messages and has no method slot, so each behaviour reached
        // warns and none is called.
        EXPECT_FALSE(SendStateMessage(*animator, *playable, idle, 0, 128));
        EXPECT_TRUE(s_Calls.empty());
        ASSERT_EQ(2u, log.Records().size()) << "one warning for each behaviour reached; the index past the list reaches none";
        for (const CapturedLog& record : log.Records())
        {
            // The number is printed in hexadecimal, so message 128 reads 80. The text is compared
            // letter for letter.
            EXPECT_EQ("Unknow Message ID: 80", record.message);
            EXPECT_EQ(animator->GetInstanceID(), record.instanceID);
        }
    }
    // A message only the base class declares reaches nobody.
    s_Calls.clear();
    // Both classes leave OnStateIK to the base. The false result shows that the return value tells
    // whether some behaviour handled the message, not whether one was listed.
    EXPECT_FALSE(DispatchBehaviours(*animator, kStateMessageIK, 0));
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_FALSE(DispatchBehaviours(*animator, kStateMessageUpdate, 1)) << "no such layer";

    // The state machines' host sends a sub-state machine's enter to the behaviours listed
    // for its path.
    ASSERT_NE(nullptr, playable->GetBehaviourHost());
    EXPECT_TRUE(playable->GetBehaviourHost()->IsAnimatorValid());
    s_Calls.clear();
    // Behaviours are found by path and layer together, so the host has to know its layer before it
    // passes on a message.
    playable->GetBehaviourHost()->SetLayer(0);
    playable->GetBehaviourHost()->OnStateMachineEnter(kLocomotionPath);
    playable->GetBehaviourHost()->OnStateMachineExit(kLocomotionPath);
    // The path lists both behaviours. StepSounds handles the enter, WrongSounds has no enter of
    // its own, and neither has a usable exit, so two messages give one call.
    ASSERT_EQ(1u, s_Calls.size()) << "neither class handles the exit";
    EXPECT_EQ("OnStateMachineEnter", s_Calls[0].method);
    EXPECT_EQ(int32_t(kLocomotionPath), s_Calls[0].state);
    EXPECT_TRUE(s_Calls[0].withPlayable);
}

TEST_F(StateMachineBehaviourTest, AManualUpdateEvaluatesADisabledAnimatorButNotAnInactiveOne)
{
    AnimatorComponent* animator = MakeAnimator({}, {}, {});
    Transform* child = TransformOf(animator->GetGameObject())->GetChild(0);
    ASSERT_NE(nullptr, child);
    // Disabled after it was bound, so the graph and bindings exist and only the enabled flag
    // differs from an ordinary animator.
    animator->SetEnabled(false);
    PlayableGraph* graph = animator->GetGraph();
    ASSERT_NE(nullptr, graph);
    const uint64_t frames = graph->GetFrameCounter();

    animator->Update(0.5f);
    EXPECT_NEAR(1.0f, child->GetLocalPosition().x, 1e-4f) << "half way through the idle clip, disabled as the animator is";
    EXPECT_EQ(frames + 2, graph->GetFrameCounter()) << "the step is a frame of its own";
    animator->Update(0.25f);
    const float atThreeQuarters = child->GetLocalPosition().x;
    // The clip's curve at 0.75, written out: 0.5625 is 0.75 squared and 0.421875 is 0.75 cubed,
    // giving 1.6875. It also shows that the second step adds to the first, 0.5 + 0.25, and does
    // not start over.
    EXPECT_NEAR(2.0f * (3.0f * 0.5625f - 2.0f * 0.421875f), atThreeQuarters, 1e-4f);

    animator->GetGameObject()->SetActive(false);
    animator->Update(0.25f);
    // Compared exactly, because the child must not be written at all. A step to the end of the
    // clip would have put it elsewhere.
    EXPECT_EQ(atThreeQuarters, child->GetLocalPosition().x) << "an inactive animator is not evaluated";
}

TEST_F(StateMachineBehaviourTest, AHumanAvatarRunsAnIKPassForEachLayerThatAsksAndWritesItsSkeleton)
{
    // The T-posed human, its hips bound to the animator's child "Hips".
    Avatar* avatar = NewAsset<Avatar>();
    kolvex::TPoseHuman rig(avatar->GetAllocator());
    // Bones are bound by the hash of their path below the animator, so this ID makes the hips node
    // find a direct child named "Hips". It is set before the avatar constant is made from the
    // skeleton.
    rig.skeleton->m_ID[kolvex::TPoseHuman::Node(kolvex::human::kHips)] = CRC32::ComputeText("Hips");
    avatar->SetAvatarConstant(kolvex::CreateAvatarConstant(rig.skeleton, rig.referencePose, rig.referencePose, rig.human, nullptr, -1, kolvex::xform{}, avatar->GetAllocator()), 0);
    ASSERT_TRUE(avatar->IsHuman());

    NovaBehaviour* reaching = NewBehaviour(m_ReachingClass);
    // The behaviour is listed for "Idle" in layer 0 only.
    const struct
    {
        std::vector<bool> layerIKPasses;
        std::vector<int32_t> passes;
        std::vector<int32_t> stateIK;
    } cases[] = {
        {{true, false, true}, {0, 2}, {0}},
        {{false, true}, {1}, {}},
        {{false, false}, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.layerIKPasses.size() << " layers");
        AnimatorComponent* animator = MakeAnimator({reaching}, {0}, {}, c.layerIKPasses, avatar);
        ASSERT_TRUE(animator->IsInitialized());
        ASSERT_TRUE(animator->IsHumanoid());
        GameObject* hipsObject = MakeGameObject("Hips", TransformOf(animator->GetGameObject()));
        hipsObject->SetActive(true);
        // "Hips" was added after MakeAnimator had already refreshed, so it takes a second refresh
        // to bind it.
        animator->Refresh(false);
        Transform* hips = TransformOf(hipsObject);
        // Starts the bone about 8.7 units from the root, far outside the 0.25 checked below, so
        // the check can pass only if the retarget really wrote the bone.
        hips->SetLocalPosition(Vector3f(5, 5, 5));
        s_IKLayers.clear();
        s_Calls.clear();
        animator->Update(0.1f);
        EXPECT_EQ(c.passes, s_IKLayers) << "\"OnAnimatorIK\" with each layer whose IK pass is on";
        std::vector<int32_t> stateIK;
        for (const BehaviourCall& call : s_Calls)
            if (call.method == "OnStateIK")
                stateIK.push_back(call.layer);
        EXPECT_EQ(c.stateIK, stateIK) << "and the behaviours of that layer's state";
        // No clip moves the body: the retarget puts the hips at the body's place, the root.
        EXPECT_LT(Magnitude(hips->GetLocalPosition()), 0.25f) << "the retargeted skeleton is written to the bound bones";
        // Each case builds a hero of its own, so the last one goes before the next is made. Its
        // children go with it.
        DestroyGameObject(animator->GetGameObject());
    }
}

// The same nine animators are checked without a running job system, with one worker and with
// three. The results have to be the same each time.
TEST_F(StateMachineBehaviourTest, HumanAvatarsRetargetInJobsWithAnyNumberOfWorkers)
{
    Avatar* avatar = NewAsset<Avatar>();
    kolvex::TPoseHuman rig(avatar->GetAllocator());
    rig.skeleton->m_ID[kolvex::TPoseHuman::Node(kolvex::human::kHips)] = CRC32::ComputeText("Hips");
    avatar->SetAvatarConstant(kolvex::CreateAvatarConstant(rig.skeleton, rig.referencePose, rig.referencePose, rig.human, nullptr, -1, kolvex::xform{}, avatar->GetAllocator()), 0);
    for (int workers : {0, 1, 3})
    {
        SCOPED_TRACE(workers);
        if (workers > 0)
        {
            // The worker count is read when the job system starts, so the override has to be set
            // before it. With 0 workers the system is not started here at all.
            SetJobWorkerCountOverride(workers);
            InitJobSystem();
        }
        // Nine records make three ranges of three.
        std::vector<Transform*> hips;
        dynamic_array<AnimationPlayableOutput*> outputs(kMemTempAlloc);
        for (int i = 0; i < 9; ++i)
        {
            AnimatorComponent* animator = MakeAnimator({}, {}, {}, {true}, avatar);
            GameObject* bone = MakeGameObject("Hips", TransformOf(animator->GetGameObject()));
            bone->SetActive(true);
            animator->Refresh(false);
            hips.push_back(TransformOf(bone));
            hips.back()->SetLocalPosition(Vector3f(5, 5, 5));
            outputs.push_back(animator->GetOutput());
        }
        s_IKLayers.clear();
        // All nine outputs go through one call, where Update would take the animators one at a
        // time. That is what gives the work enough records to be split into ranges.
        ProcessAnimatorOutputs(outputs, true, true, false, 0.1f);
        EXPECT_EQ(9u, s_IKLayers.size()) << "one IK pass each";
        for (Transform* bone : hips)
            EXPECT_LT(Magnitude(bone->GetLocalPosition()), 0.25f);
        // The parent of each bone is its hero, so this removes the animators. They go before the
        // job system is shut down.
        for (Transform* bone : hips)
            DestroyGameObject(bone->GetParent()->GetGameObject());
        if (workers > 0)
        {
            ShutdownJobSystem();
            CleanupJobSystem();
            // Puts the override back to -1, so the next round or another test does not inherit
            // this worker count.
            SetJobWorkerCountOverride(-1);
        }
    }
}

TEST_F(StateMachineBehaviourTest, AnotherControllerPlayableFeedingTheAnimatorCallsItsBehavioursThroughIt)
{
    NovaBehaviour* sounds = NewBehaviour(m_SoundsClass);
    AnimatorComponent* animator = MakeAnimator({sounds}, {0}, {});
    RuntimeAnimatorController* controller = animator->m_Controller.Get();
    ASSERT_NE(nullptr, controller);
    // Lives on the stack and is passed by address, so it has to stay in scope while the extra
    // playable uses it.
    RuntimeAnimatorControllerSource source(controller);
    // A separate graph keeps the extra playable apart from the animator's own, so it outlives the
    // animator when that is destroyed below.
    const HPlayableGraph graph = GetPlayableGraphManager().CreateGraph("Extra");
    AnimatorControllerPlayable* extra = CreateAnimationPlayable<AnimatorControllerPlayable>(*graph.Resolve());
    extra->SetAnimatorController(&source);
    AnimationPlayableOutput* output = AnimationPlayableOutput::Create(*graph.Resolve(), "Extra");
    output->SetSourcePlayable(extra);
    EXPECT_EQ(nullptr, extra->GetBehaviourHost()) << "no animator yet";

    output->SetTarget(animator);
    ASSERT_NE(nullptr, extra->GetBehaviourHost());
    EXPECT_NE(animator->GetControllerPlayable()->GetBehaviourHost(), extra->GetBehaviourHost()) << "a host of its own";
    s_Calls.clear();
    extra->GetBehaviourHost()->SetLayer(0);
    // The extra playable runs the same controller, and the behaviour is shared between animators,
    // so the call reaches the very object made above and not a copy.
    extra->GetBehaviourHost()->OnStateMachineEnter(kLocomotionPath);
    ASSERT_EQ(1u, s_Calls.size());
    EXPECT_EQ("OnStateMachineEnter", s_Calls[0].method);

    output->SetTarget(nullptr);
    EXPECT_EQ(nullptr, extra->GetBehaviourHost()) << "it no longer feeds the animator";
    // Connected again so that the animator is still the target when it is destroyed, which checks
    // the other way a host can be lost.
    output->SetTarget(animator);
    ASSERT_NE(nullptr, extra->GetBehaviourHost());
    DestroyGameObject(animator->GetGameObject());
    EXPECT_EQ(nullptr, extra->GetBehaviourHost()) << "the animator's going takes its host along";
    // This graph was made by the test and does not go with the animator, so the test destroys it.
    GetPlayableGraphManager().DestroyGraph(graph);
}

TEST_F(StateMachineBehaviourTest, TheControllerPlayableMarksItsFirstAndLaterStateMachinePasses)
{
    AnimatorComponent* animator = MakeAnimator({}, {}, {});
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    ASSERT_NE(nullptr, playable);
    ASSERT_NE(nullptr, playable->GetControllerMemory());
    EXPECT_EQ(0, playable->GetEvaluationMarker()) << "never evaluated";
    const dynamic_array<AnimationPlayableOutput*> outputs = animator->GetOutputs().GetOutputs();
    // The marker is 0 before any state-machine pass, 1 after the first and 2 after every later
    // one. It does not count on: the fifth pass leaves it at 2. Evaluation passes leave it as it
    // is, before the first step as well as after it.
    const struct
    {
        bool statePass;
        int32_t marker;
    } passes[] = {{false, 0}, {true, 1}, {false, 1}, {true, 2}, {true, 2}};
    for (const auto& pass : passes)
    {
        // The flags are opposites, so each round runs either the state machines or the evaluation,
        // never both, and a change of the marker can be put down to one of them.
        ProcessAnimatorOutputs(outputs, pass.statePass, !pass.statePass, false, 0.1f);
        EXPECT_EQ(pass.marker, playable->GetEvaluationMarker()) << (pass.statePass ? "a state-machine pass" : "an evaluation pass");
    }
    // A manual update is a frame of its own: it marks the step before its passes.
    AnimatorComponent* manual = MakeAnimator({}, {}, {});
    manual->Update(0.1f);
    EXPECT_EQ(2, manual->GetControllerPlayable()->GetEvaluationMarker());
}

TEST_F(StateMachineBehaviourTest, AParameterACurveDrivesFollowsTheCurveAndGetsItsBoundValueBackBeforeARebind)
{
    // Set before MakeAnimator, because both the controller's parameter list and the clips' curves
    // are decided from it while they are built.
    m_WithSpeedCurve = true;
    AnimatorComponent* animator = MakeAnimator({}, {}, {});
    ASSERT_TRUE(animator->IsInitialized());
    float speed = 0.0f;
    EXPECT_EQ(1, animator->GetFloat(kSpeed, speed));
    EXPECT_EQ(0.5f, speed) << "the controller's default before any frame";
    animator->Update(0.25f);
    animator->Update(0.25f);
    animator->GetFloat(kSpeed, speed);
    // The default of 0.5 lies outside the curve's range of 1 to 3, so a value between those bounds
    // can only have come from the clip.
    EXPECT_GT(speed, 1.0f) << "the clip's curve drives it";
    EXPECT_LT(speed, 3.0f);
    const float driven = speed;
    // The refusal comes back as the code 16, where a successful read gives 1. The reads after it
    // confirm that 9 was not stored either.
    EXPECT_EQ(16, animator->SetFloat(kSpeed, 9.0f)) << "a curve-driven parameter refuses a script's value";
    animator->GetFloat(kSpeed, speed);
    EXPECT_EQ(driven, speed);
    // Before binding again the parameter goes back to the value it was bound with.
    animator->WriteDefaults();
    animator->GetFloat(kSpeed, speed);
    EXPECT_EQ(0.5f, speed);
}

TEST_F(StateMachineBehaviourTest, ChangedOverrideClipsPlayInTheRunningStateWithItsTime)
{
    AnimatorComponent* animator = MakeAnimator({}, {}, {});
    ASSERT_TRUE(animator->IsInitialized());
    auto* base = static_cast<AnimatorController*>(animator->m_Controller.Get());
    Transform* child = TransformOf(animator->GetGameObject())->GetChild(0);
    // Makes a clip with the same place and x at both keys, so "B" stays put whatever the time. The
    // position then tells which clip is playing, without regard to how far it has run.
    auto heldAt = [this](float x) {
        AnimationClip* held = NewAsset<AnimationClip>();
        AnimationCurveVec3 still;
        still.AddKey(AnimationCurveVec3::Keyframe(0, Vector3f(x, 0, 0)));
        still.AddKey(AnimationCurveVec3::Keyframe(1, Vector3f(x, 0, 0)));
        held->AddPositionCurve(still, core::string("B"));
        held->EnsureMuscleClip();
        return held;
    };
    AnimatorOverrideController* over = NewAsset<AnimatorOverrideController>();
    over->SetName("Held");
    over->m_Controller = base;
    // Replaces clip 1, the one "Run" plays. The entry is keyed by the base controller's own clip,
    // so the base itself is left unchanged.
    over->m_Clips.push_back(AnimationClipOverride{base->m_AnimationClips[1], PPtr<AnimationClip>(heldAt(5))});
    over->OnLoaded(0);
    ASSERT_TRUE(animator->SetController(over));
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    ASSERT_NE(nullptr, playable);
    // Jumps straight to "Run" a quarter into its clip. The time is then clearly not zero, and a
    // restart of the state would be noticed.
    ASSERT_TRUE(playable->GotoState(0, kRunPath, 0.25f));
    animator->Update(0.1f);
    animator->Update(0.1f);
    EXPECT_NEAR(5.0f, child->GetLocalPosition().x, 1e-4f);
    AnimatorStateInfo before;
    ASSERT_TRUE(playable->GetAnimatorStateInfo(0, true, before));

    // The override now names another clip; its users hear that its clips changed.
    over->m_Clips[0].m_OverrideClip = heldAt(7);
    // The override data is rebuilt from the changed entry before the users are told, so they read
    // the new clip when the message reaches them.
    over->ClearOverrideData();
    over->BuildOverrideData();
    over->NotifyUsers(GetDidModifyOverrideClipMessage());
    EXPECT_EQ(playable, animator->GetControllerPlayable()) << "the running playable stays";
    AnimatorStateInfo after;
    ASSERT_TRUE(playable->GetAnimatorStateInfo(0, true, after));
    EXPECT_EQ(int32_t(kRunPath), after.fullPathHash);
    // No update has run in between, so the times must be exactly equal: swapping the clip may not
    // move or restart the state.
    EXPECT_EQ(before.normalizedTime, after.normalizedTime);
    animator->Update(0.1f);
    EXPECT_NEAR(7.0f, child->GetLocalPosition().x, 1e-4f) << "the new override clip plays in the running state";
}

TEST_F(StateMachineBehaviourTest, AControllerOverTheSameStateMachineTakesOverTheRunningStates)
{
    // Each new controller, assigned while "Run" plays at a quarter past its start: one over
    // the same state machine keeps the state and its time and plays its own clips; another
    // state machine starts again from "Idle".
    enum class Next
    {
        kOverride,
        kBaseAgain,
        kOtherController,
    };
    for (Next next : {Next::kOverride, Next::kBaseAgain, Next::kOtherController})
    {
        SCOPED_TRACE(int(next));
        AnimatorComponent* animator = MakeAnimator({}, {}, {});
        ASSERT_TRUE(animator->IsInitialized());
        auto* base = static_cast<AnimatorController*>(animator->m_Controller.Get());
        Transform* child = TransformOf(animator->GetGameObject())->GetChild(0);
        // Holds "B" at x = 5 in place of "Run"'s clip.
        AnimationClip* held = NewAsset<AnimationClip>();
        AnimationCurveVec3 still;
        still.AddKey(AnimationCurveVec3::Keyframe(0, Vector3f(5, 0, 0)));
        still.AddKey(AnimationCurveVec3::Keyframe(1, Vector3f(5, 0, 0)));
        held->AddPositionCurve(still, core::string("B"));
        held->EnsureMuscleClip();
        AnimatorOverrideController* over = NewAsset<AnimatorOverrideController>();
        over->SetName("Held");
        over->m_Controller = base;
        over->m_Clips.push_back(AnimationClipOverride{base->m_AnimationClips[1], PPtr<AnimationClip>(held)});
        over->OnLoaded(0);
        // This case starts on the override and goes back to its base, the reverse of kOverride, so
        // both directions of the change are covered.
        if (next == Next::kBaseAgain)
        {
            ASSERT_TRUE(animator->SetController(over));
        }

        AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
        ASSERT_NE(nullptr, playable);
        ASSERT_TRUE(playable->GotoState(0, kRunPath, 0.25f));
        animator->Update(0.1f);
        animator->Update(0.1f);
        AnimatorStateInfo before;
        ASSERT_TRUE(playable->GetAnimatorStateInfo(0, true, before));
        ASSERT_EQ(int32_t(kRunPath), before.fullPathHash);
        // The state was started at 0.25, so this makes sure that time has really passed before the
        // controller is changed.
        ASSERT_GT(before.normalizedTime, 0.3f);

        RuntimeAnimatorController* assigned = base;
        if (next == Next::kOverride)
            assigned = over;
        else if (next == Next::kOtherController)
        {
            AnimatorController* other = NewAsset<AnimatorController>();
            other->SetName("Other");
            AnimatorController* scratch = NewAsset<AnimatorController>();
            // Built anew with the same states and paths, and given the base's clips below. It is
            // still another state machine: equal contents are not enough for the running states to
            // be kept.
            ASSERT_TRUE(LoadControllerConstant(*other, *scratch, *BuildStateMachine()));
            other->m_AnimationClips = base->m_AnimationClips;
            other->OnLoaded(0);
            assigned = other;
        }
        ASSERT_TRUE(animator->SetController(assigned));
        EXPECT_EQ(assigned->GetInstanceID(), animator->m_Controller.GetInstanceID());
        ASSERT_TRUE(animator->IsInitialized());
        // Asked for again, because the playable fetched before may be used further only if the
        // controller change kept it.
        AnimatorControllerPlayable* now = animator->GetControllerPlayable();
        ASSERT_NE(nullptr, now);
        AnimatorStateInfo after;
        ASSERT_TRUE(now->GetAnimatorStateInfo(0, true, after));
        if (next == Next::kOtherController)
        {
            EXPECT_EQ(int32_t(kIdlePath), after.fullPathHash) << "another state machine starts from its defaults";
            EXPECT_EQ(0.0f, after.normalizedTime);
            // The remaining checks are about a state carried over, which does not apply to a
            // machine that has started again.
            continue;
        }
        EXPECT_EQ(playable, now) << "the running playable stays";
        EXPECT_EQ(int32_t(kRunPath), after.fullPathHash);
        EXPECT_EQ(before.normalizedTime, after.normalizedTime);

        animator->Update(0.1f);
        ASSERT_TRUE(now->GetAnimatorStateInfo(0, true, after));
        EXPECT_EQ(int32_t(kRunPath), after.fullPathHash);
        // The clips last one second, so a step of 0.1 adds 0.1 to the normalized time. The state
        // goes on from where it was, with no step lost or played twice by the change.
        EXPECT_NEAR(before.normalizedTime + 0.1f, after.normalizedTime, 1e-4f);
        if (next == Next::kOverride)
            EXPECT_NEAR(5.0f, child->GetLocalPosition().x, 1e-4f) << "the override's clip plays in the running state";
        else
            EXPECT_LT(child->GetLocalPosition().x, 2.0f) << "the base's own clip plays again";
    }
}
