/*
 * Advances one animation state machine by a step: it times the current state, looks for a jump
 * request or a transition to take, and blends toward the next state until that state becomes the
 * current one. The short-lived Stepper does this work over a read-only constant and input, and
 * what must last between steps lives in StateMachineMemory, so the same memory has to come back on
 * the next call. Motion sets receive the results in two slots, 0 for the current state and 1 for
 * the next. The free functions around it create and destroy the records, find states and blend
 * trees, and test single transitions. StartStateMachine only activates and times the current
 * state, while StepStateMachine runs the whole sequence.
 */
#include "Runtime/Animation/Controller/StateMachine.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <new>

namespace kolvex
{
namespace animation
{
namespace
{
// Stands for the duration of a state that does not move. Dividing a finite time by it gives 0, so
// carried time adds nothing to such a state; multiplying by it has to be guarded with isinf, as
// TryTransitions and AdvanceTransition do.
constexpr float kInfiniteDuration = std::numeric_limits<float>::infinity();

// Gives null both for an index past the array and for an empty slot, so one null test by the
// caller covers a bad default state, a stale index and a missing record.
const StateConstant* StateAt(const StateMachineConstant& constant, uint32_t index)
{
    return index < constant.m_StateConstantArray.m_Count ? constant.m_StateConstantArray[index].Get() : nullptr;
}

// Finds the description of a parameter, not its value: the result's m_Type says which value array
// applies and its m_Index where to look in it. Callers still have to check both before reading.
const ValueConstant* FindParameter(const BlendTreeParameters& parameters, uint32_t id)
{
    // Parameter IDs are name hashes; 0 stands for "no parameter" in the state records.
    if (id == 0 || parameters.m_Constants == nullptr || parameters.m_Values == nullptr)
        return nullptr;
    const int32_t found = FindValueIndex(*parameters.m_Constants, id);
    return found < 0 ? nullptr : &parameters.m_Constants->m_ValueArray[uint32_t(found)];
}

// Triggers are stored among the bool values, so both types are accepted here. On failure the
// output is left as it was, which lets TimeState preload it with the state's own constant and
// ignore the result.
bool ReadBoolParameter(const BlendTreeParameters& parameters, uint32_t id, bool& value)
{
    const ValueConstant* parameter = FindParameter(parameters, id);
    if (parameter == nullptr || (parameter->m_Type != kBoolType && parameter->m_Type != kTriggerType) ||
        parameter->m_Index >= parameters.m_Values->m_BoolValues.m_Count)
        return false;
    value = parameters.m_Values->m_BoolValues[parameter->m_Index];
    return true;
}

// ID 0 returns before anything is written, so a state without a parameter keeps the default the
// caller put in value.
bool ReadStateFloat(const BlendTreeParameters& parameters, uint32_t id, float& value)
{
    return id != 0 && ReadFloatParameter(parameters, id, value);
}

// All conditions must hold, and an empty list holds. Without parameter tables nothing can be
// tested, so only an empty list passes. A null condition counts as failed, which keeps a damaged
// record from opening a transition.
bool ConditionsHold(const CountedArray<OffsetPtr<ConditionConstant>>& conditions, const BlendTreeParameters& parameters)
{
    if (parameters.m_Constants == nullptr || parameters.m_Values == nullptr)
        return conditions.m_Count == 0;
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
    {
        if (condition.IsNull() || !TestCondition(*condition, *parameters.m_Constants, *parameters.m_Values))
            return false;
    }
    return true;
}

// Names where a transition was found: the list shared by the whole machine, the current state's
// own list, or the list of the state being entered. TryLists arranges these values into the order
// in which interruptions are tried.
enum TransitionList : uint8_t
{
    kAnyStateList,
    kSourceList,
    kDestinationList,
};

// One step's working state: the records it reads and writes.
class Stepper
{
public:
    // m_Request refers to the caller's request when there is one, so TimeState and TryTransitions
    // write their changes back to it. Otherwise it refers to m_OwnRequest, which lives only as
    // long as this object; that is enough for a list transition, whose request is written and used
    // up in the same step.
    Stepper(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
            StateMachineWorkspace& workspace)
        : m_Constant(constant), m_Input(input), m_Output(output), m_Memory(memory), m_Workspace(workspace),
          m_Request(input.m_Request != nullptr ? *input.m_Request : m_OwnRequest)
    {
        // The sets the output points at, up to the first one missing.
        const uint32_t count = output.m_MotionSets == nullptr ? 0 : output.m_MotionSetCount < memory.m_SynchronizedLayerCount ? output.m_MotionSetCount : memory.m_SynchronizedLayerCount;
        // Counting stops at the first null, so a set behind a gap is ignored: with sets A, null, C
        // the count is 1. Every later loop relies on this and uses MotionSet(i) without a null
        // test.
        while (m_SetCount < count && output.m_MotionSets[m_SetCount] != nullptr)
            ++m_SetCount;
    }

    void Start();
    void Step();

private:
    uint32_t MotionSetCount() const { return m_SetCount; }
    // Null when the machine was created with no synchronized layers, so each user tests it before
    // indexing.
    float* AutoWeights() const { return m_Memory.m_SynchronizedLayerAutoWeightArray.Get(); }
    StateMachineMotionSet* MotionSet(uint32_t i) const { return m_Output.m_MotionSets[i]; }
    bool HostValid() const { return m_Input.m_Host == nullptr || m_Input.m_Host->IsAnimatorValid(); }

    void ActivateMotions(uint32_t stateIndex, int slot);
    void UpdateAutoWeightsFromCurrent();
    // Times the current (slot 0) or next (slot 1) state; returns its normalized advance.
    float TimeState(int slot, bool jumpBegan);
    // State durations are built from the absolute speed and carry no direction; this gives the
    // direction back as 1 or -1. A zero product counts as forward.
    float SpeedSign(float speedModifier) const { return m_Input.m_Speed * speedModifier < 0 ? -1.0f : 1.0f; }
    const TransitionConstant* RunningTransition() const;
    // Tries one list; true when it took a transition. `limit` bounds how many of its
    // transitions are tried.
    bool TryTransitions(const CountedArray<OffsetPtr<TransitionConstant>>& list, int32_t owner, const TransitionTiming& timing, uint32_t limit);
    // Follows selector states until a real state is reached. The result 0 is also the fallback, so
    // a caller that must know whether the host went away has to look at m_Stopped.
    uint32_t ResolveDestination(uint32_t destination);
    void MarkTriggers(const CountedArray<OffsetPtr<ConditionConstant>>& conditions);
    // False when the behaviour host reported the animator gone.
    bool TryLists(bool& taken);
    void AdvanceTransition(bool takenFromList, bool jumpBegan);

