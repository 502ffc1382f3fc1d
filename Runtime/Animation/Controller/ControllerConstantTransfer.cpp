/*
 * Moves a controller and the records hanging from it through a serialization visitor: the same
 * templates write, read, checked-read or describe it, depending on the Fields type. The transfer
 * functions near the end wrap their transfer in a Fields object, make a Context and enter
 * TransferRoot. From there a TransferBody overload lists one record's fields in stored order, and
 * references lead through TransferPointee to the next overload. The Context is shared by the whole
 * descent: it carries the allocator for new records and arrays, and both read functions return
 * false when its exhausted flag is set.
 */
#include "Runtime/Animation/Controller/ControllerConstantTransfer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "Runtime/Animation/BlobFieldTransfer.h"
#include "Runtime/Animation/Evaluation/XformFieldTransfer.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace kolvex
{
namespace animation
{
namespace
{
using blob_transfer::Context;
using blob_transfer::LinkArray;
using blob_transfer::TransferPlainArray;
using blob_transfer::TransferScalarArray;

// Conditions are records of four 32-bit fields; every other record takes at least 8.
template<typename T>
constexpr size_t RecordAlignment()
{
    // TransferPointee passes this to NewRecord. A type with a natural alignment of 4 still gets 8
    // and one with 16 keeps 16; ConditionConstant alone gets 4.
    return std::is_same_v<T, ConditionConstant> ? 4 : std::max<size_t>(8, alignof(T));
}

// The overload is picked by the static pointer type and the pointer itself is not read. The
// strings are the record type names handed to the visitor, and RegisterControllerFieldRenames uses
// the same spelling, so a name changed here has to match there too.
const char* RecordName(const LayerConstant*) { return "LayerConstant"; }
const char* RecordName(const SkeletonMask*) { return "SkeletonMask"; }
const char* RecordName(const StateMachineConstant*) { return "StateMachineConstant"; }
const char* RecordName(const StateConstant*) { return "StateConstant"; }
const char* RecordName(const TransitionConstant*) { return "TransitionConstant"; }
const char* RecordName(const ConditionConstant*) { return "ConditionConstant"; }
const char* RecordName(const SelectorStateConstant*) { return "SelectorStateConstant"; }
const char* RecordName(const SelectorTransitionConstant*) { return "SelectorTransitionConstant"; }
const char* RecordName(const BlendTreeConstant*) { return "BlendTreeConstant"; }
const char* RecordName(const BlendTreeNodeConstant*) { return "BlendTreeNodeConstant"; }
const char* RecordName(const Blend1dDataConstant*) { return "Blend1dDataConstant"; }
const char* RecordName(const Blend2dDataConstant*) { return "Blend2dDataConstant"; }
const char* RecordName(const BlendDirectDataConstant*) { return "BlendDirectDataConstant"; }
const char* RecordName(const ValueArrayConstant*) { return "ValueArrayConstant"; }
// The stored type name differs from the C++ name here.
const char* RecordName(const ParameterValueArray*) { return "ValueArray"; }

template<typename Fields>
void TransferBoolArray(Fields& fields, const char* name, CountedArray<bool>& array, Context& context)
{
    // Elements are visited as bytes but handed to the visitor as a real bool, so the field keeps
    // the bool type. Writing back 0 or 1 means that the array cannot end up with a byte that is no
    // valid bool: a byte of 2 counts as true and becomes 1.
    TransferPlainArray<Fields, bool, uint8_t>(fields, name, array, 1, context, [&](uint8_t& byte) {
        bool value = byte != 0;
        fields.Basic("data", value);
        byte = value ? 1 : 0;
    });
}

template<typename Fields>
void TransferVector2(Fields& fields, const char* name, Vector2f& value)
{
    fields.Record(name, "Vector2f", &value, [&] {
        fields.Basic("x", value.x);
        fields.Basic("y", value.y);
    }, kFloatVectorFlag);
}

// Declared early because the recursion is mutual: TransferReference needs it, it needs the
// TransferBody overloads, and those call TransferReference. Its definition stands after the
// overloads so that they are visible to the call it makes; a new overload belongs above it as
// well.
template<typename Fields, typename T>
void TransferPointee(Fields& fields, T*& record, Context& context);

// One offset pointer: the reader makes the record when the pointer is null; a null
// pointer is written (and described) as a default record.
template<typename Fields, typename T>
void TransferReference(Fields& fields, const char* name, OffsetPtr<T>& pointer, Context& context)
{
    // A raw local copy, because TransferPointee takes the pointer by reference and may replace a
    // null with a new record.
    T* record = pointer.Get();
    fields.Record(name, "OffsetPtr", &pointer, [&] { TransferPointee(fields, record, context); });
    // Links the record that was filled. If the allocation failed, the record is still null and so
    // is the pointer. Other visitors skip this and leave the blob's pointer untouched.
    if constexpr (Fields::kReading)
        pointer.Set(record);
}

// Runs an array of references through a temporary list of raw pointers, since a reading visitor
// can change the number of elements while the blob array has a fixed block. The result goes back
// into the blob afterwards, and only when it differs from what was there.
template<typename Fields, typename T>
void TransferReferenceArray(Fields& fields, const char* name, CountedArray<OffsetPtr<T>>& array, Context& context)
{
    std::vector<T*> list;
    list.reserve(array.m_Count);
    for (const OffsetPtr<T>& element : array)
        list.push_back(element.Get());
    // An element that is null while reading gets a new record inside TransferPointee, which stores
    // it in the list through the reference; an element that already points to a record is filled
    // in place.
    fields.Array(name, list, [&](T*& record) { fields.Record("data", "OffsetPtr", &record, [&] { TransferPointee(fields, record, context); }); });
    if constexpr (Fields::kReading)
    {
        // An unchanged list keeps its present block, so no allocator memory is spent on an
        // identical copy. The sizes are compared first because this form of std::equal takes no
        // end for the second range and would run past a shorter array.
        const bool same = list.size() == array.m_Count && std::equal(list.begin(), list.end(), array.begin(), [](T* a, const OffsetPtr<T>& b) { return a == b.Get(); });
        if (same)
            return;
        // Emptied before anything can fail: an empty list or a failed allocation then leaves a
        // count of 0 with null data, not a new count over an old block.
        array.m_Count = 0;
        array.m_Data.Set(nullptr);
        if (list.empty())
            return;
        auto* storage = static_cast<OffsetPtr<T>*>(context.Allocate(list.size() * sizeof(OffsetPtr<T>), 8));
        if (storage == nullptr)
            return;
        for (size_t i = 0; i < list.size(); ++i)
        {
            // The block is raw memory, so each slot is constructed before it is set.
            new (&storage[i]) OffsetPtr<T>();
            storage[i].Set(list[i]);
        }
        // Count and data are set last, once all slots hold their pointers.
        array.m_Count = uint32_t(list.size());
        array.m_Data.Set(storage);
    }
}

template<typename Fields>
void TransferConditionArray(Fields& fields, CountedArray<OffsetPtr<ConditionConstant>>& array, Context& context)
{
    // Both kinds of transition store their conditions under this one field name.
    TransferReferenceArray(fields, "m_ConditionConstantArray", array, context);
}

template<typename Fields>
void TransferBody(Fields& fields, SkeletonMask& mask, Context& context)
{
    // The elements lie in the array itself, not behind references, so no OffsetPtr record
    // surrounds them.
    TransferPlainArray(fields, "m_Data", mask.m_Data, 4, context, [&](SkeletonMaskElement& element) {
        fields.Record("data", "SkeletonMaskElement", &element, [&] {
            fields.Basic("m_PathHash", element.m_PathHash);
            fields.Basic("m_Weight", element.m_Weight);
        });
    });
}

template<typename Fields>
void TransferBody(Fields& fields, LayerConstant& layer, Context& context)
{
    fields.Basic("m_StateMachineIndex", layer.m_StateMachineIndex);
    fields.Basic("m_StateMachineSynchronizedLayerIndex", layer.m_StateMachineSynchronizedLayerIndex);
    // The mask is a member of the layer and is visited in place, unlike the skeleton mask below,
    // which is a separate record behind a pointer.
    fields.Record("m_BodyMask", "HumanPoseMask", &layer.m_BodyMask, [&] {
        fields.Basic("word0", layer.m_BodyMask.word0);
        fields.Basic("word1", layer.m_BodyMask.word1);
        fields.Basic("word2", layer.m_BodyMask.word2);
    });
    TransferReference(fields, "m_SkeletonMask", layer.m_SkeletonMask, context);
    fields.Basic("m_Binding", layer.m_Binding);
    // The cast is part of the stored field name. Tidying the string would give the field another
    // name in the stored description.
    fields.Basic("(int&)m_LayerBlendingMode", layer.m_LayerBlendingMode);
    fields.Basic("m_DefaultWeight", layer.m_DefaultWeight);
    fields.Basic("m_IKPass", layer.m_IKPass);
    fields.Basic("m_SyncedLayerAffectsTiming", layer.m_SyncedLayerAffectsTiming);
    // Closes the run of flags above. Its place belongs to the stored layout, so a field moved
    // across it would shift the data that follows.
    fields.Align();
}

template<typename Fields>
void TransferBody(Fields& fields, ConditionConstant& condition, Context&)
{
    fields.Basic("m_ConditionMode", condition.m_ConditionMode);
    fields.Basic("m_EventID", condition.m_EventID);
    fields.Basic("m_EventThreshold", condition.m_EventThreshold);
    fields.Basic("m_ExitTime", condition.m_ExitTime);
}

template<typename Fields>
void TransferBody(Fields& fields, TransitionConstant& transition, Context& context)
{
    TransferConditionArray(fields, transition.m_ConditionConstantArray, context);
    fields.Basic("m_DestinationState", transition.m_DestinationState);
    fields.Basic("m_FullPathID", transition.m_FullPathID);
    fields.Basic("m_ID", transition.m_ID);
    fields.Basic("m_UserID", transition.m_UserID);
    fields.Basic("m_TransitionDuration", transition.m_TransitionDuration);
    fields.Basic("m_TransitionOffset", transition.m_TransitionOffset);
    fields.Basic("m_ExitTime", transition.m_ExitTime);
    fields.Basic("m_HasExitTime", transition.m_HasExitTime);
    fields.Basic("m_HasFixedDuration", transition.m_HasFixedDuration);
    // This record has two runs of flags, each closed by its own Align, with m_InterruptionSource
    // between them. A new flag belongs inside one of the runs, before its Align, and changes the
    // stored form.
    fields.Align();
    fields.Basic("m_InterruptionSource", transition.m_InterruptionSource);
    fields.Basic("m_OrderedInterruption", transition.m_OrderedInterruption);
    fields.Basic("m_CanTransitionToSelf", transition.m_CanTransitionToSelf);
    fields.Align();
}

template<typename Fields>
void TransferBody(Fields& fields, SelectorTransitionConstant& transition, Context& context)
{
    // The destination precedes the conditions here, the reverse of TransitionConstant; the two
    // orders must not be unified.
    fields.Basic("m_Destination", transition.m_Destination);
    TransferConditionArray(fields, transition.m_ConditionConstantArray, context);
}

template<typename Fields>
void TransferBody(Fields& fields, SelectorStateConstant& selector, Context& context)
{
    TransferReferenceArray(fields, "m_TransitionConstantArray", selector.m_TransitionConstantArray, context);
    fields.Basic("m_FullPathID", selector.m_FullPathID);
    fields.Basic("m_IsEntry", selector.m_IsEntry);
    fields.Align();
}

// Reached in two ways: through TransferPointee for a node's one-parameter data, and directly from
// the node's own body for version 1 nodes. A field added here would therefore also be looked up on
// those old nodes.
template<typename Fields>
void TransferBody(Fields& fields, Blend1dDataConstant& data, Context& context)
{
    TransferPlainArray(fields, "m_ChildThresholdArray", data.m_ChildThresholdArray, 4, context, [&](float& value) { fields.Basic("data", value); });
}

// Neighbour lists hold arrays of their own: they are read into plain lists first.
template<typename Fields>
void TransferNeighborLists(Fields& fields, CountedArray<MotionNeighborList>& array, Context& context)
{
    // A plain copy of the nested arrays, which a reading visitor can resize at both levels before
    // any blob memory is taken.
    std::vector<std::vector<uint32_t>> lists;
    for (const MotionNeighborList& list : array)
        lists.emplace_back(list.m_NeighborArray.begin(), list.m_NeighborArray.end());
    fields.Array("m_ChildNeighborListArray", lists, [&](std::vector<uint32_t>& list) {
        fields.Record("data", "MotionNeighborList", &list, [&] { TransferBasicArray(fields, "m_NeighborArray", list); });
    });
    if constexpr (Fields::kReading)
    {
        // There is no test for an unchanged list as in TransferReferenceArray: each read starts
        // from an empty array and builds new storage.
        array.m_Count = 0;
        array.m_Data.Set(nullptr);
        if (lists.empty())
            return;
        auto* storage = static_cast<MotionNeighborList*>(context.Allocate(lists.size() * sizeof(MotionNeighborList), 8));
        if (storage == nullptr)
            return;
        for (size_t i = 0; i < lists.size(); ++i)
        {
            new (&storage[i]) MotionNeighborList();
            // The lists die with this function, so their contents have to reach the allocator's
            // memory here. For lists {1} and {0}, the block has two MotionNeighborList slots, each
            // linked to an array of one index.
            LinkArray(storage[i].m_NeighborArray, lists[i].data(), lists[i].size(), 4, context);
        }
        array.m_Count = uint32_t(lists.size());
        array.m_Data.Set(storage);
    }
}

template<typename Fields>
void TransferBody(Fields& fields, Blend2dDataConstant& data, Context& context)
{
    // Positions and pair vectors are separate arrays with separate counts. Nothing here checks
    // that the counts fit each other.
    TransferPlainArray(fields, "m_ChildPositionArray", data.m_ChildPositionArray, 4, context, [&](Vector2f& value) { TransferVector2(fields, "data", value); });
    TransferScalarArray(fields, "m_ChildMagnitudeArray", data.m_ChildMagnitudeArray, context);
    TransferPlainArray(fields, "m_ChildPairVectorArray", data.m_ChildPairVectorArray, 4, context, [&](Vector2f& value) { TransferVector2(fields, "data", value); });
    TransferScalarArray(fields, "m_ChildPairAvgMagInvArray", data.m_ChildPairAvgMagInvArray, context);
    TransferNeighborLists(fields, data.m_ChildNeighborListArray, context);
}

template<typename Fields>
void TransferBody(Fields& fields, BlendDirectDataConstant& data, Context& context)
{
    TransferScalarArray(fields, "m_ChildBlendEventIDArray", data.m_ChildBlendEventIDArray, context);
    fields.Basic("m_NormalizedBlendValues", data.m_NormalizedBlendValues);
    fields.Align();
}

template<typename Fields>
void TransferBody(Fields& fields, BlendTreeNodeConstant& node, Context& context)
{
    // Declares the record's version before its fields; the check at the end of this body asks for
    // the version found in the data.
    fields.Version(kBlendTreeNodeConstantVersion);
    fields.Basic("m_BlendType", node.m_BlendType);
    fields.Basic("m_BlendEventID", node.m_BlendEventID);
    fields.Basic("m_BlendEventYID", node.m_BlendEventYID);
    TransferScalarArray(fields, "m_ChildIndices", node.m_ChildIndices, context);
    // All three kinds of blend data are transferred whatever m_BlendType says. A node written with
    // one of them set comes back with default records for the other two, so a non-null pointer
    // does not tell the node's kind.
    TransferReference(fields, "m_Blend1dData", node.m_Blend1dData, context);
    TransferReference(fields, "m_Blend2dData", node.m_Blend2dData, context);
    TransferReference(fields, "m_BlendDirectData", node.m_BlendDirectData, context);
    fields.Basic("m_ClipID", node.m_ClipID);
    fields.Basic("m_Duration", node.m_Duration);
    fields.Basic("m_CycleOffset", node.m_CycleOffset);
    fields.Basic("m_Mirror", node.m_Mirror);
    fields.Align();
    // Compiled only for visitors with kChecked, as the version query is asked of their transfer.
    if constexpr (Fields::kChecked)
    {
        // Thresholds were once kept on the node itself.
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
        {
            // The reference above normally links a record already, and the old thresholds go into
            // that one. A record is made here only if the pointer is still null; if that fails as
            // well, the thresholds are skipped.
            Blend1dDataConstant* data = node.m_Blend1dData.Get();
            if (data == nullptr && (data = context.NewRecord<Blend1dDataConstant>()) != nullptr)
                node.m_Blend1dData.Set(data);
            // Called without a surrounding Record, so m_ChildThresholdArray is looked up among the
            // node's own fields and not inside m_Blend1dData.
            if (data != nullptr)
                TransferBody(fields, *data, context);
        }
    }
}

template<typename Fields>
void TransferBody(Fields& fields, BlendTreeConstant& tree, Context& context)
{
    TransferReferenceArray(fields, "m_NodeArray", tree.m_NodeArray, context);
}

// Holds one entry of the old leaf table while a state is converted. It is not part of the blob and
// is dropped afterwards.
struct LeafInfo
{
    std::vector<uint32_t> ids;
    uint32_t indexOffset = 0;
};

// Clip IDs were once keys of a per-state leaf table: each becomes its position in the
// entry that lists it plus that entry's offset; the last match wins.
template<typename Fields>
void ConvertLeafClipIDs(Fields& fields, StateConstant& state)
{
    // Rewrites m_ClipID in the nodes of the state's trees, so those trees must have been read
    // before this is called.
    std::vector<LeafInfo> leaves;
    fields.Array("m_LeafInfoArray", leaves, [&](LeafInfo& leaf) {
        fields.Record("data", "LeafInfoConstant", &leaf, [&] {
            TransferBasicArray(fields, "m_IDArray", leaf.ids);
            fields.Basic("m_IndexOffset", leaf.indexOffset);
        });
    });
    // Without a table, the clip IDs stay as they were stored.
    if (leaves.empty())
        return;
    for (const OffsetPtr<BlendTreeConstant>& tree : state.m_BlendTreeConstantArray)
    {
        if (tree.IsNull())
            continue;
        for (const OffsetPtr<BlendTreeNodeConstant>& nodePointer : tree->m_NodeArray)
        {
            if (nodePointer.IsNull())
                continue;
            // Kept aside because m_ClipID changes inside the loops while matching must go on
            // against the old value. With ids {7, 0}, offset 0 and a stored 7, the node gets 0;
            // comparing against the new value would then match position 1 and turn it into 1.
            const uint32_t stored = nodePointer->m_ClipID;
            for (const LeafInfo& leaf : leaves)
            {
                for (size_t position = 0; position < leaf.ids.size(); ++position)
                {
                    // There is no early exit, which is what lets a later match win. With entries
                    // {7, 9} at offset 0 and {9} at offset 2, a stored 9 first becomes 1 and then
                    // 0 + 2 = 2. An ID that no entry lists is left alone.
                    if (leaf.ids[position] == stored)
                        nodePointer->m_ClipID = uint32_t(position) + leaf.indexOffset;
                }
            }
        }
    }
}

template<typename Fields>
void TransferBody(Fields& fields, StateConstant& state, Context& context)
{
    fields.Version(kStateConstantVersion);
    TransferReferenceArray(fields, "m_TransitionConstantArray", state.m_TransitionConstantArray, context);
    TransferScalarArray(fields, "m_BlendTreeConstantIndexArray", state.m_BlendTreeConstantIndexArray, context);
    TransferReferenceArray(fields, "m_BlendTreeConstantArray", state.m_BlendTreeConstantArray, context);
    fields.Basic("m_NameID", state.m_NameID);
    fields.Basic("m_PathID", state.m_PathID);
    fields.Basic("m_FullPathID", state.m_FullPathID);
    fields.Basic("m_TagID", state.m_TagID);
    fields.Basic("m_SpeedParamID", state.m_SpeedParamID);
    fields.Basic("m_MirrorParamID", state.m_MirrorParamID);
    fields.Basic("m_CycleOffsetParamID", state.m_CycleOffsetParamID);
    fields.Basic("m_TimeParamID", state.m_TimeParamID);
    fields.Basic("m_Speed", state.m_Speed);
    fields.Basic("m_CycleOffset", state.m_CycleOffset);
    // The stored value has just been read and is discarded here. The reset has to follow the Basic
    // call, which would otherwise overwrite the 0.
    if constexpr (Fields::kChecked)
    {
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
            state.m_CycleOffset = 0;
    }
    fields.Basic("m_IKOnFeet", state.m_IKOnFeet);
    fields.Basic("m_WriteDefaultValues", state.m_WriteDefaultValues);
    fields.Basic("m_Loop", state.m_Loop);
    fields.Basic("m_Mirror", state.m_Mirror);
    fields.Align();
    // Stands after the tree array, whose nodes it changes. "At most 2" includes version 1, so a
    // version 1 state goes through both conversions and a version 3 state through neither.
    if constexpr (Fields::kChecked)
    {
        if (fields.GetTransfer().IsStoredVersionAtMost(2))
            ConvertLeafClipIDs(fields, state);
    }
}

template<typename Fields>
void TransferBody(Fields& fields, StateMachineConstant& machine, Context& context)
{
    TransferReferenceArray(fields, "m_StateConstantArray", machine.m_StateConstantArray, context);
    TransferReferenceArray(fields, "m_AnyStateTransitionConstantArray", machine.m_AnyStateTransitionConstantArray, context);
    TransferReferenceArray(fields, "m_SelectorStateConstantArray", machine.m_SelectorStateConstantArray, context);
    fields.Basic("m_DefaultState", machine.m_DefaultState);
    fields.Basic("m_SynchronizedLayerCount", machine.m_SynchronizedLayerCount);
}

// Each entry is a flat triple of ID, type and index, stored in the array itself.
template<typename Fields>
void TransferBody(Fields& fields, ValueArrayConstant& values, Context& context)
{
    TransferPlainArray(fields, "m_ValueArray", values.m_ValueArray, 4, context, [&](ValueConstant& value) {
        fields.Record("data", "ValueConstant", &value, [&] {
            fields.Basic("m_ID", value.m_ID);
            fields.Basic("m_Type", value.m_Type);
            fields.Basic("m_Index", value.m_Index);
        });
    });
}

template<typename Fields>
void TransferBody(Fields& fields, ParameterValueArray& values, Context& context)
{
    // Positions and scales pass through TransferFloat3 although their slots are float4;
    // quaternions use all four components.
    TransferPlainArray(fields, "m_PositionValues", values.m_PositionValues, 16, context, [&](float4& value) { TransferFloat3(fields, "data", value); });
    TransferPlainArray(fields, "m_QuaternionValues", values.m_QuaternionValues, 16, context, [&](float4& value) { TransferFloat4(fields, "data", value); });
    TransferPlainArray(fields, "m_ScaleValues", values.m_ScaleValues, 16, context, [&](float4& value) { TransferFloat3(fields, "data", value); });
    TransferScalarArray(fields, "m_FloatValues", values.m_FloatValues, context);
    TransferScalarArray(fields, "m_IntValues", values.m_IntValues, context);
    TransferBoolArray(fields, "m_BoolValues", values.m_BoolValues, context);
    // The bool array can have any length, so the stream is aligned again before whatever follows
    // this record.
    fields.Align();
}

template<typename Fields>
void TransferBody(Fields& fields, ControllerConstant& controller, Context& context)
{
    TransferReferenceArray(fields, "m_LayerArray", controller.m_LayerArray, context);
    TransferReferenceArray(fields, "m_StateMachineArray", controller.m_StateMachineArray, context);
    // Two different record types: m_Values holds the ID, type and index entries, m_DefaultValues
    // the arrays of actual values.
    TransferReference(fields, "m_Values", controller.m_Values, context);
    TransferReference(fields, "m_DefaultValues", controller.m_DefaultValues, context);
}

template<typename Fields, typename T>
void TransferPointee(Fields& fields, T*& record, Context& context)
{
    if constexpr (Fields::kReading)
    {
        // The pointer is a reference to the caller's variable, so the new record reaches the code
        // that links it.
        if (record == nullptr)
            record = context.NewRecord<T>(RecordAlignment<T>());
    }
    // Serves null pointers when writing or describing, and also a read whose allocation failed:
    // the fields are then read into this local and dropped, which keeps the stream in step for the
    // records after it.
    T scratch{};
    T& target = record != nullptr ? *record : scratch;
    fields.Record("data", RecordName(&target), &target, [&] { TransferBody(fields, target, context); });
}

// The root already exists and is visited directly, without the OffsetPtr layer that other records
// have around them.
template<typename Fields>
void TransferRoot(Fields& fields, const char* name, ControllerConstant& controller, Context& context)
{
    fields.Record(name, "ControllerConstant", &controller, [&] { TransferBody(fields, controller, context); });
}
} // namespace

ControllerConstant* CreateControllerConstant(memory::ChainedAllocator& allocator, size_t storedSize)
{
    // Comes before the first allocation. The result depends on the allocation below, not on this
    // call.
    allocator.Reserve(storedSize);
    void* memory = allocator.Allocate(sizeof(ControllerConstant), 8);
    return memory != nullptr ? new (memory) ControllerConstant() : nullptr;
}

void WriteControllerConstant(StreamWriteTransfer& transfer, const ControllerConstant& constant)
{
    StreamWriteFields fields(transfer);
    Context context;
    // The templates take mutable references because reading shares them. Relinking of pointers and
    // arrays sits behind kReading, so the cast does not let a writer change the links of the
    // constant.
    TransferRoot(fields, "Base", const_cast<ControllerConstant&>(constant), context);
}

bool ReadControllerConstant(StreamReadTransfer& transfer, ControllerConstant& constant, memory::RuntimeBaseAllocator& allocator)
{
    StreamReadFields fields(transfer);
    Context context{&allocator};
    TransferRoot(fields, "Base", constant, context);
    // Both conditions are tested once the whole descent is over, so a false result can leave the
    // constant partly filled.
    return !transfer.HasFailed() && !context.exhausted;
}

void BuildControllerConstantTypeTree(TypeTreeTransfer& transfer, const char* name, const ControllerConstant& constant)
{
    TypeTreeFields fields(transfer);
    Context context;
    TransferRoot(fields, name, const_cast<ControllerConstant&>(constant), context);
}

bool ReadControllerConstantChecked(CheckedReadTransfer& transfer, const char* name, ControllerConstant& constant, memory::RuntimeBaseAllocator& allocator)
{
    CheckedReadFields fields(transfer);
    Context context{&allocator};
    TransferRoot(fields, name, constant, context);
    // Only allocator exhaustion counts here; unlike the stream read, the state of the transfer
    // itself is not consulted.
    return !context.exhausted;
}
void RegisterControllerFieldRenames()
{
    // Arguments are the record type, the former field name and the present one. A stored
    // StateConstant with m_ID thus fills m_PathID, and the entry has no effect on an m_ID in
    // another record type.
    RegisterRenamedSerializedField("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterRenamedSerializedField("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterRenamedSerializedField("LayerConstant", "m_StateMachineMotionSetIndex", "m_StateMachineSynchronizedLayerIndex");
    RegisterRenamedSerializedField("StateConstant", "m_ID", "m_PathID");
    RegisterRenamedSerializedField("StateConstant", "m_MotionSetCount", "m_SynchronizedLayerCount");
    RegisterRenamedSerializedField("StateMachineConstant", "m_MotionSetCount", "m_SynchronizedLayerCount");
}
} // namespace animation
} // namespace kolvex
