// The canvas text's material side: binding the font asset's material, the material
// instance, the per-sub-mesh material arrays, the colours and outline width on the material
// it draws with, the padding, the overlay and culling switches, the shader mask switch and
// mask rectangle, and the stencil variant of the canvas masks above it.

#include <algorithm>
#include <string>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/Materials/RichMaterialManager.h"
#include "ScriptApi/RichText/Materials/RichMaterialSteps.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichTextUI.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
namespace
{
// Keeps the canvas text's shared material, instance, stencil variant and padding in step and hands
// the result to the canvas renderer. UpdateMaterial passes on what materialForRendering returns,
// the shared material after its modifiers, and ModifyMaterial gives a stencil variant when the
// stencil depth is above 0. Colour, outline and mask changes clone the shared material if no
// instance is held and then work on the instance. Switching the mask off drops that instance and
// goes back to the stencil, saved or font material. The padding has to be computed after the
// shared material is settled, because it is measured from it.
constexpr float kCanvasDepthTestAlways = 0.0f;
constexpr float kCanvasDepthTestLessEqual = 4.0f;
constexpr int32_t kScreenSpaceOverlay = 0;

// A copy of the source with its keywords, named after it as an instance of the text.
ScriptRuntime::Ref<NuvroEngine::Material> CloneForText(const ScriptRuntime::Ref<NuvroEngine::Material>& source)
{
    // The source must not be null, as its keywords and name are read here.
    ScriptRuntime::Ref<NuvroEngine::Material> copy = ScriptRuntime::New<NuvroEngine::Material>(source.Get());
    copy->set_shaderKeywords(source->shaderKeywords());
    copy->set_name(System::String::New(source->name()->ToUtf8() + " (Instance)"));
    return copy;
}

// A non-null reference is not enough: once the engine object is gone, m_CachedPtr is null.
bool SubMeshLive(const ScriptRuntime::Ref<RichSubMeshUI>& subMesh) { return subMesh.Get() != nullptr && subMesh->m_CachedPtr != nullptr; }
} // namespace

// Chooses the material in order: the settings' font and its material when the text has no font,
// otherwise the material in hand, or the saved one if there is none, as long as it uses the font's
// atlas. Failing that the font's own is taken. Unlike the world-space text, it reaches the
// renderer through the dirty flag and not directly.
void RichTextUI::PrepareFontAsset()
{
    RichShaderUtilities::GetShaderPropertyIDs();
    if (m_fontAsset.Get() == nullptr)
    {
        // The settings' primary font stands in; without one start-up reports the missing font.
        m_fontAsset = RichTextSettings::primaryFontAsset();
        if (m_fontAsset.Get() == nullptr)
            return;
        m_sharedMaterial = m_fontAsset->material();
    }
    else
    {
        // The saved material steps in only when there is no shared one, and it is moved, not
        // copied. Once it is cleared, SwitchMaskOff can no longer return to it and goes on to the
        // font's material.
        if (m_sharedMaterial.Get() == nullptr && m_savedSharedMaterial.Get() != nullptr)
        {
            m_sharedMaterial = m_savedSharedMaterial;
            m_savedSharedMaterial = nullptr;
        }
        // A material drawing from the font's own atlas is kept.
        if (!SameAtlas(MaterialAtlas(m_sharedMaterial), m_fontAsset->atlasTexture().Get()))
        {
            if (m_fontAsset->material().Get() == nullptr)
                NuvroEngine::Debug::LogWarning(System::String::New("The font asset [" + m_fontAsset->name()->ToUtf8() + "] of the text object [" + name()->ToUtf8() +
                                                                   "] has no material; the text keeps the material it has."),
                                               Ref<NuvroEngine::Object>(this));
            else
                m_sharedMaterial = m_fontAsset->material();
        }
    }
    FindLineGlyphs(m_fontAsset);
    // Comes after the choice of material, because both the padding and m_maskEnabled are read from
    // it.
    m_padding = ComputeMaterialPadding();
    FlagMaterialDirty();
}

// The dirty flag is what gets the new material to the canvas renderer; this method does not call
// the renderer itself.
void RichTextUI::ApplySharedMaterial(Ref<NuvroEngine::Material> material)
{
    m_sharedMaterial = std::move(material);
    m_padding = ComputeMaterialPadding();
    FlagMaterialDirty();
}

