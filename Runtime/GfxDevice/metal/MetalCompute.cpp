/*
 * Turns a kernel's source blob into a program with a pipeline and a threadgroup size, and keeps
 * CPU-side state for random writes and indirect dispatches. Creation compiles the source, looks up
 * the entry function and asks the shared map for a pipeline; the map builds one on the first
 * request for a key and answers later requests from its entries. A program has to be destroyed
 * with the map it was created with, or its entry stays behind there.
 */
#include "Runtime/GfxDevice/metal/MetalCompute.h"

#include <cstring>

#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Assembled byte by byte, so the address needs no alignment and the host's byte order does not
// matter: bytes 00 02 00 00 give 512.
uint32_t ReadWord(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}
}

MTLStageInputOutputDescriptor MakeMetalStageInputDescriptor(const MetalStageInputLayout& layout)
{
    MTLStageInputOutputDescriptor descriptor;
    bool streamUsed[4] = {};
    for (int channel = 0; channel < MetalStageInputLayout::kChannelCount; ++channel)
    {
        // A stream number of 4 or more would index past streamUsed and strides.
        if ((layout.channelMask & (1u << channel)) == 0 || layout.streams[channel] >= 4)
            continue;
        const uint32_t attribute = layout.attributes[channel];
        const uint32_t buffer = uint32_t(layout.firstSlot) + layout.streams[channel];
        // Metal numbers attributes and buffers 0 to 30. First slot 29 with stream 2 gives buffer
        // 31, so that channel is dropped and does not mark its stream as used.
        if (attribute > 30 || buffer > 30)
            continue;
        descriptor.attributes[attribute] = MTLAttributeDescriptor{true, MTLVertexFormat(layout.formats[channel]), layout.offsets[channel], buffer};
        streamUsed[layout.streams[channel]] = true;
    }
    for (int stream = 0; stream < 4; ++stream)
    {
        const uint32_t buffer = uint32_t(layout.firstSlot) + uint32_t(stream);
        // An unbound stream keeps its attributes but gets no layout, which Metal refuses when the
        // pipeline is made.
        if (!streamUsed[stream] || layout.strides[stream] == 255 || buffer > 30)
            continue;
        const uint32_t stride = layout.strides[stream];
        // The constant step function goes with a step rate of 0: every thread reads the same
        // bytes.
        if (stride == 0)
            descriptor.layouts[buffer] = MTLBufferLayoutDescriptor{true, 16, MTLStepFunctionConstant, 0};
        else
            descriptor.layouts[buffer] = MTLBufferLayoutDescriptor{true, stride,
                layout.indexType != 0 ? MTLStepFunctionThreadPositionInGridXIndexed : MTLStepFunctionThreadPositionInGridX, 1};
    }
    if (layout.indexType != 0)
    {
        descriptor.indexType = layout.indexType == 4 ? MTLIndexTypeUInt32 : MTLIndexTypeUInt16;
        // First slot 5 puts the index buffer at 4; the test for 0 keeps the subtraction from
        // wrapping.
        descriptor.indexBufferIndex = layout.firstSlot > 0 ? uint32_t(layout.firstSlot) - 1 : 0;
    }
    return descriptor;
}

MTLComputePipelineStateRef MetalComputePipelines::Get(MTLDevice& device, const MTLFunctionRef& function)
{
    MetalComputePipelineKey key;
    key.function = function;
    return Get(device, key);
}

// A null found here counts as an answer, so a refused key is neither tried nor logged again.
MTLComputePipelineStateRef MetalComputePipelines::Get(MTLDevice& device, const MetalComputePipelineKey& key)
{
    auto found = m_Pipelines.find(key);
    if (found != m_Pipelines.end())
        return found->second;
    MTLComputePipelineDescriptor descriptor;
    descriptor.function = key.function;
    descriptor.functionName = key.function != nullptr ? key.function->name() : std::string();
    descriptor.label = key.function != nullptr ? key.function->label() : std::string();
    if (key.stageInput.channelMask != 0)
    {
        descriptor.hasStageInput = true;
        descriptor.stageInputDescriptor = MakeMetalStageInputDescriptor(key.stageInput);
    }
    NSErrorRef error;
    MTLComputePipelineStateRef state = device.newComputePipelineStateWithDescriptor(descriptor, &error);
    if (error != nullptr)
        PrintConsole("Metal: Error creating compute pipeline state: %s\n%s\n", error->localizedDescription().c_str(), error->localizedFailureReason().c_str());
    m_Pipelines.emplace(key, state);
    return state;
}

