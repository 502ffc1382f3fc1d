// The world-space text's material side: binding the font asset's material to the renderer,
// the material instance made when a property of the text must differ from the font's
// material, the per-sub-mesh material arrays, the face and outline colours and the outline
// width on the renderer's own material, the padding, the overlay, culling and perspective
// switches, the environment matrix, and the shader mask keywords and mask switch.

#include <algorithm>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/Materials/RichMaterialSteps.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichTextMesh.h"

namespace RichText
{
namespace
{
// Keeps the renderer's material, the shared material the text works from and the padding derived
// from it in step. Binding a font or taking a new material sets the shared material first and
// computes the padding afterwards, which refreshes the mask flag too. Colour, outline and depth
// changes reach the renderer's own material, which the text may then adopt as its shared material
// or instance. In the material arrays slot 0 is the text itself and the slots from 1 up belong to
// sub-meshes.
constexpr float kDepthTestAlways = 0.0f;
constexpr float kDepthTestLessEqual = 4.0f;
constexpr int32_t kOverlayRenderQueue = 4000;
constexpr int32_t kShaderRenderQueue = -1;

// A wrapper can outlive its engine object, and then m_CachedPtr is null while the reference is
// not, so both are tested.
bool SubMeshAlive(const ScriptRuntime::Ref<RichSubMesh>& subMesh) { return subMesh.Get() != nullptr && subMesh->m_CachedPtr != nullptr; }
} // namespace

// Chooses the shared material, then derives the padding and line glyphs. Without a font asset the
// settings' font and its material are bound; with one, the renderer's material stays if it uses
// the font's atlas, and otherwise the font's material takes its place. If no font is found, the
// method returns with material, padding and glyphs as they were.
void RichTextMesh::PrepareFontAsset()
{
    RichShaderUtilities::GetShaderPropertyIDs();
    Ref<NuvroEngine::Renderer> drawing = renderer();
    if (m_fontAsset.Get() == nullptr)
    {
        // The settings' primary font stands in; without one start-up reports the missing font.
        m_fontAsset = RichTextSettings::primaryFontAsset();
        if (m_fontAsset.Get() == nullptr)
            return;
        m_sharedMaterial = m_fontAsset->material();
        if (drawing.Get() != nullptr)
            drawing->set_sharedMaterial(m_sharedMaterial.Get());
        if (m_sharedMaterial.Get() != nullptr)
        {
            // Written to the shared material itself, with no instance made first, so whatever else
            // draws with that material gets these values too.
            m_sharedMaterial->SetFloat(System::String::New(RichShaderUtilities::kCullModePropertyName), 0.0f);
            m_sharedMaterial->SetFloat(System::String::New(RichShaderUtilities::kDepthTestPropertyName), kDepthTestLessEqual);
        }
        if (drawing.Get() != nullptr)
        {
            drawing->set_receiveShadows(false);
            drawing->set_shadowCastingMode(NuvroEngine::Rendering::ShadowCastingMode::Off);
        }
    }
    else
    {
        // A custom material drawing from the font's own atlas is kept.
        Ref<NuvroEngine::Material> current = drawing.Get() != nullptr ? drawing->sharedMaterial() : nullptr;
        NuvroEngine::Texture* atlas = m_fontAsset->atlasTexture().Get();
        NuvroEngine::Texture* currentAtlas = MaterialAtlas(current);
        // The atlases are matched by instance id once the null checks have passed. A font without
        // an atlas therefore never keeps a custom material and falls back to its own.
        if (current.Get() != nullptr && atlas != nullptr && currentAtlas != nullptr && currentAtlas->GetInstanceID() == atlas->GetInstanceID())
            m_sharedMaterial = current;
        else
        {
            m_sharedMaterial = m_fontAsset->material();
            if (drawing.Get() != nullptr)
                drawing->set_sharedMaterial(m_sharedMaterial.Get());
        }
        if (m_sharedMaterial.Get() != nullptr)
        {
            m_sharedMaterial->SetFloat(System::String::New(RichShaderUtilities::kDepthTestPropertyName), kDepthTestLessEqual);
            if (m_sharedMaterial->passCount() == 1 && drawing.Get() != nullptr)
            {
                drawing->set_receiveShadows(false);
                drawing->set_shadowCastingMode(NuvroEngine::Rendering::ShadowCastingMode::Off);
            }
        }
    }
    // Has to follow both branches, since it measures m_sharedMaterial and reads the mask flag from
    // it.
    m_padding = ComputeMaterialPadding();
    FindLineGlyphs(m_fontAsset);
}

// Changes the text's own state alone: the renderer is not handed the material and nothing is
// flagged dirty, so a caller must see to both.
void RichTextMesh::ApplySharedMaterial(Ref<NuvroEngine::Material> material)
{
    m_sharedMaterial = std::move(material);
    m_padding = ComputeMaterialPadding();
}

// Hands out the text's instance and makes it the shared material. The held instance is compared
// with the source by id, so it is reused when the source is that very instance; a different source
// is instantiated. A null source returns the shared material and changes nothing.
ScriptRuntime::Ref<NuvroEngine::Material> RichTextMesh::GetMaterial(Ref<NuvroEngine::Material> source)
{
    if (source.Get() == nullptr)
        return m_sharedMaterial;
    if (m_materialInstance.Get() == nullptr || m_materialInstance->GetInstanceID() != source->GetInstanceID())
        m_materialInstance = InstantiateMaterial(source);
    m_sharedMaterial = m_materialInstance;
    // The instance must already be the shared material, because the overload without arguments
    // measures that one.
    m_padding = ComputeMaterialPadding();
    FlagVerticesDirty();
    FlagMaterialDirty();
    return m_sharedMaterial;
}

// Without a shared material the result is 0 and m_maskEnabled keeps its value, since the overload
// that sets it is not reached.
float RichTextMesh::ComputeMaterialPadding()
{
    RichShaderUtilities::GetShaderPropertyIDs();
    if (m_sharedMaterial.Get() == nullptr)
        return 0.0f;
    return ComputeMaterialPadding(m_sharedMaterial);
}

// The padding comes from the argument but the mask flag does not, so the two are sure to describe
// one material only if the caller passes the shared one. For a distance-field material GetPadding
// also writes the scale ratios into it.
float RichTextMesh::ComputeMaterialPadding(Ref<NuvroEngine::Material> material)
{
    const float padding = RichShaderUtilities::GetPadding(material.Get(), m_enableExtraPadding, m_isUsingBold);
    // Whether the mask is on is read from the material the text draws with.
    m_maskEnabled = RichShaderUtilities::HasMaskingKeyword(m_sharedMaterial.Get());
    return padding;
}

void RichTextMesh::PushShaderDepth()
{
    Ref<NuvroEngine::Renderer> drawing = renderer();
    if (m_sharedMaterial.Get() == nullptr || drawing.Get() == nullptr)
        return;
    // Set before the renderer's own material is fetched, so the depth test is written even when
    // the renderer has none to give. The queue goes to the own material, which then becomes the
    // shared one.
    m_sharedMaterial->SetFloat(System::String::New(RichShaderUtilities::kDepthTestPropertyName), m_isOverlay ? kDepthTestAlways : kDepthTestLessEqual);
    Ref<NuvroEngine::Material> own = drawing->material();
    if (own.Get() == nullptr)
        return;
    own->set_renderQueue(m_isOverlay ? kOverlayRenderQueue : kShaderRenderQueue);
    m_sharedMaterial = own;
}

// Stores the value as given, even one that ApplyMaskKeywords then ignores.
void RichTextMesh::set_maskMode(int32_t value)
{
    m_maskMode = value;
    ApplyMaskKeywords(value);
}

// Mode 0 clears the three keywords, 1 sets kMaskKeyword2 alone and 2 sets kMaskKeyword1 alone;
// another value leaves the material as it is. m_maskEnabled is not touched: the next padding
// computation reads it from the keywords.
void RichTextMesh::ApplyMaskKeywords(int32_t mode)
{
    if (m_sharedMaterial.Get() == nullptr || (mode != 0 && mode != 1 && mode != 2))
        return;
    SetMaterialKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword1, mode == 2);
    SetMaterialKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword2, mode == 1);
    SetMaterialKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword3, false);
}

