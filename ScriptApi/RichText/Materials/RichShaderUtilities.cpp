/*
 * Works out how far a text material's effects reach beyond a glyph, and exposes that, the shader
 * property ids and the keyword names to scripts. Everything rests on the static ids, which stay 0
 * until GetShaderPropertyIDs has run, so the entry points that use them resolve them first. For
 * distance-field materials GetPadding passes each material to AddMaterialSides, which has
 * UpdateScaleRatios write fresh ratios into the material and then reads them back to weigh its
 * effects. Asking for padding therefore changes the material. The four side values are fractions
 * until GetPadding multiplies them by the gradient scale.
 */
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace RichText
{
using NuvroEngine::Material;
using ScriptRuntime::Ref;

// Guards the ids below. Reset clears this flag alone, so the ids keep their old values until the
// next resolve overwrites them.
bool RichShaderUtilities::s_Resolved = false;
int32_t RichShaderUtilities::mainTextureId = 0;
int32_t RichShaderUtilities::secondTextureId = 0;
int32_t RichShaderUtilities::faceColorId = 0;
int32_t RichShaderUtilities::faceDilateId = 0;
int32_t RichShaderUtilities::extraColorId = 0;
int32_t RichShaderUtilities::offsetLayerOffsetXId = 0;
int32_t RichShaderUtilities::offsetLayerOffsetYId = 0;
int32_t RichShaderUtilities::offsetLayerDilateId = 0;
int32_t RichShaderUtilities::offsetLayerSoftnessId = 0;
int32_t RichShaderUtilities::regularWeightId = 0;
int32_t RichShaderUtilities::boldWeightId = 0;
int32_t RichShaderUtilities::outlineWidthId = 0;
int32_t RichShaderUtilities::outlineSoftnessId = 0;
int32_t RichShaderUtilities::outlineColorId = 0;
int32_t RichShaderUtilities::bitmapPaddingId = 0;
int32_t RichShaderUtilities::gradientScaleId = 0;
int32_t RichShaderUtilities::perspectiveFilterId = 0;
int32_t RichShaderUtilities::textureWidthId = 0;
int32_t RichShaderUtilities::textureHeightId = 0;
int32_t RichShaderUtilities::haloOffsetId = 0;
int32_t RichShaderUtilities::haloWidthId = 0;
int32_t RichShaderUtilities::environmentMapId = 0;
int32_t RichShaderUtilities::environmentMatrixId = 0;
int32_t RichShaderUtilities::environmentRotationId = 0;
int32_t RichShaderUtilities::clipRectId = 0;
int32_t RichShaderUtilities::maskSoftnessXId = 0;
int32_t RichShaderUtilities::maskSoftnessYId = 0;
int32_t RichShaderUtilities::stencilRefId = 0;
int32_t RichShaderUtilities::stencilCompareId = 0;
int32_t RichShaderUtilities::scaleRatioAId = 0;
int32_t RichShaderUtilities::scaleRatioBId = 0;
int32_t RichShaderUtilities::scaleRatioCId = 0;

namespace
{
using KeywordArray = ScriptRuntime::Array<Ref<System::String>>;

// Builds a runtime string for each lookup, a cost the cached ids spare the later property reads.
int32_t Id(const char* name)
{
    return NuvroEngine::Shader::PropertyToID(System::String::New(name));
}

ScriptRuntime::Ref<NuvroEngine::Shader> FindShader(const char* name)
{
    return NuvroEngine::Shader::Find(System::String::New(name));
}

// A script-side object can outlast its engine object. A null m_CachedPtr marks that state, and
// such a material is treated like no material.
bool LiveMaterial(const NuvroEngine::Object* object)
{
    return object != nullptr && object->m_CachedPtr != nullptr;
}

// Exact, case-sensitive match over the whole keyword: "HALO_ON" matches neither "halo_on" nor
// "HALO_ON2". A null array counts as empty and null entries are skipped.
bool Contains(const KeywordArray* keywords, const char* keyword)
{
    if (keywords == nullptr)
        return false;
    const std::string_view wanted(keyword);
    for (int32_t i = 0; i < keywords->Length(); ++i)
    {
        const System::String* text = (*keywords)[i].Get();
        // The length test must come first, because std::equal takes its end from the wanted
        // keyword and would read past a shorter text.
        if (text == nullptr || size_t(text->Length()) != wanted.size())
            continue;
        // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a
        // different 16-bit character where char is signed.
        if (std::equal(wanted.begin(), wanted.end(), text->Chars(), [](char a, char16_t b) { return char16_t(static_cast<unsigned char>(a)) == b; }))
            return true;
    }
    return false;
}

// The property's value when the material has it, else 0.
float FloatOrZero(Material* material, int32_t id)
{
    return material->HasProperty(id) ? material->GetFloat(id) : 0.0f;
}

// A bitmap padding truncated toward zero; a value without a whole number in range (NaN,
// an infinity, beyond the int range) adds nothing rather than converting unguarded.
int32_t TruncatedPadding(float value)
{
    // The test is phrased as a negated range because comparisons with NaN are false, which sends
    // NaN to the zero branch. The upper bound is 2^31, since the largest int has no exact float
    // form.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return static_cast<int32_t>(value);
}

// Running maxima that start at 0, so an effect pulling away from a side cannot make that side
// negative. One instance can collect several materials.
struct Sides
{
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    float Largest() const { return std::max(std::max(value[0], value[1]), std::max(value[2], value[3])); }
};

// One material's share of the padding on the four sides (negative x, negative y,
// positive x, positive y): its ratios are brought up to date first.
void AddMaterialSides(Material* material, float extra, Sides& sides)
{
    using U = RichShaderUtilities;
    // This must precede the reads below, which use the ratios it writes. It also resolves the ids.
    U::UpdateScaleRatios(material);
    Ref<KeywordArray> keywords = material->shaderKeywords();

    // FloatOrZero makes a missing ratio 0, so the face and outline terms scaled by it drop out.
    const float ratioA = FloatOrZero(material, U::scaleRatioAId);
    const float dilate = FloatOrZero(material, U::faceDilateId) * ratioA;
    const float softness = FloatOrZero(material, U::outlineSoftnessId) * ratioA;
    const float width = FloatOrZero(material, U::outlineWidthId) * ratioA;

    float haloOffset = 0.0f;
    float haloWidth = 0.0f;
    // The property shows that the shader knows halos and the keyword that this material has them
    // switched on. Both are needed before the halo adds to the padding.
    if (material->HasProperty(U::haloOffsetId) && Contains(keywords.Get(), U::kHaloKeyword))
    {
        const float ratioB = FloatOrZero(material, U::scaleRatioBId);
        haloOffset = material->GetFloat(U::haloOffsetId) * ratioB;
        haloWidth = FloatOrZero(material, U::haloWidthId) * ratioB;
    }
    // Outline and halo both start at the dilated face and overlap, so the farther one counts and
    // not their sum. With ratios of 1, dilate 0.1, softness 0.1, width 0.2, halo offset 0.2 and
    // halo width 0.3, the outline reaches 0.4, the halo 0.6, and core is 0.6.
    const float core = std::max(dilate + softness + width, dilate + haloOffset + haloWidth);

    if (material->HasProperty(U::offsetLayerSoftnessId) && Contains(keywords.Get(), U::kOffsetLayerKeyword))
    {
        const float ratioC = FloatOrZero(material, U::scaleRatioCId);
        const float offsetX = FloatOrZero(material, U::offsetLayerOffsetXId) * ratioC;
        const float offsetY = FloatOrZero(material, U::offsetLayerOffsetYId) * ratioC;
        const float layerDilate = FloatOrZero(material, U::offsetLayerDilateId) * ratioC;
        const float layerSoftness = material->GetFloat(U::offsetLayerSoftnessId) * ratioC;
        // The layer reaches equally far in all directions and is then shifted. With a reach of 0.2
        // and offsetX of 0.3, the positive x side needs 0.5, while the negative x side comes to
        // -0.1 and keeps its earlier value.
        const float reach = dilate + layerDilate + layerSoftness;
        sides.value[0] = std::max(sides.value[0], reach - offsetX);
        sides.value[1] = std::max(sides.value[1], reach - offsetY);
        sides.value[2] = std::max(sides.value[2], reach + offsetX);
        sides.value[3] = std::max(sides.value[3], reach + offsetY);
    }
    // The extra is added before the cap, in the same fractional units as the sides. An extra of 4
    // therefore brings every side to 1, which the caller turns into one full gradient scale. With
    // no extra, a side of 0.4 and a core of 0.6 give 0.6.
    for (float& side : sides.value)
        side = std::min(std::max(side, core) + extra, 1.0f);
}
} // namespace

// Returns at once when the ids are already resolved. The strings are the names the shaders
// declare, and several differ from their fields: secondTextureId is "_FaceTex", extraColorId is
// "_OffsetLayerColor" and gradientScaleId is "_DistanceFieldScale". Changing a string changes
// which property is read and written.
void RichShaderUtilities::GetShaderPropertyIDs()
{
    if (s_Resolved)
        return;
    s_Resolved = true;
    mainTextureId = Id("_MainTex");
    secondTextureId = Id("_FaceTex");
    faceColorId = Id("_FaceColor");
    faceDilateId = Id("_FaceDilate");
    extraColorId = Id("_OffsetLayerColor");
    offsetLayerOffsetXId = Id("_OffsetLayerOffsetX");
    offsetLayerOffsetYId = Id("_OffsetLayerOffsetY");
    offsetLayerDilateId = Id("_OffsetLayerDilate");
    offsetLayerSoftnessId = Id("_OffsetLayerSoftness");
    regularWeightId = Id("_RegularWeight");
    boldWeightId = Id("_BoldWeight");
    outlineWidthId = Id("_OutlineWidth");
    outlineSoftnessId = Id("_OutlineSoftness");
    outlineColorId = Id("_OutlineColor");
    bitmapPaddingId = Id("_BitmapPadding");
    gradientScaleId = Id("_DistanceFieldScale");
    perspectiveFilterId = Id("_PerspectiveFilter");
    textureWidthId = Id("_AtlasWidth");
    textureHeightId = Id("_AtlasHeight");
    haloOffsetId = Id("_HaloOffset");
    haloWidthId = Id("_HaloWidth");
    environmentMapId = Id("_EnvironmentMap");
    environmentMatrixId = Id("_EnvironmentMatrix");
    environmentRotationId = Id("_EnvironmentRotation");
    clipRectId = Id("_ClipRect");
    maskSoftnessXId = Id("_MaskSoftnessX");
    maskSoftnessYId = Id("_MaskSoftnessY");
    stencilRefId = Id("_Stencil");
    stencilCompareId = Id("_StencilComp");
    scaleRatioAId = Id("_ScaleRatioA");
    scaleRatioBId = Id("_ScaleRatioB");
    scaleRatioCId = Id("_ScaleRatioC");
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

// Each ratio is the usable part of the gradient scale divided by the scale times the effect's
// extent, so large effects are shrunk to fit the distance field. With gradient scale 10, face
// dilate 0, heavier weight 0.8, outline width 1 and softness 0.3, dilate is 0.2, spread is 9 and
// extentA is 1.5, which gives A = 9 / 15 = 0.6. The shared numerator is 9 - 0.2 * 9 = 7.2, so a
// halo extent of 1 gives B = 0.72. The material must not be null.
void RichShaderUtilities::UpdateScaleRatios(Material* material)
{
    GetShaderPropertyIDs();
    Ref<KeywordArray> keywords = material->shaderKeywords();
    // With this keyword set, the ratios are still written, as 1, so values left from an earlier
    // call do not linger.
    const bool ratiosOff = Contains(keywords.Get(), kRatiosOffKeyword);

    const float gradientScale = material->GetFloat(gradientScaleId);
    const float faceDilate = material->GetFloat(faceDilateId);
    const float outlineWidth = material->GetFloat(outlineWidthId);
    const float outlineSoftness = material->GetFloat(outlineSoftnessId);
    const float regularWeight = material->GetFloat(regularWeightId);
    const float boldWeight = material->GetFloat(boldWeightId);

    // The heavier weight is used, so one set of ratios serves both regular and bold glyphs. A
    // quarter of it counts as dilation.
    const float dilate = faceDilate + std::max(regularWeight, boldWeight) * 0.25f;
    const float spread = gradientScale - kScaleRatioClamp;

    // The floor of 1 keeps small effects from being enlarged: below it the ratio stays at spread /
    // gradientScale. Dilation enters the divisor here, whereas B and C take it out of their
    // numerator.
    const float extentA = std::max(1.0f, outlineSoftness + (outlineWidth + dilate));
    material->SetFloat(scaleRatioAId, ratiosOff ? 1.0f : spread / (gradientScale * extentA));

    // Ratios B and C share one numerator, clamped at 0 from below; A has no lower clamp.
    const float shared = std::max(0.0f, spread - dilate * spread);
    if (material->HasProperty(haloOffsetId))
    {
        const float extentB = std::max(1.0f, material->GetFloat(haloOffsetId) + material->GetFloat(haloWidthId));
        material->SetFloat(scaleRatioBId, ratiosOff ? 1.0f : shared / (gradientScale * extentB));
    }
    // Offset X stands for the whole offset-layer group: once it is present, the other three
    // properties are read without a test.
    if (material->HasProperty(offsetLayerOffsetXId))
    {
        const float offsetX = material->GetFloat(offsetLayerOffsetXId);
        const float offsetY = material->GetFloat(offsetLayerOffsetYId);
        const float layerDilate = material->GetFloat(offsetLayerDilateId);
        const float layerSoftness = material->GetFloat(offsetLayerSoftnessId);
        // The layer may shift either way, so the larger absolute offset counts. Offsets -0.5 and
        // 0.3, layer dilate 0.5 and softness 0.2 give 0.2 + 0.5 + 0.5 = 1.2.
        const float extentC = std::max(1.0f, layerSoftness + (layerDilate + std::max(std::fabs(offsetX), std::fabs(offsetY))));
        material->SetFloat(scaleRatioCId, ratiosOff ? 1.0f : shared / (gradientScale * extentC));
    }
}

// Ids are resolved first because the clipping test needs clipRectId. A null or destroyed material,
// or one without that property, gives false before its keywords are fetched.
bool RichShaderUtilities::HasMaskingKeyword(Material* material)
{
    GetShaderPropertyIDs();
    if (!LiveMaterial(material) || !material->HasProperty(clipRectId))
        return false;
    Ref<KeywordArray> keywords = material->shaderKeywords();
    return Contains(keywords.Get(), kMaskKeyword2) || Contains(keywords.Get(), kMaskKeyword1) || Contains(keywords.Get(), kMaskKeyword3);
}

// Takes one of two routes, by whether the material has a gradient scale. On the distance-field
// route, a largest side of 0.4 and a gradient scale of 10 give 4 + 1.25 = 5.25.
float RichShaderUtilities::GetPadding(Material* material, bool extraPadding, bool)
{
    if (!s_Resolved)
        GetShaderPropertyIDs();
    if (!LiveMaterial(material))
        return 0.0f;
    int32_t extra = extraPadding ? 4 : 0;
    // Materials without a gradient scale must leave here, since the ratio code divides by it.
    // Their padding is in whole units: 4 extra plus a bitmap padding of 2.7 gives 6.
    if (!material->HasProperty(gradientScaleId))
    {
        if (material->HasProperty(bitmapPaddingId))
            extra += TruncatedPadding(material->GetFloat(bitmapPaddingId));
        return float(extra);
    }
    Sides sides;
    AddMaterialSides(material, float(extra), sides);
    const float gradientScale = material->GetFloat(gradientScaleId);
    for (float& side : sides.value)
        side *= gradientScale;
    return sides.Largest() + 1.25f;
}

// The list must start with a usable material, because the first entry picks the route and supplies
// the gradient scale for the whole list. A null list gives 0.
float RichShaderUtilities::GetPadding(MaterialList* materials, bool extraPadding, bool)
{
    if (!s_Resolved)
        GetShaderPropertyIDs();
    if (materials == nullptr)
        return 0.0f;
    const float extra = extraPadding ? 4.0f : 0.0f;
    Material* first = (*materials)[0].Get();
    // Unlike the single-material form, the bitmap property is tested first and its value is not
    // truncated: 4 extra plus 2.7 gives 6.7. The other materials are not looked at on this route.
    if (first->HasProperty(bitmapPaddingId))
        return extra + first->GetFloat(bitmapPaddingId);
    Sides sides;
    // The sides carry over between materials, so each ends at the largest need found. Every
    // material in the list gets its ratios rewritten on the way.
    for (int32_t i = 0; i < materials->Count(); ++i)
        AddMaterialSides((*materials)[i].Get(), extra, sides);
    const float gradientScale = first->GetFloat(gradientScaleId);
    for (float& side : sides.value)
        side *= gradientScale;
    return sides.Largest() + 0.25f;
}

void RichShaderUtilities::Reset()
{
    s_Resolved = false;
}
} // namespace RichText

using RichText::RichShaderUtilities;

namespace
{
// This getter and the ones after it turn the header's constants into runtime strings, as scripts
// cannot take a C string. Each call makes its string anew.
ScriptRuntime::Ref<System::String> haloKeyword()
{
    return System::String::New(RichShaderUtilities::kHaloKeyword);
}
ScriptRuntime::Ref<System::String> offsetLayerKeyword()
{
    return System::String::New(RichShaderUtilities::kOffsetLayerKeyword);
}
ScriptRuntime::Ref<System::String> ratiosOffKeyword()
{
    return System::String::New(RichShaderUtilities::kRatiosOffKeyword);
}
ScriptRuntime::Ref<System::String> maskKeyword2()
{
    return System::String::New(RichShaderUtilities::kMaskKeyword2);
}
ScriptRuntime::Ref<System::String> maskKeyword1()
{
    return System::String::New(RichShaderUtilities::kMaskKeyword1);
}
ScriptRuntime::Ref<System::String> maskKeyword3()
{
    return System::String::New(RichShaderUtilities::kMaskKeyword3);
}
ScriptRuntime::Ref<System::String> depthTestPropertyName()
{
    return System::String::New(RichShaderUtilities::kDepthTestPropertyName);
}
ScriptRuntime::Ref<System::String> cullModePropertyName()
{
    return System::String::New(RichShaderUtilities::kCullModePropertyName);
}
} // namespace

// Binds the class for scripts. The ids are registered by the address of the native statics and
// hold 0 until GetShaderPropertyIDs has run. The names in quotes are what script code binds to, so
// renaming a C++ member must leave them unchanged.
NUVRO_SCRIPT_CLASS(RichText::RichShaderUtilities, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichShaderUtilities")
{
    c.StaticField("mainTextureId", &RichShaderUtilities::mainTextureId);
    c.StaticField("secondTextureId", &RichShaderUtilities::secondTextureId);
    c.StaticField("faceColorId", &RichShaderUtilities::faceColorId);
    c.StaticField("faceDilateId", &RichShaderUtilities::faceDilateId);
    c.StaticField("extraColorId", &RichShaderUtilities::extraColorId);
    c.StaticField("offsetLayerOffsetXId", &RichShaderUtilities::offsetLayerOffsetXId);
    c.StaticField("offsetLayerOffsetYId", &RichShaderUtilities::offsetLayerOffsetYId);
    c.StaticField("offsetLayerDilateId", &RichShaderUtilities::offsetLayerDilateId);
    c.StaticField("offsetLayerSoftnessId", &RichShaderUtilities::offsetLayerSoftnessId);
    c.StaticField("regularWeightId", &RichShaderUtilities::regularWeightId);
    c.StaticField("boldWeightId", &RichShaderUtilities::boldWeightId);
    c.StaticField("outlineWidthId", &RichShaderUtilities::outlineWidthId);
    c.StaticField("outlineSoftnessId", &RichShaderUtilities::outlineSoftnessId);
    c.StaticField("outlineColorId", &RichShaderUtilities::outlineColorId);
    c.StaticField("bitmapPaddingId", &RichShaderUtilities::bitmapPaddingId);
    c.StaticField("gradientScaleId", &RichShaderUtilities::gradientScaleId);
    c.StaticField("perspectiveFilterId", &RichShaderUtilities::perspectiveFilterId);
    c.StaticField("textureWidthId", &RichShaderUtilities::textureWidthId);
    c.StaticField("textureHeightId", &RichShaderUtilities::textureHeightId);
    c.StaticField("haloOffsetId", &RichShaderUtilities::haloOffsetId);
    c.StaticField("haloWidthId", &RichShaderUtilities::haloWidthId);
    c.StaticField("environmentMapId", &RichShaderUtilities::environmentMapId);
    c.StaticField("environmentMatrixId", &RichShaderUtilities::environmentMatrixId);
    c.StaticField("environmentRotationId", &RichShaderUtilities::environmentRotationId);
    c.StaticField("clipRectId", &RichShaderUtilities::clipRectId);
    c.StaticField("maskSoftnessXId", &RichShaderUtilities::maskSoftnessXId);
    c.StaticField("maskSoftnessYId", &RichShaderUtilities::maskSoftnessYId);
    c.StaticField("stencilRefId", &RichShaderUtilities::stencilRefId);
    c.StaticField("stencilCompareId", &RichShaderUtilities::stencilCompareId);
    c.StaticField("scaleRatioAId", &RichShaderUtilities::scaleRatioAId);
    c.StaticField("scaleRatioBId", &RichShaderUtilities::scaleRatioBId);
    c.StaticField("scaleRatioCId", &RichShaderUtilities::scaleRatioCId);
    // The get_ prefix is the .NET naming for property getters, so scripts read these as properties
    // rather than call them.
    c.Method("get_haloKeyword", &haloKeyword);
    c.Method("get_offsetLayerKeyword", &offsetLayerKeyword);
    c.Method("get_ratiosOffKeyword", &ratiosOffKeyword);
    c.Method("get_maskKeyword2", &maskKeyword2);
    c.Method("get_maskKeyword1", &maskKeyword1);
    c.Method("get_maskKeyword3", &maskKeyword3);
    c.Method("get_depthTestPropertyName", &depthTestPropertyName);
    c.Method("get_cullModePropertyName", &cullModePropertyName);
    c.Method("get_distanceFieldShader", &RichShaderUtilities::distanceFieldShader);
    c.Method("get_bitmapShader", &RichShaderUtilities::bitmapShader);
    c.Method("GetShaderPropertyIDs", &RichShaderUtilities::GetShaderPropertyIDs);
    c.Method("UpdateScaleRatios", &RichShaderUtilities::UpdateScaleRatios);
    c.Method("HasMaskingKeyword", &RichShaderUtilities::HasMaskingKeyword);
    // Both overloads share one script name and differ in their first parameter. The casts pick the
    // overload, since the address of an overloaded function is ambiguous without a target type.
    c.Method("GetPadding", static_cast<float (*)(NuvroEngine::Material*, bool, bool)>(&RichShaderUtilities::GetPadding));
    c.Method("GetPadding", static_cast<float (*)(RichShaderUtilities::MaterialList*, bool, bool)>(&RichShaderUtilities::GetPadding));
}
