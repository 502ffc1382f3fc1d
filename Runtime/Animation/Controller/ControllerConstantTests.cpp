/*
 * Builds small controllers in code and checks that they survive writing and reading, that older
 * stored forms convert, and that validation refuses broken indices. Most tests start from the
 * two-state controller, turn it into bytes, read those into a separate allocator, and compare
 * either fields or the bytes of a second write. The tolerant reader also needs a type tree, so its
 * helpers keep tree and bytes together and imitate old data by editing the tree alone. Records
 * live in the allocator that built or read them, which must outlive the pointers taken from it.
 * The table of renamed fields is shared by the whole process, so the test that fills it also
 * clears it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>
#include <vector>

#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animation/Controller/ControllerConstantTransfer.h"
#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

using namespace kolvex;
using namespace kolvex::animation;

namespace
{
constexpr uint32_t kSpeedID = 0x100, kJumpID = 0x200, kGroundedID = 0x300, kModeID = 0x400, kUnusedID = 0x500;

// Builds blob records in code from one chained allocator; leaves last 1 + their clip
// index, so stored durations tell the clips apart.
struct ControllerBuilder : ControllerBlobBuilder
{
    BlendTreeNodeConstant* Leaf(uint32_t clip)
    {
        BlendTreeNodeConstant* node = New<BlendTreeNodeConstant>();
        node->m_ClipID = clip;
        node->m_Duration = 1.0f + float(clip);
        return node;
    }

    // Two states: "idle" goes to "run" when speed exceeds 0.1; "run" blends two clips by
    // speed; any state goes to a selector on the jump trigger, which leads back to idle.
    ControllerConstant* TwoStates()
    {
        ControllerConstant* controller = New<ControllerConstant>();
        ValueArrayConstant* constants = New<ValueArrayConstant>();
        // The third field is a slot in the value array for that type. Triggers and bools share one
        // array, so jump takes bool slot 0 and grounded takes slot 1. The last parameter has a
        // type without value storage, and its slot of 99 therefore does not make the controller
        // invalid.
        Fill(constants->m_ValueArray, {ValueConstant{kSpeedID, kFloatType, 0}, ValueConstant{kJumpID, kTriggerType, 0},
                                       ValueConstant{kGroundedID, kBoolType, 1}, ValueConstant{kModeID, kIntType, 0},
                                       ValueConstant{kUnusedID, kLastType, 99}});
        controller->m_Values.Set(constants);
        ParameterValueArray* defaults = New<ParameterValueArray>();
        // Read through the slots above, speed starts at 0.5, mode at 7, jump off and grounded on;
        // the condition test relies on these numbers. No parameter refers to the position or the
        // rotation, which ExpectTwoStates reads directly.
        Fill(defaults->m_FloatValues, {0.5f});
        Fill(defaults->m_IntValues, {7});
        Fill(defaults->m_BoolValues, {false, true});
        Fill(defaults->m_PositionValues, {float4{1, 2, 3, 0}});
        Fill(defaults->m_QuaternionValues, {float4{0, 0, 0, 1}});
        controller->m_DefaultValues.Set(defaults);

        StateConstant* idle = New<StateConstant>();
        idle->m_NameID = 0xA1;
        TransitionConstant* toRun = New<TransitionConstant>();
        // Destinations are positions in the machine's state array, where idle is 0 and run is 1.
        toRun->m_DestinationState = 1;
        toRun->m_TransitionDuration = 0.25f;
        toRun->m_InterruptionSource = 3;
        Link(toRun->m_ConditionConstantArray, {Condition(ConditionMode::Greater, kSpeedID, 0.1f)});
        Link(idle->m_TransitionConstantArray, {toRun});

        StateConstant* run = New<StateConstant>();
        run->m_NameID = 0xA2;
        run->m_Loop = true;
        run->m_CycleOffset = 0.5f;
        // The root gets no clip and keeps the "no clip" default, which is checked after reading.
        BlendTreeNodeConstant* root = New<BlendTreeNodeConstant>();
        root->m_BlendEventID = kSpeedID;
        // Child indices are positions in the tree's node array, not clip IDs: node 1 is the leaf
        // for clip 0 and node 2 the leaf for clip 1. Thresholds are matched to children by order,
        // so both arrays need the same length.
        Fill(root->m_ChildIndices, {1u, 2u});
        Blend1dDataConstant* thresholds = New<Blend1dDataConstant>();
        Fill(thresholds->m_ChildThresholdArray, {0.0f, 1.0f});
        root->m_Blend1dData.Set(thresholds);
        BlendTreeConstant* tree = New<BlendTreeConstant>();
        Link(tree->m_NodeArray, {root, Leaf(0), Leaf(1)});
        Link(run->m_BlendTreeConstantArray, {tree});
        // This holds positions in the blend tree array, so 0 selects the only tree. Idle has
        // neither array filled and plays nothing.
        Fill(run->m_BlendTreeConstantIndexArray, {0});

        StateMachineConstant* machine = New<StateMachineConstant>();
        Link(machine->m_StateConstantArray, {idle, run});
        // The machine starts in run, so a default state lost in reading would show up as 0 instead
        // of 1.
        machine->m_DefaultState = 1;
        TransitionConstant* jump = New<TransitionConstant>();
        // Destinations from kSelectorStateBase upwards name selectors instead of states. The base
        // itself means selector 0, and one more than the base would mean selector 1.
        jump->m_DestinationState = kSelectorStateBase;
        Link(jump->m_ConditionConstantArray, {Condition(ConditionMode::IsTrue, kJumpID, 0)});
        Link(machine->m_AnyStateTransitionConstantArray, {jump});
        SelectorStateConstant* selector = New<SelectorStateConstant>();
        selector->m_IsEntry = true;
        SelectorTransitionConstant* back = New<SelectorTransitionConstant>();
        back->m_Destination = 0;
        Link(selector->m_TransitionConstantArray, {back});
        Link(machine->m_SelectorStateConstantArray, {selector});

        // The skeleton mask is left null. It is written as an empty default record, so the
        // controller read back has a mask where this one has none, yet both produce the same
        // bytes.
        LayerConstant* layer = New<LayerConstant>();
        layer->m_BodyMask = HumanPoseMask{1, 2, 3};
        layer->m_DefaultWeight = 1.0f;
        Link(controller->m_LayerArray, {layer});
        Link(controller->m_StateMachineArray, {machine});
        return controller;
    }
};

// The bytes are copied out because the writer and its buffer end with this function. The options
// reach the writer unchanged, which is how a test asks for swapped byte order.
std::vector<uint8_t> WriteController(const ControllerConstant& controller, int options = 0)
{
    StreamWriteTransfer writer(options);
    WriteControllerConstant(writer, controller);
    return std::vector<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

// The result lives in the caller's allocator, whose first block is sized from the stored byte
// count. A failed read is recorded by EXPECT_TRUE, since ASSERT_TRUE cannot be used in a function
// that returns a value, and the controller is still returned.
ControllerConstant* ReadController(const std::vector<uint8_t>& bytes, memory::ChainedAllocator& allocator)
{
    ControllerConstant* controller = CreateControllerConstant(allocator, bytes.size());
    StreamReadTransfer reader(bytes.data(), bytes.size());
    EXPECT_TRUE(ReadControllerConstant(reader, *controller, allocator));
    return controller;
}

// The stored type tree and bytes of a controller, read back by the tolerant reader.
struct StoredController
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
    int options;

    // Tree and bytes come from the same controller, so they describe the same layout. The write
    // options are kept because Read must hand the reader the same byte order.
    StoredController(const ControllerConstant& controller, int writeOptions = 0) : options(writeOptions)
    {
        TypeTreeTransfer builder(tree, 0);
        BuildControllerConstantTypeTree(builder, "m_Controller", controller);
        std::vector<uint8_t> written = WriteController(controller, writeOptions);
        bytes.assign(written.data(), written.data() + written.size());
    }
    // Only the tree's version number changes and the bytes stay as they were, so the reader
    // applies its rules for that version to current data. The change reaches every node of the
    // named type and stays until the next call.
    void SetVersion(const char* typeName, int version)
    {
        for (uint32_t i = 0; i < tree.Nodes().size(); ++i)
        {
            if (std::strcmp(TypeTreeIterator(&tree, i).GetTypeName(), typeName) == 0)
                tree.GetNode(TypeTreeIterator(&tree, i)).m_Version = uint16_t(version);
        }
    }
    // As with SetVersion, the stored bytes are untouched. Every tree node with this field name
    // takes the stored name, whichever record it belongs to.
    void Rename(const char* name, const char* storedName)
    {
        for (uint32_t i = 0; i < tree.Nodes().size(); ++i)
        {
            if (std::strcmp(TypeTreeIterator(&tree, i).GetName(), name) == 0)
                tree.SetName(TypeTreeIterator(&tree, i), storedName);
        }
    }
    ControllerConstant* Read(memory::ChainedAllocator& allocator)
    {
        ControllerConstant* controller = CreateControllerConstant(allocator, bytes.size());
        MemoryCacheReader provider(bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, tree.Root(), 0, bytes.size(), options);
        EXPECT_TRUE(ReadControllerConstantChecked(transfer, "m_Controller", *controller, allocator));
        // Success from the read is not taken as enough: the bounds flag is tested as well, before
        // End closes the cached reader.
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
        transfer.GetCachedReader().End();
        return controller;
    }
};

// Old stored data: one state (version 2) with a one-node blend tree whose clip ID is a
// key of the state's leaf table. Only the fields the conversion needs are stored; the
// tolerant reader keeps the rest at their defaults.
struct OldLeafEntry
{
    // A clip key found at position p in ids becomes indexOffset + p. With an offset of 20, the key
    // 3 in {8, 3} sits at position 1 and becomes clip 21.
    std::vector<uint32_t> ids;
    uint32_t indexOffset = 0;
};

// One walk over the fields serves two passes: with TypeTreeFields it describes the layout, with
// StreamWriteFields it writes the values. Sharing it keeps names, types and order in step with the
// bytes, so a stored field should be added here and not in either pass alone.
template<typename Fields>
void TransferOldController(Fields& fields, uint32_t& clip, std::vector<OldLeafEntry>& leaves)
{
    // A single element does two jobs: it gives the arrays a count of one, and it lends an address
    // to records that have no object behind them. Its value is ignored by the lambdas that receive
    // it.
    std::vector<int32_t> one(1);
    // Stored references are two nested records, both named "data": the OffsetPtr and, inside it,
    // the record it refers to. The tree must repeat this nesting for the reader to find the body.
    auto reference = [&](const char* type, auto&& body) {
        fields.Record("data", "OffsetPtr", &one, [&] { fields.Record("data", type, &one, body); });
    };
    fields.Record("m_Controller", "ControllerConstant", &one, [&] {
        fields.Array("m_StateMachineArray", one, [&](int32_t&) {
            reference("StateMachineConstant", [&] {
                fields.Array("m_StateConstantArray", one, [&](int32_t&) {
                    reference("StateConstant", [&] {
                        // Called directly in the state's body, so the version belongs to the state
                        // and not to the trees and nodes nested inside it.
                        fields.Version(2);
                        fields.Array("m_BlendTreeConstantArray", one, [&](int32_t&) {
                            reference("BlendTreeConstant", [&] {
                                fields.Array("m_NodeArray", one, [&](int32_t&) { reference("BlendTreeNodeConstant", [&] { fields.Basic("m_ClipID", clip); }); });
                            });
                        });
                        // The table follows the blend trees, so in the bytes a node's clip key
                        // comes before the entries that give it its number.
                        fields.Array("m_LeafInfoArray", leaves, [&](OldLeafEntry& leaf) {
                            fields.Record("data", "LeafInfoConstant", &leaf, [&] {
                                TransferBasicArray(fields, "m_IDArray", leaf.ids);
                                fields.Basic("m_IndexOffset", leaf.indexOffset);
                            });
                        });
                    });
                });
            });
        });
    });
}

// Writes one old controller, reads it with the tolerant reader and returns the clip ID its only
// node ends up with. The arguments are taken by value because the shared field walk wants
// references it may modify.
uint32_t ReadOldClipID(uint32_t storedClip, std::vector<OldLeafEntry> leaves)
{
    TypeTree tree;
    {
        // The inner scope ends the builder and its field adapter before the finished tree is used
        // for reading.
        TypeTreeTransfer builder(tree, 0);
        TypeTreeFields fields(builder);
        TransferOldController(fields, storedClip, leaves);
    }
    StreamWriteTransfer writer;
    {
        StreamWriteFields fields(writer);
        TransferOldController(fields, storedClip, leaves);
    }
    dynamic_array<uint8_t> bytes;
    bytes.assign(writer.GetData().begin(), writer.GetData().end());
    memory::ChainedAllocator allocator;
    ControllerConstant* controller = CreateControllerConstant(allocator, bytes.size());
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    EXPECT_TRUE(ReadControllerConstantChecked(transfer, "m_Controller", *controller, allocator));
    transfer.GetCachedReader().End();
    // Index 0 at every level matches the layout written above: one machine, one state, one tree
    // and one node.
    const StateMachineConstant& machine = *controller->m_StateMachineArray[0];
    return machine.m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID;
}

// The const covers the state record but not what its references point to, so the validation cases
// can still change transitions and blend trees through it. It looks only at the first state
// machine.
const StateConstant& StateOf(const ControllerConstant& controller, uint32_t state)
{
    return *controller.m_StateMachineArray[0]->m_StateConstantArray[state];
}

// Shared by the stream and the tolerant read tests, so both readers are held to the same result. A
// failed ASSERT here leaves this helper only; the calling test carries on with its next line.
void ExpectTwoStates(const ControllerConstant& controller)
{
    core::string message;
    // Two clips is the smallest count that passes, because the leaves use IDs 0 and 1.
    EXPECT_TRUE(ValidateControllerConstant(controller, 2, message)) << message.c_str();
    ASSERT_EQ(1u, controller.m_LayerArray.size());
    const LayerConstant& layer = *controller.m_LayerArray[0];
    EXPECT_EQ(3u, layer.m_BodyMask.word2);
    // The builder does not set this flag, so the check shows that a default of true is stored and
    // read back as well.
    EXPECT_TRUE(layer.m_IKPass);
    const StateMachineConstant& machine = *controller.m_StateMachineArray[0];
    EXPECT_EQ(1u, machine.m_DefaultState);
    ASSERT_EQ(2u, machine.m_StateConstantArray.size());
    const TransitionConstant& toRun = *StateOf(controller, 0).m_TransitionConstantArray[0];
    EXPECT_EQ(1u, toRun.m_DestinationState);
    // Comparing the bits pins the value to one exact float. The builder leaves the exit time
    // alone, so this is the record's default after a trip through storage.
    EXPECT_EQ(0x3F666666u, std::bit_cast<uint32_t>(toRun.m_ExitTime));
    EXPECT_EQ(3, toRun.m_InterruptionSource);
    EXPECT_EQ(0.1f, toRun.m_ConditionConstantArray[0]->m_EventThreshold);
    const StateConstant& run = StateOf(controller, 1);
    EXPECT_EQ(0.5f, run.m_CycleOffset);
    EXPECT_TRUE(run.m_Loop);
    const BlendTreeConstant& tree = *run.m_BlendTreeConstantArray[0];
    ASSERT_EQ(3u, tree.m_NodeArray.size());
    EXPECT_EQ(kNoClip, tree.m_NodeArray[0]->m_ClipID);
    EXPECT_EQ(1u, tree.m_NodeArray[2]->m_ClipID);
    EXPECT_EQ(1.0f, tree.m_NodeArray[0]->m_Blend1dData->m_ChildThresholdArray[1]);
    EXPECT_EQ(kSelectorStateBase, machine.m_AnyStateTransitionConstantArray[0]->m_DestinationState);
    EXPECT_TRUE(machine.m_SelectorStateConstantArray[0]->m_IsEntry);
    const ParameterValueArray& defaults = *controller.m_DefaultValues;
    EXPECT_EQ(7, defaults.m_IntValues[0]);
    EXPECT_TRUE(defaults.m_BoolValues[1]);
    EXPECT_EQ(3.0f, defaults.m_PositionValues[0].z);
    EXPECT_EQ(0.0f, defaults.m_PositionValues[0].w);
    EXPECT_EQ(1.0f, defaults.m_QuaternionValues[0].w);
    // The arrays share one blob with records of other sizes, so the reader has to align the float4
    // data itself. Code that loads these vectors with aligned instructions depends on it.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(defaults.m_PositionValues.begin()) % 16);
}
} // namespace

// The tolerant reader leaves a field at its default when old data does not store it. These values
// are therefore part of how old data loads, and changing one changes the controllers read from it.
TEST(ControllerConstant, FreshRecordsHoldTheirDefaults)
{
    EXPECT_EQ(0x3F666666u, std::bit_cast<uint32_t>(TransitionConstant{}.m_ExitTime));
    EXPECT_TRUE(TransitionConstant{}.m_OrderedInterruption);
    EXPECT_EQ(1u, ConditionConstant{}.m_ConditionMode);
    EXPECT_EQ(0xFFFFFFFFu, BlendTreeNodeConstant{}.m_BlendEventID);
    EXPECT_EQ(0xFFFFFFFFu, BlendTreeNodeConstant{}.m_BlendEventYID);
    EXPECT_EQ(0xFFFFFFFFu, BlendTreeNodeConstant{}.m_ClipID);
    EXPECT_EQ(1.0f, StateConstant{}.m_Speed);
    EXPECT_TRUE(StateConstant{}.m_IKOnFeet && StateConstant{}.m_WriteDefaultValues);
    EXPECT_TRUE(LayerConstant{}.m_IKPass);
    EXPECT_EQ(10u, ValueConstant{}.m_Type);
}

TEST(ControllerConstant, StreamRoundTripKeepsEveryRecordAndWritesTheSameBytes)
{
    ControllerBuilder builder;
    const std::vector<uint8_t> bytes = WriteController(*builder.TwoStates());
    memory::ChainedAllocator allocator;
    const ControllerConstant* read = ReadController(bytes, allocator);
    ExpectTwoStates(*read);
    // Writing the result again covers the fields that ExpectTwoStates does not look at: one that
    // is lost or altered in reading gives different bytes, provided it is written at all.
    EXPECT_EQ(bytes, WriteController(*read));
    // The blob normally lands in the one block reserved from the stored size.
    EXPECT_EQ(allocator.GetFirstBlock(), allocator.GetCurrentBlock());
}

TEST(ControllerConstant, NullReferencesAreWrittenAsDefaultRecordsAndReadBackSet)
{
    ControllerBuilder builder;
    // The parameter table and the default values stay null here, as does the layer's skeleton
    // mask. The stream has no way to mark a missing reference, so null does not survive and
    // readers of a loaded controller find an empty record instead.
    ControllerConstant* controller = builder.New<ControllerConstant>();
    LayerConstant* layer = builder.New<LayerConstant>();
    builder.Link(controller->m_LayerArray, {layer});
    memory::ChainedAllocator allocator;
    const ControllerConstant* read = ReadController(WriteController(*controller), allocator);
    ASSERT_EQ(1u, read->m_LayerArray.size());
    const SkeletonMask* mask = read->m_LayerArray[0]->m_SkeletonMask.Get();
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(0u, mask->m_Data.size());
    // An array with no elements keeps a null data reference, so code must go by the count before
    // touching the data.
    EXPECT_TRUE(mask->m_Data.m_Data.IsNull());
    ASSERT_NE(nullptr, read->m_Values.Get());
    ASSERT_NE(nullptr, read->m_DefaultValues.Get());
    EXPECT_TRUE(read->m_DefaultValues->m_BoolValues.m_Data.IsNull());
}

TEST(ControllerConstant, BoolValuesArePaddedToFourBytesAndOtherArraysAreNot)
{
    struct Case
    {
        uint32_t bools;
        uint32_t floats;
        size_t extraBytes;
    };
    // Flags take a byte each and the block is rounded up to four: 3 flags fill 4 bytes, 5 fill 8,
    // and none add nothing. In the last case 1 flag takes 4 bytes and 3 floats take 12, giving 16.
    const Case cases[] = {{0, 0, 0}, {3, 0, 4}, {4, 0, 4}, {5, 0, 8}, {1, 3, 4 + 12}};
    ControllerBuilder builder;
    ControllerConstant* empty = builder.New<ControllerConstant>();
    // A controller without default values is still written with an empty record in their place,
    // counts included. Subtracting this size leaves just the elements and their padding.
    const size_t emptySize = WriteController(*empty).size();
    for (const Case& c : cases)
    {
        ControllerConstant* controller = builder.New<ControllerConstant>();
        ParameterValueArray* values = builder.New<ParameterValueArray>();
        ASSERT_TRUE(AllocateCountedArray(values->m_BoolValues, c.bools, builder.allocator));
        ASSERT_TRUE(AllocateCountedArray(values->m_FloatValues, c.floats, builder.allocator));
        controller->m_DefaultValues.Set(values);
        EXPECT_EQ(emptySize + c.extraBytes, WriteController(*controller).size()) << c.bools << " bools, " << c.floats << " floats";
    }
}

// A small controller laid down byte by byte from the field order: one layer, one state
// machine of one state without transitions, one float parameter.
TEST(ControllerConstant, ReadsBytesLaidDownFieldByField)
{
    std::vector<uint8_t> bytes;
    // Values go in lowest byte first, so 0x1234 becomes 34 12 00 00.
    auto u32 = [&](uint32_t value) { for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i))); };
    auto f32 = [&](float value) { u32(std::bit_cast<uint32_t>(value)); };
    // Padding is measured on the whole buffer, which works because everything before a group of
    // flags already fills whole four-byte words. Two flags are followed by two zero bytes and four
    // flags by none.
    auto flags = [&](std::initializer_list<uint8_t> values) {
        bytes.insert(bytes.end(), values);
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    };
    // An array is stored as its element count followed directly by the elements.
    u32(1);                      // m_LayerArray
    u32(0), u32(5);              // state machine index, synchronized layer index
    u32(7), u32(8), u32(9);      // body mask
    // The mask is held by reference, but the reference adds no bytes: the record it points to is
    // laid down in place, here as a count, a path hash and a weight.
    u32(1), u32(0x1234), f32(0.5f); // skeleton mask of one element
    u32(11), u32(2), f32(0.75f); // binding, blending mode, weight
    flags({0, 1});               // IK pass, synced layer affects timing
    u32(1);                      // m_StateMachineArray
    u32(1);                      // one state
    u32(0), u32(0), u32(0);      // transitions, blend tree indices, blend trees
    // The eight IDs run from 0x41 to 0x48. The checks below find the first in the state's name and
    // the last in its time parameter, so a missing or extra ID between them would show.
    for (uint32_t id = 1; id <= 8; ++id)
        u32(0x40 + id); // names and parameter IDs
    f32(2.0f), f32(0.25f);       // speed, cycle offset
    flags({1, 0, 1, 0});         // IK on feet, write defaults, loop, mirror
    u32(0), u32(0);              // any-state transitions, selectors
    u32(0), u32(1);              // default state, synchronized layer count (one per layer at most)
    // The count comes first, then the ID, type and slot. Slot 0 refers to the single float stored
    // below, 3.5.
    u32(1), u32(0x99), u32(kFloatType), u32(0); // one parameter
    u32(0), u32(0), u32(0);      // positions, quaternions, scales
    u32(1), f32(3.5f);           // floats
    u32(0), u32(0);              // ints, bools
    memory::ChainedAllocator allocator;
    const ControllerConstant* controller = ReadController(bytes, allocator);
    core::string error;
    // A clip count of 0 is enough, because the state has no blend tree and so no clip ID to check.
    EXPECT_TRUE(ValidateControllerConstant(*controller, 0, error)) << error.c_str();
    const LayerConstant& layer = *controller->m_LayerArray[0];
    EXPECT_EQ(5u, layer.m_StateMachineSynchronizedLayerIndex);
    EXPECT_EQ(8u, layer.m_BodyMask.word1);
    EXPECT_EQ(0x1234u, layer.m_SkeletonMask->m_Data[0].m_PathHash);
    EXPECT_EQ(2, layer.m_LayerBlendingMode);
    EXPECT_FALSE(layer.m_IKPass);
    EXPECT_TRUE(layer.m_SyncedLayerAffectsTiming);
    const StateConstant& state = StateOf(*controller, 0);
    EXPECT_EQ(0x41u, state.m_NameID);
    EXPECT_EQ(0x48u, state.m_TimeParamID);
    EXPECT_EQ(2.0f, state.m_Speed);
    EXPECT_FALSE(state.m_WriteDefaultValues);
    EXPECT_TRUE(state.m_Loop);
    EXPECT_EQ(1u, controller->m_StateMachineArray[0]->m_SynchronizedLayerCount);
    EXPECT_EQ(0, FindValueIndex(*controller->m_Values, 0x99));
    EXPECT_EQ(3.5f, controller->m_DefaultValues->m_FloatValues[0]);
    // The write must reproduce the hand-made bytes, which also covers fields not checked one by
    // one, such as the layer weight, and requires the padding to be zero.
    EXPECT_EQ(bytes, WriteController(*controller));
}

TEST(ControllerConstant, TruncatedStreamFailsTheRead)
{
    ControllerBuilder builder;
    std::vector<uint8_t> bytes = WriteController(*builder.TwoStates());
    // The cuts leave nothing, part of the first count, half the data, and all but the last word.
    // That last word holds the two default flags with their padding, so their count is still read
    // but the elements are gone.
    for (size_t keep : {size_t(0), size_t(3), bytes.size() / 2, bytes.size() - 4})
    {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep));
        // The capture has to exist before the read, which is when the message is logged.
        LogCapture log;
        memory::ChainedAllocator allocator;
        // A stored size of 0 must still give a usable record, since the reader is passed a
        // reference to it.
        ControllerConstant* controller = CreateControllerConstant(allocator, cut.size());
        StreamReadTransfer reader(cut.data(), cut.size());
        EXPECT_FALSE(ReadControllerConstant(reader, *controller, allocator)) << keep;
        EXPECT_TRUE(log.Contains("corrupted")) << keep;
    }
}

TEST(ControllerConstant, TolerantReadMatchesTheStreamInEitherByteOrder)
{
    ControllerBuilder builder;
    const ControllerConstant* controller = builder.TwoStates();
    for (int options : {0, int(kSwapEndianess)})
    {
        StoredController stored(*controller, options);
        memory::ChainedAllocator allocator;
        const ControllerConstant* read = stored.Read(allocator);
        ExpectTwoStates(*read);
        // Both sides are written in native order, so a value left swapped by the reader makes the
        // bytes differ. The options only affect the stored copy.
        EXPECT_EQ(WriteController(*controller), WriteController(*read)) << options;
    }
}

TEST(ControllerConstant, OldStatesReadTheirCycleOffsetAsZero)
{
    ControllerBuilder builder;
    StoredController stored(*builder.TwoStates());
    struct Case
    {
        int version;
        float cycleOffset;
    };
    // The bytes hold 0.5 in all three cases and only the version in the tree changes. At version 1
    // the reader must ignore the stored offset, and from version 2 on it must keep it.
    for (const Case& c : {Case{1, 0.0f}, Case{2, 0.5f}, Case{3, 0.5f}})
    {
        stored.SetVersion("StateConstant", c.version);
        memory::ChainedAllocator allocator;
        EXPECT_EQ(c.cycleOffset, StateOf(*stored.Read(allocator), 1).m_CycleOffset) << c.version;
    }
}

TEST(ControllerConstant, FormerFieldNamesReadIntoTheirCurrentFieldsOnceRegistered)
{
    ControllerBuilder builder;
    ControllerConstant* controller = builder.TwoStates();
    controller->m_LayerArray[0]->m_StateMachineSynchronizedLayerIndex = 3;
    StoredController stored(*controller);
    stored.Rename("m_LayerArray", "m_HumanLayerArray");
    stored.Rename("m_StateMachineSynchronizedLayerIndex", "m_StateMachineMotionSetIndex");
    // The table may already hold the renames if other code in the process registered them, so it
    // is emptied first to make the failing read meaningful.
    ClearRenamedSerializedFields();
    {
        memory::ChainedAllocator allocator;
        // Skipping an unknown field does not fail the read. The whole layer array disappears, and
        // the renamed field inside it goes with it.
        EXPECT_EQ(0u, stored.Read(allocator)->m_LayerArray.size()) << "an unknown stored field is skipped";
    }
    RegisterControllerFieldRenames();
    memory::ChainedAllocator allocator;
    const ControllerConstant* read = stored.Read(allocator);
    ASSERT_EQ(1u, read->m_LayerArray.size());
    EXPECT_EQ(3u, read->m_LayerArray[0]->m_StateMachineSynchronizedLayerIndex);
    // The weight was not renamed, so this shows that the rest of the layer is read along with the
    // renamed field.
    EXPECT_EQ(1.0f, read->m_LayerArray[0]->m_DefaultWeight);
    // Cleared again so that later tests do not find these names registered.
    ClearRenamedSerializedFields();
}

TEST(ControllerConstant, OldBlendNodesLeaveTheirThresholdsWhenNoneAreStoredOnTheNode)
{
    ControllerBuilder builder;
    StoredController stored(*builder.TwoStates());
    // The tree now claims an old node version, but holds no thresholds on the node itself. The
    // conversion must not replace the two thresholds already read into the blend data with an
    // empty list.
    stored.SetVersion("BlendTreeNodeConstant", 1);
    memory::ChainedAllocator allocator;
    const BlendTreeConstant& tree = *StateOf(*stored.Read(allocator), 1).m_BlendTreeConstantArray[0];
    EXPECT_EQ(2u, tree.m_NodeArray[0]->m_Blend1dData->m_ChildThresholdArray.size());
    EXPECT_EQ(1.0f, tree.m_NodeArray[0]->m_Blend1dData->m_ChildThresholdArray[1]);
}

// A condition gives false, not an error, when its mode does not suit the parameter's type, when
// the mode is unknown, or when the parameter is missing or has no value storage.
TEST(ControllerConstant, ConditionsTestTheirParameterByType)
{
    ControllerBuilder builder;
    const ControllerConstant* controller = builder.TwoStates(); // speed 0.5, jump off, grounded on, mode 7
    struct Case
    {
        ConditionMode mode;
        uint32_t id;
        float threshold;
        bool expected;
    };
    // Integers are compared with the threshold as it stands: 7 does not equal 7.5, and 7 is
    // greater than 6.5. Greater is strict, so a speed of 0.5 does not exceed 0.5, and Equal gives
    // false for floats even when the values match. A trigger that is off fails IsFalse as well as
    // IsTrue, unlike a bool. The parameter with slot 99 must be refused by its type before that
    // slot is read.
    const Case cases[] = {
        {ConditionMode::Equal, kModeID, 7.0f, true},     {ConditionMode::Equal, kModeID, 7.5f, false},
        {ConditionMode::NotEqual, kModeID, 7.0f, false}, {ConditionMode::NotEqual, kModeID, 7.5f, true},
        {ConditionMode::Greater, kModeID, 6.5f, true},   {ConditionMode::Less, kModeID, 6.5f, false},
        {ConditionMode::Greater, kSpeedID, 0.5f, false}, {ConditionMode::Less, kSpeedID, 0.6f, true},
        {ConditionMode::Equal, kSpeedID, 0.5f, false},   {ConditionMode::Greater, kGroundedID, -1.0f, false},
        {ConditionMode::IsTrue, kGroundedID, 0, true},   {ConditionMode::IsFalse, kGroundedID, 0, false},
        {ConditionMode::IsTrue, kJumpID, 0, false},      {ConditionMode::IsFalse, kJumpID, 0, false},
        {ConditionMode::IsTrue, kSpeedID, 0, false},     {ConditionMode(0), kGroundedID, 0, false},
        {ConditionMode(5), kModeID, 7.0f, false},        {ConditionMode(8), kModeID, 7.0f, false},
        {ConditionMode::IsTrue, 0xDEAD, 0, false},       {ConditionMode::IsTrue, kUnusedID, 0, false},
    };
    for (const Case& c : cases)
    {
        ConditionConstant condition;
        condition.m_ConditionMode = uint32_t(c.mode);
        condition.m_EventID = c.id;
        condition.m_EventThreshold = c.threshold;
        EXPECT_EQ(c.expected, TestCondition(condition, *controller->m_Values, *controller->m_DefaultValues))
            << "mode " << uint32_t(c.mode) << " id " << c.id << " threshold " << c.threshold;
    }
    // Slot 0 is the jump trigger. The new condition sets only an ID, so it also shows that the
    // default mode tests for a raised trigger.
    controller->m_DefaultValues->m_BoolValues[0] = true;
    ConditionConstant trigger;
    trigger.m_EventID = kJumpID;
    EXPECT_TRUE(TestCondition(trigger, *controller->m_Values, *controller->m_DefaultValues));
}

TEST(ControllerConstant, ParametersAreFoundByFirstIDAndUnknownTypesReserveNoSlot)
{
    ControllerBuilder builder;
    const ControllerConstant* controller = builder.TwoStates();
    EXPECT_EQ(0, FindValueIndex(*controller->m_Values, kSpeedID));
    // The result is a position in the parameter table, not a value slot: this parameter is entry 4
    // although its slot is 99.
    EXPECT_EQ(4, FindValueIndex(*controller->m_Values, kUnusedID));
    EXPECT_EQ(-1, FindValueIndex(*controller->m_Values, 0xDEAD));
    const ParameterValueArray& values = *controller->m_DefaultValues;
    // Both types report 2 because they share the bool array, which holds two values. A type with
    // no array behind it reports 0.
    EXPECT_EQ(2u, ValueSlotCount(values, kTriggerType));
    EXPECT_EQ(2u, ValueSlotCount(values, kBoolType));
    EXPECT_EQ(0u, ValueSlotCount(values, kLastType));
    EXPECT_EQ(0u, ValueSlotCount(values, 2));
}

// Each case breaks one index or count of the two-state controller; the check must refuse
// it and say what is wrong.
TEST(ControllerConstant, ValidationRefusesIndicesOutsideTheBlob)
{
    struct Case
    {
        const char* name;
        std::function<void(ControllerConstant&, ControllerBuilder&)> breakIt;
        const char* message;
    };
    auto machine = [](ControllerConstant& c) -> StateMachineConstant& { return *c.m_StateMachineArray[0]; };
    auto tree = [](ControllerConstant& c) -> BlendTreeConstant& { return *StateOf(c, 1).m_BlendTreeConstantArray[0]; };
    // Most messages read "index of count", and the index used is often the first one past the end,
    // such as state 2 of 2. The value 30001 is one above the selector base, so it means selector
    // 1. The "own descendant" case makes the root its own child, which would send a walk down the
    // tree round for ever. The "missing blend data" case only switches the blend kind, leaving the
    // node with thresholds but no positions.
    const Case cases[] = {
        {"default state", [&](ControllerConstant& c, ControllerBuilder&) { machine(c).m_DefaultState = 2; }, "starts in state 2 of 2"},
        {"destination", [&](ControllerConstant& c, ControllerBuilder&) { StateOf(c, 0).m_TransitionConstantArray[0]->m_DestinationState = 2; },
         "goes to state 2"},
        {"selector destination", [&](ControllerConstant& c, ControllerBuilder&) { machine(c).m_AnyStateTransitionConstantArray[0]->m_DestinationState = 30001; },
         "goes to selector 1 of 1"},
        {"selector target", [&](ControllerConstant& c, ControllerBuilder&) { machine(c).m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination = 5; },
         "selector transition of state machine 0 goes to state 5"},
        {"layer state machine", [&](ControllerConstant& c, ControllerBuilder&) { c.m_LayerArray[0]->m_StateMachineIndex = 1; }, "layer 0 plays state machine 1 of 1"},
        {"child index", [&](ControllerConstant& c, ControllerBuilder&) { tree(c).m_NodeArray[0]->m_ChildIndices[1] = 3; }, "child 3 of 3"},
        {"own descendant", [&](ControllerConstant& c, ControllerBuilder&) { tree(c).m_NodeArray[0]->m_ChildIndices[0] = 0; }, "its own descendant"},
        {"clip", [&](ControllerConstant& c, ControllerBuilder&) { tree(c).m_NodeArray[2]->m_ClipID = 2; }, "plays clip 2 of 2"},
        {"thresholds", [&](ControllerConstant& c, ControllerBuilder&) { tree(c).m_NodeArray[0]->m_Blend1dData->m_ChildThresholdArray.m_Count = 1; },
         "no threshold per child"},
        {"missing blend data", [&](ControllerConstant& c, ControllerBuilder&) { tree(c).m_NodeArray[0]->m_BlendType = kBlendFreeformCartesian2D; },
         "no position per child"},
        {"blend tree index", [&](ControllerConstant& c, ControllerBuilder&) { StateOf(c, 1).m_BlendTreeConstantIndexArray[0] = 1; }, "blend tree 1 of 1"},
        {"parameter slot", [&](ControllerConstant& c, ControllerBuilder&) { c.m_Values->m_ValueArray[2].m_Index = 2; }, "uses slot 2 of 2"},
        {"missing record", [&](ControllerConstant& c, ControllerBuilder&) { machine(c).m_StateConstantArray[1].Set(nullptr); }, "states: element 1 is missing"},
        {"missing table", [&](ControllerConstant& c, ControllerBuilder&) { c.m_DefaultValues.Set(nullptr); }, "parameter table is missing"},
        {"count without storage", [&](ControllerConstant& c, ControllerBuilder&) { c.m_DefaultValues->m_ScaleValues.m_Count = 4; }, "scales: 4 elements"},
        {"motion sets", [&](ControllerConstant& c, ControllerBuilder&) { machine(c).m_SynchronizedLayerCount = 0x2C000000; },
         "has 738197504 motion sets for 1 layers"},
    };
    for (const Case& c : cases)
    {
        // A new controller is built for every case because breakIt changes it in place. Validating
        // it first shows that the later refusal comes from that one change.
        ControllerBuilder builder;
        ControllerConstant* controller = builder.TwoStates();
        core::string error;
        ASSERT_TRUE(ValidateControllerConstant(*controller, 2, error)) << error.c_str();
        c.breakIt(*controller, builder);
        EXPECT_FALSE(ValidateControllerConstant(*controller, 2, error)) << c.name;
        // The expected text is a fragment, so the rest of the message can change without breaking
        // the test. It does ensure that the refusal has the intended cause.
        EXPECT_NE(std::string::npos, std::string(error.c_str()).find(c.message)) << c.name << ": " << error.c_str();
    }
}

TEST(ControllerConstant, TwoParameterBlendsNeedDataForEveryChildAndPair)
{
    ControllerBuilder builder;
    ControllerConstant* controller = builder.TwoStates();
    BlendTreeNodeConstant& node = *StateOf(*controller, 1).m_BlendTreeConstantArray[0]->m_NodeArray[0];
    Blend2dDataConstant* data = builder.New<Blend2dDataConstant>();
    node.m_Blend2dData.Set(data);
    // Positions, magnitudes and neighbour lists have one entry per child, here two. The pair
    // arrays have one entry per ordered pair, the pair of a child with itself included, so two
    // children need 2 x 2 = 4.
    builder.Fill(data->m_ChildPositionArray, {Vector2f{0, 0}, Vector2f{1, 0}});
    builder.Fill(data->m_ChildMagnitudeArray, {0.0f, 1.0f});
    builder.Fill(data->m_ChildNeighborListArray, {MotionNeighborList{}, MotionNeighborList{}});
    // Neighbours are named by position among the children, not by node index. Child 0 lists child
    // 1, while child 1 keeps an empty list.
    builder.Fill(data->m_ChildNeighborListArray[0].m_NeighborArray, {1u});
    ASSERT_TRUE(AllocateCountedArray(data->m_ChildPairVectorArray, 4, builder.allocator));
    ASSERT_TRUE(AllocateCountedArray(data->m_ChildPairAvgMagInvArray, 4, builder.allocator));
    core::string error;
    // The node carries the data for all three kinds at once, so switching between them needs no
    // other change.
    for (uint32_t kind : {kBlendSimpleDirectional2D, kBlendFreeformDirectional2D, kBlendFreeformCartesian2D})
    {
        node.m_BlendType = kind;
        EXPECT_TRUE(ValidateControllerConstant(*controller, 2, error)) << kind << ": " << error.c_str();
    }
    // The node still has the last kind from the loop, so this tests the pair count for that kind:
    // 3 entries where 4 are needed.
    data->m_ChildPairAvgMagInvArray.m_Count = 3;
    EXPECT_FALSE(ValidateControllerConstant(*controller, 2, error));
    // The count is put back first, so that the neighbour index is the only thing wrong in the next
    // check.
    data->m_ChildPairAvgMagInvArray.m_Count = 4;
    data->m_ChildNeighborListArray[0].m_NeighborArray[0] = 2;
    EXPECT_FALSE(ValidateControllerConstant(*controller, 2, error));
    EXPECT_NE(std::string::npos, std::string(error.c_str()).find("neighbour 2 of 2"));

    // The pair arrays survive the stream with one element per ordered pair.
    data->m_ChildNeighborListArray[0].m_NeighborArray[0] = 1;
    memory::ChainedAllocator allocator;
    const ControllerConstant* read = ReadController(WriteController(*controller), allocator);
    const Blend2dDataConstant& readData = *StateOf(*read, 1).m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend2dData;
    EXPECT_EQ(4u, readData.m_ChildPairVectorArray.size());
    EXPECT_EQ(1u, readData.m_ChildNeighborListArray[0].m_NeighborArray[0]);
    // The empty second list comes back with a null reference, even though it sits beside a filled
    // one.
    EXPECT_TRUE(readData.m_ChildNeighborListArray[1].m_NeighborArray.m_Data.IsNull());
}

TEST(ControllerConstant, OldStatesRenumberClipIDsThroughTheirLeafTable)
{
    struct Case
    {
        const char* name;
        uint32_t stored;
        std::vector<OldLeafEntry> leaves;
        uint32_t expected;
    };
    // In the first case 0x77 is at position 1 of the first entry, giving 1, and at position 4 of
    // the second, giving 10 + 4 = 14, which replaces it. Entries are compared with the stored key
    // and not with the result so far: looking up 1 in the second entry would have given 10. In the
    // last case, 3 is at position 1 of an entry with offset 20, which gives 21. A key that is not
    // found stays as it is.
    const Case cases[] = {
        {"later match wins", 0x77, {{{5, 0x77}, 0}, {{1, 2, 3, 4, 0x77}, 10}}, 14},
        {"first entry only", 0x77, {{{5, 0x77}, 0}, {{1, 2}, 10}}, 1},
        {"no match keeps the value", 0x77, {{{5, 6}, 0}}, 0x77},
        {"no table keeps the value", 0x77, {}, 0x77},
        {"offset applies to its own entry", 3, {{{9}, 0}, {{8, 3}, 20}}, 21},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ReadOldClipID(c.stored, c.leaves)) << c.name;
}