// The argument is not used. The text's cached array is filled and returned, so the caller holds
// the same array as the text.
ScriptRuntime::Ref<RichTextBase::MaterialArray> RichTextMesh::GetMaterials(Ref<MaterialArray>)
{
    const int32_t count = MaterialCount();
    SizeMaterialCache(m_fontMaterials, count);
    (*m_fontMaterials)[0] = fontMaterial();
    // The bound is tested before the entry is read, because the text info's count and the number
    // of sub-mesh slots are separate. A missing or dead sub-mesh gives null.
    for (int32_t i = 1; i < count; ++i)
        (*m_fontMaterials)[i] = i < m_subMeshes->Length() && SubMeshAlive((*m_subMeshes)[i]) ? (*m_subMeshes)[i]->material() : nullptr;
    // Both members name one array from here on, so filling either shows through the other until
    // one of them is given a new array.
    m_fontSharedMaterials = m_fontMaterials;
    return m_fontMaterials;
}

// Works as GetMaterials does, but with the shared materials: every slot is rewritten on each call,
// so entries of an earlier layout do not linger.
ScriptRuntime::Ref<RichTextBase::MaterialArray> RichTextMesh::CollectSharedMaterials()
{
    const int32_t count = MaterialCount();
    SizeMaterialCache(m_fontSharedMaterials, count);
    (*m_fontSharedMaterials)[0] = m_sharedMaterial;
    for (int32_t i = 1; i < count; ++i)
        (*m_fontSharedMaterials)[i] = i < m_subMeshes->Length() && SubMeshAlive((*m_subMeshes)[i]) ? (*m_subMeshes)[i]->sharedMaterial() : nullptr;
    return m_fontSharedMaterials;
}

