#pragma once
// One compiled sub-program of a pass stage: a reference to its code in the shader's
// per-platform program data, its channel bindings, keywords and the parameters its code
// reads. The program-blob reader fills it through the Add operations.

#include <cstdint>

#include "Runtime/Shaders/GpuPrograms/ParserBindChannels.h"
#include "Runtime/Shaders/GpuPrograms/ShaderParameters.h"
#include "Runtime/Shaders/ShaderKeywords.h"

struct SerializedSubProgram
{
    uint32_t m_BlobIndex = 0xFFFFFFFFu;
    ParserBindChannels m_Channels;
    dynamic_array<uint16_t> m_KeywordIndices{kMemShader};
    int32_t m_ShaderHardwareTier = 3; // larger than 2: every tier
    int32_t m_GpuProgramType = 0;
    dynamic_array<VectorParameter> m_VectorParams{kMemShader};
    dynamic_array<MatrixParameter> m_MatrixParams{kMemShader};
    dynamic_array<TextureParameter> m_TextureParams{kMemShader};
    dynamic_array<BufferBinding> m_BufferParams{kMemShader};
    dynamic_array<ConstantBuffer> m_ConstantBuffers{kMemShader};
    dynamic_array<BufferBinding> m_ConstantBufferBindings{kMemShader};
    dynamic_array<UAVParameter> m_UAVParams{kMemShader};
    dynamic_array<SamplerParameter> m_Samplers{kMemShader};
    int32_t m_ShaderRequirements = 0;

    // In memory only.
    ShaderKeywordSet m_KeywordSet;
    dynamic_array<uint8_t> m_ProgramCode{kMemShader}; // filled only from a program-blob entry
    bool m_ChannelsConverted = false;

    SerializedSubProgram();

    // Appends a constant buffer; vector, matrix and structure parameters added later
    // go into it.
    void AddConstantBuffer(const char* name, int size);
    // A name "S.m" whose S is a structure of the current constant buffer becomes its
    // member m; otherwise the parameter goes to the current constant buffer, or to the
    // sub-program's own list before any constant buffer exists.
    void AddVectorParam(const char* name, int index, int arraySize, int type, int dimension);
    void AddMatrixParam(const char* name, int index, int arraySize, int type, int rowCount);
    // Dropped when there is no constant buffer yet.
    void AddStructParam(const char* name, int index, int arraySize, int structSize);
    void AddTextureParam(const char* name, int index, int samplerIndex, bool multiSampled, int dimension);
    void AddBufferParam(const char* name, int index);
    void AddConstantBufferBinding(const char* name, int index);
    void AddUAVParam(const char* name, int index, int originalIndex);
    void AddSampler(uint32_t sampler, int bindPoint);

private:
    // The structure of the current constant buffer that "S.member" names, and where the
    // member's name starts; null when the name goes elsewhere.
    StructParameter* FindStructForMember(const char* name, const char** memberName);
};
