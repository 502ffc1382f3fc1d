/*
 * Looks up controller parameters, tests transition conditions against their current values, and
 * validates a whole controller blob. Validation walks from the root down: parameter table, layers,
 * then each state machine with its transitions, states and blend trees. At each level, storage and
 * references are checked before they are followed, and indices before they are used, so the order
 * of the checks is part of their correctness. The walk stops at the first failure and leaves one
 * message in the caller's string. Condition tests do not rely on that pass for slot numbers; they
 * check the slot again themselves.
 */
#include "Runtime/Animation/Controller/ControllerConstant.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace kolvex
{
namespace animation
{
// Linear scan in table order, so with duplicate IDs the earliest entry wins and later ones are
// unreachable through this lookup. An empty table gives -1.
int32_t FindValueIndex(const ValueArrayConstant& values, uint32_t id)
{
    for (uint32_t i = 0; i < values.m_ValueArray.m_Count; ++i)
    {
        if (values.m_ValueArray[i].m_ID == id)
            return int32_t(i);
    }
    return -1;
}

// Shared by the run-time test and the validator, so both judge a slot number by the same limit.
uint32_t ValueSlotCount(const ParameterValueArray& values, uint32_t type)
{
    switch (type)
    {
        case kFloatType: return values.m_FloatValues.m_Count;
        case kIntType: return values.m_IntValues.m_Count;
        // Bools and triggers share one array, so their slot numbers come from a single range: a
        // bool and a trigger both naming slot 2 would read the same element.
        case kBoolType:
        case kTriggerType: return values.m_BoolValues.m_Count;
        case kPositionType: return values.m_PositionValues.m_Count;
        case kQuaternionType: return values.m_QuaternionValues.m_Count;
        case kScaleType: return values.m_ScaleValues.m_Count;
        // A count of 0 makes every slot number out of range, so callers that compare against it
        // reject unknown types without a separate test.
        default: return 0;
    }
}

// Resolves the ID to a table entry, then the entry's type and slot to a stored value, and only
// then applies the mode. Nothing is written: a trigger that tests true is still set afterwards.
bool TestCondition(const ConditionConstant& condition, const ValueArrayConstant& constants, const ParameterValueArray& values)
{
    const int32_t found = FindValueIndex(constants, condition.m_EventID);
    if (found < 0)
        return false;
    const ValueConstant& parameter = constants.m_ValueArray[uint32_t(found)];
    // An unchecked blob may still name a slot past its array: such a parameter tests false.
    if (parameter.m_Index >= ValueSlotCount(values, parameter.m_Type))
        return false;
    const uint32_t type = parameter.m_Type;
    const float threshold = condition.m_EventThreshold;
    switch (ConditionMode(condition.m_ConditionMode))
    {
        case ConditionMode::IsTrue:
            return (type == kBoolType || type == kTriggerType) && values.m_BoolValues[parameter.m_Index];
        // Triggers are accepted by IsTrue but not here, so an unset trigger never satisfies a
        // condition.
        case ConditionMode::IsFalse:
            return type == kBoolType && !values.m_BoolValues[parameter.m_Index];
        // The only modes open to both floats and ints. The comparison is strict: a value of 0.5
        // against a threshold of 0.5 passes neither Greater nor Less.
        case ConditionMode::Greater:
        case ConditionMode::Less:
        {
            float value;
            if (type == kFloatType)
                value = values.m_FloatValues[parameter.m_Index];
            else if (type == kIntType)
                value = float(values.m_IntValues[parameter.m_Index]);
            else
                return false;
            return ConditionMode(condition.m_ConditionMode) == ConditionMode::Greater ? value > threshold : value < threshold;
        }
        // Equality is offered for ints only; a float parameter fails both this mode and NotEqual.
        // The int is converted because the threshold is stored as a float.
        case ConditionMode::Equal:
            return type == kIntType && float(values.m_IntValues[parameter.m_Index]) == threshold;
        case ConditionMode::NotEqual:
            return type == kIntType && float(values.m_IntValues[parameter.m_Index]) != threshold;
        default:
            return false;
    }
}

namespace
{
// Carries the clip count and the error string through the walk so that the nested checks need not
// pass them along. Each check returns true when its part holds, and otherwise sets the message and
// returns false, which callers hand straight up.
class Checker
{
public:
    Checker(uint32_t clipCount, core::string& error) : m_ClipCount(clipCount), m_Error(error) {}

    // Returns false in every case so that a check can report and leave in one statement. Text
    // beyond 255 characters is cut off. Each call replaces the previous message, so when an outer
    // check fails because an inner one did, the outer wording is what remains.
    bool Fail(const char* format, ...)
    {
        char text[256];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof(text), format, arguments);
        va_end(arguments);
        m_Error.assign(text);
        return false;
    }

    // For arrays of offset pointers: after this succeeds, callers may dereference every element
    // without a null test. It says nothing about the contents of the records pointed to.
    template<typename T>
    bool References(const CountedArray<OffsetPtr<T>>& array, const char* what)
    {
        // An empty array may have null storage; only a non-zero count needs data behind it. This
        // must come before the loop, which reads the elements.
        if (array.m_Count != 0 && array.m_Data.IsNull())
            return Fail("%s: %u elements without storage", what, array.m_Count);
        for (uint32_t i = 0; i < array.m_Count; ++i)
        {
            if (array[i].IsNull())
                return Fail("%s: element %u is missing", what, i);
        }
        return true;
    }

    // For arrays of plain values, where there is no element to be null. Ranges of the values
    // themselves are left to the caller, which must run this before iterating.
    template<typename T>
    bool Elements(const CountedArray<T>& array, const char* what)
    {
        if (array.m_Count != 0 && array.m_Data.IsNull())
            return Fail("%s: %u elements without storage", what, array.m_Count);
        return true;
    }

    // Splits the destination the way its encoding does. With kSelectorStateBase at 30000,
    // destination 5 needs at least 6 states, while 30002 means selector 2 and needs at least 3
    // selector states. The subtraction cannot wrap, because smaller values took the first branch.
    bool Destination(uint32_t destination, const StateMachineConstant& machine, const char* what, uint32_t machineIndex)
    {
        if (destination < kSelectorStateBase)
        {
            if (destination >= machine.m_StateConstantArray.m_Count)
                return Fail("%s of state machine %u goes to state %u of %u", what, machineIndex, destination, machine.m_StateConstantArray.m_Count);
        }
        else if (destination - kSelectorStateBase >= machine.m_SelectorStateConstantArray.m_Count)
            return Fail("%s of state machine %u goes to selector %u of %u", what, machineIndex, destination - kSelectorStateBase,
                        machine.m_SelectorStateConstantArray.m_Count);
        return true;
    }

    // Only the references are checked. An unknown parameter ID or mode passes here, since
    // TestCondition answers false for both.
    bool Conditions(const CountedArray<OffsetPtr<ConditionConstant>>& conditions) { return References(conditions, "conditions"); }

    // Serves both a state's own transitions and the machine's any-state transitions; destinations
    // are resolved within the machine passed in.
    bool Transitions(const CountedArray<OffsetPtr<TransitionConstant>>& transitions, const StateMachineConstant& machine, uint32_t machineIndex)
    {
        if (!References(transitions, "transitions"))
            return false;
        for (const OffsetPtr<TransitionConstant>& transition : transitions)
        {
            if (!Conditions(transition->m_ConditionConstantArray) ||
                !Destination(transition->m_DestinationState, machine, "a transition", machineIndex))
                return false;
        }
        return true;
    }

    // Requires the data that matches the node's blend kind, with one entry per child. Data of
    // other kinds is ignored even if present. The caller has already checked the child indices and
    // calls this only for nodes that have children.
    bool BlendData(const BlendTreeNodeConstant& node, uint32_t childCount)
    {
        switch (node.m_BlendType)
        {
            case kBlendSimple1D:
            {
                const Blend1dDataConstant* data = node.m_Blend1dData.Get();
                // The order of the three tests matters: the pointer is tested before the array is
                // touched. The count must match exactly, so surplus thresholds are refused as well
                // as missing ones.
                if (data == nullptr || !Elements(data->m_ChildThresholdArray, "thresholds") || data->m_ChildThresholdArray.m_Count != childCount)
                    return Fail("a one-parameter blend of %u children has no threshold per child", childCount);
                return true;
            }
            case kBlendSimpleDirectional2D:
            case kBlendFreeformDirectional2D:
            case kBlendFreeformCartesian2D:
            {
                const Blend2dDataConstant* data = node.m_Blend2dData.Get();
                if (data == nullptr || !Elements(data->m_ChildPositionArray, "positions") || data->m_ChildPositionArray.m_Count != childCount)
                    return Fail("a two-parameter blend of %u children has no position per child", childCount);
                // This kind needs positions only; the two freeform kinds go on to the neighbour
                // lists and their precomputed tables.
                if (node.m_BlendType == kBlendSimpleDirectional2D)
                    return true;
                if (!Elements(data->m_ChildNeighborListArray, "neighbour lists") || data->m_ChildNeighborListArray.m_Count != childCount)
                    return Fail("a freeform blend of %u children has no neighbour list per child", childCount);
                for (const MotionNeighborList& list : data->m_ChildNeighborListArray)
                {
                    if (!Elements(list.m_NeighborArray, "neighbours"))
                        return false;
                    // Neighbours are numbered by position among this node's children, not by node
                    // index in the tree: with 4 children, only 0 to 3 are valid. An empty list is
                    // accepted.
                    for (uint32_t neighbour : list.m_NeighborArray)
                    {
                        if (neighbour >= childCount)
                            return Fail("a freeform blend names neighbour %u of %u children", neighbour, childCount);
                    }
                }
                // Both cartesian tables hold a full square, so 3 children need 9 entries each. The
                // product is taken in 64 bits because 65536 children would give 2^32, which wraps
                // to 0 in 32 bits and would match empty tables.
                const uint64_t pairs = uint64_t(childCount) * childCount;
                if (node.m_BlendType == kBlendFreeformDirectional2D)
                {
                    if (!Elements(data->m_ChildMagnitudeArray, "magnitudes") || data->m_ChildMagnitudeArray.m_Count != childCount)
                        return Fail("a freeform directional blend of %u children has no magnitude per child", childCount);
                    return true;
                }
                if (!Elements(data->m_ChildPairVectorArray, "pair vectors") || !Elements(data->m_ChildPairAvgMagInvArray, "pair magnitudes") ||
                    data->m_ChildPairVectorArray.m_Count != pairs || data->m_ChildPairAvgMagInvArray.m_Count != pairs)
                    return Fail("a freeform cartesian blend of %u children has no value per pair of children", childCount);
                return true;
            }
            case kBlendDirect:
            {
                const BlendDirectDataConstant* data = node.m_BlendDirectData.Get();
                if (data == nullptr || !Elements(data->m_ChildBlendEventIDArray, "blend parameters") || data->m_ChildBlendEventIDArray.m_Count != childCount)
                    return Fail("a direct blend of %u children has no parameter per child", childCount);
                return true;
            }
            default:
                return Fail("unknown blend kind %u", node.m_BlendType);
        }
    }

    // Checks each node by itself first, then the shape of the whole tree. A tree with no nodes
    // passes.
    bool BlendTree(const BlendTreeConstant& tree)
    {
        if (!References(tree.m_NodeArray, "blend tree nodes"))
            return false;
        const uint32_t nodeCount = tree.m_NodeArray.m_Count;
        for (const OffsetPtr<BlendTreeNodeConstant>& nodePointer : tree.m_NodeArray)
        {
            const BlendTreeNodeConstant& node = *nodePointer;
            if (!Elements(node.m_ChildIndices, "child indices"))
                return false;
            // All child indices of all nodes must be in range before Acyclic runs, because it uses
            // them to index its marks and the node array without testing them.
            for (uint32_t child : node.m_ChildIndices)
            {
                if (child >= nodeCount)
                    return Fail("a blend tree node names child %u of %u nodes", child, nodeCount);
            }
            // kNoClip marks a node that plays nothing. It has to be excluded explicitly, since as
            // a number it is above any usable clip count.
            if (node.m_ClipID != kNoClip && node.m_ClipID >= m_ClipCount)
                return Fail("a blend tree node plays clip %u of %u", node.m_ClipID, m_ClipCount);
            // A node without children skips the blend check, so its blend type may hold any value.
            if (node.m_ChildIndices.m_Count != 0 && !BlendData(node, node.m_ChildIndices.m_Count))
                return false;
        }
        return Acyclic(tree);
    }

    // Evaluation descends from each node to its children: a node reachable from itself
    // would never end.
    bool Acyclic(const BlendTreeConstant& tree)
    {
        const uint32_t nodeCount = tree.m_NodeArray.m_Count;
        std::vector<uint8_t> mark(nodeCount, 0); // 0 unseen, 1 on the path, 2 done
        std::vector<std::pair<uint32_t, uint32_t>> path; // node, next child
        // Every node is tried as a start, so cycles that node 0 cannot reach are found too. Each
        // node is pushed at most once over all the starts.
        for (uint32_t start = 0; start < nodeCount; ++start)
        {
            if (mark[start] != 0)
                continue;
            mark[start] = 1;
            path.push_back({start, 0});
            while (!path.empty())
            {
                // These names refer into the vector's last element, so advancing next is
                // remembered for when the search returns to this node. A push may move the
                // elements, so neither name may be used after one.
                auto& [node, next] = path.back();
                const CountedArray<uint32_t>& children = tree.m_NodeArray[node]->m_ChildIndices;
                if (next == children.m_Count)
                {
                    // Marked before the pop, because node refers to the element being removed.
                    mark[node] = 2;
                    path.pop_back();
                    continue;
                }
                const uint32_t child = children[next++];
                if (mark[child] == 1)
                    return Fail("blend tree node %u is its own descendant", child);
                if (mark[child] == 0)
                {
                    mark[child] = 1;
                    path.push_back({child, 0});
                }
            }
        }
        return true;
    }

    // The machine is needed only to resolve transition destinations; blend trees belong to the
    // state itself.
    bool State(const StateConstant& state, const StateMachineConstant& machine, uint32_t machineIndex)
    {
        if (!Transitions(state.m_TransitionConstantArray, machine, machineIndex) ||
            !Elements(state.m_BlendTreeConstantIndexArray, "blend tree indices") ||
            !References(state.m_BlendTreeConstantArray, "blend trees"))
            return false;
        for (int32_t index : state.m_BlendTreeConstantIndexArray)
        {
            // -1 stands for no tree and is the only negative value allowed. The sign is tested
            // before the conversion to unsigned, so the range test sees only non-negative numbers.
            if (index != -1 && (index < 0 || uint32_t(index) >= state.m_BlendTreeConstantArray.m_Count))
                return Fail("a state uses blend tree %d of %u", index, state.m_BlendTreeConstantArray.m_Count);
        }
        // Every tree in the array is checked, including those that no index selects.
        for (const OffsetPtr<BlendTreeConstant>& tree : state.m_BlendTreeConstantArray)
        {
            if (!BlendTree(*tree))
                return false;
        }
        return true;
    }

    // References to states and selector states are checked first, because the loops below
    // dereference them. The machine index serves only to name the machine in messages.
    bool StateMachine(const StateMachineConstant& machine, uint32_t machineIndex)
    {
        if (!References(machine.m_StateConstantArray, "states") ||
            !References(machine.m_SelectorStateConstantArray, "selector states"))
            return false;
        const uint32_t stateCount = machine.m_StateConstantArray.m_Count;
        // A machine without states may carry any default state, since there is nothing to start
        // in. Otherwise the index must be below the count: with 3 states, 0 to 2.
        if (stateCount != 0 && machine.m_DefaultState >= stateCount)
            return Fail("state machine %u starts in state %u of %u", machineIndex, machine.m_DefaultState, stateCount);
        if (!Transitions(machine.m_AnyStateTransitionConstantArray, machine, machineIndex))
            return false;
        for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
        {
            if (!State(*state, machine, machineIndex))
                return false;
        }
        for (const OffsetPtr<SelectorStateConstant>& selector : machine.m_SelectorStateConstantArray)
        {
            if (!References(selector->m_TransitionConstantArray, "selector transitions"))
                return false;
            // Selector transitions are a separate record type with fewer fields, so they are
            // walked here and not through Transitions; the destination rule is the same, and a
            // selector may lead to another selector.
            for (const OffsetPtr<SelectorTransitionConstant>& transition : selector->m_TransitionConstantArray)
            {
                if (!Conditions(transition->m_ConditionConstantArray) ||
                    !Destination(transition->m_Destination, machine, "a selector transition", machineIndex))
                    return false;
            }
        }
        return true;
    }

    // Compares the parameter table with the default values. Storage of all the arrays is checked
    // first, so that a slot below an array's count has data behind it.
    bool Values(const ValueArrayConstant& constants, const ParameterValueArray& values)
    {
        if (!Elements(constants.m_ValueArray, "parameters") || !Elements(values.m_PositionValues, "positions") ||
            !Elements(values.m_QuaternionValues, "quaternions") || !Elements(values.m_ScaleValues, "scales") ||
            !Elements(values.m_FloatValues, "floats") || !Elements(values.m_IntValues, "ints") || !Elements(values.m_BoolValues, "bools"))
            return false;
        for (const ValueConstant& parameter : constants.m_ValueArray)
        {
            const uint32_t slots = ValueSlotCount(values, parameter.m_Type);
            // The range from kPositionType to kTriggerType covers positions, quaternions, scales
            // and triggers. Other types, such as the default kLastType, take no slot, so their
            // index is not examined; without this test their slot count of 0 would reject them
            // all.
            const bool reservesSlot = parameter.m_Type == kFloatType || parameter.m_Type == kIntType || parameter.m_Type == kBoolType ||
                                      (parameter.m_Type >= kPositionType && parameter.m_Type <= kTriggerType);
            if (reservesSlot && parameter.m_Index >= slots)
                return Fail("parameter %u of type %u uses slot %u of %u", parameter.m_ID, parameter.m_Type, parameter.m_Index, slots);
        }
        return true;
    }

private:
    uint32_t m_ClipCount;
    // Belongs to the caller and must outlive the checker. It is written only on failure, so old
    // text in it survives a successful run.
    core::string& m_Error;
};
} // namespace

bool ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount, core::string& error)
{
    Checker checker(clipCount, error);
    // Both halves of the table are required, even for a controller without parameters, because
    // they are dereferenced just below.
    if (constant.m_Values.IsNull() || constant.m_DefaultValues.IsNull())
        return checker.Fail("the parameter table is missing");
    if (!checker.Values(*constant.m_Values, *constant.m_DefaultValues))
        return false;
    // Must precede both loops, which dereference the layers and machines unconditionally.
    if (!checker.References(constant.m_LayerArray, "layers") || !checker.References(constant.m_StateMachineArray, "state machines"))
        return false;
    for (uint32_t i = 0; i < constant.m_LayerArray.m_Count; ++i)
    {
        const LayerConstant& layer = *constant.m_LayerArray[i];
        // Several layers may name the same state machine; only the range is checked.
        if (layer.m_StateMachineIndex >= constant.m_StateMachineArray.m_Count)
            return checker.Fail("layer %u plays state machine %u of %u", i, layer.m_StateMachineIndex, constant.m_StateMachineArray.m_Count);
        // The skeleton mask is optional, so a null pointer passes. A mask that is present must
        // have storage for its elements.
        if (const SkeletonMask* mask = layer.m_SkeletonMask.Get(); mask != nullptr && !checker.Elements(mask->m_Data, "skeleton mask"))
            return false;
    }
    // Goes over the machine array and not the layers, so a machine that no layer plays is checked
    // too, and one shared by several layers is checked once.
    for (uint32_t i = 0; i < constant.m_StateMachineArray.m_Count; ++i)
    {
        const StateMachineConstant& machine = *constant.m_StateMachineArray[i];
        // Each motion set is played by one layer: a larger count is no controller's, and
        // the per-instance memory is sized by it.
        if (machine.m_SynchronizedLayerCount > constant.m_LayerArray.m_Count)
            return checker.Fail("state machine %u has %u motion sets for %u layers", i, machine.m_SynchronizedLayerCount, constant.m_LayerArray.m_Count);
        if (!checker.StateMachine(machine, i))
            return false;
    }
    return true;
}
} // namespace animation
} // namespace kolvex
