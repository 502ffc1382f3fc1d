// Binding programs on the Metal device: each stage's constant buffers are declared to the
// constant-buffer manager, and the stage's packed values (written by the program's
// parameter set) are read in one pass:
//   value block outside constant buffers   header words (count << 16 | position) and
//                                          count elements, ended by 0xFFFF (skipped here)
//   one value block per constant buffer    the same, written into the buffer's CPU copy
//   textures                               count, then count 16-byte bindings
//   buffer parameters                      (position, buffer id) pairs ended by 0xFFFFFFFF
// Every count and position is checked against the bytes and the lists before it is used.

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxShaderProgramSet.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalShaderParameters.h"
#include "Runtime/Utilities/ByteCursor.h"

namespace
{
constexpr uint32_t kPackedBlockEnd = 0xFFFF;
constexpr uint32_t kPackedBufferListEnd = 0xFFFFFFFFu;

// Reads one value block; with a binding, its values are written into that constant
// buffer. False when the block does not fit the bytes or names a parameter the list lacks.
bool ReadValueBlock(ByteCursor& cursor, const dynamic_array<GpuValueParameter>& values, MetalConstantBufferManager& manager, int binding)
{
    for (;;)
    {
        const uint32_t header = cursor.Read<uint32_t>();
        if (cursor.Failed())
            return false;
        if (header == kPackedBlockEnd)
            return true;
        const uint32_t position = header & 0xFFFF;
        const uint32_t count = header >> 16;
        if (position >= values.size())
            return false;
        const GpuValueParameter& value = values[position];
        const uint8_t* elements = cursor.Bytes(size_t(count) * MetalPackedElementSize(value));
        if (elements == nullptr)
            return false;
        if (binding >= 0)
            WritePackedMetalValue(manager, binding, value, elements, count);
    }
}
}

void GfxDeviceMetalBase::SetShadersThreadable(const GfxShaderProgramSet& programs, const ShaderPropertySheet*, const ShaderPropertySheet*)
{
    const uint8_t* const none[GfxShaderProgramSet::kStageCount] = {};
    const uint32_t sizes[GfxShaderProgramSet::kStageCount] = {};
    SetShadersThreadablePacked(programs, none, sizes);
}

void GfxDeviceMetalBase::SetShadersThreadablePacked(const GfxShaderProgramSet& programs, const uint8_t* const* packedValues, const uint32_t* packedSizes)
{
    m_VertexProgram = static_cast<GpuProgramMetal*>(programs.programs[kMetalBindingVertex]);
    m_FragmentProgram = static_cast<GpuProgramMetal*>(programs.programs[kMetalBindingFragment]);
    m_VertexParams = programs.params[kMetalBindingVertex];
    m_BoundPrograms = programs;
    m_ConstantBuffers.ResetBindings();
    for (int stage : {int(kMetalBindingVertex), int(kMetalBindingFragment)})
    {
        const GpuProgramParamSet* params = programs.params[stage];
        if (programs.programs[stage] == nullptr || params == nullptr)
            continue;
        for (const GpuConstantBufferParameter& buffer : params->GetConstantBuffers())
            if (buffer.bindIndex >= 0 && buffer.bindIndex < MetalBufferBindings::kSlotCount)
                m_ConstantBuffers.AddBinding(buffer.Key(), uint32_t(buffer.size), buffer.kind == kGpuConstantBufferInstancing, stage, buffer.bindIndex);
    }
    for (BuiltinMatrixBinding& matrix : m_BuiltinMatrices)
        matrix = BuiltinMatrixBinding();
    for (int stage : {int(kMetalBindingVertex), int(kMetalBindingFragment)})
    {
        const GpuProgramParamSet* params = programs.params[stage];
        if (programs.programs[stage] == nullptr || params == nullptr)
            continue;
        for (int slot = 0; slot < kGpuBuiltinParameterCount; ++slot)
        {
            const GpuBuiltinParameter& builtin = params->GetBuiltinParam(slot);
            const int binding = builtin.constantBufferKey != 0 ? m_ConstantBuffers.FindBinding(builtin.constantBufferKey) : -1;
            if (builtin.index < 0 || binding < 0)
                continue;
            m_BuiltinMatrices[slot].offset[stage] = builtin.index;
            m_BuiltinMatrices[slot].binding[stage] = binding;
        }
    }
    for (int stage : {int(kMetalBindingVertex), int(kMetalBindingFragment)})
    {
        const GpuProgramParamSet* params = programs.params[stage];
        if (programs.programs[stage] != nullptr && params != nullptr && packedValues != nullptr && packedValues[stage] != nullptr && packedSizes != nullptr)
            ApplyPackedShaderValues(stage, *params, packedValues[stage], packedSizes[stage]);
    }
}

