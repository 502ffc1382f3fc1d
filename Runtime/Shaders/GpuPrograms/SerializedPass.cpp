/*
 * Converts between names held in the parameter records and keyword sets, and the numbers stored in
 * their place. BuildNameIndices fills m_NameIndices and the numbers before writing; RestoreNames
 * goes the other way after reading. Both walk the records through ForEachParameter and skip stage
 * slots whose bit in m_ProgramMask is clear, so a program added without setting its bit is neither
 * numbered nor named.
 */
#include "Runtime/Shaders/GpuPrograms/SerializedPass.h"

#include <unordered_map>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/STLAllocator.h"

namespace
{
// Calls visit for every named record of a sub-program, in the order that fixes the
// numbers of the name table.
template<typename Visit>
void ForEachParameter(SerializedSubProgram& subProgram, Visit&& visit)
{
    for (VectorParameter& p : subProgram.m_VectorParams)
        visit(p);
    for (MatrixParameter& p : subProgram.m_MatrixParams)
        visit(p);
    for (TextureParameter& p : subProgram.m_TextureParams)
        visit(p);
    for (UAVParameter& p : subProgram.m_UAVParams)
        visit(p);
    for (ConstantBuffer& buffer : subProgram.m_ConstantBuffers)
        visit(buffer);
    // A second pass over the buffers, so all buffer names are numbered before the contents of the
    // first one. Merging the two loops would renumber the table.
    for (ConstantBuffer& buffer : subProgram.m_ConstantBuffers)
    {
        for (VectorParameter& p : buffer.m_VectorParams)
            visit(p);
        for (MatrixParameter& p : buffer.m_MatrixParams)
            visit(p);
        for (StructParameter& structure : buffer.m_StructParams)
            visit(structure);
        for (StructParameter& structure : buffer.m_StructParams)
        {
            for (VectorParameter& p : structure.m_VectorMembers)
                visit(p);
            for (MatrixParameter& p : structure.m_MatrixMembers)
                visit(p);
        }
    }
    for (BufferBinding& p : subProgram.m_ConstantBufferBindings)
        visit(p);
    for (BufferBinding& p : subProgram.m_BufferParams)
        visit(p);
}
}

// The next number is the table's size, which is unique only while the numbers in the table run
// from 0 without gaps. BuildNameIndices ensures that by clearing first; a table read from a file
// may hold arbitrary numbers.
int SerializedPass::GetOrAddNameIndex(const core::string& name)
{
    auto found = m_NameIndices.find(name);
    if (found != m_NameIndices.end())
        return found->second;
    int index = int(m_NameIndices.size());
    m_NameIndices.emplace(name, index);
    return index;
}

void SerializedPass::BuildNameIndices()
{
    // Drops names that no record uses any more and restarts the numbering at 0.
    m_NameIndices.clear();
    for (int slot = 0; slot < kShaderStageSlotCount; ++slot)
    {
        if ((m_ProgramMask & (1u << slot)) == 0)
            continue;
        for (SerializedSubProgram& subProgram : m_Programs[slot].m_SubPrograms)
        {
            ForEachParameter(subProgram, [this](NamedShaderParameter& p) { p.m_NameIndex = GetOrAddNameIndex(p.m_Name); });
            subProgram.m_KeywordIndices.clear();
            // Keywords are numbered after all parameters of their sub-program, in ascending
            // registry index. One that shares a parameter's name reuses that number.
            for (int keyword = 0; keyword < kMaxShaderKeywords; ++keyword)
            {
                if (!subProgram.m_KeywordSet.IsEnabled(keyword))
                    continue;
                int index = GetOrAddNameIndex(core::string(ShaderKeywordRegistry::GetName(keyword)));
                // 16-bit entries can name only the first 65,536 table entries; a keyword
                // beyond them is left out rather than written as some other name.
                if (index > 0xFFFF)
                {
                    ErrorString("Shader pass has too many parameter and keyword names; a keyword cannot be stored");
                    continue;
                }
                subProgram.m_KeywordIndices.push_back(uint16_t(index));
            }
        }
    }
}

void SerializedPass::RestoreNames()
{
    // Index to name, so that restoring compares no names per record.
    std::unordered_map<int32_t, core::string, std::hash<int32_t>, std::equal_to<int32_t>,
                       stl_allocator<std::pair<const int32_t, core::string>, kMemTempAllocId> >
        names;
    names.reserve(m_NameIndices.size());
    // If two names carry the same number, the first in map order wins, because emplace does not
    // replace.
    for (const auto& entry : m_NameIndices)
        names.emplace(entry.second, entry.first);

    for (int slot = 0; slot < kShaderStageSlotCount; ++slot)
    {
        if ((m_ProgramMask & (1u << slot)) == 0)
            continue;
        for (SerializedSubProgram& subProgram : m_Programs[slot].m_SubPrograms)
        {
            ForEachParameter(subProgram, [&names](NamedShaderParameter& p) {
                // -1 marks a record without a table entry; it keeps the name it has, as does one
                // whose number is not found.
                if (p.m_NameIndex == -1)
                    return;
                auto found = names.find(p.m_NameIndex);
                if (found != names.end())
                    p.m_Name = found->second;
            });
            // Emptied first, so that keywords enabled before the read do not survive it.
            subProgram.m_KeywordSet.Reset();
            for (uint16_t nameIndex : subProgram.m_KeywordIndices)
            {
                auto found = names.find(nameIndex);
                if (found == names.end())
                    continue;
                // A keyword this run has not seen yet is registered here; one the registry cannot
                // take is left out of the set.
                int keyword = ShaderKeywordRegistry::GetOrCreate(found->second.c_str());
                if (keyword != kInvalidShaderKeyword)
                    subProgram.m_KeywordSet.Enable(keyword);
            }
        }
    }
}
