#pragma once
// The compute shader asset: compiled kernels for several back ends, one variant per
// target renderer and feature level. Each variant holds its kernels (name, resource
// bindings, code, thread-group size) and the layouts of the constant buffers its kernels
// share.
//
// Stored form after the name: "variants" (vector of ComputeShaderVariant: targetRenderer,
// targetLevel, "kernels", pad, "constantBuffers", pad, resourcesResolved, pad), pad.
// Names are stored as strings and kept as property ids.

#include <cstdint>
#include <memory>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ComputeShaderResource
{
    int32_t name = -1;
    int32_t generatedName = -1;
    int32_t bindPoint = -1;
    int32_t samplerBindPoint = -1;
    // Not stored: filled by the device while resolving resources, -1 otherwise.
    int32_t deviceValue0 = -1;
    int32_t deviceValue1 = -1;
    int32_t texDimension = -1; // -1: any
};

struct ComputeShaderBuiltinSampler
{
    uint32_t sampler = 0;
    int32_t bindPoint = 0;
};

struct ComputeShaderKernel
{
    int32_t name = -1;
    dynamic_array<ComputeShaderResource> cbs{kMemShader};
    dynamic_array<ComputeShaderResource> textures{kMemShader};
    dynamic_array<ComputeShaderResource> inBuffers{kMemShader};
    dynamic_array<ComputeShaderResource> outBuffers{kMemShader};
    dynamic_array<ComputeShaderBuiltinSampler> builtinSamplers{kMemShader};
    dynamic_array<uint8_t> code{kMemShader};
    uint32_t threadGroupSize[3] = {0, 0, 0};
};

struct ComputeShaderParam
{
    int32_t name = -1;
    int32_t type = 0; // 1 and 4 signed integers, 5 unsigned, others floats
    int32_t offset = 0;
    int32_t arraySize = 0; // 0: not an array
    int32_t rowCount = 0;
    int32_t colCount = 0;
};

struct ComputeShaderCB
{
    int32_t name = -1;
    int32_t byteSize = 0;
    dynamic_array<ComputeShaderParam> params{kMemShader};
};

struct ComputeShaderVariant
{
    int32_t targetRenderer = 0;
    int32_t targetLevel = 0;
    dynamic_array<ComputeShaderKernel> kernels{kMemShader};
    dynamic_array<ComputeShaderCB> constantBuffers{kMemShader};
    bool resourcesResolved = false;
};

struct ComputeKernelState;
class ShaderPropertySheet;
class GfxBuffer;

class ComputeShader : public NamedObject
{
public:
    typedef NamedObject Super;

    ComputeShader(MemLabelId label, int creationMode);
    ~ComputeShader() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;

    // The variant for a renderer and feature level; kRunningDeviceRenderer takes the running
    // device's renderer and, for OpenGL ES, its feature level, and then also accepts the
    // highest lower level of the same family (1-4 or 5-12). Nothing fitting appends and
    // returns an empty variant, so an unsupported device sees a shader without kernels.
    static constexpr int kRunningDeviceRenderer = 24;
    ComputeShaderVariant& GetCompatibleVariant(int renderer, int level);

    dynamic_array<ComputeShaderVariant>& GetVariants() { return m_Variants; }
    const dynamic_array<ComputeShaderVariant>& GetVariants() const { return m_Variants; }

    // Runnable kernels (ComputeShaderKernels.cpp). CreateKernels builds one device program
    // per kernel of the running device's variant, the binding tables and the constant-buffer
    // block; ReleaseKernels gives everything back to the device. Values the caller leaves
    // unset are taken from the property source (null: the global properties) at dispatch.
    void CreateKernels();
    void ReleaseKernels();
    // Kernels are built once loaded (when a device runs) and released before destruction.
    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;
    int GetKernelCount() const;
    int FindKernel(int32_t name) const;
    bool HasKernel(int32_t name) const;
    void SetVectorParam(int32_t name, size_t byteCount, const void* data, bool fromGlobal);
    bool SetTextureParam(int kernel, int32_t name, int32_t textureID, int dimension, int mipLevel, bool fromGlobal, bool refuseAsUAV);
    bool SetBufferParam(int kernel, int32_t name, int32_t bufferHandle, bool fromGlobal);
    bool BindKernelResources(int kernel, const ShaderPropertySheet* properties);
    bool ValidateKernelResources(int kernel);
    bool Dispatch(int kernel, int groupsX, int groupsY, int groupsZ, const ShaderPropertySheet* properties);
    bool DispatchIndirect(int kernel, GfxBuffer* arguments, uint32_t byteOffset, const ShaderPropertySheet* properties);
    // The dirty bits of the constant-buffer block; bit i is variant constant buffer i.
    uint32_t GetDirtyConstantBuffers() const;

private:
    void ClearDirtyConstantBuffers(int kernel);

    dynamic_array<ComputeShaderVariant> m_Variants{kMemShader};
    std::unique_ptr<ComputeKernelState> m_Kernels;
};

// Registers the class (ID 72).
void RegisterComputeShaderClass();
