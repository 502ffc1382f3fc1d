#pragma once
// The shader property ids and shader names the rich-text package's materials use. The
// ids resolve once, through Shader.PropertyToID, on the first GetShaderPropertyIDs.

#include <cstdint>

#include "ScriptApi/CoreModule/Material.h"

namespace RichText
{
class RichShaderUtilities : public ScriptRuntime::Object
{
public:
    static constexpr const char* kBitmapShaderName = "RichText/Bitmap";
    static constexpr const char* kDistanceFieldShaderName = "RichText/Distance Field";
    static constexpr const char* kSpriteShaderName = "RichText/Sprite";

    static void GetShaderPropertyIDs();
    // Null when the shader is not in the build.
    static ScriptRuntime::Ref<NuvroEngine::Shader> bitmapShader();
    static ScriptRuntime::Ref<NuvroEngine::Shader> distanceFieldShader();
    static ScriptRuntime::Ref<NuvroEngine::Shader> spriteShader();
    // Ids resolve again on the next GetShaderPropertyIDs (a restarted runtime).
    static void Reset();

    static bool s_Resolved;
    static int32_t mainTextureId;
    static int32_t textureWidthId;
    static int32_t textureHeightId;
    static int32_t gradientScaleId;
    static int32_t regularWeightId;
    static int32_t boldWeightId;
};
} // namespace RichText
