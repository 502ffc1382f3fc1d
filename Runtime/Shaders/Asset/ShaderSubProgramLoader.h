#pragma once
// Turns one compiled sub-program of a pass stage into a device program with its parameter
// set: filters by hardware tier and device requirements, reads the sub-program's entry of
// the shader's program blob, renumbers the vertex inputs of old data and registers every
// parameter, refusing programs beyond the device's texture and random-write limits.

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class Shader;
struct SerializedSubProgram;

// One compiled variant of a pass stage: its keywords, parameters and code. The device
// program is created on first use (from any thread); the code is freed once it exists.
struct RuntimeSubProgram
{
    enum
    {
        kBuiltinTextureSlots = 7,
        kMaxMaterialTextures = 64,
    };
    struct MaterialTextureBinding
    {
        int32_t tableIndex = -1;
        int16_t textureRegister = 0;
        int16_t samplerIndex = 0;
    };

    RuntimeSubProgram() = default;
    RuntimeSubProgram(const RuntimeSubProgram&) = delete;
    RuntimeSubProgram& operator=(const RuntimeSubProgram&) = delete;
    ~RuntimeSubProgram();

    // The device program, created now when missing; null when the device made none.
    GpuProgram* CreateGpuProgram();
    GpuProgram* GetGpuProgram() const { return gpuProgram.load(std::memory_order_acquire); }
    // Whether the device program exists and can run (creating it first).
    bool IsUsable();

    int32_t programType = 0;
    ShaderKeywordSet keywords;
    // The parameters (info.params) and vertex inputs handed to the device.
    GpuProgramCreateInfo info;
    // The vertex channels the program reads; -1 while unknown.
    std::atomic<int32_t> channelMask{-1};
    dynamic_array<uint8_t> code{kMemShader};
    core::string debugName;
    // Receives the property ids the device reports for the program (the pass's list).
    dynamic_array<int32_t>* ownerList = nullptr;

    // Filled by the per-material buffer analysis: built-in texture slots (sampler index x
    // 65536 + register, -1 when not sampled), the bind points of the per-material and
    // per-draw buffers, and the material textures the variant samples.
    int32_t builtinTextures[kBuiltinTextureSlots] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t builtinTextureCount = 0;
    int32_t perMaterialBufferSlot = -1;
    int32_t perDrawBufferSlot = -1;
    MaterialTextureBinding materialTextures[kMaxMaterialTextures];
    int32_t materialTextureCount = 0;
    void ResetBindings();

private:
    std::atomic<GpuProgram*> gpuProgram{nullptr};
};

// Whether the running device takes programs of the type (silently false otherwise).
bool CheckSubProgramType(int programType);

// Null when the sub-program does not suit the device or exceeds its limits. The ids of
// the non-built-in properties the program uses are appended to dependencies. shader may be
// null ("<unknown shader>" in messages, no program blob).
RuntimeSubProgram* CreateSubProgramFromSerialized(const SerializedSubProgram& subProgram, GpuProgramParamSet::PropertyIdList& dependencies, const Shader* shader);
