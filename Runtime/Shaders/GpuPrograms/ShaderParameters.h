#pragma once
// The parameter records of a compiled sub-program. Every named record starts with its
// name (kept in memory only) and m_NameIndex, the name's index in the pass's name table
// (-1 in a new record); the other fields follow in their serialized order.

#include <cstdint>

#include "Runtime/Shaders/TextureProperty.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct NamedShaderParameter
{
    core::string m_Name{kMemString};
    int32_t m_NameIndex = -1;
};

struct VectorParameter : NamedShaderParameter
{
    int32_t m_Index = 0;
    int32_t m_ArraySize = 0;
    int32_t m_Type = 0;
    int8_t m_Dim = 0;
};

struct MatrixParameter : NamedShaderParameter
{
    int32_t m_Index = 0;
    int32_t m_ArraySize = 0;
    int32_t m_Type = 0;
    int8_t m_RowCount = 0;
};

struct TextureParameter : NamedShaderParameter
{
    int32_t m_Index = -1;
    int32_t m_SamplerIndex = -1; // -1: no sampler
    bool m_MultiSampled = false;
    int32_t m_Dim = 0;
};

// Buffer parameters and constant-buffer bindings.
struct BufferBinding : NamedShaderParameter
{
    int32_t m_Index = 0;
};

struct UAVParameter : NamedShaderParameter
{
    int32_t m_Index = 0;
    int32_t m_OriginalIndex = 0;
};

struct StructParameter : NamedShaderParameter
{
    int32_t m_Index = 0;
    int32_t m_ArraySize = 0;
    int32_t m_StructSize = 0;
    dynamic_array<VectorParameter> m_VectorMembers{kMemShader};
    dynamic_array<MatrixParameter> m_MatrixMembers{kMemShader};
};

struct ConstantBuffer : NamedShaderParameter
{
    dynamic_array<MatrixParameter> m_MatrixParams{kMemShader};
    dynamic_array<VectorParameter> m_VectorParams{kMemShader};
    dynamic_array<StructParameter> m_StructParams{kMemShader};
    int32_t m_Size = 0;
};

struct SamplerParameter
{
    uint32_t sampler = 0;
    int32_t bindPoint = 0;
};
