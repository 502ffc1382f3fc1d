/*
 * Turns descriptors into Metal objects, refusing those that break one of the rules tested here.
 * The plain factory methods report a refusal through MetalReportValidationError and return null,
 * while the compute overload with an error argument fills an NSError and leaves that log alone.
 * The made counters go up after the checks have passed, so refused requests are not counted. The
 * render pipeline overload with an error argument depends on the shared log: it calls the plain
 * overload and hands back the record that call added.
 */
#include "Platform/Metal/MetalDevice.h"

#include <cstring>

#include "Platform/Metal/MetalLibrary.h"
#include "Platform/Metal/MetalRuntime.h"

// The timeline is shared with the queues made by newCommandQueue, so a queue that outlives the
// device keeps it alive.
MTLDevice::MTLDevice() : m_Timeline(std::make_shared<MTLGpuTimeline>())
{
}

MTLBufferRef MTLDevice::newBufferWithLength(uint64_t length, MTLResourceOptions options)
{
    if (length == 0)
    {
        MetalReportValidationError("newBufferWithLength: with length 0");
        return nullptr;
    }
    ++m_BuffersMade;
    return std::make_shared<MTLBuffer>(length, options);
}

MTLBufferRef MTLDevice::newBufferWithBytes(const void* bytes, uint64_t length, MTLResourceOptions options)
{
    // Tested before the buffer is made, so a refused request neither counts as a made buffer nor
    // reaches the copy through contents().
    if (MTLStorageModeFromOptions(options) == MTLStorageModePrivate)
    {
        MetalReportValidationError("newBufferWithBytes: with private storage");
        return nullptr;
    }
    MTLBufferRef buffer = newBufferWithLength(length, options);
    // A null buffer here means length 0, already reported by newBufferWithLength. Null bytes are
    // accepted and leave the new buffer as it was made.
    if (buffer != nullptr && bytes != nullptr)
        std::memcpy(buffer->contents(), bytes, size_t(length));
    return buffer;
}

MTLTextureRef MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor& descriptor)
{
    std::string reason;
    // The sample count comes first, so a descriptor with two faults is reported for that one
    // alone. A reason that stays empty is the sign of acceptance.
    if (!supportsTextureSampleCount(descriptor.sampleCount))
        reason = "sample count not supported";
    else
        MTLCheckTextureDescriptor(descriptor, &reason);
    if (!reason.empty())
    {
        MetalReportValidationError("newTextureWithDescriptor: " + reason);
        return nullptr;
    }
    ++m_TexturesMade;
    return std::make_shared<MTLTexture>(descriptor);
}

MTLSamplerStateRef MTLDevice::newSamplerStateWithDescriptor(const MTLSamplerDescriptor& descriptor)
{
    // Both ends are allowed: 1 and 16 pass, 0 and 17 are refused.
    if (descriptor.maxAnisotropy < 1 || descriptor.maxAnisotropy > 16)
    {
        MetalReportValidationError("newSamplerStateWithDescriptor: maxAnisotropy outside 1 to 16");
        return nullptr;
    }
    ++m_SamplersMade;
    return std::make_shared<MTLSamplerState>(descriptor);
}

MTLDepthStencilStateRef MTLDevice::newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor& descriptor)
{
    return std::make_shared<MTLDepthStencilState>(descriptor);
}

