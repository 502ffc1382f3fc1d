#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace RichText
{
bool RichShaderUtilities::s_Resolved = false;
int32_t RichShaderUtilities::mainTextureId = 0;
int32_t RichShaderUtilities::textureWidthId = 0;
int32_t RichShaderUtilities::textureHeightId = 0;
int32_t RichShaderUtilities::gradientScaleId = 0;
int32_t RichShaderUtilities::regularWeightId = 0;
int32_t RichShaderUtilities::boldWeightId = 0;

namespace
{
int32_t Id(const char* name)
{
    return NuvroEngine::Shader::PropertyToID(System::String::New(name));
}

ScriptRuntime::Ref<NuvroEngine::Shader> FindShader(const char* name)
{
    return NuvroEngine::Shader::Find(System::String::New(name));
}
} // namespace

void RichShaderUtilities::GetShaderPropertyIDs()
{
    if (s_Resolved)
        return;
    mainTextureId = Id("_MainTex");
    textureWidthId = Id("_AtlasWidth");
    textureHeightId = Id("_AtlasHeight");
    gradientScaleId = Id("_DistanceFieldScale");
    regularWeightId = Id("_RegularWeight");
    boldWeightId = Id("_BoldWeight");
    s_Resolved = true;
}

ScriptRuntime::Ref<NuvroEngine::Shader> RichShaderUtilities::bitmapShader()
{
    return FindShader(kBitmapShaderName);
}

ScriptRuntime::Ref<NuvroEngine::Shader> RichShaderUtilities::distanceFieldShader()
{
    return FindShader(kDistanceFieldShaderName);
}

ScriptRuntime::Ref<NuvroEngine::Shader> RichShaderUtilities::spriteShader()
{
    return FindShader(kSpriteShaderName);
}

void RichShaderUtilities::Reset()
{
    s_Resolved = false;
}
} // namespace RichText

using RichText::RichShaderUtilities;

NUVRO_SCRIPT_CLASS(RichText::RichShaderUtilities, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichShaderUtilities")
{
    c.StaticField("mainTextureId", &RichShaderUtilities::mainTextureId);
    c.StaticField("textureWidthId", &RichShaderUtilities::textureWidthId);
    c.StaticField("textureHeightId", &RichShaderUtilities::textureHeightId);
    c.StaticField("gradientScaleId", &RichShaderUtilities::gradientScaleId);
    c.StaticField("regularWeightId", &RichShaderUtilities::regularWeightId);
    c.StaticField("boldWeightId", &RichShaderUtilities::boldWeightId);
    c.Method("GetShaderPropertyIDs", &RichShaderUtilities::GetShaderPropertyIDs);
}
