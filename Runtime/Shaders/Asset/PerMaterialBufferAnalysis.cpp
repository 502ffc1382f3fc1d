// The check made right after a shader is parsed: whether every variant keeps the
// material's values in one "NuvroPerMaterial" buffer of one layout, the per-draw
// built-in values in "NuvroPerDraw", and its lightmap, probe and reflection textures in
// one stage. Records on the way where each variant binds those textures and buffers.

#include <algorithm>
#include <cstring>

#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/BuiltinConstantBuffers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const char* const kBuiltinTextureNames[RuntimeSubProgram::kBuiltinTextureSlots] = {
    "nuvro_DynamicLightmap", "nuvro_DynamicDirectionality", "nuvro_Lightmap", "nuvro_LightmapInd",
    "nuvro_ProbeVolumeSH",   "nuvro_SpecCube0",             "nuvro_SpecCube1",
};

constexpr int kNoStage = -1;
constexpr int kBuiltinMatrixObjectToWorld = 0;
constexpr int kBuiltinMatrixWorldToObject = 1;

// Answers the name's position in the list above, or -1 for a texture that is not built in, which
// sends AnalyzeTextures on to the declared ones.
int BuiltinTextureSlot(const core::string& name)
{
    for (int slot = 0; slot < RuntimeSubProgram::kBuiltinTextureSlots; ++slot)
    {
        if (name == kBuiltinTextureNames[slot])
            return slot;
    }
    return -1;
}

// Base types a material value may have in its buffer. AddToLayout marks 1 and 5 as integer entries
// and 0 as not integer; another type, such as 3, gives kPerMaterialBadBaseType.
bool IsMaterialBaseType(int type)
{
    return type == 0 || type == 1 || type == 5;
}

// Gathered over the variants of one subshader and made anew for the next, so an error in one does
// not touch the other. error keeps the latest status: a later finding replaces an earlier one, and
// 0 means none so far.
struct SubShaderAnalysis
{
    int error = 0;
    int builtinStage = kNoStage;
    // Set when a texture table is full. It stops the loops over variants, stages and passes, and
    // outranks the other errors at the end.
    bool overflow = false;
    PerDrawLayoutChecker perDraw;
    uint64_t perDrawKey = 0; // the key of the last "NuvroPerDraw" buffer seen
};

class Analyzer
{
public:
    Analyzer(Shader& shader, const ShaderPropertySheet& declared) : m_Shader(shader), m_Declared(declared)
    {
        m_PerMaterialName = GetPropertyNameID("NuvroPerMaterial");
        m_PerDrawName = GetPropertyNameID("NuvroPerDraw");
    }

    // The bindings are reset first because the texture counts are incremented and the buffer slots
    // are filled just while they are -1, so values of an earlier analysis would survive. After a
    // texture overflow the buffers are not looked at, as the subshader has already failed.
    void AnalyzeVariant(RuntimeSubProgram& variant, int stage, SubShaderAnalysis& analysis)
    {
        variant.ResetBindings();
        const GpuProgramParamSet& params = variant.info.params;
        AnalyzeTextures(variant, params, stage, analysis);
        if (analysis.overflow)
            return;
        AnalyzeConstantBuffers(variant, params, analysis);
        AnalyzeBuiltinMatrices(params, analysis);
        AnalyzeLooseValues(params, analysis);
    }

private:
    bool IsDeclared(int nameId) const { return nameId != -1 && m_Declared.HasProperty(nameId); }

    void AnalyzeTextures(RuntimeSubProgram& variant, const GpuProgramParamSet& params, int stage, SubShaderAnalysis& analysis)
    {
        Shader::PerMaterialTextures& table = m_Shader.GetPerMaterialTextures();
        for (const GpuTextureParameter& texture : params.GetTextureParams())
        {
            const int slot = BuiltinTextureSlot(texture.name);
            if (slot >= 0)
            {
                // Sampler above, texture register below: sampler 2 and register 4 give 2 * 65536 +
                // 4 = 131076.
                variant.builtinTextures[slot] = texture.samplerIndex * 65536 + texture.index;
                ++variant.builtinTextureCount;
                // The stage is remembered across the subshader's variants and passes, so a vertex
                // texture in one pass and a fragment texture in another also clash.
                if (analysis.builtinStage != kNoStage && analysis.builtinStage != stage)
                    analysis.error = kPerMaterialBuiltinTexturesInStages;
                analysis.builtinStage = stage;
                continue;
            }
            if (m_Declared.FindPropertyIndex(texture.nameId, kShaderPropTexture) < 0)
                continue;
            int index = -1;
            // The table belongs to the whole shader, so a texture met in an earlier variant keeps
            // its entry. A full table therefore matters just for a new name, while the variant's
            // own table needs room either way.
            for (int i = 0; i < table.count; ++i)
            {
                if (table.entries[i].name == texture.nameId)
                    index = i;
            }
            // Both tables hold 64 entries; more ends the subshader's analysis.
            if (index < 0 && table.count == Shader::kMaxPerMaterialTextures)
            {
                analysis.overflow = true;
                return;
            }
            if (variant.materialTextureCount == RuntimeSubProgram::kMaxMaterialTextures)
            {
                analysis.overflow = true;
                return;
            }
            if (index < 0)
            {
                index = table.count++;
                table.entries[index] = {texture.nameId, texture.dimension};
            }
            RuntimeSubProgram::MaterialTextureBinding& binding = variant.materialTextures[variant.materialTextureCount++];
            binding.tableIndex = index;
            binding.textureRegister = int16_t(texture.index);
            binding.samplerIndex = int16_t(texture.samplerIndex);
        }
    }

