#pragma once
// Render pipeline states. Everything a pipeline fixes (programs, vertex layout, blend
// state, attachment formats, sample count, the fragment remap) is named by a 56-byte
// key, hashed and compared as bytes; each vertex program keeps the pipelines made for
// its keys (GpuProgramMetal::GetPipelineState). A key that failed once stays failed.

#include <cstdint>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GpuProgramMetal;
class VertexDeclarationMetal;

// The attachment formats of a pass (Metal pixel format values, 0 for none).
struct MetalPassSignature
{
    uint16_t colorFormats[8] = {};
    uint16_t depthFormat = 0;
    uint16_t stencilFormat = 0;
    uint8_t sampleCount = 1;
    uint8_t colorCount = 0;
};

struct MetalPipeKey
{
    const GpuProgramMetal* vertexProgram = nullptr;
    const GpuProgramMetal* fragmentProgram = nullptr;
    const VertexDeclarationMetal* declaration = nullptr;
    const DeviceBlendState* blend = nullptr;
    uint64_t fragmentRemapKey = 0;
    uint16_t passIndex = 0;
    uint16_t firstBufferIndex = 0;
    uint8_t tessellated = 0;
    uint8_t strides[4] = {255, 255, 255, 255};  // 255: stream not bound
    uint8_t padding[7] = {};
};
static_assert(sizeof(MetalPipeKey) == 56, "a pipe key is seven 64-bit words");

// Engine blend factors and operations on Metal; unknown operations add.
MTLBlendFactor GetMetalBlendFactor(uint8_t engineFactor);
MTLBlendOperation GetMetalBlendOperation(uint8_t engineOperation);
// A vertex channel's format and component count as a Metal vertex format.
MTLVertexFormat GetMetalVertexFormat(uint8_t format, int dimension);

// The descriptor of a key's pipeline; the functions come from the key's programs. Null
// programs give no descriptor (false).
bool MakeMetalRenderPipelineDescriptor(const MetalPipeKey& key, const MetalPassSignature& pass, MTLRenderPipelineDescriptor& descriptor);
// A new pipeline state for the key; null (with a message when Metal refused it) on failure.
MTLRenderPipelineStateRef CreateRenderPipelineState(MTLDevice& device, const MetalPipeKey& key, const MetalPassSignature& pass);
