#pragma once
// Test support: the description of the decode shader "Hidden/VideoDecode" as a recording
// Metal device builds it: the named passes in its first subshader, each with a vertex and
// a fragment variant, and the properties its passes use.

#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// Every pass of the decode table and the composite.
inline std::vector<const char*> AllTestVideoDecodePasses()
{
    return {"YCbCr_TO_RGB1", "YCbCrA_TO_RGBAFull", "YCbCrA_TO_RGBA", "Flip_RGBA_To_RGBA", "Flip_RGBASplit_To_RGBA",
            "Flip_SemiPlanarYCbCr_To_RGB1", "Flip_SemiPlanarYCbCrA_To_RGBA", "Composite_RGBA_TO_RGBA"};
}

inline void DescribeTestVideoDecodeShader(SerializedShader& description, const std::vector<const char*>& passes)
{
    constexpr int32_t kVectorProperty = 1;
    constexpr int32_t kFloatProperty = 2;
    constexpr int32_t kTextureProperty = 4;
    SerializedSubShader& subShader = description.m_SubShaders.emplace_back();
    for (const char* name : passes)
    {
        SerializedPass& pass = subShader.m_Passes.emplace_back();
        pass.m_State.m_Name = name;
        for (int stage : {1, 2})
        {
            pass.m_ProgramMask |= 1u << stage;
            SerializedSubProgram& variant = pass.m_Programs[stage].m_SubPrograms.emplace_back();
            variant.m_GpuProgramType = stage == 1 ? kGpuProgramMetalVertex : kGpuProgramMetalFragment;
            variant.m_ShaderHardwareTier = 3;
            ShaderKeywordSet::FromString("", variant.m_KeywordSet);
        }
    }
    const struct
    {
        const char* name;
        int32_t kind;
        float value;
    } properties[] = {{"_MainTex", kTextureProperty, 0.0f}, {"_SecondTex", kTextureProperty, 0.0f}, {"_ThirdTex", kTextureProperty, 0.0f},
                      {"_AlphaParam", kFloatProperty, 0.0f}, {"_RightEyeUVOffset", kVectorProperty, 9.0f}};
    for (const auto& declared : properties)
    {
        SerializedProperty& property = description.m_PropInfo.m_Props.emplace_back();
        property.m_Name = declared.name;
        property.m_Type = declared.kind;
        for (float& component : property.m_DefValue)
            component = declared.value;
        if (declared.kind == kTextureProperty)
            property.m_DefTexture.m_TexDim = 2;
    }
}