// Reuses the held instance only when the source is that instance, judged by id, and otherwise
// instantiates the source. With a null source the shared material comes back and nothing is
// flagged.
ScriptRuntime::Ref<NuvroEngine::Material> RichTextUI::GetMaterial(Ref<NuvroEngine::Material> source)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    if (source.Get() == nullptr)
        return m_sharedMaterial;
    if (m_materialInstance.Get() == nullptr || m_materialInstance->GetInstanceID() != source->GetInstanceID())
        m_materialInstance = InstantiateMaterial(source);
    m_sharedMaterial = m_materialInstance;
    m_padding = ComputeMaterialPadding();
    // Makes the next ModifyMaterial count the stencil depth again before it picks a variant for
    // the new material.
    m_StencilDirty = true;
    FlagVerticesDirty();
    FlagMaterialDirty();
    return m_sharedMaterial;
}

// Returns 0 without a shared material, and then leaves m_maskEnabled as it was.
float RichTextUI::ComputeMaterialPadding()
{
    RichShaderUtilities::GetShaderPropertyIDs();
    if (m_sharedMaterial.Get() == nullptr)
        return 0.0f;
    return ComputeMaterialPadding(m_sharedMaterial);
}

// Sets m_maskEnabled as a side effect, from the shared material even if the argument is another
// one. ApplySharedMaterials therefore assigns the shared material before it calls this.
float RichTextUI::ComputeMaterialPadding(Ref<NuvroEngine::Material> material)
{
    const float padding = RichShaderUtilities::GetPadding(material.Get(), m_enableExtraPadding, m_isUsingBold);
    // Whether the mask is on is read from the material the text draws with.
    m_maskEnabled = RichShaderUtilities::HasMaskingKeyword(m_sharedMaterial.Get());
    return padding;
}

// Works from the material as it is now, so it suits a change of the extra-padding or bold flag.
// Without a material the padding is 0 and the mask off. The loop starts at 1, as slot 0 is this
// text, and steps over dead sub-meshes.
void RichTextUI::RefreshMeshPadding()
{
    const bool drawn = m_sharedMaterial.Get() != nullptr;
    m_padding = drawn ? RichShaderUtilities::GetPadding(m_sharedMaterial.Get(), m_enableExtraPadding, m_isUsingBold) : 0.0f;
    m_maskEnabled = drawn && RichShaderUtilities::HasMaskingKeyword(m_sharedMaterial.Get());
    m_havePropertiesChanged = true;
    const int32_t count = m_textInfo.Get() != nullptr ? m_textInfo->materialCount : 0;
    for (int32_t i = 1; i < count && i < m_subMeshes->Length(); ++i)
        if (SubMeshLive((*m_subMeshes)[i]))
            (*m_subMeshes)[i]->RefreshMeshPadding(m_enableExtraPadding, m_isUsingBold);
}

// Ignores its argument and returns the cached array itself, not a copy.
ScriptRuntime::Ref<RichTextBase::MaterialArray> RichTextUI::GetMaterials(Ref<MaterialArray>)
{
    const int32_t count = MaterialCount();
    SizeMaterialCache(m_fontMaterials, count);
    (*m_fontMaterials)[0] = fontMaterial();
    // Slots that have no live sub-mesh are set to null, so an entry from an earlier, longer text
    // does not stay behind.
    for (int32_t i = 1; i < count; ++i)
        (*m_fontMaterials)[i] = i < m_subMeshes->Length() && SubMeshLive((*m_subMeshes)[i]) ? (*m_subMeshes)[i]->material() : nullptr;
    // From here on the two members share one array, and a write through either is seen through
    // both until one is replaced.
    m_fontSharedMaterials = m_fontMaterials;
    return m_fontMaterials;
}

// Refills each slot with the material in use now: the text's shared one first, then those of the
// sub-meshes, with null for a dead one.
ScriptRuntime::Ref<RichTextBase::MaterialArray> RichTextUI::CollectSharedMaterials()
{
    const int32_t count = MaterialCount();
    SizeMaterialCache(m_fontSharedMaterials, count);
    (*m_fontSharedMaterials)[0] = m_sharedMaterial;
    for (int32_t i = 1; i < count; ++i)
        (*m_fontSharedMaterials)[i] = i < m_subMeshes->Length() && SubMeshLive((*m_subMeshes)[i]) ? (*m_subMeshes)[i]->sharedMaterial() : nullptr;
    return m_fontSharedMaterials;
}

