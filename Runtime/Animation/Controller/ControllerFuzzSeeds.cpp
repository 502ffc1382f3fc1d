/*
 * Builds two controllers in memory, serializes each with WriteControllerConstant and adds the
 * bytes to a seed folder under a name. One builder supplies the records of both, and a small
 * lambda does the writing. Records are made and filled first, then linked upwards to the
 * controller, which is written last because the stream takes what is linked at that moment.
 */
#include "Runtime/Animation/Controller/ControllerFuzzSeeds.h"

#include <filesystem>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"
#include "Runtime/Animation/Controller/ControllerConstantTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
// Controllers: the stored form of small controllers built record by record, one with
// every blend kind, transitions on a trigger, an exit time and a selector, and one bare.
void WriteControllerSeeds(const std::filesystem::path& root)
{
    using namespace kolvex::animation;
    const FuzzSeedFolder seeds(root, "Runtime/Animation/Controller", "ControllerConstantFuzz");
    ControllerBlobBuilder b;
    auto write = [&](const char* name, const ControllerConstant& constant) {
        // A fresh writer for each controller, so that a seed holds the bytes of one controller
        // alone.
        StreamWriteTransfer writer(0);
        WriteControllerConstant(writer, constant);
        seeds.Add(name, FuzzSeedBytes(writer.GetData().begin(), writer.GetData().end()));
    };

    ControllerConstant* bare = b.New<ControllerConstant>();
    // Both value records are linked but left empty, and the layer and state machine arrays are not
    // filled at all.
    bare->m_Values.Set(b.New<ValueArrayConstant>());
    bare->m_DefaultValues.Set(b.New<ParameterValueArray>());
    write("bare", *bare);

    ControllerConstant* controller = b.New<ControllerConstant>();
    ValueArrayConstant* parameters = b.New<ValueArrayConstant>();
    // The index counts within a type: the floats with IDs 1 and 2 have 0 and 1, while the trigger
    // and the int each start again at 0. The defaults below supply two floats, one bool and one
    // int to match.
    b.Fill(parameters->m_ValueArray, {ValueConstant{1, kFloatType, 0}, ValueConstant{2, kFloatType, 1}, ValueConstant{3, kTriggerType, 0},
                                    ValueConstant{4, kIntType, 0}});
    controller->m_Values.Set(parameters);
    ParameterValueArray* defaults = b.New<ParameterValueArray>();
    b.Fill(defaults->m_FloatValues, {0.5f, 0.25f});
    b.Fill(defaults->m_BoolValues, {true});
    b.Fill(defaults->m_IntValues, {2});
    controller->m_DefaultValues.Set(defaults);

    BlendTreeNodeConstant* blend = b.New<BlendTreeNodeConstant>();
    blend->m_BlendEventID = 1;
    // Child indices are positions in the node array linked further down: 1 is the first leaf, 2 is
    // plane and 3 is direct.
    b.Fill(blend->m_ChildIndices, {1u, 2u, 3u});
    Blend1dDataConstant* thresholds = b.New<Blend1dDataConstant>();
    // One threshold for each of the three children, in rising order.
    b.Fill(thresholds->m_ChildThresholdArray, {0.0f, 0.5f, 1.0f});
    blend->m_Blend1dData.Set(thresholds);
    BlendTreeNodeConstant* plane = b.New<BlendTreeNodeConstant>();
    plane->m_BlendType = kBlendFreeformCartesian2D;
    plane->m_BlendEventID = 1;
    plane->m_BlendEventYID = 2;
    b.Fill(plane->m_ChildIndices, {4u, 5u});
    Blend2dDataConstant* positions = b.New<Blend2dDataConstant>();
    b.Fill(positions->m_ChildPositionArray, {kolvex::animation::Vector2f{0, 0}, kolvex::animation::Vector2f{1, 0}});
    // Two children give 2 x 2 = 4 pairs. Entry i * 2 + j is position j minus position i: entry 1
    // is (1, 0) and entry 2 is (-1, 0), while entries 0 and 3 pair a child with itself and are
    // zero.
    b.Fill(positions->m_ChildPairVectorArray, {kolvex::animation::Vector2f{0, 0}, kolvex::animation::Vector2f{1, 0}, kolvex::animation::Vector2f{-1, 0}, kolvex::animation::Vector2f{0, 0}});
    b.Fill(positions->m_ChildPairAvgMagInvArray, {0.0f, 1.0f, 1.0f, 0.0f});
    b.Fill(positions->m_ChildMagnitudeArray, {0.0f, 1.0f});
    // The outer array must exist before its lists can be filled. Each of the two children then
    // names the other as its neighbour.
    kolvex::AllocateCountedArray(positions->m_ChildNeighborListArray, 2, b.allocator, 8);
    MotionNeighborList* lists = positions->m_ChildNeighborListArray.begin();
    b.Fill(lists[0].m_NeighborArray, {1u});
    b.Fill(lists[1].m_NeighborArray, {0u});
    plane->m_Blend2dData.Set(positions);
    BlendTreeNodeConstant* direct = b.New<BlendTreeNodeConstant>();
    direct->m_BlendType = kBlendDirect;
    b.Fill(direct->m_ChildIndices, {6u});
    BlendDirectDataConstant* directData = b.New<BlendDirectDataConstant>();
    b.Fill(directData->m_ChildBlendEventIDArray, {2u});
    directData->m_NormalizedBlendValues = true;
    direct->m_BlendDirectData.Set(directData);
    BlendTreeConstant* tree = b.New<BlendTreeConstant>();
    // The order fixes what the child indices above mean: blend is 0, plane's children 4 and 5 are
    // the second and third leaves, and direct's child 6 is the last. Inserting a node means
    // renumbering them.
    b.Link(tree->m_NodeArray, {blend, b.Leaf(0), plane, direct, b.Leaf(1), b.Leaf(2), b.Leaf(3)});

    ConditionConstant* onTrigger = b.New<ConditionConstant>();
    onTrigger->m_EventID = 3;
    ConditionConstant* fast = b.New<ConditionConstant>();
    fast->m_ConditionMode = 3;
    fast->m_EventID = 1;
    fast->m_EventThreshold = 0.1f;
    StateConstant* idle = b.New<StateConstant>();
    idle->m_NameID = 10;
    b.Link(idle->m_BlendTreeConstantArray, {tree});
    b.Fill(idle->m_BlendTreeConstantIndexArray, {0});
    // This state gets no blend tree, so the seed also covers a state whose tree arrays are empty.
    StateConstant* run = b.New<StateConstant>();
    run->m_NameID = 11;
    run->m_SpeedParamID = 1;
    TransitionConstant* toRun = b.New<TransitionConstant>();
    toRun->m_DestinationState = 1;
    toRun->m_TransitionDuration = 0.25f;
    toRun->m_InterruptionSource = 4;
    b.Link(toRun->m_ConditionConstantArray, {fast});
    b.Link(idle->m_TransitionConstantArray, {toRun});
    TransitionConstant* back = b.New<TransitionConstant>();
    // Leaves by exit time alone: no condition is linked, and the destination keeps its default.
    back->m_HasExitTime = true;
    back->m_ExitTime = 0.75f;
    b.Link(run->m_TransitionConstantArray, {back});
    TransitionConstant* jump = b.New<TransitionConstant>();
    // Aims at a selector, not at a plain state index. The machine has a single selector, whose one
    // transition leads on to state 1, which is run.
    jump->m_DestinationState = kSelectorStateBase;
    b.Link(jump->m_ConditionConstantArray, {onTrigger});
    SelectorTransitionConstant* entry = b.New<SelectorTransitionConstant>();
    entry->m_Destination = 1;
    SelectorStateConstant* selector = b.New<SelectorStateConstant>();
    selector->m_IsEntry = true;
    b.Link(selector->m_TransitionConstantArray, {entry});
    StateMachineConstant* machine = b.New<StateMachineConstant>();
    machine->m_SynchronizedLayerCount = 1;
    // The order gives the states their indices: idle is 0 and run is 1, the destination that toRun
    // and the selector's entry use.
    b.Link(machine->m_StateConstantArray, {idle, run});
    b.Link(machine->m_AnyStateTransitionConstantArray, {jump});
    b.Link(machine->m_SelectorStateConstantArray, {selector});
    LayerConstant* layer = b.New<LayerConstant>();
    layer->m_DefaultWeight = 1;
    b.Link(controller->m_LayerArray, {layer});
    b.Link(controller->m_StateMachineArray, {machine});
    write("two-states", *controller);
}
}  // namespace

void WriteControllerFuzzSeeds(const std::filesystem::path& root)
{
    WriteControllerSeeds(root);
}
