#pragma once
// The rich-text package's door to its text materials: the shader property ids (resolved
// once, through Shader.PropertyToID, on the first GetShaderPropertyIDs), the keywords the
// text shaders understand, the three scale ratios of a distance-field material, the
// padding a glyph quad needs so that outlines, halos and offset layers are not cut off,
// the masking test, and the built-in text shaders found by name.

#include <cstdint>

#include "ScriptApi/CoreModule/Material.h"

namespace RichText
{
class RichShaderUtilities : public ScriptRuntime::Object
{
public:
    using MaterialList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Material>>;

    static constexpr const char* kBitmapShaderName = "RichText/Bitmap";
    static constexpr const char* kDistanceFieldShaderName = "RichText/Distance Field";
    static constexpr const char* kSpriteShaderName = "RichText/Sprite";

    static constexpr const char* kHaloKeyword = "HALO_ON";
    static constexpr const char* kOffsetLayerKeyword = "OFFSET_LAYER_ON";
    static constexpr const char* kRatiosOffKeyword = "RATIOS_OFF";
    static constexpr const char* kMaskKeyword2 = "MASK_SOFT";
    static constexpr const char* kMaskKeyword1 = "MASK_HARD";
    static constexpr const char* kMaskKeyword3 = "MASK_TEX";
    static constexpr const char* kDepthTestPropertyName = "_ZTestMode";
    static constexpr const char* kCullModePropertyName = "_CullMode";

    // Subtracted from the gradient scale in every ratio.
    static constexpr float kScaleRatioClamp = 1.0f;

    static void GetShaderPropertyIDs();
    // Null when the shader is not in the build; looked up again on every read, so a
    // destroyed shader is found anew.
    static ScriptRuntime::Ref<NuvroEngine::Shader> bitmapShader();
    static ScriptRuntime::Ref<NuvroEngine::Shader> distanceFieldShader();
    static ScriptRuntime::Ref<NuvroEngine::Shader> spriteShader();

    // Writes ratio A, and ratios B and C when the material has the halo and offset-layer
    // properties. Only for materials with a gradient scale: the six properties the ratios
    // stand on are read unchecked, so a missing one reads as the engine's 0 with its log.
    static void UpdateScaleRatios(NuvroEngine::Material* material);
    // Whether a material with a clipping rectangle carries one of the masking keywords.
    static bool HasMaskingKeyword(NuvroEngine::Material* material);
    // The padding, in material units, a glyph quad drawn with the material needs; 0 for
    // no material. Bold is accepted for callers and not used.
    static float GetPadding(NuvroEngine::Material* material, bool extraPadding, bool bold);
    // The same over several materials on shared sides, scaled by the first material's
    // gradient scale; its constant term is 0.25 where the one-material form adds 1.25.
    static float GetPadding(MaterialList* materials, bool extraPadding, bool bold);

    // Ids resolve again on the next GetShaderPropertyIDs (a restarted runtime).
    static void Reset();

    static bool s_Resolved;
    static int32_t mainTextureId;
    static int32_t secondTextureId;
    static int32_t faceColorId;
    static int32_t faceDilateId;
    static int32_t extraColorId;
    static int32_t offsetLayerOffsetXId;
    static int32_t offsetLayerOffsetYId;
    static int32_t offsetLayerDilateId;
    static int32_t offsetLayerSoftnessId;
    static int32_t regularWeightId;
    static int32_t boldWeightId;
    static int32_t outlineWidthId;
    static int32_t outlineSoftnessId;
    static int32_t outlineColorId;
    static int32_t bitmapPaddingId;
    static int32_t gradientScaleId;
    static int32_t perspectiveFilterId;
    static int32_t textureWidthId;
    static int32_t textureHeightId;
    static int32_t haloOffsetId;
    static int32_t haloWidthId;
    static int32_t environmentMapId;
    static int32_t environmentMatrixId;
    static int32_t environmentRotationId;
    static int32_t clipRectId;
    static int32_t maskSoftnessXId;
    static int32_t maskSoftnessYId;
    static int32_t stencilRefId;
    static int32_t stencilCompareId;
    static int32_t scaleRatioAId;
    static int32_t scaleRatioBId;
    static int32_t scaleRatioCId;
};
} // namespace RichText
