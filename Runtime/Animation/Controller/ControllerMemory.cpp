/*
 * Turns a shared controller constant into the separate heap records that one playing instance
 * writes to, and releases them again. Each create function sizes its arrays from the counts in the
 * constant. The memory and workspace builders note a failed allocation in a flag, go on to a
 * common exit and there hand the half-built record to their own destroy function, so those destroy
 * functions must cope with records at any stage of building. Parameter values are the exception in
 * layout: header and arrays share a single block. The hand-assembled single-state constant is also
 * taken apart here, children before parents.
 */
#include "Runtime/Animation/Controller/ControllerMemory.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "Runtime/Animation/BlobCopy.h"

namespace kolvex
{
namespace animation
{
namespace
{
// Indexes the per-kind counters in CreateParameterValues; kParameterKindCount must stay last
// because it sizes that array.
enum ParameterKind
{
    kParameterPositions,
    kParameterQuaternions,
    kParameterScales,
    kParameterFloats,
    kParameterInts,
    kParameterBools,
    kParameterKindCount,
};

// Maps a parameter type to its storage kind. Booleans and triggers give the same kind, so they
// draw their indices from one shared array: a trigger at 0 and a boolean at 1 need two slots. An
// unknown type gives -1, which callers must test before using the result as an index.
int ParameterKindOf(uint32_t type)
{
    switch (type)
    {
        case kPositionType: return kParameterPositions;
        case kQuaternionType: return kParameterQuaternions;
        case kScaleType: return kParameterScales;
        case kFloatType: return kParameterFloats;
        case kIntType: return kParameterInts;
        case kBoolType:
        case kTriggerType: return kParameterBools;
        default: return -1;
    }
}

// Copies the leading elements both arrays have. With one source element and two destination
// elements, only element 0 is written and element 1 keeps what it held.
template<typename T>
void CopyCommon(const CountedArray<T>& source, CountedArray<T>& destination)
{
    const uint32_t count = source.m_Count < destination.m_Count ? source.m_Count : destination.m_Count;
    // An empty array may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count != 0)
        std::memcpy(static_cast<void*>(destination.begin()), source.begin(), size_t(count) * sizeof(T));
}

// Returns null both for a count of zero and for an exhausted allocator; only the second sets
// `failed`. The flag is never cleared here, so a caller can pass one flag through several calls
// and test it once at the end.
template<typename T>
T* AllocateZeroed(memory::RuntimeBaseAllocator& allocator, uint32_t count, size_t alignment, bool& failed)
{
    if (count == 0)
        return nullptr;
    void* block = allocator.Allocate(size_t(count) * sizeof(T), alignment);
    if (block == nullptr)
    {
        failed = true;
        return nullptr;
    }
    std::memset(block, 0, size_t(count) * sizeof(T));
    return static_cast<T*>(block);
}

bool IsBooleanParameter(uint32_t type)
{
    return type == kBoolType || type == kTriggerType;
}
} // namespace

// Works in two passes: the first finds the slots each kind needs, the second lays the arrays out
// behind the header. The stored defaults of a controller are not read here; CreateControllerMemory
// copies them over the neutral values afterwards.
ParameterValueArray* CreateParameterValues(const ValueArrayConstant& constant, memory::RuntimeBaseAllocator& allocator)
{
    uint32_t counts[kParameterKindCount] = {};
    for (const ValueConstant& parameter : constant.m_ValueArray)
    {
        const int kind = ParameterKindOf(parameter.m_Type);
        // The highest index decides the size, not the number of parameters. A lone quaternion
        // parameter with index 1 gives two slots, and slot 0 exists although no parameter uses it.
        // Types of unknown kind take no room.
        if (kind >= 0 && parameter.m_Index >= counts[kind])
            counts[kind] = parameter.m_Index + 1;
    }
    // The header is rounded up to 16 bytes so that the vectors after it start on a 16-byte
    // boundary within the 64-byte aligned block.
    const size_t header = memory::AlignUp(sizeof(ParameterValueArray), 16);
    const size_t vectors = (size_t(counts[kParameterPositions]) + counts[kParameterQuaternions] + counts[kParameterScales]) * sizeof(float4);
    // Two quaternions, one scale, one float, one int and two booleans take 48 + 4 + 4 + 2 = 58
    // bytes after the header. This sum must match what the `take` calls below consume, or the last
    // arrays would run past the block.
    const size_t bytes = header + vectors + size_t(counts[kParameterFloats]) * sizeof(float) + size_t(counts[kParameterInts]) * sizeof(int32_t) +
                         counts[kParameterBools];
    void* block = allocator.Allocate(bytes, 64);
    if (block == nullptr)
        return nullptr;
    // The clearing has to come before the header is constructed, and it also gives positions,
    // floats, ints and booleans their starting value of zero.
    std::memset(block, 0, bytes);
    ParameterValueArray* values = new (block) ParameterValueArray{};
    uint8_t* cursor = static_cast<uint8_t*>(block) + header;
    // Hands the next part of the block to one array and moves the cursor on. The array is taken by
    // reference because its count and pointer must be set in the header itself. A kind without
    // elements gets a null pointer and leaves the cursor where it was.
    auto take = [&cursor](auto& array, uint32_t count) {
        using Element = std::remove_reference_t<decltype(*array.begin())>;
        array.m_Count = count;
        array.m_Data.Set(count == 0 ? nullptr : reinterpret_cast<Element*>(cursor));
        cursor += size_t(count) * sizeof(Element);
    };
    // The order runs from the widest element to the narrowest, so no padding is needed between
    // arrays. In the 58-byte example the quaternions start at 0 after the header, the scale at 32,
    // the float at 48, the int at 52 and the booleans at 56. Putting booleans earlier would
    // misalign whatever follows.
    take(values->m_PositionValues, counts[kParameterPositions]);
    take(values->m_QuaternionValues, counts[kParameterQuaternions]);
    take(values->m_ScaleValues, counts[kParameterScales]);
    take(values->m_FloatValues, counts[kParameterFloats]);
    take(values->m_IntValues, counts[kParameterInts]);
    take(values->m_BoolValues, counts[kParameterBools]);
    // All zeros is not a valid rotation, and a zero scale would flatten what it is applied to, so
    // these two kinds need a second pass after the clearing.
    for (float4& rotation : values->m_QuaternionValues)
        rotation = float4{0, 0, 0, 1};
    for (float4& scale : values->m_ScaleValues)
        scale = float4{1, 1, 1, 0};
    return values;
}

void DestroyParameterValues(ParameterValueArray* values, memory::RuntimeBaseAllocator& allocator)
{
    // The arrays lie inside the same block as the header, so one release frees them all.
    memory::DeallocateIfNotNull(allocator, values);
}

void CopyParameterValues(const ParameterValueArray& source, ParameterValueArray& destination)
{
    CopyCommon(source.m_PositionValues, destination.m_PositionValues);
    CopyCommon(source.m_QuaternionValues, destination.m_QuaternionValues);
    CopyCommon(source.m_ScaleValues, destination.m_ScaleValues);
    CopyCommon(source.m_FloatValues, destination.m_FloatValues);
    CopyCommon(source.m_IntValues, destination.m_IntValues);
    CopyCommon(source.m_BoolValues, destination.m_BoolValues);
}

// Builds in the order tables, parameter values, layer weights, state-machine memories. Failures
// are collected in `failed`, and whatever was already attached to `memory` is released through
// DestroyControllerMemory at the end.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::RuntimeBaseAllocator& allocator)
{
    ControllerMemory* memory = NewRecord<ControllerMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    const uint32_t machines = constant.m_StateMachineArray.m_Count;
    const uint32_t layers = constant.m_LayerArray.m_Count;
    bool failed = false;
    OffsetPtr<StateMachineMemory>* table = AllocateZeroed<OffsetPtr<StateMachineMemory>>(allocator, machines, 8, failed);
    float* weights = AllocateZeroed<float>(allocator, layers, 4, failed);
    // Counts are set only with their arrays, so a partly made memory destroys cleanly.
    if (table != nullptr)
    {
        memory->m_StateMachineCount = machines;
        memory->m_StateMachineMemory.Set(table);
    }
    if (weights != nullptr)
    {
        memory->m_LayerCount = layers;
        memory->m_LayerWeights.Set(weights);
    }
    if (const ValueArrayConstant* parameters = constant.m_Values.Get())
    {
        ParameterValueArray* values = CreateParameterValues(*parameters, allocator);
        if (values == nullptr)
            failed = true;
        else
        {
            // Stored defaults replace the neutral values only as far as they reach; slots beyond
            // them keep zero, the identity rotation or unit scale.
            if (const ParameterValueArray* defaults = constant.m_DefaultValues.Get())
                CopyParameterValues(*defaults, *values);
            memory->m_Values.Set(values);
        }
    }
    // The loop runs to the count in the memory, not the one in the constant: it is zero when the
    // weights could not be allocated, so `weights` is not touched then. A null layer entry gets
    // weight 0.
    for (uint32_t i = 0; i < memory->m_LayerCount; ++i)
    {
        const LayerConstant* layer = constant.m_LayerArray[i].Get();
        weights[i] = layer != nullptr ? layer->m_DefaultWeight : 0.0f;
    }
    // Stops at the first failure. Entries not reached are still zero from AllocateZeroed, so the
    // cleanup finds null in them. A null machine in the constant is no failure and leaves a null
    // entry at the same index, which keeps indices equal in both tables.
    for (uint32_t i = 0; i < memory->m_StateMachineCount && !failed; ++i)
    {
        const StateMachineConstant* machine = constant.m_StateMachineArray[i].Get();
        StateMachineMemory* machineMemory = machine != nullptr ? CreateStateMachineMemory(*machine, allocator) : nullptr;
        if (machine != nullptr && machineMemory == nullptr)
            failed = true;
        table[i].Set(machineMemory);
    }
    if (failed)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    // The machine memories are reached through the table, so they go before it, and the record
    // that holds all the pointers goes last.
    for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
        DestroyStateMachineMemory(memory->m_StateMachineMemory[i].Get(), allocator);
    DestroyParameterValues(memory->m_Values.Get(), allocator);
    memory::DeallocateIfNotNull(allocator, memory->m_LayerWeights.Get());
    memory::DeallocateIfNotNull(allocator, memory->m_StateMachineMemory.Get());
    allocator.Deallocate(memory);
}

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::RuntimeBaseAllocator& allocator)
{
    ControllerWorkspace* workspace = NewRecord<ControllerWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t machines = constant.m_StateMachineArray.m_Count;
    bool failed = false;
    workspace->m_StateMachineWorkspaces = AllocateZeroed<StateMachineWorkspace*>(allocator, machines, 8, failed);
    workspace->m_StateMachineOutputs = AllocateZeroed<StateMachineOutput*>(allocator, machines, 8, failed);
    // The destroy function indexes both tables up to this count, so it is set only when both
    // exist. If just one was allocated the count stays zero and only that table is freed.
    if (!failed)
        workspace->m_StateMachineCount = machines;

    // One scratch buffer serves the whole workspace, so it takes the largest count rather than the
    // sum: machines with 2 and 0 motion sets give 2 entries.
    uint32_t largestMotionSets = 0;
    for (const OffsetPtr<StateMachineConstant>& machine : constant.m_StateMachineArray)
    {
        if (!machine.IsNull() && machine->m_SynchronizedLayerCount > largestMotionSets)
            largestMotionSets = machine->m_SynchronizedLayerCount;
    }
    workspace->m_MotionSetBuffer = AllocateZeroed<int32_t>(allocator, largestMotionSets, 4, failed);

    for (uint32_t i = 0; i < workspace->m_StateMachineCount && !failed; ++i)
    {
        const StateMachineConstant* machine = constant.m_StateMachineArray[i].Get();
        if (machine == nullptr)
            continue;
        const uint32_t leaves = LargestStateLeafCount(*machine);
        workspace->m_StateMachineOutputs[i] = CreateStateMachineOutput(*machine, allocator);
        workspace->m_StateMachineWorkspaces[i] = CreateStateMachineWorkspace(*machine, leaves, allocator);
        // Both results are stored before either is tested, so if one creation succeeds and the
        // other fails, the successful one is still found and released by the cleanup.
        failed = workspace->m_StateMachineOutputs[i] == nullptr || workspace->m_StateMachineWorkspaces[i] == nullptr;
    }

    // Counts parameters of both boolean types, one byte for each: one trigger and one boolean give
    // a buffer of 2. Without any, the buffer stays null and its size zero.
    uint32_t booleans = 0;
    if (const ValueArrayConstant* parameters = constant.m_Values.Get())
    {
        for (const ValueConstant& parameter : parameters->m_ValueArray)
            booleans += IsBooleanParameter(parameter.m_Type) ? 1 : 0;
    }
    workspace->m_TriggerBuffer = AllocateZeroed<uint8_t>(allocator, booleans, 1, failed);
    if (workspace->m_TriggerBuffer != nullptr)
        workspace->m_TriggerBufferSize = booleans;
    if (failed)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        DestroyStateMachineOutput(workspace->m_StateMachineOutputs[i], allocator);
        DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaces[i], allocator);
    }
    memory::DeallocateIfNotNull(allocator, workspace->m_MotionSetBuffer);
    memory::DeallocateIfNotNull(allocator, workspace->m_TriggerBuffer);
    memory::DeallocateIfNotNull(allocator, workspace->m_StateMachineWorkspaces);
    memory::DeallocateIfNotNull(allocator, workspace->m_StateMachineOutputs);
    allocator.Deallocate(workspace);
}

ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::RuntimeBaseAllocator& allocator)
{
    ControllerInput* input = NewRecord<ControllerInput>(allocator);
    if (input == nullptr)
        return nullptr;
    const uint32_t layers = constant.m_LayerArray.m_Count;
    if (layers == 0)
        return input;
    void* requests = allocator.Allocate(size_t(layers) * sizeof(StateMachineRequest), 4);
    if (requests == nullptr)
    {
        allocator.Deallocate(input);
        return nullptr;
    }
    input->m_Requests = static_cast<StateMachineRequest*>(requests);
    // The block comes from the allocator as raw bytes, so each request is constructed in place to
    // get its default values.
    for (uint32_t i = 0; i < layers; ++i)
        new (input->m_Requests + i) StateMachineRequest{};
    return input;
}