// Each entry is judged by itself, so a refused material does not stop the ones after it. An entry
// that is null or has no atlas is passed over. With 4 material entries and 2 materials given,
// slots 2 and 3 keep theirs and one warning names both counts.
void RichTextUI::ApplySharedMaterials(Ref<MaterialArray> materials)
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
            // The new material must draw from the atlas the text already uses, as its glyphs are
            // placed by that texture.
            if (!SameAtlas(atlas, MaterialAtlas(m_sharedMaterial)))
                continue;
            (*m_fontSharedMaterials)[0] = material;
            m_sharedMaterial = material;
            // The new material can have wider effects than the old one, so the padding is measured
            // again at once.
            m_padding = ComputeMaterialPadding(m_sharedMaterial);
            continue;
        }
        if (i >= m_subMeshes->Length() || !SubMeshLive((*m_subMeshes)[i]))
            continue;
        RichSubMeshUI& subMesh = *(*m_subMeshes)[i];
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

void RichTextUI::PushFaceColor(NuvroEngine::Color32 value) { PushMaterialColor(RichShaderUtilities::faceColorId, value); }

void RichTextUI::PushOutlineColor(NuvroEngine::Color32 value) { PushMaterialColor(RichShaderUtilities::outlineColorId, value); }

// Colours go to the text's instance, so the material it was cloned from keeps its own. A held
// instance is reused, so repeated colour changes make no further clones.
void RichTextUI::PushMaterialColor(int32_t propertyId, NuvroEngine::Color32 value)
{
    if (m_sharedMaterial.Get() == nullptr)
        return;
    RichShaderUtilities::GetShaderPropertyIDs();
    if (m_materialInstance.Get() == nullptr)
        m_materialInstance = CloneForText(m_sharedMaterial);
    m_sharedMaterial = m_materialInstance;
    m_padding = ComputeMaterialPadding();
    // The canvas renderer is not told: the next material update hands it over.
    m_sharedMaterial->SetColor(propertyId, NuvroEngine::Color32::op_Implicit(value));
}

// The depth test passes always for an overlay text and also for a text on a screen-space overlay
// canvas, whatever m_isOverlay says. Without a cached canvas the mode is unknown and nothing is
// written. The render queue is left alone.
void RichTextUI::PushShaderDepth()
{
    if (m_cachedCanvas.Get() == nullptr || m_sharedMaterial.Get() == nullptr)
        return;
    const bool always = static_cast<int32_t>(m_cachedCanvas->renderMode()) == kScreenSpaceOverlay || m_isOverlay;
    m_sharedMaterial->SetFloat(System::String::New(RichShaderUtilities::kDepthTestPropertyName), always ? kCanvasDepthTestAlways : kCanvasDepthTestLessEqual);
}

void RichTextUI::SetCulling()
{
    const float mode = m_isCullingEnabled ? 2.0f : 0.0f;
    const Ref<System::String> property = System::String::New(RichShaderUtilities::kCullModePropertyName);
    // The culling mode goes to the material after its modifiers, since that is the one drawn and
    // it can be a stencil variant, not m_sharedMaterial.
    Ref<NuvroEngine::Material> own = materialForRendering();
    if (own.Get() != nullptr)
        own->SetFloat(property, mode);
    // A missing or dead sub-mesh ends the walk, so those behind it are not reached.
    for (int32_t i = 1; i < m_subMeshes->Length() && SubMeshLive((*m_subMeshes)[i]); ++i)
    {
        Ref<NuvroEngine::Material> material = (*m_subMeshes)[i]->materialForRendering();
        if (material.Get() != nullptr)
            material->SetFloat(property, mode);
    }
}

// Runs the modifiers on every call and stores nothing itself. Null means there is no shared
// material to modify.
ScriptRuntime::Ref<NuvroEngine::Material> RichTextUI::materialForRendering()
{
    if (m_sharedMaterial.Get() == nullptr)
        return nullptr;
    return RichMaterialManager::ApplyMaterialModifiers(this, m_sharedMaterial);
}

void RichTextUI::UpdateMaterial()
{
    if (!IsActive() || m_sharedMaterial.Get() == nullptr || canvasRenderer() == nullptr)
        return;
    // The count is set first so that slot 0 is there to receive the material.
    canvasRenderer()->set_materialCount(1);
    canvasRenderer()->SetMaterial(materialForRendering().Get(), 0);
}