// A slot takes a material if it draws from the atlas the slot already uses; a refused one leaves
// the slot's entry alone. With 3 material entries and an array of 2, slots 0 and 1 are tried, slot
// 2 is kept and the warning is logged. A null array replaces no material and logs nothing.
void RichTextMesh::ApplySharedMaterials(Ref<MaterialArray> materials)
{
    const int32_t count = MaterialCount();
    SizeMaterialCache(m_fontSharedMaterials, count);
    // A shorter array is taken as far as it goes.
    const int32_t given = materials.Get() != nullptr ? std::min(count, materials->Length()) : 0;
    for (int32_t i = 0; i < given; ++i)
    {
        const Ref<NuvroEngine::Material> material = (*materials)[i];
        NuvroEngine::Texture* atlas = MaterialAtlas(material);
        if (atlas == nullptr)
            continue;
        if (i == 0)
        {
            // Glyph coordinates belong to one atlas, so a material with a different texture would
            // show the wrong parts of it.
            if (!SameAtlas(atlas, MaterialAtlas(m_sharedMaterial)))
                continue;
            (*m_fontSharedMaterials)[0] = material;
            m_sharedMaterial = material;
            m_padding = ComputeMaterialPadding(m_sharedMaterial);
            continue;
        }
        if (i >= m_subMeshes->Length() || !SubMeshAlive((*m_subMeshes)[i]))
            continue;
        RichSubMesh& subMesh = *(*m_subMeshes)[i];
        // The sub-mesh must report its default material and also share the atlas; failing either,
        // it keeps what it has.
        if (!subMesh.isDefaultMaterial() || !SameAtlas(atlas, MaterialAtlas(subMesh.sharedMaterial())))
            continue;
        (*m_fontSharedMaterials)[i] = material;
        subMesh.set_sharedMaterial(material);
    }
    if (materials.Get() != nullptr && materials->Length() < count)
        NuvroEngine::Debug::LogWarning(System::String::New("The text object [" + name()->ToUtf8() + "] was given " + std::to_string(materials->Length()) +
                                                           " materials for its " + std::to_string(count) + " material entries; the rest keep theirs."),
                                       Ref<NuvroEngine::Object>(this));
}

void RichTextMesh::PushFaceColor(NuvroEngine::Color32 value) { PushRendererColor(RichShaderUtilities::faceColorId, value); }

void RichTextMesh::PushOutlineColor(NuvroEngine::Color32 value) { PushRendererColor(RichShaderUtilities::outlineColorId, value); }

// The colour is written to the renderer's own material. If no instance is held, that material
// becomes the instance; a held one stays and is made the shared material. Without a renderer or
// material the colour is dropped here.
void RichTextMesh::PushRendererColor(int32_t propertyId, NuvroEngine::Color32 value)
{
    Ref<NuvroEngine::Renderer> drawing = renderer();
    if (drawing.Get() == nullptr)
        return;
    Ref<NuvroEngine::Material> own = drawing->material();
    if (own.Get() == nullptr)
        return;
    RichShaderUtilities::GetShaderPropertyIDs();
    own->SetColor(propertyId, NuvroEngine::Color32::op_Implicit(value));
    if (m_materialInstance.Get() != nullptr)
        m_sharedMaterial = m_materialInstance;
    else
    {
        m_materialInstance = own;
        m_sharedMaterial = own;
    }
}

// Takes the renderer's own material as the instance even when another was held. The padding
// follows because a wider outline needs more room round each glyph: at gradient scale 10, a width
// of 0.2 with ratio A at 0.9 gives 0.2 * 0.9 * 10 + 1.25 = 3.05. A value of 1.5 is cut to 1.
void RichTextMesh::PushOutlineThickness(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    Ref<NuvroEngine::Renderer> drawing = renderer();
    if (drawing.Get() == nullptr)
        return;
    Ref<NuvroEngine::Material> own = drawing->material();
    if (own.Get() == nullptr)
        return;
    RichShaderUtilities::GetShaderPropertyIDs();
    own->SetFloat(RichShaderUtilities::outlineWidthId, value);
    m_materialInstance = own;
    m_sharedMaterial = own;
    m_padding = ComputeMaterialPadding();
}