    // The first variant to mention a property fixes its entry; later ones are not compared with
    // it. If _Color comes at offset 0 and then at 16, the entry stays at 0.
    void AddToLayout(const GpuValueParameter& value, SubShaderAnalysis& analysis)
    {
        dynamic_array<Shader::PerMaterialLayoutEntry>& layout = m_Shader.GetPerMaterialLayout();
        for (const Shader::PerMaterialLayoutEntry& entry : layout)
        {
            if (entry.name == value.nameId)
                return;
        }
        if (!IsMaterialBaseType(value.type))
        {
            analysis.error = kPerMaterialBadBaseType;
            return;
        }
        Shader::PerMaterialLayoutEntry entry;
        entry.name = value.nameId;
        // Bit 0 of the flags gives kind 2 whatever the columns are; otherwise more than one column
        // gives 1 and a single one 0.
        entry.kind = (value.flags & 1) != 0 ? 2 : value.columns > 1 ? 1 : 0;
        entry.offset = value.index;
        // An array counts four components per row whatever its columns: 10 elements of one row
        // give 10 * 1 * 4 = 40. Without an array, one row of three columns gives 3.
        entry.size = value.arraySize > 0 ? value.arraySize * value.rows * 4 : value.rows * value.columns;
        entry.integer = value.type == 1 || value.type == 5;
        layout.push_back(entry);
    }

    void AnalyzeConstantBuffers(RuntimeSubProgram& variant, const GpuProgramParamSet& params, SubShaderAnalysis& analysis)
    {
        for (const GpuConstantBufferParameter& buffer : params.GetConstantBuffers())
        {
            if (buffer.nameId == m_PerMaterialName)
            {
                // One size for the whole shader, across its subshaders; -1 means no such buffer
                // yet. The first buffer sets it, and one of another size is reported and adds
                // nothing to the layout: after 64, a size of 80 fails.
                int& size = m_Shader.GetPerMaterialBufferSize();
                if (size == -1)
                    size = buffer.size;
                if (size != buffer.size)
                {
                    analysis.error = kPerMaterialSizesDiffer;
                    continue;
                }
                if (variant.perMaterialBufferSlot == -1)
                    variant.perMaterialBufferSlot = buffer.bindIndex;
                for (const GpuValueParameter& value : buffer.values)
                    AddToLayout(value, analysis);
            }
            else
            {
                // The per-draw buffer comes here too, so a declared property is refused there as
                // well. One hit settles the status.
                for (const GpuValueParameter& value : buffer.values)
                {
                    if (IsDeclared(value.nameId))
                    {
                        analysis.error = kPerMaterialPropertyInOtherBuffer;
                        break;
                    }
                }
            }
            // The material buffer also takes this branch, so a built-in per-draw value inside it
            // is an error.
            if (buffer.nameId != m_PerDrawName)
            {
                for (const GpuValueParameter& value : buffer.values)
                {
                    if (IsBuiltinPerDrawName(value.name.c_str()))
                        analysis.error = kPerMaterialPerDrawOutside;
                }
                continue;
            }
            analysis.perDraw.SetBufferSize(uint32_t(buffer.size));
            analysis.perDrawKey = buffer.Key();
            for (const GpuValueParameter& value : buffer.values)
                analysis.perDraw.AddParam(PerDrawParam{value.nameId, value.index, value.type, value.rows, value.columns});
            if (variant.perDrawBufferSlot == -1)
                variant.perDrawBufferSlot = buffer.bindIndex;
        }
    }