// Clones the shared material if there is no instance yet, since the keywords and rectangle below
// are meant for this text alone. Without the clip rectangle property the keywords are left as they
// are, yet m_maskEnabled is still set.
void RichTextUI::SwitchMaskOn()
{
    if (m_sharedMaterial.Get() == nullptr)
        return;
    RichShaderUtilities::GetShaderPropertyIDs();
    if (m_materialInstance.Get() == nullptr)
    {
        m_materialInstance = CloneForText(m_sharedMaterial);
        // Runs while m_sharedMaterial is still the source, whose atlas goes to the renderer along
        // with the clone.
        if (canvasRenderer() != nullptr)
            canvasRenderer()->SetMaterial(m_materialInstance.Get(), MaterialAtlas(m_sharedMaterial));
    }
    m_sharedMaterial = m_materialInstance;
    if (m_sharedMaterial->HasProperty(RichShaderUtilities::clipRectId))
    {
        SetMaterialKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword1, true);
        SetMaterialKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword2, false);
        SetMaterialKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword3, false);
        // Has to wait until the instance is the shared material, because the rectangle is written
        // to that one.
        RefreshMask();
    }
    m_maskEnabled = true;
}

void RichTextUI::set_maskInset(NuvroEngine::Vector4 value)
{
    m_maskInset = value;
    RefreshMask();
    m_havePropertiesChanged = true;
}

// Clamps to 0 to 1, then makes sure the instance is the shared material: one held aside is
// switched in, a missing one is cloned, and one already in use is just written to. The renderer is
// told in the first two cases, when the material object changes.
void RichTextUI::PushOutlineThickness(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    if (m_sharedMaterial.Get() == nullptr)
        return;
    if (m_materialInstance.Get() != nullptr && m_materialInstance.Get() != m_sharedMaterial.Get())
    {
        m_sharedMaterial = m_materialInstance;
        if (canvasRenderer() != nullptr)
            canvasRenderer()->SetMaterial(m_sharedMaterial.Get(), m_sharedMaterial->GetTexture(RichShaderUtilities::mainTextureId).Get());
    }
    else if (m_materialInstance.Get() == nullptr)
    {
        m_materialInstance = CloneForText(m_sharedMaterial);
        m_sharedMaterial = m_materialInstance;
        if (canvasRenderer() != nullptr)
            canvasRenderer()->SetMaterial(m_sharedMaterial.Get(), m_sharedMaterial->GetTexture(RichShaderUtilities::mainTextureId).Get());
    }
    m_sharedMaterial->SetFloat(RichShaderUtilities::outlineWidthId, value);
    // A wider outline needs more room round the glyphs. Calling GetPadding directly leaves
    // m_maskEnabled alone, as no keyword has changed.
    m_padding = RichShaderUtilities::GetPadding(m_sharedMaterial.Get(), m_enableExtraPadding, m_isUsingBold);
}

// Without an instance only the flag is cleared. Otherwise a replacement is chosen in the order
// stencil variant, saved material, font material.
void RichTextUI::SwitchMaskOff()
{
    if (m_materialInstance.Get() == nullptr)
    {
        m_maskEnabled = false;
        return;
    }
    // A text whose saved material was dropped when its font was bound would otherwise be
    // left with no material at all: the font asset's own is the one it draws with then.
    if (m_stencilDepth > 0 && m_StencilMaterial.Get() != nullptr)
        m_sharedMaterial = m_StencilMaterial;
    else if (m_savedSharedMaterial.Get() != nullptr)
        m_sharedMaterial = m_savedSharedMaterial;
    else if (m_fontAsset.Get() != nullptr)
        m_sharedMaterial = m_fontAsset->material();
    // The renderer gets the replacement before the instance is destroyed, so that it does not go
    // on pointing at the destroyed one.
    if (canvasRenderer() != nullptr && m_sharedMaterial.Get() != nullptr)
        canvasRenderer()->SetMaterial(m_sharedMaterial.Get(), m_sharedMaterial->GetTexture(RichShaderUtilities::mainTextureId).Get());
    NuvroEngine::Object::DestroyImmediate(m_materialInstance.Get());
    // The reference has to be cleared by hand: destroying the object does not null it, and later
    // tests would take it for a live instance.
    m_materialInstance = nullptr;
    m_maskEnabled = false;
}

