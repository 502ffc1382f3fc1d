#pragma once
// The Metal device: what it supports (feature sets, sample counts, its name) and the
// factory of every Metal object. Each device owns the GPU timeline its queues run on.

#include <memory>
#include <set>
#include <string>

#include "Platform/Metal/MetalCommandBuffer.h"
#include "Platform/Metal/MetalLibrary.h"
#include "Platform/Metal/MetalResources.h"

class MTLDevice
{
public:
    MTLDevice();
    const std::string& name() const { return m_Name; }
    void SetNameForTests(std::string name) { m_Name = std::move(name); }

    // All four iOS families the engine asks about by default; tests stand for older GPUs.
    bool supportsFeatureSet(MTLFeatureSet featureSet) const { return m_FeatureSets.count(featureSet) != 0; }
    void SetSupportedFeatureSets(std::set<MTLFeatureSet> featureSets) { m_FeatureSets = std::move(featureSets); }
    // Sample counts 1, 2 and 4 by default; tests stand for devices that lack some.
    bool supportsTextureSampleCount(uint32_t count) const { return m_SampleCounts.count(count) != 0; }
    void SetSupportedSampleCounts(std::set<uint32_t> counts) { m_SampleCounts = std::move(counts); }

    MTLCommandQueueRef newCommandQueue() { return std::make_shared<MTLCommandQueue>(m_Timeline); }
    // Null (and a record) for length 0.
    MTLBufferRef newBufferWithLength(uint64_t length, MTLResourceOptions options);
    MTLBufferRef newBufferWithBytes(const void* bytes, uint64_t length, MTLResourceOptions options);
    // Null for a descriptor Metal refuses or a sample count the device lacks.
    MTLTextureRef newTextureWithDescriptor(const MTLTextureDescriptor& descriptor);
    MTLSamplerStateRef newSamplerStateWithDescriptor(const MTLSamplerDescriptor& descriptor);
    MTLDepthStencilStateRef newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor& descriptor);
    // Null when a colour format cannot be rendered to or the sample count is not supported.
    MTLRenderPipelineStateRef newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& descriptor);
    // The same with the refusal handed back as an error object.
    MTLRenderPipelineStateRef newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& descriptor, NSErrorRef* error);
    MTLComputePipelineStateRef newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor& descriptor);
    // Refuses a function that is not a kernel, with an error object.
    MTLComputePipelineStateRef newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor& descriptor, NSErrorRef* error);
    // The thread limit of the compute pipelines made from now on (512 by default).
    void SetMaxThreadsPerThreadgroupForTests(uint32_t limit) { m_MaxThreadsPerThreadgroup = limit; }
    // Null with a size of 0 or storage other than private.
    MTLHeapRef newHeapWithDescriptor(const MTLHeapDescriptor& descriptor);
    MTLSizeAndAlign heapBufferSizeAndAlignWithLength(uint64_t length, MTLResourceOptions options) const;
    MTLFenceRef newFence() { return std::make_shared<MTLFence>(); }
    // Null with an error for a failed compile; a library may come with a warning.
    MTLLibraryRef newLibraryWithSource(const std::string& source, const MTLCompileOptions& options, NSErrorRef* error)
    {
        ++m_LibrariesCompiled;
        return MTLLibrary::Compile(source, options, error);
    }
    uint32_t LibrariesCompiled() const { return m_LibrariesCompiled; }

    MTLGpuTimeline& Timeline() { return *m_Timeline; }
    uint32_t TexturesMade() const { return m_TexturesMade; }
    uint32_t BuffersMade() const { return m_BuffersMade; }
    uint32_t SamplersMade() const { return m_SamplersMade; }

private:
    std::string m_Name = "Metal stand-in GPU";
    std::set<MTLFeatureSet> m_FeatureSets{MTLFeatureSet_iOS_GPUFamily1_v3, MTLFeatureSet_iOS_GPUFamily2_v1, MTLFeatureSet_iOS_GPUFamily3_v1, MTLFeatureSet_iOS_GPUFamily3_v2};
    std::set<uint32_t> m_SampleCounts{1, 2, 4};
    std::shared_ptr<MTLGpuTimeline> m_Timeline;
    uint32_t m_TexturesMade = 0;
    uint32_t m_BuffersMade = 0;
    uint32_t m_SamplersMade = 0;
    uint32_t m_LibrariesCompiled = 0;
    uint32_t m_MaxThreadsPerThreadgroup = 512;
};
typedef std::shared_ptr<MTLDevice> MTLDeviceRef;

MTLDeviceRef MTLCreateSystemDefaultDevice();