// Matches by state because a program does not hold its key. A null state would remove every
// refused entry.
void MetalComputePipelines::Erase(const MTLComputePipelineStateRef& state)
{
    for (auto entry = m_Pipelines.begin(); entry != m_Pipelines.end();)
        entry = entry->second == state ? m_Pipelines.erase(entry) : std::next(entry);
}

MetalComputeProgram* CreateMetalComputeProgram(MTLDevice& device, MetalComputePipelines& pipelines, const uint8_t* blob, size_t size, const char* name,
    bool debugLabels)
{
    // The three threadgroup words end every blob; a shorter one holds no kernel.
    if (blob == nullptr || size < 12)
    {
        PrintConsole("Metal: Failed to create compute library\n");
        return nullptr;
    }
    // The size test above keeps this from wrapping; a blob of exactly 12 bytes has an empty
    // source.
    const size_t sourceLength = size - 12;
    MTLLibraryRef library = CompileMetalLibrary(device, reinterpret_cast<const char*>(blob), sourceLength, kMetalIdentityRemapKey);
    if (library == nullptr)
    {
        PrintConsole("Metal: Failed to create compute library\n");
        return nullptr;
    }
    MTLFunctionRef function = library->newFunctionWithName("computeMain");
    if (function == nullptr)
    {
        PrintConsole("Metal: Failed to get shader entry point\n");
        return nullptr;
    }
    // Has to come before Get, which copies the function's label into the pipeline descriptor.
    if (name != nullptr && debugLabels)
        function->setLabel(name);
    MTLComputePipelineStateRef pipeline = pipelines.Get(device, function);
    if (pipeline == nullptr)
        return nullptr;
    MetalComputeProgram* program = new MetalComputeProgram();
    program->pipeline = pipeline;
    for (int i = 0; i < 3; ++i)
        program->threadgroupSize[i] = ReadWord(blob + sourceLength + 4 * i);
    // Multiplied in 64 bits: 65536 x 65536 x 1 would be 0 in 32 bits and pass the limit.
    const uint64_t threads = uint64_t(program->threadgroupSize[0]) * program->threadgroupSize[1] * program->threadgroupSize[2];
    if (threads > pipeline->maxTotalThreadsPerThreadgroup())
    {
        PrintConsole("Metal: Compute shader (%s) has %d threads in a threadgroup which is more than the supported max of %d in this device\n", name != nullptr ? name : "",
            int(threads), int(pipeline->maxTotalThreadsPerThreadgroup()));
    }
    return program;
}

void DestroyMetalComputeProgram(MetalComputePipelines& pipelines, MetalComputeProgram* program)
{
    if (program == nullptr)
        return;
    pipelines.Erase(program->pipeline);
    delete program;
}

bool MetalRandomWriteTargets::CheckIndex(int index)
{
    if (index >= 0 && index < kCount)
        return true;
    ErrorString("Random write target index out of bounds");
    return false;
}

void MetalRandomWriteTargets::SetTexture(int index, TextureID texture)
{
    if (!CheckIndex(index))
        return;
    // Only rises until Clear; emptying an index does not lower it.
    m_Highest = std::max(m_Highest, index);
    m_Textures[index] = texture;
    // An index holds a texture or a buffer, so setting one resets the other.
    m_Buffers[index] = 0;
}

void MetalRandomWriteTargets::SetBuffer(int index, uint64_t bufferId)
{
    if (!CheckIndex(index))
        return;
    m_Highest = std::max(m_Highest, index);
    m_Buffers[index] = bufferId;
    m_Textures[index] = TextureID();
}

void MetalRandomWriteTargets::Clear()
{
    for (int i = 0; i < kCount; ++i)
    {
        m_Textures[i] = TextureID();
        m_Buffers[i] = 0;
    }
    m_Highest = -1;
}

bool ReadMetalDispatchArguments(const uint8_t* contents, size_t size, size_t offset, uint32_t groups[3])
{
    // Subtracting after the offset test cannot wrap, while offset + 12 could. Offset 8 in 20 bytes
    // leaves exactly 12 and is accepted.
    if (contents == nullptr || offset > size || size - offset < 12)
        return false;
    for (int i = 0; i < 3; ++i)
        groups[i] = ReadWord(contents + offset + 4 * i);
    // One non-zero count is enough. When all are 0 the caller's array has been overwritten; when
    // the bounds test fails it is untouched.
    return groups[0] != 0 || groups[1] != 0 || groups[2] != 0;
}