// The first rule broken ends the call with a single report; the overload with an error argument
// relies on that when it takes the last record as the reason.
MTLRenderPipelineStateRef MTLDevice::newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& descriptor)
{
    for (MTLPixelFormat format : descriptor.colorPixelFormats)
    {
        // The invalid format marks an unused colour slot and passes. A block wider than one texel
        // belongs to a compressed format, which cannot be a render target.
        if (format != MTLPixelFormatInvalid && (MTLGetPixelFormatLayout(format).blockWidth != 1 || MTLIsDepthOrStencilFormat(format) || format == MTLPixelFormatA8Unorm))
        {
            MetalReportValidationError("newRenderPipelineStateWithDescriptor: a colour format that cannot be rendered to");
            return nullptr;
        }
    }
    if (!supportsTextureSampleCount(descriptor.sampleCount))
    {
        MetalReportValidationError("newRenderPipelineStateWithDescriptor: sample count not supported");
        return nullptr;
    }
    if (descriptor.maxTessellationFactor > 16)
    {
        MetalReportValidationError("newRenderPipelineStateWithDescriptor: maximum tessellation factor above 16");
        return nullptr;
    }
    // The vertex function's attributes must each be described where a layout exists.
    bool anyLayout = false;
    // With no layout set at all, the function's attributes are not compared with the descriptor.
    for (const MTLVertexBufferLayoutDescriptor& layout : descriptor.vertexDescriptor.layouts)
        anyLayout = anyLayout || layout.set;
    if (descriptor.vertexFunction != nullptr && anyLayout)
    {
        for (uint32_t attribute : descriptor.vertexFunction->vertexAttributes())
        {
            // The bound is tested before the value is used as an index, so attribute 31 is refused
            // without a lookup.
            if (attribute > 30 || !descriptor.vertexDescriptor.attributes[attribute].set)
            {
                MetalReportValidationError("newRenderPipelineStateWithDescriptor: vertex attribute " + std::to_string(attribute) + " is not described");
                return nullptr;
            }
        }
    }
    for (const MTLVertexAttributeDescriptor& attribute : descriptor.vertexDescriptor.attributes)
    {
        // This check needs no vertex function: an attribute that names buffer 3 is refused when
        // layouts[3] is not set.
        if (attribute.set && (attribute.bufferIndex > 30 || !descriptor.vertexDescriptor.layouts[attribute.bufferIndex].set))
        {
            MetalReportValidationError("newRenderPipelineStateWithDescriptor: a vertex attribute reads a buffer without a layout");
            return nullptr;
        }
    }
    return std::make_shared<MTLRenderPipelineState>(descriptor);
}

MTLRenderPipelineStateRef MTLDevice::newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& descriptor, NSErrorRef* error)
{
    // The count taken before the call separates a new record from older ones: with 4 before and 5
    // after, the fifth is the reason for this refusal.
    const size_t reported = MetalValidationErrors().size();
    MTLRenderPipelineStateRef state = newRenderPipelineStateWithDescriptor(descriptor);
    if (error != nullptr)
    {
        const std::vector<std::string> errors = MetalValidationErrors();
        *error = state == nullptr && errors.size() > reported ? std::make_shared<NSError>(errors.back(), "") : nullptr;
    }
    return state;
}

MTLComputePipelineStateRef MTLDevice::newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor& descriptor)
{
    return std::make_shared<MTLComputePipelineState>(descriptor);
}

MTLComputePipelineStateRef MTLDevice::newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor& descriptor, NSErrorRef* error)
{
    // Clears an error left from an earlier call, so on success the caller finds null.
    if (error != nullptr)
        error->reset();
    if (descriptor.function != nullptr && descriptor.function->functionType() != MTLFunctionTypeKernel)
    {
        if (error != nullptr)
            *error = std::make_shared<NSError>("Compute pipeline function is not a kernel", descriptor.function->name());
        return nullptr;
    }
    if (descriptor.hasStageInput)
        for (uint32_t i = 0; i < 31; ++i)
        {
            const MTLAttributeDescriptor& attribute = descriptor.stageInputDescriptor.attributes[i];
            if (attribute.set && (attribute.bufferIndex > 30 || !descriptor.stageInputDescriptor.layouts[attribute.bufferIndex].set))
            {
                if (error != nullptr)
                    *error = std::make_shared<NSError>("Stage input attribute " + std::to_string(i) + " reads a buffer without a layout", descriptor.functionName);
                return nullptr;
            }
        }
    // The device's thread limit replaces the one in the descriptor, on a copy because the caller's
    // is const. The overload without an error argument, called directly, keeps the descriptor's
    // own value.
    MTLComputePipelineDescriptor limited = descriptor;
    limited.maxTotalThreadsPerThreadgroup = m_MaxThreadsPerThreadgroup;
    return newComputePipelineStateWithDescriptor(limited);
}

MTLHeapRef MTLDevice::newHeapWithDescriptor(const MTLHeapDescriptor& descriptor)
{
    if (descriptor.size == 0 || descriptor.storageMode != MTLStorageModePrivate)
    {
        MetalReportValidationError("newHeapWithDescriptor: size 0 or storage other than private");
        return nullptr;
    }
    return std::make_shared<MTLHeap>(descriptor);
}

// The options play no part in the answer, which follows from the length alone.
MTLSizeAndAlign MTLDevice::heapBufferSizeAndAlignWithLength(uint64_t length, MTLResourceOptions) const
{
    return MTLHeap::SizeAndAlign(length);
}

// Each call makes a separate device with its own timeline and counters, so queues from two calls
// do not share a GPU clock.
MTLDeviceRef MTLCreateSystemDefaultDevice()
{
    return std::make_shared<MTLDevice>();
}
