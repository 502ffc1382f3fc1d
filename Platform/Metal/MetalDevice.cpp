#include "Platform/Metal/MetalDevice.h"

#include <cstring>

#include "Platform/Metal/MetalRuntime.h"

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
    if (MTLStorageModeFromOptions(options) == MTLStorageModePrivate)
    {
        MetalReportValidationError("newBufferWithBytes: with private storage");
        return nullptr;
    }
    MTLBufferRef buffer = newBufferWithLength(length, options);
    if (buffer != nullptr && bytes != nullptr)
        std::memcpy(buffer->contents(), bytes, size_t(length));
    return buffer;
}

MTLTextureRef MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor& descriptor)
{
    std::string reason;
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

MTLRenderPipelineStateRef MTLDevice::newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& descriptor)
{
    for (MTLPixelFormat format : descriptor.colorPixelFormats)
    {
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
    return std::make_shared<MTLRenderPipelineState>(descriptor);
}

MTLComputePipelineStateRef MTLDevice::newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor& descriptor)
{
    return std::make_shared<MTLComputePipelineState>(descriptor);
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

MTLSizeAndAlign MTLDevice::heapBufferSizeAndAlignWithLength(uint64_t length, MTLResourceOptions) const
{
    return MTLHeap::SizeAndAlign(length);
}

MTLDeviceRef MTLCreateSystemDefaultDevice()
{
    return std::make_shared<MTLDevice>();
}
