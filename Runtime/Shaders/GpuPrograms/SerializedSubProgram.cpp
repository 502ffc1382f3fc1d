/*
 * Collects the parameters of one compiled sub-program by appending records to lists, and decides
 * for vectors and matrices which list a record lands in. The last element of m_ConstantBuffers
 * acts as the current buffer, so the result depends on call order: a buffer first, then its
 * structures, then the members of those structures. Both routed kinds go through
 * FindStructForMember, which looks only at the current buffer. Textures, buffers, bindings,
 * random-access buffers and samplers go straight to the sub-program's own lists, whatever buffer
 * is current.
 */
#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"

#include <cstring>

SerializedSubProgram::SerializedSubProgram()
{
    // Only capacity is set aside here; the lists stay empty, and the first add still becomes
    // element 0.
    m_VectorParams.reserve(8);
    m_MatrixParams.reserve(4);
    m_TextureParams.reserve(4);
}

void SerializedSubProgram::AddConstantBuffer(const char* name, int size)
{
    ConstantBuffer& buffer = m_ConstantBuffers.emplace_back();
    buffer.m_Name = name;
    buffer.m_Size = size;
}

// Leaves memberName untouched when it returns null, so callers preset it to the full name. Use the
// returned pointer before adding another structure or constant buffer, since growth of either
// array can move the elements.
StructParameter* SerializedSubProgram::FindStructForMember(const char* name, const char** memberName)
{
    if (m_ConstantBuffers.empty())
        return nullptr;
    // Only the first dot splits the name: "A.b.c" looks for structure "A" and yields member "b.c".
    const char* point = std::strchr(name, '.');
    if (point == nullptr)
        return nullptr;
    size_t structNameLength = size_t(point - name);
    for (StructParameter& structure : m_ConstantBuffers.back().m_StructParams)
    {
        // The lengths are compared first, so "LL.x" does not match structure "L" and memcmp stays
        // within the stored name. With duplicate structure names the first one added wins.
        if (structure.m_Name.size() == structNameLength && std::memcmp(structure.m_Name.data(), name, structNameLength) == 0)
        {
            *memberName = point + 1;
            return &structure;
        }
    }
    return nullptr;
}

void SerializedSubProgram::AddVectorParam(const char* name, int index, int arraySize, int type, int dimension)
{
    const char* memberName = name;
    StructParameter* structure = FindStructForMember(name, &memberName);
    // Falls back in order: matching structure, current constant buffer, the sub-program's own
    // list. A dotted name without a matching structure keeps its full text.
    dynamic_array<VectorParameter>& list = structure != nullptr ? structure->m_VectorMembers
                                           : !m_ConstantBuffers.empty() ? m_ConstantBuffers.back().m_VectorParams
                                                                        : m_VectorParams;
    VectorParameter& parameter = list.emplace_back();
    parameter.m_Name = memberName;
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_Type = type;
    // Stored in one signed byte, so the dimension has to fit in -128 to 127.
    parameter.m_Dim = int8_t(dimension);
}

void SerializedSubProgram::AddMatrixParam(const char* name, int index, int arraySize, int type, int rowCount)
{
    const char* memberName = name;
    StructParameter* structure = FindStructForMember(name, &memberName);
    // The same fallback order as in AddVectorParam, applied to the matrix lists.
    dynamic_array<MatrixParameter>& list = structure != nullptr ? structure->m_MatrixMembers
                                           : !m_ConstantBuffers.empty() ? m_ConstantBuffers.back().m_MatrixParams
                                                                        : m_MatrixParams;
    MatrixParameter& parameter = list.emplace_back();
    parameter.m_Name = memberName;
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_Type = type;
    parameter.m_RowCount = int8_t(rowCount);
}

void SerializedSubProgram::AddStructParam(const char* name, int index, int arraySize, int structSize)
{
    if (m_ConstantBuffers.empty())
        return;
    // The member lists start empty; later vector and matrix adds named "name.member" fill them, so
    // the structure must be added before its members.
    StructParameter& structure = m_ConstantBuffers.back().m_StructParams.emplace_back();
    structure.m_Name = name;
    structure.m_Index = index;
    structure.m_ArraySize = arraySize;
    structure.m_StructSize = structSize;
}

void SerializedSubProgram::AddTextureParam(const char* name, int index, int samplerIndex, bool multiSampled, int dimension)
{
    TextureParameter& parameter = m_TextureParams.emplace_back();
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_SamplerIndex = samplerIndex;
    parameter.m_MultiSampled = multiSampled;
    parameter.m_Dim = dimension;
}

void SerializedSubProgram::AddBufferParam(const char* name, int index)
{
    BufferBinding& binding = m_BufferParams.emplace_back();
    binding.m_Name = name;
    binding.m_Index = index;
}

void SerializedSubProgram::AddConstantBufferBinding(const char* name, int index)
{
    BufferBinding& binding = m_ConstantBufferBindings.emplace_back();
    binding.m_Name = name;
    binding.m_Index = index;
}

void SerializedSubProgram::AddUAVParam(const char* name, int index, int originalIndex)
{
    UAVParameter& parameter = m_UAVParams.emplace_back();
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_OriginalIndex = originalIndex;
}

void SerializedSubProgram::AddSampler(uint32_t sampler, int bindPoint)
{
    m_Samplers.push_back(SamplerParameter{sampler, bindPoint});
}