void GfxDeviceMetalBase::ApplyPackedShaderValues(int stage, const GpuProgramParamSet& params, const uint8_t* packed, size_t size)
{
    ByteCursor cursor(packed, size);
    if (!ReadValueBlock(cursor, params.GetValueParams(), m_ConstantBuffers, -1))
        return;
    for (const GpuConstantBufferParameter& buffer : params.GetConstantBuffers())
        if (!ReadValueBlock(cursor, buffer.values, m_ConstantBuffers, m_ConstantBuffers.FindBinding(buffer.Key())))
            return;

    const uint32_t textureCount = cursor.Read<uint32_t>();
    const uint8_t* textures = cursor.Bytes(size_t(textureCount) * sizeof(GfxTextureBinding));
    if (cursor.Failed())
        return;
    if (textureCount != 0)
    {
        // The packed bytes carry no alignment: the bindings are copied out first.
        std::vector<GfxTextureBinding> bindings(textureCount);
        std::memcpy(bindings.data(), textures, size_t(textureCount) * sizeof(GfxTextureBinding));
        SetTextures(stage, int(textureCount), bindings.data());
    }

    const dynamic_array<GpuBufferParameter>& bufferParameters = params.GetBufferParams();
    for (;;)
    {
        const uint32_t position = cursor.Read<uint32_t>();
        if (cursor.Failed() || position == kPackedBufferListEnd)
            break;
        const uint32_t id = cursor.Read<uint32_t>();
        if (cursor.Failed())
            break;
        if (id != 0 && position < bufferParameters.size())
            BindBufferById(id, bufferParameters[position].index, stage, false);
    }
}

void GfxDeviceMetalBase::BindBufferById(uint32_t id, int slot, int stage, bool writtenByGpu)
{
    BufferMetal* buffer = FindBufferById(id);
    if (buffer == nullptr || slot < 0 || slot >= MetalBufferBindings::kSlotCount || stage < 0 || stage >= kMetalBindingStageCount)
        return;
    // Shaders see the hidden counter too, so the binding starts at the chunk, not past it.
    const MTLBufferRef& storage = buffer->GetStorage().buffer;
    m_BufferBindings.SetBufferBinding(stage, slot, storage, storage != nullptr ? buffer->GetStorage().offset : 0, false);
    buffer->GetStorage().frameStamp = GetMetalCurrentFrame();
    if (writtenByGpu || buffer->HasCounter())
        buffer->RecordGpuWrite(m_Commands->GetFrameCommandBuffer());
}

bool GfxDeviceMetalBase::IsShaderStageActive(int stage) const
{
    // The tessellation stages run as the vertex program's patch kernel.
    if (stage == 4 || stage == 5)
        return m_VertexProgram != nullptr && m_VertexProgram->GetPatchKernel() != nullptr;
    if (stage == kMetalBindingVertex)
        return m_VertexProgram != nullptr;
    if (stage == kMetalBindingFragment)
        return m_FragmentProgram != nullptr;
    return false;
}

void GfxDeviceMetalBase::DestroyGpuProgram(GpuProgram* program)
{
    if (program != nullptr && program == m_VertexProgram)
    {
        m_VertexProgram = nullptr;
        m_VertexParams = nullptr;
    }
    if (program != nullptr && program == m_FragmentProgram)
        m_FragmentProgram = nullptr;
    for (GpuProgram*& bound : m_BoundPrograms.programs)
        if (bound == program)
            bound = nullptr;
    m_LastPipeline = nullptr;
    GfxThreadableDevice::DestroyGpuProgram(program);
}
