/*
 * Decides for a draw whether a pass may be used and which subshader applies.
 * GetReplacementSubShaderIndex fetches the material's tag override and passes it to
 * FindReplacementSubShader, which turns to the shader's own tag when there is none. Nothing is
 * cached here, so a changed quality level or override counts from the next call.
 */
#include "Runtime/Shaders/Material/PassSelection.h"

#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Material/Material.h"

bool GetQualitySoftVegetation()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality == nullptr || quality->GetCurrent().softVegetation;
}

bool IsPassUsableWithSoftVegetation(int passIndex, const Material& material)
{
    const Shader* shader = material.GetShader();
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return true;
    const int subShader = shader->GetActiveSubShaderIndex();
    if (subShader < 0 || subShader >= runtime->GetSubShaderCount())
        return true;
    const RuntimeSubShader& active = runtime->GetSubShader(subShader);
    if (passIndex < 0 || passIndex >= active.GetPassCount())
        return true;
    const bool needsSoftVegetation = (active.GetPass(passIndex).m_PassFlags & kPassFlagSoftVegetation) != 0;
    // The quality settings are consulted only for a pass that carries the flag.
    return !needsSoftVegetation || GetQualitySoftVegetation();
}

int GetReplacementSubShaderIndex(const Shader* shader, const ShaderReplacement& replacement, const Material* material)
{
    if (replacement.shader == nullptr)
        return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    // Zero stands for no override and makes FindReplacementSubShader look at the shader's own tag.
    const int32_t value = material != nullptr ? material->GetTagOverride(ShaderTagID{replacement.tag}).id : 0;
    return FindReplacementSubShader(shader, replacement.shader, replacement.tag, value);
}

int FindReplacementSubShader(const Shader* shader, const Shader* replacement, int32_t tag, int32_t tagValue)
{
    if (replacement == nullptr)
        return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    if (tag < 1)
        return 0;
    // Reached without a usable override; ids below 1 count as no value, both here and for the
    // shader's tag.
    if (tagValue < 1)
    {
        const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        tagValue = runtime != nullptr ? runtime->GetTag(ShaderTagID{tag}, true).id : 0;
        if (tagValue < 1)
            return -1;
    }
    return replacement->FindSubShaderWithTagValue(ShaderTagID{tag}, ShaderTagID{tagValue});
}