// Picks the material to draw with under the stencil masks. The depth is counted only when flagged
// dirty and is remembered between calls. At a depth of 0 the base material comes back as it is; at
// 2 the variant for depth 2 is acquired and held in m_StencilMaterial.
ScriptRuntime::Ref<NuvroEngine::Material> RichTextUI::ModifyMaterial(NuvroEngine::Material* baseMaterial)
{
    if (m_StencilDirty)
    {
        m_stencilDepth = RichMaterialManager::ComputeStencilId(gameObject().Get());
        m_StencilDirty = false;
    }
    if (m_stencilDepth <= 0)
        return ScriptRuntime::Ref<NuvroEngine::Material>(baseMaterial);
    // Acquired before the held one is released, so that a variant asked for again stays alive.
    ScriptRuntime::Ref<NuvroEngine::Material> variant = RichMaterialManager::AcquireStencilVariant(ScriptRuntime::Ref<NuvroEngine::Material>(baseMaterial), m_stencilDepth);
    if (m_StencilMaterial.Get() != nullptr)
        RichMaterialManager::ReleaseStencilVariant(m_StencilMaterial);
    m_StencilMaterial = variant;
    return m_StencilMaterial;
}

// Counts nothing yet: the flag makes the next ModifyMaterial find the depth, and the dirty
// material leads to a new update.
void RichTextUI::RefreshStencilState()
{
    m_StencilDirty = true;
    FlagMaterialDirty();
}

// Gives up the one variant the text holds. Clearing the reference keeps a second call from
// releasing it twice.
void RichTextUI::ReleaseStencilMaterial()
{
    if (m_StencilMaterial.Get() == nullptr)
        return;
    RichMaterialManager::ReleaseStencilVariant(m_StencilMaterial);
    m_StencilMaterial = nullptr;
}

// Writes the clip rectangle as centre and half size, taken from the rect transform less the
// margins, in the space of the transform's local position. It needs both a rect transform and a
// shared material, and is otherwise skipped.
void RichTextUI::RefreshMask()
{
    if (rectTransform() == nullptr || m_sharedMaterial.Get() == nullptr)
        return;
    RichShaderUtilities::GetShaderPropertyIDs();
    m_isMaskingSet = true;
    const float left = m_margin.x, top = m_margin.y, right = m_margin.z, bottom = m_margin.w;
    // Softness is limited to the smaller margin of the two sides and never goes below 0: margins
    // of 10 and 4 with a softness of 6 give 4, and a margin of -5 gives 0.
    const float softX = std::max(std::min(std::min(left, right), m_sharedMaterial->GetFloat(RichShaderUtilities::maskSoftnessXId)), 0.0f);
    const float softY = std::max(std::min(std::min(top, bottom), m_sharedMaterial->GetFloat(RichShaderUtilities::maskSoftnessYId)), 0.0f);
    const NuvroEngine::Rect rect = rectTransform()->rect();
    const NuvroEngine::Vector2 pivot = rectTransform()->pivot();
    const NuvroEngine::Vector3 position = rectTransform()->localPosition();
    // Negative margins count as 0 here, so they do not widen the rectangle past the transform.
    const float L = std::max(left, 0.0f), T = std::max(top, 0.0f), R = std::max(right, 0.0f), B = std::max(bottom, 0.0f);
    // The first part moves from the pivot to the middle of the rect: pivot 0 and width 200 add
    // 100, and pivot 0.5 adds nothing. Unequal margins then shift it by half their difference, so
    // left 10 and right 30 give -10.
    const float centreX = position.x + (0.5f - pivot.x) * rect.width + (L - R) * 0.5f;
    // Bottom less top, because y grows upwards: a top margin of 10 alone moves the centre down by
    // 5.
    const float centreY = position.y + (0.5f - pivot.y) * rect.height + (B - T) * 0.5f;
    // Width 200 with margins 10 and 30 leaves 160, so the half width is 80; a softness of 5 makes
    // it 85.
    const float halfWidth = softX + (rect.width - L - R) * 0.5f;
    const float halfHeight = softY + (rect.height - T - B) * 0.5f;
    m_sharedMaterial->SetVector(RichShaderUtilities::clipRectId, NuvroEngine::Vector4{centreX, centreY, halfWidth, halfHeight});
}
} // namespace RichText
