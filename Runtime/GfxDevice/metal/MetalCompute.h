#pragma once
// Compute programs on Metal: a kernel named "computeMain" compiled from Metal source, its
// pipeline state and threadgroup size. A compute blob is the source followed by 12 bytes:
// the threadgroup size x, y and z as little-endian 32-bit words. Pipelines are shared by
// kernel function in a map that also keeps failed creations.
//
// Render thread only.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct MetalComputeProgram
{
    MTLComputePipelineStateRef pipeline;
    uint32_t threadgroupSize[3] = {1, 1, 1};
};

// How a kernel with stage input reads its vertices: for each of the 14 vertex channels in
// the mask, the attribute index it is read at, its stream, offset and Metal vertex format;
// the index type (0 none, 2 16-bit, 4 32-bit), the first buffer slot of the streams and
// the strides of four streams (255 none). Built in zero-filled storage and compared as
// bytes; a mask of 0 is a kernel without stage input.
struct MetalStageInputLayout
{
    static constexpr int kChannelCount = 14;
    uint16_t channelMask = 0;
    uint8_t attributes[kChannelCount] = {};
    uint8_t streams[kChannelCount] = {};
    uint8_t offsets[kChannelCount] = {};
    uint8_t formats[kChannelCount] = {};
    uint8_t indexType = 0;
    uint8_t firstSlot = 0;
    uint8_t strides[4] = {255, 255, 255, 255};
};
static_assert(sizeof(MetalStageInputLayout) == 64, "no padding");

struct MetalComputePipelineKey
{
    MTLFunctionRef function;
    MetalStageInputLayout stageInput;
    bool operator<(const MetalComputePipelineKey& other) const
    {
        if (function != other.function)
            return function < other.function;
        return std::memcmp(&stageInput, &other.stageInput, sizeof(stageInput)) < 0;
    }
};

// The stage-input descriptor of a layout: each channel's attribute in its stream's buffer
// (first slot + stream), a layout for each stream a channel reads (16 bytes of constant
// data for stride 0, one element per thread otherwise, through the index buffer when
// there is one, which sits at the slot before the first).
MTLStageInputOutputDescriptor MakeMetalStageInputDescriptor(const MetalStageInputLayout& layout);

class MetalComputePipelines
{
public:
    // The pipeline of a kernel function, made once; null (kept) when Metal refuses it.
    MTLComputePipelineStateRef Get(MTLDevice& device, const MTLFunctionRef& function);
    // The same for a kernel with stage input.
    MTLComputePipelineStateRef Get(MTLDevice& device, const MetalComputePipelineKey& key);
    // Forgets every entry that holds the state.
    void Erase(const MTLComputePipelineStateRef& state);
    size_t Count() const { return m_Pipelines.size(); }

private:
    std::map<MetalComputePipelineKey, MTLComputePipelineStateRef> m_Pipelines;
};

// A compute program from its blob; null (with a message) when the blob holds no kernel.
// A threadgroup larger than the pipeline allows is reported and kept.
MetalComputeProgram* CreateMetalComputeProgram(MTLDevice& device, MetalComputePipelines& pipelines, const uint8_t* blob, size_t size, const char* name,
    bool debugLabels);
void DestroyMetalComputeProgram(MetalComputePipelines& pipelines, MetalComputeProgram* program);

// The random-write targets of draws: textures or buffers at indices 0 to 7.
class MetalRandomWriteTargets
{
public:
    static constexpr int kCount = 8;
    // An index outside 0 to 7 logs "Random write target index out of bounds" and changes
    // nothing.
    void SetTexture(int index, TextureID texture);
    void SetBuffer(int index, uint64_t bufferId);
    void Clear();
    bool Any() const { return m_Highest != -1; }
    int GetHighest() const { return m_Highest; }
    TextureID GetTexture(int index) const { return m_Textures[index]; }
    uint64_t GetBuffer(int index) const { return m_Buffers[index]; }

private:
    bool CheckIndex(int index);
    TextureID m_Textures[kCount] = {};
    uint64_t m_Buffers[kCount] = {};
    int m_Highest = -1;
};

// The group counts of an indirect dispatch read on the CPU; false when the arguments do
// not lie inside the buffer or are all 0 (nothing to dispatch).
bool ReadMetalDispatchArguments(const uint8_t* contents, size_t size, size_t offset, uint32_t groups[3]);