    // The two matrices come from a list of their own, not from the buffers' values, so they are
    // handed to the per-draw checker here. An index of -1 means the variant does not use the
    // matrix.
    void AnalyzeBuiltinMatrices(const GpuProgramParamSet& params, SubShaderAnalysis& analysis)
    {
        static const char* const kNames[] = {"nuvro_ObjectToWorld", "nuvro_WorldToObject"};
        for (int slot : {kBuiltinMatrixObjectToWorld, kBuiltinMatrixWorldToObject})
        {
            const GpuBuiltinParameter& matrix = params.GetBuiltinParam(slot);
            if (matrix.index == -1)
                continue;
            // The low 32 bits of the key are compared with the buffer's name ID; a key of 0 counts
            // as outside the buffer.
            const bool inPerDraw = matrix.constantBufferKey != 0 && uint32_t(matrix.constantBufferKey) == uint32_t(m_PerDrawName);
            if (!inPerDraw)
            {
                analysis.error = kPerMaterialPerDrawOutside;
                continue;
            }
            analysis.perDraw.AddParam(PerDrawParam{GetPropertyNameID(kNames[slot]), matrix.index, 0, matrix.rows, matrix.columns});
        }
    }

    // Once a declared vector or matrix is found, others of its kind skip the lookup, since they
    // would set the same status. As this is the last step for a variant, its status replaces those
    // set before it.
    void AnalyzeLooseValues(const GpuProgramParamSet& params, SubShaderAnalysis& analysis)
    {
        bool vectorSeen = false;
        bool matrixSeen = false;
        for (const GpuValueParameter& value : params.GetValueParams())
        {
            const bool matrix = (value.flags & 1) != 0;
            bool& seen = matrix ? matrixSeen : vectorSeen;
            if (seen || !IsDeclared(value.nameId))
                continue;
            seen = true;
            analysis.error = kPerMaterialLooseValue;
        }
    }

    Shader& m_Shader;
    const ShaderPropertySheet& m_Declared;
    int32_t m_PerMaterialName;
    int32_t m_PerDrawName;
};
} // namespace

// Returns whether there was a runtime shader to analyse, not whether it is compatible. That goes
// to m_PerMaterialCompatible, which one fitting subshader is enough to set. Old results are
// cleared first, so the early return leaves none behind.
bool Shader::AnalyzePerMaterialBuffers()
{
    m_PerMaterialLayout.clear();
    m_PerMaterialTextures.count = 0;
    m_PerMaterialBufferSize = -1;
    m_PerMaterialCompatible = false;
    RuntimeShader* runtime = m_RuntimeShader;
    if (runtime == nullptr)
        return false;
    Analyzer analyzer(*this, runtime->GetDefaultProperties());
    for (RuntimeSubShader* subShader : runtime->m_SubShaders)
    {
        SubShaderAnalysis analysis;
        analysis.perDraw.Init();
        subShader->m_PerDrawStatus = kPerMaterialNotAnalysed;
        for (RuntimePass* pass : subShader->m_Passes)
        {
            for (int stage = 0; stage < kRuntimeStageCount && !analysis.overflow; ++stage)
            {
                RuntimeProgram* program = pass->m_State.programs[stage];
                if (program == nullptr)
                    continue;
                for (int i = 0; i < program->GetSubProgramCount() && !analysis.overflow; ++i)
                    analyzer.AnalyzeVariant(program->GetSubProgram(i), stage, analysis);
            }
            if (analysis.overflow)
                break;
        }
        if (analysis.overflow)
            analysis.error = kPerMaterialTooManyTextures;
        if (analysis.error != 0)
        {
            if (subShader->m_PerDrawStatus == kPerMaterialNotAnalysed)
                subShader->m_PerDrawStatus = analysis.error;
            continue;
        }
        PerDrawBufferLayout layout;
        ResetGroupOffsets(layout);
        // A per-draw layout that does not pass leaves the status at kPerMaterialNotAnalysed, and
        // the subshader does not count as compatible.
        if (analysis.perDraw.GetStatus() != kPerDrawLayoutFine || !analysis.perDraw.ComputeGroupOffsets(layout.groupOffsets))
            continue;
        layout.status = 0;
        layout.groupMask = analysis.perDraw.GetGroupMask();
        layout.bufferSize = analysis.perDraw.GetBufferSize();
        subShader->m_PerDrawLayout = layout;
        subShader->m_PerDrawStatus = kPerMaterialCompatible;
        m_PerMaterialCompatible = true;
    }
    // Sorted by name ID after the last subshader, because the subshaders add to one layout.
    // AddToLayout keeps names unique, so the order is definite.
    std::sort(m_PerMaterialLayout.begin(), m_PerMaterialLayout.end(),
              [](const PerMaterialLayoutEntry& a, const PerMaterialLayoutEntry& b) { return a.name < b.name; });
    return true;
}
