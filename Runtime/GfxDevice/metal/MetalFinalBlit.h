#pragma once
// The textured-quad blit of the Metal device: draws one level and slice of a texture into
// one level and slice of a target, converting between any formats the GPU samples and
// renders. Copies between textures whose formats cannot be blit-copied go through it, and
// the display presents textures with it. It keeps one pipeline, remade when the target's
// pixel format changes.

#include <cstdint>

#include "Platform/Metal/Metal.h"

class MetalCommandState;

class MetalFinalBlit
{
public:
    MetalFinalBlit(MTLDevice& device, bool textureViews);

    // Builds the functions and buffers on first use and the pipeline for the target's
    // pixel format; false when the blit has no vertex function.
    bool Prepare(const MTLTextureRef& target);
    // Ends the open render pass and draws the source level and slice into the prepared
    // target's level and slice in a pass of its own. With keepAspect the source keeps its
    // aspect ratio, centred on opaque black. False when nothing was drawn.
    bool Draw(MetalCommandState& commands, const MTLTextureRef& source, uint32_t sourceSlice, uint32_t sourceLevel, uint32_t targetSlice, uint32_t targetLevel,
        bool keepAspect);

    const MTLRenderPipelineStateRef& GetPipeline() const { return m_Pipeline; }

private:
    MTLDevice& m_Device;
    bool m_TextureViews;
    bool m_Built = false;
    MTLFunctionRef m_VertexFunction, m_FragmentFunction;
    MTLBufferRef m_Vertices, m_Indices;
    MTLTextureRef m_Target;
    MTLPixelFormat m_PipelineFormat = MTLPixelFormatInvalid;
    MTLRenderPipelineStateRef m_Pipeline;
};

// A buffer with the bytes, or an empty one when there are none or the kind is 1; kind 2
// asks for write-combined memory.
MTLBufferRef CreateMetalBuffer(MTLDevice& device, const void* bytes, uint64_t length, int kind);