void RichTextMesh::SetCulling()
{
    const float mode = m_isCullingEnabled ? 2.0f : 0.0f;
    const Ref<System::String> property = System::String::New(RichShaderUtilities::kCullModePropertyName);
    Ref<NuvroEngine::Renderer> drawing = renderer();
    if (drawing.Get() != nullptr)
    {
        Ref<NuvroEngine::Material> own = drawing->material();
        if (own.Get() != nullptr)
            own->SetFloat(property, mode);
    }
    // Ends at the first missing or dead sub-mesh: with 1 and 3 alive and 2 gone, just 1 is
    // reached.
    for (int32_t i = 1; i < m_subMeshes->Length() && SubMeshAlive((*m_subMeshes)[i]); ++i)
    {
        NuvroEngine::Renderer* subRenderer = (*m_subMeshes)[i]->renderer();
        if (subRenderer == nullptr)
            continue;
        Ref<NuvroEngine::Material> material = subRenderer->material();
        if (material.Get() != nullptr)
            material->SetFloat(property, mode);
    }
}

// Measures the shared material afresh and passes the same two flags to the sub-meshes, stepping
// over dead ones. Slot 0 is left out of the loop because it is this text. A missing text info
// counts as 0 entries, so no sub-mesh is visited.
void RichTextMesh::RefreshMeshPadding()
{
    const bool drawn = m_sharedMaterial.Get() != nullptr;
    m_padding = drawn ? RichShaderUtilities::GetPadding(m_sharedMaterial.Get(), m_enableExtraPadding, m_isUsingBold) : 0.0f;
    m_maskEnabled = drawn && RichShaderUtilities::HasMaskingKeyword(m_sharedMaterial.Get());
    m_havePropertiesChanged = true;
    const int32_t count = m_textInfo.Get() != nullptr ? m_textInfo->materialCount : 0;
    for (int32_t i = 1; i < count && i < m_subMeshes->Length(); ++i)
        if (SubMeshAlive((*m_subMeshes)[i]))
            (*m_subMeshes)[i]->RefreshMeshPadding(m_enableExtraPadding, m_isUsingBold);
}

void RichTextMesh::ApplyMask(int32_t mode, NuvroEngine::Vector4 rect)
{
    ApplyMaskKeywords(mode);
    ApplyMaskRect(rect);
}

void RichTextMesh::ApplyMask(int32_t mode, NuvroEngine::Vector4 rect, float softnessX, float softnessY)
{
    ApplyMask(mode, rect);
    if (m_sharedMaterial.Get() == nullptr)
        return;
    // The softness ids are valid here because ApplyMaskRect, reached through the call above,
    // resolves them before its own null check.
    m_sharedMaterial->SetFloat(RichShaderUtilities::maskSoftnessXId, softnessX);
    m_sharedMaterial->SetFloat(RichShaderUtilities::maskSoftnessYId, softnessY);
}

void RichTextMesh::ApplyMaskRect(NuvroEngine::Vector4 rect)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    if (m_sharedMaterial.Get() != nullptr)
        m_sharedMaterial->SetVector(RichShaderUtilities::clipRectId, rect);
}

// Needs the clip rectangle property, since a mask counts only with both that and a keyword. The
// keywords end up as in mode 2, but m_maskMode is not changed.
void RichTextMesh::SwitchMaskOn()
{
    RichShaderUtilities::GetShaderPropertyIDs();
    if (m_sharedMaterial.Get() == nullptr || !m_sharedMaterial->HasProperty(RichShaderUtilities::clipRectId))
        return;
    SetMaterialKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword1, true);
    SetMaterialKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword2, false);
    SetMaterialKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword3, false);
    // Has to be set before RefreshMask, which makes an instance only while the flag is on.
    m_maskEnabled = true;
    RefreshMask();
}

// With the flag cleared RefreshMask does nothing, so an instance made for the mask is still held
// afterwards.
void RichTextMesh::SwitchMaskOff()
{
    RichShaderUtilities::GetShaderPropertyIDs();
    if (m_sharedMaterial.Get() == nullptr || !m_sharedMaterial->HasProperty(RichShaderUtilities::clipRectId))
        return;
    SetMaterialKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword1, false);
    SetMaterialKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword2, false);
    SetMaterialKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword3, false);
    m_maskEnabled = false;
    RefreshMask();
}

// Makes a copy only while no instance is held, so one that came from a colour or outline change is
// kept and repeated calls add none.
void RichTextMesh::RefreshMask()
{
    // The instance is only kept: the renderer and the shared material stay as they are.
    if (m_maskEnabled && m_materialInstance.Get() == nullptr && m_sharedMaterial.Get() != nullptr)
        m_materialInstance = CloneMaterialForMask(m_sharedMaterial);
}
} // namespace RichText