    const StateMachineConstant& m_Constant;
    const StateMachineInput& m_Input;
    StateMachineOutput& m_Output;
    StateMachineMemory& m_Memory;
    StateMachineWorkspace& m_Workspace;
    StateMachineRequest m_OwnRequest;
    StateMachineRequest& m_Request;
    // The current state's time before this step.
    float m_CurrentTimeBefore = 0;
    // The members initialized in the constructor's list come before this one; the count is then
    // raised in the constructor body and stays fixed for the whole step.
    uint32_t m_SetCount = 0;
    // Time past the exit point, as a fraction of the source state's duration. TryTransitions sets
    // it and AdvanceTransition uses it in place of the step's own time.
    float m_CarriedThisStep = 0;
    // Set when the host reports itself invalid inside a selector callback. It is needed because
    // ResolveDestination returns 0 in that case, which is also a valid state index.
    bool m_Stopped = false;
};

// Hands each motion set its own blend tree for the state. The tree may be null when the state has
// none for that set, and the set is still told about the state.
void Stepper::ActivateMotions(uint32_t stateIndex, int slot)
{
    const StateConstant* state = StateAt(m_Constant, stateIndex);
    if (state == nullptr)
        return;
    for (uint32_t i = 0; i < MotionSetCount(); ++i)
        MotionSet(i)->ActivateState(slot, FindStateBlendTree(*state, i), *state, stateIndex);
}

// Starts each weight at 1 or 0 from the current slot alone. AdvanceTransition later changes it for
// sets where only one side of the blend has motion, so this has to run before it in a step.
void Stepper::UpdateAutoWeightsFromCurrent()
{
    float* weights = AutoWeights();
    for (uint32_t i = 0; i < MotionSetCount() && weights != nullptr; ++i)
        weights[i] = CountActiveMotions(m_Output, m_Memory, i, true) > 0 ? 1.0f : 0.0f;
}

// Works in a fixed order: mirror and offset, blended length, speed, duration, and then the new
// time. The references chosen at the top make the same code write either the current or the next
// state's fields in memory, so the slot must match the state meant.
float Stepper::TimeState(int slot, bool jumpBegan)
{
    const bool current = slot == 0;
    const uint32_t index = current ? m_Memory.m_CurrentStateIndex : m_Memory.m_NextStateIndex;
    float& previousTime = current ? m_Memory.m_CurrentStatePreviousTime : m_Memory.m_NextStatePreviousTime;
    float& duration = current ? m_Memory.m_CurrentStateDuration : m_Memory.m_NextStateDuration;
    float& speedModifier = current ? m_Memory.m_CurrentStateSpeedModifier : m_Memory.m_NextStateSpeedModifier;
    const StateConstant* state = StateAt(m_Constant, index);
    if (state == nullptr)
        return 0;
    const BlendTreeParameters& parameters = m_Input.m_Parameters;

    bool mirror = state->m_Mirror;
    ReadBoolParameter(parameters, state->m_MirrorParamID, mirror);
    float cycleOffset = state->m_CycleOffset;
    ReadStateFloat(parameters, state->m_CycleOffsetParamID, cycleOffset);
    // The offset may come from a parameter, so it is limited to the range 0 to 1 here.
    cycleOffset = cycleOffset < 0 ? 0 : cycleOffset > 1 ? 1 : cycleOffset;

    // The length: each set's weighted clip length, under the sets above it.
    const uint32_t sets = MotionSetCount() < m_Workspace.m_MotionSetCount ? MotionSetCount() : m_Workspace.m_MotionSetCount;
    float length = 0;
    for (uint32_t i = 0; i < sets; ++i)
    {
        const BlendTreeConstant* tree = FindStateBlendTree(*state, i);
        StateMachineMotionSetWorkspace& scratch = m_Workspace.m_MotionSets[i];
        if (tree == nullptr || scratch.m_Leaves == nullptr || scratch.m_Tree == nullptr)
            continue;
        EvaluateBlendTree(*tree, parameters, *scratch.m_Tree, *scratch.m_Leaves, m_Input.m_Clips);
        MotionSet(i)->ApplyLeaves(slot, *scratch.m_Leaves, mirror, cycleOffset);
        // A set counts by its weight times what the sets above it leave over. With weights 1 and
        // 0.25 and lengths 2 and 4, the first gives 2 * 0.75 = 1.5, the second 0.25 * 4 = 1, and
        // the state's length is 2.5. Without a weight array every set counts as 1.
        float share = (m_Input.m_MotionSetWeights != nullptr ? m_Input.m_MotionSetWeights[i] : 1.0f) * scratch.m_Leaves->m_Length;
        for (uint32_t above = i + 1; above < sets; ++above)
        {
            // A higher set takes its share only if this state has a tree for it; otherwise it
            // covers nothing and the lower set keeps its full part.
            if (FindStateBlendTree(*state, above) != nullptr)
                share *= 1 - (m_Input.m_MotionSetWeights != nullptr ? m_Input.m_MotionSetWeights[above] : 1.0f);
        }
        length += share;
    }
    // The length is a divisor below. A state with no clips, or one whose length came out infinite
    // or NaN, is timed as if it lasted 1.
    if (!(length != 0) || !std::isfinite(length))
        length = 1;
    if (!current)
        m_Memory.m_NextStateBaseDuration = length;

    float parameterSpeed = 1;
    ReadStateFloat(parameters, state->m_SpeedParamID, parameterSpeed);
    speedModifier = parameterSpeed;
    // A speed that is not a finite number (a NaN parameter, an overflow) stops the state for
    // the frame, and so does a step of no finite length: a NaN time would stay for good, and
    // no exit time would be passed again.
    float speed = m_Input.m_Speed * parameterSpeed * std::fabs(state->m_Speed);
    if (!std::isfinite(speed))
        speed = 0;
    // The duration takes in the speed: a length of 2 at speed 0.5 lasts 4, and a delta time of 0.1
    // then advances the normalized time by 0.5 * 0.1 / 2 = 0.025. The duration is never negative;
    // only the advance keeps the sign.
    duration = speed == 0 ? kInfiniteDuration : length / std::fabs(speed);
    float advance = speed * m_Input.m_DeltaTime / length;
    if (!std::isfinite(advance))
        advance = 0;

    float time;
    // A pending request without a state ID applies to whichever state is timed next. That is the
    // current state if it was pending when the step began, or the next state when TryTransitions
    // has just written it. Clearing the flag keeps it from being applied twice.
    if (m_Memory.m_JumpPending && m_Request.m_StateID == 0)
    {
        // An exit passed in reverse yields a negative carried time. Only its size is kept, and the
        // sign comes from the speed of the state being timed, so the time left over moves that
        // state in its own direction.
        const float carried = speed < 0 ? -std::fabs(m_Request.m_CarriedTime) : std::fabs(m_Request.m_CarriedTime);
        time = m_Request.m_NormalizedTime + carried / duration;
        m_Memory.m_JumpPending = false;
        m_Request.m_CarriedTime = 0;
        // The position before the step is made up by stepping back from the new time, so the sets
        // see a normal advance and not a leap from the state's old time.
        previousTime = time - advance;
    }
    else if (jumpBegan)
    {
        // For a jump, Step has already put the requested start into m_NextStatePreviousTime, so
        // only the carried time is added. Clearing the carried time keeps a later request from
        // adding it again.
        time = m_Memory.m_NextStatePreviousTime + m_Request.m_CarriedTime / duration;
        m_Request.m_CarriedTime = 0;
        previousTime = time - advance;
    }
    else
        time = previousTime + advance;

    MotionSetTiming timing;
    timing.m_Duration = duration;
    timing.m_SpeedModifier = speedModifier;
    timing.m_NormalizedTime = time;
    timing.m_PreviousTime = previousTime;
    timing.m_Time = time;
    // With a time parameter, m_Time takes the parameter's value while m_NormalizedTime keeps the
    // time counted here. The stored time therefore goes on advancing by speed even when the
    // parameter drives the motion.
    timing.m_DrivenByParameter = ReadStateFloat(parameters, state->m_TimeParamID, timing.m_Time);
    for (uint32_t i = 0; i < MotionSetCount(); ++i)
    {
        const int32_t code = MotionSet(i)->SetInputTime(slot, timing);
        // Values are held only for a state that does not write defaults, and not when SetInputTime
        // has answered 1.
        MotionSet(i)->SetHoldsValues(slot, !state->m_WriteDefaultValues && code != 1);
    }
    // Only an idle entry is changed, so timing the next state later in the step leaves the status
    // set for the current one.
    if (m_Output.m_Status[0] == kStateMachineStatusIdle)
        m_Output.m_Status[0] = m_Input.m_EvaluationMode == 1 ? kStateMachineStatusStarted : kStateMachineStatusTimedOffline;
    // From here on the field named previous time holds this step's time. Step saves the older
    // value first because exit times need both ends of the interval.
    previousTime = time;
    m_Output.m_IKOnFeet = m_Output.m_IKOnFeet || state->m_IKOnFeet;
    return advance;
}

// Finds the record again from two stored indices, since memory keeps no pointer to it. A source of
// -1 means the machine-wide list, and a transition index of -1 means there is no record, as after
// a jump.
const TransitionConstant* Stepper::RunningTransition() const
{
    if (!m_Memory.m_InTransition || m_Memory.m_TransitionIndex < 0)
        return nullptr;
    const CountedArray<OffsetPtr<TransitionConstant>>* list = nullptr;
    if (m_Memory.m_TransitionSourceStateIndex < 0)
        list = &m_Constant.m_AnyStateTransitionConstantArray;
    else if (const StateConstant* owner = StateAt(m_Constant, uint32_t(m_Memory.m_TransitionSourceStateIndex)))
        list = &owner->m_TransitionConstantArray;
    if (list == nullptr || uint32_t(m_Memory.m_TransitionIndex) >= list->m_Count)
        return nullptr;
    return (*list)[uint32_t(m_Memory.m_TransitionIndex)].Get();
}

// Only marks the triggers and does not clear their values. Selector conditions tested later in the
// same step therefore still see the trigger set.
void Stepper::MarkTriggers(const CountedArray<OffsetPtr<ConditionConstant>>& conditions)
{
    if (m_Input.m_TriggersToReset == nullptr)
        return;
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
    {
        if (condition.IsNull() || condition->m_ConditionMode != uint32_t(ConditionMode::IsTrue))
            continue;
        const ValueConstant* parameter = FindParameter(m_Input.m_Parameters, condition->m_EventID);
        if (parameter != nullptr && parameter->m_Type == kTriggerType && parameter->m_Index < m_Input.m_TriggerCount)
            m_Input.m_TriggersToReset[parameter->m_Index] = 1;
    }
}

// Selector indices share one number range with states and begin at kSelectorStateBase. A missing
// selector, one where no transition passes, or a final index out of range leads to state 0. The
// first passing transition decides, so the order in the array is the priority.
uint32_t Stepper::ResolveDestination(uint32_t destination)
{
    // Selectors may lead to each other; more hops than there are selectors is a loop.
    const uint32_t selectors = m_Constant.m_SelectorStateConstantArray.m_Count;
    for (uint32_t hops = 0; destination >= kSelectorStateBase; ++hops)
    {
        const uint32_t index = destination - kSelectorStateBase;
        if (index >= selectors || hops > selectors)
            return 0;
        const SelectorStateConstant* selector = m_Constant.m_SelectorStateConstantArray[index].Get();
        if (selector == nullptr)
            return 0;
        m_Output.m_EnteredSelectors |= selector->m_IsEntry ? kEnteredEntrySelector : kEnteredExitSelector;
        if (m_Input.m_Host != nullptr)
        {
            if (selector->m_IsEntry)
                m_Input.m_Host->OnStateMachineEnter(selector->m_FullPathID);
            else
                m_Input.m_Host->OnStateMachineExit(selector->m_FullPathID);
            // The callback just made may have ended the animator, so validity is checked before
            // any more of the input is used.
            if (!m_Input.m_Host->IsAnimatorValid())
            {
                m_Stopped = true;
                return 0;
            }
        }
        bool found = false;
        for (const OffsetPtr<SelectorTransitionConstant>& transition : selector->m_TransitionConstantArray)
        {
            if (transition.IsNull() || !ConditionsHold(transition->m_ConditionConstantArray, m_Input.m_Parameters))
                continue;
            MarkTriggers(transition->m_ConditionConstantArray);
            destination = transition->m_Destination;
            found = true;
            break;
        }
        if (!found)
            return 0;
    }
    return destination < m_Constant.m_StateConstantArray.m_Count ? destination : 0;
}

// Takes the first transition that passes and writes it into memory. The owner is the index of the
// state whose list this is, or -1 for the machine-wide list; RunningTransition needs it together
// with k to find the record again.
bool Stepper::TryTransitions(const CountedArray<OffsetPtr<TransitionConstant>>& list, int32_t owner, const TransitionTiming& timing, uint32_t limit)
{
    const uint32_t count = limit < list.m_Count ? limit : list.m_Count;
    for (uint32_t k = 0; k < count; ++k)
    {
        const TransitionConstant* transition = list[k].Get();
        if (transition == nullptr)
            continue;
        TransitionResult result;
        if (!EvaluateTransition(*transition, timing, result, m_Input.m_Parameters))
            continue;
        // Tested before the triggers are marked, so a transition turned down here does not use one
        // up. The test applies only while no transition is running.
        if (!transition->m_CanTransitionToSelf && !m_Memory.m_InTransition && transition->m_DestinationState == m_Memory.m_CurrentStateIndex)
            continue;
        MarkTriggers(transition->m_ConditionConstantArray);

        m_Memory.m_InTransition = true;
        m_Memory.m_TransitionType = kTransitionFromList;
        m_Memory.m_NextStateIndex = ResolveDestination(transition->m_DestinationState);
        if (m_Stopped)
            return true;
        m_Memory.m_TransitionIndex = int32_t(k);
        m_Memory.m_TransitionSourceStateIndex = owner;
        m_Memory.m_TransitionDuration = transition->m_TransitionDuration;
        m_Memory.m_TransitionOffset = transition->m_TransitionOffset;
        m_Memory.m_TransitionTime = 0;
        m_Memory.m_TransitionStartTime = transition->m_HasExitTime ? transition->m_ExitTime : timing.m_Time;
        // Together with the zero state ID below, this tells TimeState to start the next state from
        // the request written here. It works because AdvanceTransition times slot 1 later in the
        // same step.
        m_Memory.m_JumpPending = true;
        m_Memory.m_TransitionFixedDuration = transition->m_HasFixedDuration;
        m_Request.m_StateID = 0;
        m_Request.m_NormalizedTime = transition->m_TransitionOffset;
        // Turns the carried fraction into time, since the next state has a different duration.
        // Carrying 0.1 of a state lasting 2 gives 0.2, which is 0.05 of a next state lasting 4. A
        // stopped source has an infinite duration, so 0 is used instead of an infinite or NaN
        // product.
        m_Request.m_CarriedTime = std::isinf(m_Memory.m_CurrentStateDuration) ? 0 : result.m_CarriedTime * m_Memory.m_CurrentStateDuration;
        m_CarriedThisStep = result.m_CarriedTime;
        m_Output.m_Status[1] = kStateMachineStatusStarted;
        return true;
    }
    return false;
}

// Builds the order of lists, shortens it for ordered interruption, then tries the lists until one
// gives a transition. A false result means the host is gone and Step must end; finding no
// transition is still true, with taken left false.
bool Stepper::TryLists(bool& taken)
{
    taken = false;
    TransitionList order[3];
    uint32_t listCount = 0;
    const TransitionConstant* running = RunningTransition();
    if (!m_Memory.m_InTransition)
    {
        order[listCount++] = kAnyStateList;
        order[listCount++] = kSourceList;
    }
    else
    {
        // A running transition without a record (one begun by a jump) cannot be interrupted.
        switch (running != nullptr ? running->m_InterruptionSource : 0)
        {
            case 1: order[0] = kAnyStateList, order[1] = kSourceList, listCount = 2; break;
            case 2: order[0] = kAnyStateList, order[1] = kDestinationList, listCount = 2; break;
            case 3: order[0] = kAnyStateList, order[1] = kSourceList, order[2] = kDestinationList, listCount = 3; break;
            case 4: order[0] = kAnyStateList, order[1] = kDestinationList, order[2] = kSourceList, listCount = 3; break;
            default: listCount = 0; break;
        }
    }

    // Ordered interruption: nothing after the running transition's own list, and in it
    // only the transitions before the running one.
    int32_t ownerPosition = -1;
    bool limitOwner = false;
    if (running != nullptr && running->m_OrderedInterruption)
    {
        const int32_t owner = m_Memory.m_TransitionSourceStateIndex;
        // An owner that is neither the machine-wide list nor the current state means the running
        // transition was itself taken from a destination's list.
        const TransitionList ownerList = owner < 0 ? kAnyStateList : uint32_t(owner) == m_Memory.m_CurrentStateIndex ? kSourceList : kDestinationList;
        for (uint32_t i = 0; i < listCount; ++i)
        {
            if (order[i] == ownerList)
                ownerPosition = int32_t(i);
        }
        // The index limit holds only for the machine-wide and source lists. For a destination list
        // the running index belongs to another state's list, so all of its entries are tried.
        limitOwner = ownerList != kDestinationList;
    }
    // If the owner's list is not in the order at all, the order stays whole.
    if (ownerPosition >= 0)
        listCount = uint32_t(ownerPosition) + 1;

    // TimeState has already run, so the stored time is the end of this step and
    // m_CurrentTimeBefore its start. With a frozen source both are equal, and since the start of
    // the interval is excluded, no exit time fires.
    const TransitionTiming currentTiming{m_Memory.m_CurrentStatePreviousTime, m_CurrentTimeBefore, m_Memory.m_CurrentStateSpeedModifier};
    // The next state has not been timed yet in this step, so the start of its interval is worked
    // out backwards. At time 0.5 with duration 2, forward play and a delta of 0.1, the interval is
    // 0.45 to 0.5. Stopped or never timed states get an empty interval.
    float nextAdvance = std::isinf(m_Memory.m_NextStateDuration) || m_Memory.m_NextStateDuration == 0
                            ? 0.0f
                            : SpeedSign(m_Memory.m_NextStateSpeedModifier) * m_Input.m_DeltaTime / m_Memory.m_NextStateDuration;
    if (!std::isfinite(nextAdvance))
        nextAdvance = 0;
    const TransitionTiming nextTiming{m_Memory.m_NextStatePreviousTime, m_Memory.m_NextStatePreviousTime - nextAdvance, m_Memory.m_NextStateSpeedModifier};

    for (uint32_t i = 0; i < listCount && !taken; ++i)
    {
        const bool ownersList = int32_t(i) == ownerPosition;
        // With the running transition at index 2, only entries 0 and 1 may interrupt it. At index
        // 0 the limit is 0 and nothing in that list is tried.
        const uint32_t limit = ownersList && limitOwner ? uint32_t(m_Memory.m_TransitionIndex) : UINT32_MAX;
        switch (order[i])
        {
            case kAnyStateList: taken = TryTransitions(m_Constant.m_AnyStateTransitionConstantArray, -1, currentTiming, limit); break;
            case kSourceList:
                if (const StateConstant* source = StateAt(m_Constant, m_Memory.m_CurrentStateIndex))
                    taken = TryTransitions(source->m_TransitionConstantArray, int32_t(m_Memory.m_CurrentStateIndex), currentTiming, limit);
                break;
            case kDestinationList:
                if (const StateConstant* destination = StateAt(m_Constant, m_Memory.m_NextStateIndex))
                    taken = TryTransitions(destination->m_TransitionConstantArray, int32_t(m_Memory.m_NextStateIndex), nextTiming, limit);
                break;
        }
        if (m_Stopped || !HostValid())
            return false;
    }
    return true;
}
// Moves the transition on, times the next state, sets the blend weights and, at the end, makes the
// next state current. m_TransitionTime is a fraction of the transition, where 1 means done, not a
// time in seconds.
void Stepper::AdvanceTransition(bool takenFromList, bool jumpBegan)
{
    if (takenFromList || jumpBegan || m_Memory.m_ActivateAlways)
        ActivateMotions(m_Memory.m_NextStateIndex, 1);
    const TransitionConstant* running = RunningTransition();
    // A jump leaves no record to look up, so its fixed duration is known only from the flag in
    // memory.
    const bool fixed = m_Memory.m_TransitionFixedDuration || (running != nullptr && running->m_HasFixedDuration);
    const float currentDuration = m_Memory.m_CurrentStateDuration;
    float step = 0;
    float carry = 0;
    // In the step that takes it, a list transition advances only by the time past its exit point;
    // without an exit time that is 0. For example, 0.1 carried from a state lasting 2 is 0.2 of
    // fixed time, or 0.4 of a transition lasting 0.5.
    if (takenFromList)
        carry = fixed ? m_CarriedThisStep * (std::isinf(currentDuration) ? 1.0f : currentDuration) : m_CarriedThisStep;
    else
        step = m_Input.m_DeltaTime * m_Input.m_Speed / (fixed ? 1.0f : currentDuration == 0 ? 1.0f : currentDuration);
    if (!std::isfinite(step))
        step = 0;
    // A zero duration cannot be divided by; adding 1 completes the transition in this same step
    // when it began at 0.
    if (m_Memory.m_TransitionDuration == 0)
        m_Memory.m_TransitionTime += 1;
    else
        m_Memory.m_TransitionTime += (step + carry) / m_Memory.m_TransitionDuration;

    TimeState(1, jumpBegan);

    float w = m_Memory.m_TransitionTime;
    w = w < 0 ? 0 : w > 1 ? 1 : w;
    float* autoWeights = AutoWeights();
    for (uint32_t i = 0; i < MotionSetCount(); ++i)
    {
        StateMachineMotionSet& set = *MotionSet(i);
        const bool next = set.CountWeightedClips(1) > 0;
        // A frozen pose counts as a source even though its clips are no longer timed, so every set
        // blends away from it.
        const bool current = m_Memory.m_InterruptionFrozen || (set.HasSource() && set.CountWeightedClips(0) > 0);
        float autoWeight = autoWeights != nullptr ? autoWeights[i] : 0.0f;
        // With motion on both sides the inputs are mixed, for example 0.7 and 0.3 at w = 0.3, and
        // the auto weight from UpdateAutoWeightsFromCurrent is kept.
        if (next && current)
            set.SetInputWeights(1 - w, w);
        else if (next)
        {
            // Nothing to blend from: the next motion gets full input weight and the fade moves to
            // the auto weight, which is 0.3 at w = 0.3.
            set.SetInputWeights(0, 1);
            autoWeight = w;
        }
        else if (current)
        {
            // The mirror case: the current motion keeps full input weight and the auto weight
            // falls, to 0.7 at w = 0.3.
            set.SetInputWeights(1, 0);
            autoWeight = 1 - w;
        }
        else
        {
            set.SetInputWeights(1 - w, w);
            autoWeight = 0;
        }
        if (autoWeights != nullptr)
            autoWeights[i] = autoWeight;
    }

    if (m_Memory.m_TransitionTime < 1)
        return;
    m_Output.m_TransitionCompletedThisStep = true;
    m_Output.m_Status[0] = kStateMachineStatusCompleted;
    // The old current state has to be copied to the exit fields before the next lines overwrite
    // it.
    m_Memory.m_ExitStateIndex = m_Memory.m_CurrentStateIndex;
    m_Memory.m_ExitStatePreviousTime = m_Memory.m_CurrentStatePreviousTime;
    m_Memory.m_ExitStateDuration = m_Memory.m_CurrentStateDuration;
    m_Memory.m_ExitStateSpeedModifier = m_Memory.m_CurrentStateSpeedModifier;
    m_Memory.m_CurrentStateIndex = m_Memory.m_NextStateIndex;
    m_Memory.m_CurrentStatePreviousTime = m_Memory.m_NextStatePreviousTime;
    m_Memory.m_CurrentStateDuration = m_Memory.m_NextStateDuration;
    m_Memory.m_CurrentStateSpeedModifier = m_Memory.m_NextStateSpeedModifier;
    m_Memory.m_InTransition = false;
    m_Memory.m_TransitionLocked = false;
    m_Memory.m_TransitionTime = 0;
    // Both indices go back to -1 so that RunningTransition cannot find the finished record.
    m_Memory.m_TransitionIndex = -1;
    m_Memory.m_TransitionSourceStateIndex = -1;
    m_Memory.m_TransitionOffset = 0;
    // Only the memory has changed places: the sets still hold the new current state in slot 1 with
    // the weights just set. The reset is left to the next Step, which then also lifts the
    // interruption freeze.
    m_Memory.m_RestartMotionSets = true;
}

void Stepper::Start()
{
    if (m_Constant.m_StateConstantArray.m_Count == 0)
        return;
    ActivateMotions(m_Memory.m_CurrentStateIndex, 0);
    TimeState(0, false);
    UpdateAutoWeightsFromCurrent();
}

// The order matters: the current state is timed first, so that exit times see this step's
// interval; then a jump is looked for, then the lists, then an interruption is frozen, and last
// the transition advances.
void Stepper::Step()
{
    m_Output.m_InterruptedThisStep = false;
    m_Output.m_TransitionCompletedThisStep = false;
    m_Output.m_EnteredSelectors = 0;
    if (m_Constant.m_StateConstantArray.m_Count == 0)
    {
        // A machine without states has nothing to play, so its layers are turned off rather than
        // left at an old weight.
        for (uint32_t i = 0; i < m_Memory.m_SynchronizedLayerCount && AutoWeights() != nullptr; ++i)
            AutoWeights()[i] = 0;
        return;
    }
    for (int32_t& status : m_Output.m_Status)
        status = kStateMachineStatusIdle;
    if (m_Memory.m_RestartMotionSets)
    {
        for (uint32_t i = 0; i < MotionSetCount(); ++i)
            MotionSet(i)->Reset();
        m_Memory.m_InterruptionFrozen = false;
        m_Memory.m_RestartMotionSets = false;
    }
    const bool firstSetIdle = MotionSetCount() == 0 || MotionSet(0)->CountWeightedClips(0) == 0;
    // A frozen source is not activated again under m_ActivateAlways, since it holds a pose and not
    // a running state.
    if (firstSetIdle || (m_Memory.m_ActivateAlways && !m_Memory.m_InterruptionFrozen))
        ActivateMotions(m_Memory.m_CurrentStateIndex, 0);
    // Full weight on the current slot is the result for a step without a transition;
    // AdvanceTransition replaces it otherwise.
    for (uint32_t i = 0; i < MotionSetCount(); ++i)
        MotionSet(i)->SetInputWeights(1, 0);

    // Must come before TimeState, which overwrites the stored time with the new one.
    m_CurrentTimeBefore = m_Memory.m_CurrentStatePreviousTime;
    if (!m_Memory.m_InterruptionFrozen)
        TimeState(0, false);
    else
    {
        // The frozen source is not timed again; only its duration follows the speed.
        const StateConstant* state = StateAt(m_Constant, m_Memory.m_CurrentStateIndex);
        const float speed = m_Input.m_Speed * m_Memory.m_CurrentStateSpeedModifier * (state != nullptr ? std::fabs(state->m_Speed) : 1.0f);
        m_Memory.m_CurrentStateDuration = speed == 0 ? kInfiniteDuration : m_Memory.m_NextStateBaseDuration / std::fabs(speed);
        m_Output.m_Status[0] = kStateMachineStatusTimedOffline;
    }
    // Copied on every step of a transition, before a jump or a list can replace the next state,
    // because it is not yet known whether this step will interrupt it.
    if (m_Memory.m_InTransition)
    {
        m_Memory.m_InterruptedStateIndex = m_Memory.m_NextStateIndex;
        m_Memory.m_InterruptedStatePreviousTime = m_Memory.m_NextStatePreviousTime;
        m_Memory.m_InterruptedStateDuration = m_Memory.m_NextStateDuration;
        m_Memory.m_InterruptedStateSpeedModifier = m_Memory.m_NextStateSpeedModifier;
    }
    UpdateAutoWeightsFromCurrent();

    // Kept now because a jump or a taken transition sets m_InTransition itself, after which an
    // interruption could not be told from a fresh start.
    const bool runningBefore = m_Memory.m_InTransition;
    bool jumpBegan = false;
    if (m_Memory.m_JumpPending && m_Request.m_StateID != 0)
    {
        const int32_t found = FindStateByIdentifier(m_Constant, m_Request.m_StateID);
        // An ID that matches no state changes nothing here, and the request stays pending.
        if (found >= 0)
        {
            m_Memory.m_JumpPending = false;
            m_Memory.m_InTransition = true;
            // The lock keeps TryLists from running until the jump completes and AdvanceTransition
            // clears it.
            m_Memory.m_TransitionLocked = true;
            m_Memory.m_NextStateIndex = uint32_t(found);
            m_Memory.m_TransitionIndex = -1;
            m_Memory.m_TransitionSourceStateIndex = -1;
            m_Memory.m_TransitionDuration = m_Request.m_TransitionDuration;
            m_Memory.m_TransitionOffset = m_Request.m_NormalizedTime;
            m_Memory.m_TransitionTime = m_Request.m_TransitionTime;
            m_Memory.m_TransitionStartTime = m_Memory.m_CurrentStatePreviousTime;
            m_Memory.m_TransitionFixedDuration = m_Request.m_FixedDuration;
            // TimeState adds the carried time to this start when it runs for slot 1 with jumpBegan
            // set.
            m_Memory.m_NextStatePreviousTime = m_Request.m_NormalizedTime;
            m_Output.m_InterruptedThisStep = runningBefore;
            m_Output.m_Status[1] = kStateMachineStatusStarted;
            jumpBegan = true;
        }
    }

    // Transitions are tried with or without a behaviour host: the host only adds its
    // messages and its validity check.
    bool takenFromList = false;
    // A jump that began in this step goes ahead of the lists, so both cannot happen at once. When
    // the host is gone the step ends here, before any blend weights are changed.
    if (!jumpBegan && !m_Memory.m_TransitionLocked && !TryLists(takenFromList))
        return;

    if ((takenFromList || jumpBegan) && runningBefore)
    {
        m_Output.m_InterruptedThisStep = true;
        m_Output.m_Status[2] = kStateMachineStatusCompleted;
        // Frozen only once: a second interruption before the first has finished goes on blending
        // from the same frozen source.
        if (!m_Memory.m_InterruptionFrozen)
        {
            const float* autoWeights = AutoWeights();
            // The argument is true for a set whose current slot had no motion in this step, as its
            // auto weight shows, and also when there are no auto weights.
            for (uint32_t i = 0; i < MotionSetCount(); ++i)
                MotionSet(i)->FreezeInterruption(autoWeights == nullptr || autoWeights[i] == 0);
            m_Memory.m_InterruptionFrozen = true;
        }
        for (uint32_t i = 0; i < MotionSetCount(); ++i)
            MotionSet(i)->SetInterrupted(true);
    }

    if (m_Memory.m_InTransition)
        AdvanceTransition(takenFromList, jumpBegan);
}
} // namespace

// Returns null if either allocation fails and frees the record first, so the caller never gets
// half a memory. A default state out of range is stored as it is; StateAt then gives null and the
// timing does nothing.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::RuntimeBaseAllocator& allocator)
{
    StateMachineMemory* memory = NewRecord<StateMachineMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    memory->m_SynchronizedLayerCount = constant.m_SynchronizedLayerCount;
    if (constant.m_SynchronizedLayerCount != 0)
    {
        float* weights = static_cast<float*>(allocator.Allocate(size_t(constant.m_SynchronizedLayerCount) * sizeof(float), alignof(float)));
        if (weights == nullptr)
        {
            allocator.Deallocate(memory);
            return nullptr;
        }
        for (uint32_t i = 0; i < constant.m_SynchronizedLayerCount; ++i)
            weights[i] = 0;
        memory->m_SynchronizedLayerAutoWeightArray.Set(weights);
    }
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    memory::DeallocateIfNotNull(allocator, memory->m_SynchronizedLayerAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

// The set pointers begin as null, and the Stepper counts none until the caller has filled them in
// from index 0. A machine without synchronized layers gets an output without a set array, which is
// not a failure.
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, memory::RuntimeBaseAllocator& allocator)
{
    StateMachineOutput* output = NewRecord<StateMachineOutput>(allocator);
    if (output == nullptr || constant.m_SynchronizedLayerCount == 0)
        return output;
    void* sets = allocator.Allocate(size_t(constant.m_SynchronizedLayerCount) * sizeof(StateMachineMotionSet*), alignof(StateMachineMotionSet*));
    if (sets == nullptr)
    {
        allocator.Deallocate(output);
        return nullptr;
    }
    output->m_MotionSets = static_cast<StateMachineMotionSet**>(sets);
    for (uint32_t i = 0; i < constant.m_SynchronizedLayerCount; ++i)
        output->m_MotionSets[i] = nullptr;
    output->m_MotionSetCount = constant.m_SynchronizedLayerCount;
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    // Frees only the array of pointers; the motion sets themselves are not touched here.
    memory::DeallocateIfNotNull(allocator, output->m_MotionSets);
    allocator.Deallocate(output);
}

// Gives a leaf capacity large enough for whichever tree FindStateBlendTree returns for any state
// and set of this machine. Trees that no set index refers to do not count.
uint32_t LargestStateLeafCount(const StateMachineConstant& constant)
{
    uint32_t largest = 0;
    for (const OffsetPtr<StateConstant>& state : constant.m_StateConstantArray)
    {
        if (state.IsNull())
            continue;
        for (uint32_t set = 0; set < constant.m_SynchronizedLayerCount; ++set)
        {
            if (const BlendTreeConstant* tree = FindStateBlendTree(*state, set))
            {
                const uint32_t leaves = CountBlendTreeLeaves(*tree);
                largest = leaves > largest ? leaves : largest;
            }
        }
    }
    return largest;
}

// Sizes the scratch memory once for the whole machine: every set gets room for the node count of
// the largest tree, so changing state needs no allocation during a step. The caller chooses
// leafCapacity.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity, memory::RuntimeBaseAllocator& allocator)
{
    StateMachineWorkspace* workspace = NewRecord<StateMachineWorkspace>(allocator);
    if (workspace == nullptr || constant.m_SynchronizedLayerCount == 0)
        return workspace;
    uint32_t nodes = 0;
    for (const OffsetPtr<StateConstant>& state : constant.m_StateConstantArray)
    {
        if (state.IsNull())
            continue;
        for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
        {
            if (!tree.IsNull() && tree->m_NodeArray.m_Count > nodes)
                nodes = tree->m_NodeArray.m_Count;
        }
    }
    const uint32_t sets = constant.m_SynchronizedLayerCount;
    void* block = allocator.Allocate(size_t(sets) * sizeof(StateMachineMotionSetWorkspace), alignof(StateMachineMotionSetWorkspace));
    if (block == nullptr)
    {
        allocator.Deallocate(workspace);
        return nullptr;
    }
    workspace->m_MotionSets = static_cast<StateMachineMotionSetWorkspace*>(block);
    for (uint32_t i = 0; i < sets; ++i)
        new (workspace->m_MotionSets + i) StateMachineMotionSetWorkspace{};
    workspace->m_MotionSetCount = sets;
    for (uint32_t i = 0; i < sets; ++i)
    {
        StateMachineMotionSetWorkspace& set = workspace->m_MotionSets[i];
        set.m_Leaves = CreateBlendTreeLeafOutput(leafCapacity, allocator);
        set.m_Tree = CreateBlendTreeWorkspace(nodes, allocator);
        if (set.m_Leaves == nullptr || set.m_Tree == nullptr)
        {
            DestroyStateMachineWorkspace(workspace, allocator);
            return nullptr;
        }
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_MotionSetCount; ++i)
    {
        DestroyBlendTreeLeafOutput(workspace->m_MotionSets[i].m_Leaves, allocator);
        DestroyBlendTreeWorkspace(workspace->m_MotionSets[i].m_Tree, allocator);
    }
    memory::DeallocateIfNotNull(allocator, workspace->m_MotionSets);
    allocator.Deallocate(workspace);
}

void DestroyStateConstant(StateConstant* state, memory::RuntimeBaseAllocator& allocator)
{
    if (state == nullptr)
        return;
    // The arrays are reached through the state, so they are freed before the state itself.
    DeallocateCountedArray(state->m_TransitionConstantArray, allocator);
    DeallocateCountedArray(state->m_BlendTreeConstantIndexArray, allocator);
    DeallocateCountedArray(state->m_BlendTreeConstantArray, allocator);
    allocator.Deallocate(state);
}

void DestroyStateMachineConstant(StateMachineConstant* machine, memory::RuntimeBaseAllocator& allocator)
{
    if (machine == nullptr)
        return;
    DeallocateCountedArray(machine->m_StateConstantArray, allocator);
    DeallocateCountedArray(machine->m_AnyStateTransitionConstantArray, allocator);
    DeallocateCountedArray(machine->m_SelectorStateConstantArray, allocator);
    allocator.Deallocate(machine);
}

// Goes through an index array, so several sets can share one tree: with indices 0, 0, -1 the first
// two sets use tree 0 and the third has none. Null covers a set past the array, a negative index,
// one out of range and an empty slot.
const BlendTreeConstant* FindStateBlendTree(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.m_BlendTreeConstantIndexArray.m_Count)
        return nullptr;
    const int32_t index = state.m_BlendTreeConstantIndexArray[motionSet];
    if (index < 0 || uint32_t(index) >= state.m_BlendTreeConstantArray.m_Count)
        return nullptr;
    return state.m_BlendTreeConstantArray[uint32_t(index)].Get();
}

// Accepts the full path, path or name hash. The search takes the first state that matches by any
// of them, so with two states of the same name the lower index wins; a full path ID tells them
// apart.
int32_t FindStateByIdentifier(const StateMachineConstant& constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant.m_StateConstantArray.m_Count; ++i)
    {
        const StateConstant* state = constant.m_StateConstantArray[i].Get();
        if (state != nullptr && (state->m_FullPathID == id || state->m_PathID == id || state->m_NameID == id))
            return int32_t(i);
    }
    return -1;
}

// Tests the exit time first and the conditions after it. A transition with neither never passes,
// and one with only an exit time passes when that time is crossed, since an empty condition list
// holds.
bool EvaluateTransition(const TransitionConstant& transition, const TransitionTiming& timing, TransitionResult& result,
                        const BlendTreeParameters& parameters)
{
    result.m_Passed = transition.m_ConditionConstantArray.m_Count != 0;
    result.m_CarriedTime = 0;
    if (transition.m_HasExitTime)
    {
        result.m_Passed = false;
        const float e = transition.m_ExitTime;
        const float t0 = timing.m_PreviousTime;
        const float t1 = timing.m_Time;
        // Written as a negated test so that a NaN speed counts as forward play.
        const bool forward = !(timing.m_SpeedModifier < 0);
        bool fired = false;
        if (e <= 1)
        {
            // Once per loop: the cycle the step starts in, then the one it ends in. The
            // cycle is the floor, so that reverse play below 0 finds its loop too.
            const float k0 = std::floor(t0);
            const float k1 = std::floor(t1);
            for (float k : {k0, k1})
            {
                // The start of the interval is excluded and its end included, so an exit hit
                // exactly at the end of one step does not fire again in the next. From 1.8 to 2.15
                // with exit 0.1, cycle 1 fails as 0.8 is already past it; cycle 2 gives -0.2 < 0.1
                // <= 0.15 and carries 0.05.
                fired = forward ? (t0 - k < e && e <= t1 - k) : (t0 - k > e && e >= t1 - k);
                if (fired)
                {
                    result.m_CarriedTime = (t1 - k) - e;
                    break;
                }
                if (k0 == k1)
                    break;
            }
        }
        else
        {
            // An exit time above 1 is compared with the total time and not folded into a cycle. An
            // exit at 2.5 fires going forward from 2.4 to 2.6 and carries 0.1, and does not come
            // round again a loop later.
            fired = forward ? (t0 < e && e <= t1) : (t0 > e && e >= t1);
            if (fired)
                result.m_CarriedTime = t1 - e;
        }
        if (!fired)
            return false;
        result.m_Passed = true;
    }
    if (!result.m_Passed)
        return false;
    result.m_Passed = ConditionsHold(transition.m_ConditionConstantArray, parameters);
    return result.m_Passed;
}

void StartStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                       StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    Stepper(constant, input, output, memory, workspace).Start();
}

void StepStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                      StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    Stepper(constant, input, output, memory, workspace).Step();
}

// A frozen interruption always counts as one active motion in the current slot, even for a set
// index that does not exist. This keeps the auto weights at 1 in UpdateAutoWeightsFromCurrent
// while the frozen pose is the source.
uint32_t CountActiveMotions(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet, bool current)
{
    if (current && memory.m_InterruptionFrozen)
        return 1;
    if (motionSet >= output.m_MotionSetCount || output.m_MotionSets == nullptr || output.m_MotionSets[motionSet] == nullptr)
        return 0;
    return output.m_MotionSets[motionSet]->CountWeightedClips(current ? 0 : 1);
}
} // namespace animation
} // namespace kolvex
