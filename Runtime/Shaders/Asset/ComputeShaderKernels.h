#pragma once
// What a compute shader hands the device for its kernels: the record a device resolves a
// program's resources into, the parameters it sets itself, and the resources bound for a
// dispatch. The arrays point into the kernel's binding tables.

#include <cstdint>

#include "Runtime/Shaders/Asset/ComputeShader.h"

// A parameter the device sets itself (uniforms on back ends without constant buffers).
struct ComputeProgramParameter
{
    int32_t name = -1;
    int32_t type = 0;
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;
};

// Handed to the device while its program is created: the kernel, the variant's constant
// buffers and the list of parameters the device takes over.
struct ComputeKernelRecord
{
    ComputeShaderKernel* kernel = nullptr;
    dynamic_array<ComputeShaderCB>* constantBuffers = nullptr;
    dynamic_array<ComputeProgramParameter>* deviceParams = nullptr;
};

// The resources of one dispatch.
struct ComputeResourceList
{
    uint32_t textureCount = 0;
    const int32_t* textureIDs = nullptr;
    const int32_t* textureDimensions = nullptr;
    const int32_t* textureBindPoints = nullptr;
    const int32_t* textureSamplerBindPoints = nullptr;
    uint32_t builtinSamplerCount = 0;
    const uint32_t* builtinSamplers = nullptr;
    const int32_t* builtinSamplerBindPoints = nullptr;
    uint32_t bufferCount = 0;
    const int32_t* bufferHandles = nullptr;
    const int32_t* bufferBindPoints = nullptr;
    const uint64_t* bufferExtras = nullptr;
    uint32_t uavCount = 0;
    const int32_t* uavBufferHandles = nullptr;
    const int32_t* uavTextureIDs = nullptr;
    const int32_t* uavDimensions = nullptr;
    const uint8_t* uavMipLevels = nullptr;
    const int32_t* uavBindPoints = nullptr;
    const uint64_t* uavExtras = nullptr;
};

// Most of each resource kind one kernel binds; more are dropped with an error.
constexpr int kMaxComputeConstantBuffers = 16;
constexpr int kMaxComputeTextures = 64;
constexpr int kMaxComputeBuiltinSamplers = 32;
constexpr int kMaxComputeBuffers = 32;
constexpr int kMaxComputeUAVs = 8;
// Bit of a UAV bind point that says a texture (not a buffer) is bound.
constexpr uint32_t kComputeUAVTextureBit = 0x80000000u;