void DestroyControllerInput(ControllerInput* input, memory::RuntimeBaseAllocator& allocator)
{
    if (input == nullptr)
        return;
    memory::DeallocateIfNotNull(allocator, input->m_Requests);
    allocator.Deallocate(input);
}

// Follows only entry 0 of each table, so a constant with more layers, machines, states or trees
// would not be released whole. Each child is freed while its parent's table can still be read,
// which is why the tree goes before the state and the state before the machine.
void DestroySingleStateControllerConstant(ControllerConstant* constant, memory::RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    if (!constant->m_StateMachineArray.empty())
    {
        StateMachineConstant* machine = constant->m_StateMachineArray[0].Get();
        if (machine != nullptr && !machine->m_StateConstantArray.empty())
        {
            StateConstant* state = machine->m_StateConstantArray[0].Get();
            if (state != nullptr && !state->m_BlendTreeConstantArray.empty())
                DestroyBlendTreeConstant(state->m_BlendTreeConstantArray[0].Get(), allocator);
            DestroyStateConstant(state, allocator);
        }
        DestroyStateMachineConstant(machine, allocator);
    }
    if (!constant->m_LayerArray.empty())
        memory::DeallocateIfNotNull(allocator, constant->m_LayerArray[0].Get());
    // The default values are one block, made as any parameter values are.
    DestroyParameterValues(constant->m_DefaultValues.Get(), allocator);
    // Unlike the default values, the parameter record and its table are two separate allocations,
    // and the table must go first.
    if (ValueArrayConstant* parameters = constant->m_Values.Get())
    {
        DeallocateCountedArray(parameters->m_ValueArray, allocator);
        allocator.Deallocate(parameters);
    }
    DeallocateCountedArray(constant->m_LayerArray, allocator);
    DeallocateCountedArray(constant->m_StateMachineArray, allocator);
    allocator.Deallocate(constant);
}

// The result must not go to DestroyControllerMemory, which would release the inner parts one by
// one although they lie inside a single block.
ControllerMemory* CopyControllerMemory(const ControllerMemory& memory, memory::RuntimeBaseAllocator& allocator, size_t* size)
{
    return CopyBlob(memory, allocator, size);
}
} // namespace animation
} // namespace kolvex
