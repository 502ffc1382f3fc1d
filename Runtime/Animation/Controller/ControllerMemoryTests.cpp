/*
 * Checks the creation, copying and release of the per-instance controller records against a small
 * constant whose sizes are known. Most tests build that constant with the shared fixture, create
 * records from it on a heap allocator, and compare counts, default values and null arrays with
 * what the constant holds. One test repeats creation with a limited allocator to see that failures
 * leave nothing live. The last one assembles its constant on the heap piece by piece, because the
 * function under test releases those pieces individually.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Animation/Controller/ControllerMemory.h"
#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"
#include "Runtime/Animation/RuntimeMemoryTestSupport.h"

namespace
{
namespace anim = kolvex::animation;
using anim::ControllerBlobBuilder;

constexpr uint32_t kMemorySpeed = 0x10, kMemoryJump = 0x20, kMemoryFlag = 0x30, kMemoryMode = 0x40, kMemoryTurn = 0x50, kMemorySize = 0x60;

// Two layers over two state machines: the first with two motion sets and a state that
// blends two clips in the second set, the second machine without states or sets.
struct TwoLayerController
{
    // The constant and the records below it come from this builder, and the fixture releases none
    // of them itself, so the fixture object should outlive any use of `constant`.
    ControllerBlobBuilder b;
    anim::ControllerConstant* constant = nullptr;

    // `withBooleans` false leaves a single float parameter, so no trigger buffer is needed.
    // `withLayers` false leaves the layer table empty while both state machines remain, which
    // separates what is sized by layers from what is sized by machines.
    explicit TwoLayerController(bool withBooleans = true, bool withLayers = true)
    {
        constant = b.New<anim::ControllerConstant>();
        anim::ValueArrayConstant* parameters = b.New<anim::ValueArrayConstant>();
        if (withBooleans)
            b.Fill(parameters->m_ValueArray, {anim::ValueConstant{kMemorySpeed, anim::kFloatType, 0}, anim::ValueConstant{kMemoryJump, anim::kTriggerType, 0},
                                              anim::ValueConstant{kMemoryFlag, anim::kBoolType, 1}, anim::ValueConstant{kMemoryMode, anim::kIntType, 0},
                                              anim::ValueConstant{kMemoryTurn, anim::kQuaternionType, 1}, anim::ValueConstant{kMemorySize, anim::kScaleType, 0}});
        else
            b.Fill(parameters->m_ValueArray, {anim::ValueConstant{kMemorySpeed, anim::kFloatType, 0}});
        constant->m_Values.Set(parameters);
        // The defaults are shorter than the parameter table on purpose: one quaternion where two
        // slots exist, and no scale at all. This shows that slots without a stored default keep
        // their neutral value.
        anim::ParameterValueArray* defaults = b.New<anim::ParameterValueArray>();
        b.Fill(defaults->m_FloatValues, {0.5f});
        if (withBooleans)
        {
            b.Fill(defaults->m_IntValues, {7});
            b.Fill(defaults->m_BoolValues, {false, true});
            b.Fill(defaults->m_QuaternionValues, {kolvex::float4{0, 1, 0, 0}});
        }
        constant->m_DefaultValues.Set(defaults);

        anim::StateConstant* state = b.New<anim::StateConstant>();
        // The children 1 and 2 are positions in the node list of the tree built on the next line,
        // so the root must stay first there, followed by the two leaves.
        anim::BlendTreeNodeConstant* root = b.Node(anim::kBlendDirect, 0xFFFFFFFF, {1, 2});
        b.Link(state->m_BlendTreeConstantArray, {b.Tree({b.Leaf(0)}), b.Tree({root, b.Leaf(1), b.Leaf(2)})});
        // Motion set 0 plays tree 0 with its single leaf, and set 1 plays tree 1 with three nodes,
        // two of them leaves. The capacities expected of the workspace follow from these numbers.
        b.Fill(state->m_BlendTreeConstantIndexArray, {0, 1});
        anim::StateMachineConstant* first = b.New<anim::StateMachineConstant>();
        // Has to agree with the two entries of the index array above, one for each motion set.
        first->m_SynchronizedLayerCount = 2;
        b.Link(first->m_StateConstantArray, {state});
        // Left at its defaults, so it has zero motion sets and covers the null arrays of a machine
        // without content.
        anim::StateMachineConstant* second = b.New<anim::StateMachineConstant>();
        b.Link(constant->m_StateMachineArray, {first, second});

        if (!withLayers)
            return;
        anim::LayerConstant* base = b.New<anim::LayerConstant>();
        base->m_DefaultWeight = 1.0f;
        anim::LayerConstant* upper = b.New<anim::LayerConstant>();
        // The base layer keeps its default machine index; this one refers to the second machine.
        // The weights differ so that a mix-up of the two layers would show.
        upper->m_StateMachineIndex = 1;
        upper->m_DefaultWeight = 0.5f;
        b.Link(constant->m_LayerArray, {base, upper});
    }
};

TEST(ControllerMemory, ParameterValuesAreOneAlignedBlockWithNeutralDefaults)
{
    TwoLayerController controller;
    kolvex::memory::HeapAllocator heap(kMemAnimation);
    // Calls the function directly, without the step that copies stored defaults, so only neutral
    // values are expected below.
    anim::ParameterValueArray* values = anim::CreateParameterValues(*controller.constant->m_Values, heap);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values) % 64, 0u);
    EXPECT_EQ(values->m_FloatValues.size(), 1u);
    EXPECT_EQ(values->m_IntValues.size(), 1u);
    EXPECT_EQ(values->m_BoolValues.size(), 2u) << "booleans and triggers share one array";
    EXPECT_EQ(values->m_PositionValues.size(), 0u);
    // A kind without parameters must have a null pointer as well as a count of zero, not a pointer
    // to where the next array starts.
    EXPECT_TRUE(values->m_PositionValues.m_Data.IsNull());
    ASSERT_EQ(values->m_QuaternionValues.size(), 2u) << "room for the highest index used";
    // Index 1 is the slot the parameter uses; it must hold the identity rotation rather than the
    // zeros of the cleared block.
    EXPECT_EQ(values->m_QuaternionValues[1], (kolvex::float4{0, 0, 0, 1}));
    ASSERT_EQ(values->m_ScaleValues.size(), 1u);
    EXPECT_EQ(values->m_ScaleValues[0], (kolvex::float4{1, 1, 1, 0}));
    // Zero and not 0.5: the default stored in the fixture's constant is not applied at this stage.
    EXPECT_EQ(values->m_FloatValues[0], 0);
    // Every array lies inside the block, after the header.
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(values);
    // The booleans are the last array laid out in the block, so this address comes after all the
    // others.
    const uint8_t* bools = reinterpret_cast<const uint8_t*>(values->m_BoolValues.begin());
    // Greater than the last header byte means at or after the end of the header.
    EXPECT_GT(bools, begin + sizeof(anim::ParameterValueArray) - 1);
    anim::DestroyParameterValues(values, heap);
}

// Follows the defaults from the constant into a new memory: layer weights, parameter values, and
// the motion-set count of each machine.
TEST(ControllerMemory, MemoryHoldsTheDefaultsOfTheConstant)
{
    TwoLayerController controller;
    kolvex::memory::HeapAllocator heap(kMemAnimation);
    anim::ControllerMemory* memory = anim::CreateControllerMemory(*controller.constant, heap);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->m_StateMachineCount, 2u);
    EXPECT_EQ(memory->m_LayerCount, 2u);
    EXPECT_EQ(memory->m_LayerWeights[0], 1.0f);
    EXPECT_EQ(memory->m_LayerWeights[1], 0.5f);
    EXPECT_EQ(memory->m_FirstEval, 0);
    EXPECT_FALSE(memory->m_PlayableFlag);
    const anim::ParameterValueArray& values = *memory->m_Values;
    EXPECT_EQ(values.m_FloatValues[0], 0.5f);
    EXPECT_EQ(values.m_IntValues[0], 7);
    // Element 1 is the boolean and element 0 the trigger; the stored pair is false, true, so
    // reading the wrong slot would fail here.
    EXPECT_TRUE(values.m_BoolValues[1]);
    EXPECT_EQ(values.m_QuaternionValues[0], (kolvex::float4{0, 1, 0, 0})) << "the stored default";
    // The constant stores one quaternion and the memory has room for two, so the copy stops after
    // element 0 and this one keeps the identity.
    EXPECT_EQ(values.m_QuaternionValues[1], (kolvex::float4{0, 0, 0, 1})) << "no stored default";
    EXPECT_EQ(memory->m_StateMachineMemory[0]->m_SynchronizedLayerCount, 2u);
    EXPECT_EQ(memory->m_StateMachineMemory[1]->m_SynchronizedLayerCount, 0u);
    anim::DestroyControllerMemory(memory, heap);
    anim::DestroyControllerMemory(nullptr, heap);
}

TEST(ControllerMemory, WorkspaceAndInputAreSizedByTheConstant)
{
    kolvex::memory::HeapAllocator heap(kMemAnimation);
    struct Case
    {
        // Two cases are enough because the two switches affect different records: booleans decide
        // the trigger buffer of the workspace, layers decide the requests of the input.
        bool booleans, layers;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases)
    {
        TwoLayerController controller(c.booleans, c.layers);
        anim::ControllerWorkspace* workspace = anim::CreateControllerWorkspace(*controller.constant, heap);
        anim::ControllerInput* input = anim::CreateControllerInput(*controller.constant, heap);
        ASSERT_TRUE(workspace != nullptr && input != nullptr);
        // Two in both cases, since removing the layers leaves the state machines in place.
        EXPECT_EQ(workspace->m_StateMachineCount, 2u);
        ASSERT_NE(workspace->m_MotionSetBuffer, nullptr);
        // Reads the last of the two entries, the count coming from the first machine, and expects
        // it to be cleared.
        EXPECT_EQ(workspace->m_MotionSetBuffer[1], 0);
        // The first machine's largest tree plays two leaves; the second has no sets.
        EXPECT_EQ(workspace->m_StateMachineWorkspaces[0]->m_MotionSetCount, 2u);
        // Set 0 plays the tree with one leaf, yet its capacity is 2: the workspace is created with
        // the largest leaf count of the machine's states, so each set has room for the largest
        // tree.
        EXPECT_EQ(workspace->m_StateMachineWorkspaces[0]->m_MotionSets[0].m_Leaves->m_Capacity, 2u);
        // Counts nodes rather than leaves: the root and its two children.
        EXPECT_EQ(workspace->m_StateMachineWorkspaces[0]->m_MotionSets[1].m_Tree->m_Capacity, 3u);
        EXPECT_EQ(workspace->m_StateMachineOutputs[0]->m_MotionSetCount, 2u);
        // The second machine has an output record of its own, but with zero motion sets the array
        // in it stays null.
        EXPECT_EQ(workspace->m_StateMachineOutputs[1]->m_MotionSets, nullptr);
        if (c.booleans)
        {
            ASSERT_NE(workspace->m_TriggerBuffer, nullptr);
            EXPECT_EQ(workspace->m_TriggerBufferSize, 2u);
        }
        else
            EXPECT_EQ(workspace->m_TriggerBuffer, nullptr) << "no boolean or trigger parameter";
        EXPECT_EQ(input->m_Scale, 1.0f);
        if (c.layers)
        {
            ASSERT_NE(input->m_Requests, nullptr);
            // Reads the second request to see that the array covers both layers and that no jump
            // is requested at the start.
            EXPECT_EQ(input->m_Requests[1].m_StateID, 0u);
        }
        else
            EXPECT_EQ(input->m_Requests, nullptr) << "no layers";
        anim::DestroyControllerWorkspace(workspace, heap);
        anim::DestroyControllerInput(input, heap);
    }
    // Both destroy functions accept null, so callers can release a record whose creation failed
    // without testing it first.
    anim::DestroyControllerWorkspace(nullptr, heap);
    anim::DestroyControllerInput(nullptr, heap);
}

TEST(ControllerMemory, ACopyIsOneIndependentBlock)
{
    TwoLayerController controller;
    kolvex::memory::HeapAllocator heap(kMemAnimation);
    anim::ControllerMemory* memory = anim::CreateControllerMemory(*controller.constant, heap);
    ASSERT_NE(memory, nullptr);
    // These values differ from what creation gives, so the test can tell a copy of the live memory
    // from one rebuilt from the constant.
    memory->m_StateMachineMemory[0]->m_SynchronizedLayerAutoWeightArray[1] = 0.25f;
    memory->m_StateMachineMemory[0]->m_CurrentStatePreviousTime = 1.5f;
    size_t size = 0;
    anim::ControllerMemory* copy = anim::CopyControllerMemory(*memory, heap, &size);
    ASSERT_NE(copy, nullptr);

    const uint8_t* begin = reinterpret_cast<const uint8_t*>(copy);
    // Tests a pointer against the half-open range from the start of the copy to its reported size.
    // A pointer still aimed at the original memory falls outside and fails.
    auto inside = [&](const void* pointer) {
        const uint8_t* at = static_cast<const uint8_t*>(pointer);
        return at >= begin && at < begin + size;
    };
    ASSERT_TRUE(inside(copy->m_StateMachineMemory.Get()));
    const anim::StateMachineMemory* first = copy->m_StateMachineMemory[0].Get();
    const anim::StateMachineMemory* second = copy->m_StateMachineMemory[1].Get();
    ASSERT_TRUE(inside(first) && inside(second));
    EXPECT_TRUE(inside(first->m_SynchronizedLayerAutoWeightArray.Get()));
    EXPECT_EQ(first->m_SynchronizedLayerAutoWeightArray[1], 0.25f);
    EXPECT_EQ(first->m_CurrentStatePreviousTime, 1.5f);
    // Reads the stored offset itself, since zero is how a null pointer is kept; after copying it
    // must still be zero and not lead to some place in the block.
    EXPECT_EQ(second->m_SynchronizedLayerAutoWeightArray.GetOffset(), 0) << "no synchronized layers: a null array";
    EXPECT_TRUE(inside(copy->m_LayerWeights.Get()));
    EXPECT_EQ(copy->m_LayerWeights[1], 0.5f);
    const anim::ParameterValueArray& values = *copy->m_Values;
    ASSERT_TRUE(inside(&values) && inside(values.m_QuaternionValues.begin()) && inside(values.m_BoolValues.begin()));
    // The four-float vectors need 16-byte alignment in the copy too, although the arrays have been
    // packed into a different block.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values.m_QuaternionValues.begin()) % 16, 0u);
    EXPECT_EQ(values.m_IntValues[0], 7);
    EXPECT_TRUE(values.m_BoolValues[1]);

    // The copy owns its bytes: the original may change or go.
    memory->m_LayerWeights[1] = 0.75f;
    // The original goes first and the copy is read afterwards, so a pointer shared between them
    // would be read after its release.
    anim::DestroyControllerMemory(memory, heap);
    EXPECT_EQ(copy->m_LayerWeights[1], 0.5f);
    // A single Deallocate frees the whole copy; DestroyControllerMemory is only for memories built
    // part by part.
    heap.Deallocate(copy);
}

// Moves the point of failure through the creation steps by raising the allowance one at a time, so
// the cleanup is tried on records at different stages of building.
TEST(ControllerMemory, RunsOutOfMemoryWithoutLeavingAnything)
{
    TwoLayerController controller;
    for (int allowed = 0; allowed < 40; ++allowed)
    {
        // Each builder has an allocator of its own with the same allowance, so what the memory
        // uses does not shift the point where the workspace runs out.
        kolvex::test_support::FailingAllocator memoryAllocator(allowed), workspaceAllocator(allowed);
        anim::ControllerMemory* memory = anim::CreateControllerMemory(*controller.constant, memoryAllocator);
        anim::ControllerWorkspace* workspace = anim::CreateControllerWorkspace(*controller.constant, workspaceAllocator);
        // After a failed creation the pointer is null and this call does nothing, so the live
        // count below then measures what creation cleaned up by itself. After a success it
        // measures the destroy function.
        anim::DestroyControllerMemory(memory, memoryAllocator);
        anim::DestroyControllerWorkspace(workspace, workspaceAllocator);
        EXPECT_EQ(memoryAllocator.m_Live, 0) << allowed;
        EXPECT_EQ(workspaceAllocator.m_Live, 0) << allowed;
    }
}
} // namespace

namespace
{
// What an animator builds to play one clip: one layer, one machine, one state whose tree
// blends two clips in one dimension, all from the heap.
TEST(ControllerMemory, ASingleStateControllerIsReleasedWhole)
{
    kolvex::memory::HeapAllocator heap(kMemAnimation);
    anim::ControllerConstant* constant = kolvex::NewRecord<anim::ControllerConstant>(heap);
    anim::ValueArrayConstant* parameters = kolvex::NewRecord<anim::ValueArrayConstant>(heap);
    // The table is a separate allocation from its record, as DestroySingleStateControllerConstant
    // expects when it frees the two in turn.
    ASSERT_TRUE(kolvex::AllocateCountedArray(parameters->m_ValueArray, 1, heap));
    parameters->m_ValueArray[0] = anim::ValueConstant{kMemorySpeed, anim::kFloatType, 0};
    constant->m_Values.Set(parameters);
    // Has to be made by CreateParameterValues, because the release treats the default values as
    // one block.
    constant->m_DefaultValues.Set(anim::CreateParameterValues(*parameters, heap));

    anim::BlendTreeNodeConstant* root = kolvex::NewRecord<anim::BlendTreeNodeConstant>(heap);
    ASSERT_TRUE(kolvex::AllocateCountedArray(root->m_ChildIndices, 2, heap));
    root->m_ChildIndices[0] = 1;
    root->m_ChildIndices[1] = 2;
    anim::Blend1dDataConstant* thresholds = kolvex::NewRecord<anim::Blend1dDataConstant>(heap);
    ASSERT_TRUE(kolvex::AllocateCountedArray(thresholds->m_ChildThresholdArray, 2, heap));
    root->m_Blend1dData.Set(thresholds);
    // The root carries data for two dimensions besides its thresholds, so that the release of both
    // kinds is covered.
    anim::Blend2dDataConstant* plane = kolvex::NewRecord<anim::Blend2dDataConstant>(heap);
    ASSERT_TRUE(kolvex::AllocateCountedArray(plane->m_ChildNeighborListArray, 2, heap));
    // Only the second list gets an entry. The release therefore meets an empty list and a filled
    // one, and must free the inner array before the table that holds it.
    ASSERT_TRUE(kolvex::AllocateCountedArray(plane->m_ChildNeighborListArray[1].m_NeighborArray, 1, heap));
    root->m_Blend2dData.Set(plane);
    anim::BlendTreeConstant* tree = kolvex::NewRecord<anim::BlendTreeConstant>(heap);
    ASSERT_TRUE(kolvex::AllocateCountedArray(tree->m_NodeArray, 3, heap));
    tree->m_NodeArray[0].Set(root);
    for (uint32_t i = 1; i < 3; ++i)
    {
        anim::BlendTreeNodeConstant* leaf = kolvex::NewRecord<anim::BlendTreeNodeConstant>(heap);
        // Node 1 plays clip 0 and node 2 plays clip 1, as the root takes up node 0.
        leaf->m_ClipID = i - 1;
        tree->m_NodeArray[i].Set(leaf);
    }

    anim::StateConstant* state = kolvex::NewRecord<anim::StateConstant>(heap);
    ASSERT_TRUE(kolvex::AllocateCountedArray(state->m_BlendTreeConstantArray, 1, heap));
    state->m_BlendTreeConstantArray[0].Set(tree);
    ASSERT_TRUE(kolvex::AllocateCountedArray(state->m_BlendTreeConstantIndexArray, 1, heap));
    anim::StateMachineConstant* machine = kolvex::NewRecord<anim::StateMachineConstant>(heap);
    ASSERT_TRUE(kolvex::AllocateCountedArray(machine->m_StateConstantArray, 1, heap));
    machine->m_StateConstantArray[0].Set(state);
    ASSERT_TRUE(kolvex::AllocateCountedArray(constant->m_StateMachineArray, 1, heap));
    constant->m_StateMachineArray[0].Set(machine);
    ASSERT_TRUE(kolvex::AllocateCountedArray(constant->m_LayerArray, 1, heap));
    constant->m_LayerArray[0].Set(kolvex::NewRecord<anim::LayerConstant>(heap));

    core::string error;
    // Confirms that the hand-built constant is well formed. It is an EXPECT and not an ASSERT, so
    // the release below still runs if the check fails.
    EXPECT_TRUE(anim::ValidateControllerConstant(*constant, 2, error)) << error.c_str();
    // Every allocation above comes back here; the leak check of the sanitizer build sees any left.
    anim::DestroySingleStateControllerConstant(constant, heap);
    anim::DestroySingleStateControllerConstant(nullptr, heap);
}
} // namespace
