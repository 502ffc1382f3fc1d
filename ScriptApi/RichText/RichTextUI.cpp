/*
 * Keeps a canvas text's mesh in step with its state. The Flag methods record what changed and
 * queue a rebuild; Rebuild then runs RefreshMesh at the pre-render step, which lays the text out
 * again if a change flag is set. Index 0 stands for the text's own mesh and renderer, while
 * further materials use the sub-mesh slots from 1, packed without gaps because several loops stop
 * at the first empty slot. Between layouts, InternalUpdate follows the transform's scale by
 * multiplying stored UV values. Enabling and refreshing do nothing until Awake has found a font
 * asset and set m_started.
 */
#include "ScriptApi/RichText/RichTextUI.h"

#include <cmath>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichUpdateManager.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfoArrays.h"
#include "ScriptApi/UI/GraphicRegistry.h"
#include "ScriptApi/UI/LayoutRebuildRequests.h"

namespace RichText
{
namespace
{
// Slot 0 is not filled from the children, so eight slots hold seven sub-meshes until
// ResizeSubMeshSlots makes room for more.
constexpr int32_t kCanvasSubMeshSlots = 8;
constexpr int32_t kCanvasBufferSize = 8;
constexpr int32_t kCanvasMeshHideFlags = 61;
// Second UVs, normals and tangents: what the text shaders read on a canvas.
constexpr int32_t kTextShaderChannels = 1 | 8 | 16;
// Equals 1 | 8 | 16, the value at which UploadLayoutGeometry leaves the canvas's channels as they
// are.
constexpr int32_t kTextShaderChannelsWithSecondSet = 25;

// A slot counts as filled only if its object still has its m_CachedPtr; a reference left without
// one reads as empty, and PrepareSubMesh puts a new child there.
bool Live(const ScriptRuntime::Ref<RichSubMeshUI>& subMesh) { return subMesh.Get() != nullptr && subMesh->m_CachedPtr != nullptr; }
} // namespace

void RichTextUI::ctor()
{
    // Negative means that no scale was applied yet. Users of the value take its absolute value, so
    // it acts as a scale of 1 until the first InternalUpdate.
    m_lastLossyScaleY = -1.0f;
    // SubMeshSlotCount reads this array with no null check, so it is made ahead of the base's
    // construction.
    m_subMeshes = ScriptRuntime::NewArray<Ref<RichSubMeshUI>>(kCanvasSubMeshSlots);
    RichTextBase::ctor();
}

void RichTextUI::Awake()
{
    m_cachedCanvas = Ref<NuvroEngine::Canvas>(canvas());
    m_isOrthographic = true;
    if (canvasRenderer() == nullptr)
        gameObject()->AddComponent<NuvroEngine::CanvasRenderer>();
    // The mesh and the text information are made together, so this one test covers both.
    if (m_mesh.Get() == nullptr)
    {
        m_mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
        m_mesh->set_hideFlags(kCanvasMeshHideFlags);
        m_textInfo = ScriptRuntime::New<RichTextInfo>();
        m_textInfo->ctor(Ref<RichTextBase>(this));
    }
    ApplySettingsDefaults();
    PrepareFontAsset();
    if (m_InternalParsingBuffer.Get() == nullptr)
        m_InternalParsingBuffer = ScriptRuntime::NewArray<RichParsedChar>(kCanvasBufferSize);
    if (m_fontAsset.Get() == nullptr)
    {
        NuvroEngine::Debug::LogWarning(System::String::New("The text object [" + transform()->name()->ToUtf8() +
                                                           "] has no font asset, so it draws nothing. Assign a font asset to it."),
                                       Ref<NuvroEngine::Object>(this));
        // Leaves m_started false, which makes OnEnable and RefreshMesh return at once.
        return;
    }
    Ref<ScriptRuntime::Array<Ref<RichSubMeshUI>>> children = GetComponentsInChildren<RichSubMeshUI>(false);
    // Child i goes to slot i + 1: with eight slots, children 0 to 6 fill slots 1 to 7 and further
    // ones are left out.
    for (int32_t i = 0; children.Get() != nullptr && i < children->Length() && i + 1 < m_subMeshes->Length(); ++i)
        (*m_subMeshes)[i + 1] = (*children)[i];
    // With these flags set, the first RefreshMesh passes its changed check even though nothing has
    // been edited.
    m_isInputParsingRequired = true;
    m_havePropertiesChanged = true;
    m_isCalculateSizeRequired = true;
    m_started = true;
}

// Walks from the text's own object towards the root and takes the nearest match; a disabled canvas
// is passed over and the search goes on above it. The result is a raw pointer that the caller
// wraps in a Ref.
NuvroEngine::Canvas* RichTextUI::FindEnabledCanvas()
{
    for (Ref<NuvroEngine::Transform> at = transform(); at.Get() != nullptr; at = at->parent())
    {
        Ref<NuvroEngine::Canvas> found = at->gameObject()->GetComponent<NuvroEngine::Canvas>();
        if (found.Get() != nullptr && found->isActiveAndEnabled())
            return found.Get();
    }
    return nullptr;
}

void RichTextUI::OnEnable()
{
    if (!m_started)
        return;
    m_cachedCanvas = Ref<NuvroEngine::Canvas>(FindEnabledCanvas());
    for (int32_t i = 1; i < m_subMeshes->Length() && Live((*m_subMeshes)[i]); ++i)
        if (!(*m_subMeshes)[i]->enabled())
            (*m_subMeshes)[i]->set_enabled(true);
    NuvroEngine::UI::GraphicRegistry::RegisterGraphicForCanvas(m_cachedCanvas.Get(), this);
    RichUpdateManager::QueueTextUpdate(this);
    // OnDisable may have withdrawn a queued rebuild and left this flag set; FlagVerticesDirty
    // would then take the request as still pending and never register it.
    m_verticesQueued = false;
    m_isInputParsingRequired = true;
    m_havePropertiesChanged = true;
    FlagLayoutDirty();
    FlagVerticesDirty();
    FlagMaterialDirty();
}

void RichTextUI::OnDisable()
{
    // Done before the m_started test, so a text without a font asset also gives its stencil
    // material back. The dirty mark makes the next material update count the masks again.
    ReleaseStencilMaterial();
    m_StencilDirty = true;
    if (!m_started)
        return;
    NuvroEngine::UI::GraphicRegistry::UnregisterGraphicForCanvas(m_cachedCanvas.Get(), this);
    NuvroEngine::UI::LayoutRebuildRequests::Current().UnregisterForGraphicRebuild(this);
    RichUpdateManager::DequeueTextUpdate(this);
    if (canvasRenderer() != nullptr)
        canvasRenderer()->Clear();
    for (int32_t i = 1; i < m_subMeshes->Length() && Live((*m_subMeshes)[i]); ++i)
        if ((*m_subMeshes)[i]->enabled())
            (*m_subMeshes)[i]->set_enabled(false);
    // The layout above is marked as well, since it may have to close the space the text took.
    NuvroEngine::UI::LayoutRebuildRequests::Current().MarkLayoutForRebuild(rectTransform());
}

// Does not test m_started, so it also cleans up after an Awake that stopped early. The mesh was
// created by this component and is destroyed with it.
void RichTextUI::OnDestroy()
{
    ReleaseStencilMaterial();
    NuvroEngine::UI::GraphicRegistry::UnregisterGraphicForCanvas(m_cachedCanvas.Get(), this);
    RichUpdateManager::DequeueTextUpdate(this);
    if (m_mesh.Get() != nullptr)
        NuvroEngine::Object::DestroyImmediate(m_mesh.Get());
}

void RichTextUI::OnTransformParentChanged()
{
    MaskableGraphic::OnTransformParentChanged();
    m_cachedCanvas = Ref<NuvroEngine::Canvas>(canvas());
    // The new parent may bring another canvas and size, so the next RefreshMesh must not return as
    // unchanged.
    m_havePropertiesChanged = true;
}

void RichTextUI::OnCanvasHierarchyChanged()
{
    MaskableGraphic::OnCanvasHierarchyChanged();
    m_cachedCanvas = Ref<NuvroEngine::Canvas>(canvas());
}

void RichTextUI::OnRectTransformDimensionsChange()
{
    if (!gameObject()->activeInHierarchy())
        return;
    // Both flags are needed: the vertices request registers the graphic rebuild, and the layout
    // request sets m_relayoutRequired, without which RefreshMesh would find nothing changed.
    UpdateSubMeshPivots();
    FlagVerticesDirty();
    FlagLayoutDirty();
}

// Inactive sub-meshes keep their old pivot here; PrepareSubMesh compares the pivots again when the
// slot is next used.
void RichTextUI::UpdateSubMeshPivots()
{
    if (m_textInfo.Get() == nullptr || rectTransform() == nullptr)
        return;
    const NuvroEngine::Vector2 pivot = rectTransform()->pivot();
    for (int32_t i = 1; i < m_subMeshes->Length() && Live((*m_subMeshes)[i]); ++i)
    {
        RichSubMeshUI& subMesh = *(*m_subMeshes)[i];
        if (subMesh.gameObject()->activeInHierarchy())
            subMesh.rectTransform()->set_pivot(pivot);
    }
}

void RichTextUI::FlagVerticesDirty()
{
    // m_verticesQueued merges repeated requests into one registration and one callback until
    // Rebuild clears it.
    if (m_verticesQueued || m_CachedPtr == nullptr || !IsActive() || NuvroEngine::UI::LayoutRebuildRequests::Current().IsRebuildingGraphics())
        return;
    m_verticesQueued = true;
    NuvroEngine::UI::LayoutRebuildRequests::Current().RegisterForGraphicRebuild(this);
    m_OnDirtyVertsCallback.Invoke();
}

void RichTextUI::FlagLayoutDirty()
{
    // Set ahead of the early return, so preferred sizes are marked stale even when the text is
    // inactive or already queued. Unlike the vertices and material requests, this one is also
    // accepted while graphics are being rebuilt.
    m_isPreferredWidthDirty = true;
    m_isPreferredHeightDirty = true;
    if (m_layoutQueued || m_CachedPtr == nullptr || !IsActive())
        return;
    m_layoutQueued = true;
    NuvroEngine::UI::LayoutRebuildRequests::Current().MarkLayoutForRebuild(rectTransform());
    m_relayoutRequired = true;
    m_OnDirtyLayoutCallback.Invoke();
}

void RichTextUI::FlagMaterialDirty()
{
    if (m_CachedPtr == nullptr || !IsActive() || NuvroEngine::UI::LayoutRebuildRequests::Current().IsRebuildingGraphics())
        return;
    // No queued flag guards this path: each accepted call registers again and invokes the
    // callback, while m_MaterialDirty limits the work to one UpdateMaterial per rebuild.
    m_MaterialDirty = true;
    NuvroEngine::UI::LayoutRebuildRequests::Current().RegisterForGraphicRebuild(this);
    m_OnDirtyMaterialCallback.Invoke();
}

void RichTextUI::Rebuild(NuvroEngine::UI::CanvasUpdate update)
{
    if (m_CachedPtr == nullptr)
        return;
    if (update == NuvroEngine::UI::CanvasUpdate::PreRender)
    {
        RefreshMesh();
        // Cleared only after the refresh, so a request raised during it by an already queued text
        // is absorbed and does not start another rebuild.
        m_verticesQueued = false;
        m_layoutQueued = false;
        if (m_MaterialDirty)
        {
            UpdateMaterial();
            m_MaterialDirty = false;
        }
    }
}

// The early returns for an inactive text or a missing canvas come before the flags are cleared, so
// a pending change survives until the text can be drawn.
void RichTextUI::RefreshMesh()
{
    if (!m_started)
        return;
    if (!IsActive() && !m_forceWhenInactive)
        return;
    if (m_cachedCanvas.Get() == nullptr || m_cachedCanvas->m_CachedPtr == nullptr)
    {
        m_cachedCanvas = Ref<NuvroEngine::Canvas>(canvas());
        if (m_cachedCanvas.Get() == nullptr)
            return;
    }
    layoutPassCount = 0;
    if (!m_havePropertiesChanged && !m_relayoutRequired)
        return;
    // Cleared before the layout runs, so a change flagged during it is kept for the next refresh.
    // m_forceWhenInactive thus serves one regeneration only.
    m_havePropertiesChanged = false;
    m_relayoutRequired = false;
    m_forceWhenInactive = false;
    if (rectTransform() != nullptr)
    {
        const NuvroEngine::Rect rect = rectTransform()->rect();
        // Components x and z of the margin narrow the width, y and w the height: a rect 200 wide
        // with x = 10 and z = 20 leaves 170.
        marginWidth = rect.width - m_margin.x - m_margin.z;
        m_marginHeight = rect.height - m_margin.y - m_margin.w;
    }
    RegenerateLayout();
}

// Runs at once without the rebuild queue, but RefreshMesh's conditions still hold: on an inactive
// text that is not forced, only the flag stays set.
void RichTextUI::RebuildMeshNow()
{
    m_havePropertiesChanged = true;
    RefreshMesh();
}

void RichTextUI::InternalUpdate()
{
    // A pending change will replace the geometry, so correcting the present one is put off until
    // after that layout.
    if (m_havePropertiesChanged || transform().Get() == nullptr)
        return;
    const float y = transform()->lossyScale().y;
    if (y != m_lastLossyScaleY && m_text.Get() != nullptr && m_text->Length() != 0)
    {
        // The ratio is relative to the scale last applied: from 1 to 0.5 it is 0.5. From the
        // initial -1, a scale of 0.5 gives -0.5, whose sign RescaleVertexScale drops. Empty text
        // leaves the stored scale alone, so the whole difference is applied once there is text.
        RescaleVertexScale(y / m_lastLossyScaleY);
        m_lastLossyScaleY = y;
    }
}

void RichTextUI::RescaleVertexScale(float ratio)
{
    // A ratio that cannot scale the stored values lays the text out again instead.
    if (ratio == 0.0f || !std::isfinite(ratio))
    {
        m_havePropertiesChanged = true;
        RefreshMesh();
        return;
    }
    RichTextInfo& info = *m_textInfo;
    const float factor = std::fabs(ratio);
    // The factor multiplies what is already stored, so applying the same ratio twice would scale
    // twice. Only entries of materials in use are changed.
    for (int32_t k = 0; k < info.materialCount && k < info.meshInfo->Length(); ++k)
    {
        ScriptRuntime::Array<NuvroEngine::Vector2>* uv = (*info.meshInfo)[k].uv2.Get();
        for (int32_t v = 0; uv != nullptr && v < uv->Length(); ++v)
            (*uv)[v].y *= factor;
    }
    for (int32_t k = 0; k < info.meshInfo->Length(); ++k)
    {
        Ref<NuvroEngine::Mesh> target = EntryMesh(k);
        if (target.Get() == nullptr || (*info.meshInfo)[k].uv2.Get() == nullptr)
            continue;
        target->set_uv2((*info.meshInfo)[k].uv2);
        // EntryMesh returned a mesh for this k, so for k above 0 the slot exists and is filled.
        NuvroEngine::CanvasRenderer* renderer = k == 0 ? canvasRenderer() : (*m_subMeshes)[k]->canvasRenderer();
        if (renderer != nullptr)
            renderer->SetMesh(target.Get());
    }
}

// Needs the text information made in Awake, which is read here with no null check.
void RichTextUI::ResizeMainMesh(int32_t quadCount)
{
    (*m_textInfo->meshInfo)[0].Resize(quadCount);
    if (canvasRenderer() != nullptr)
        canvasRenderer()->SetMesh((*m_textInfo->meshInfo)[0].mesh.Get());
}

void RichTextUI::Cull(NuvroEngine::Rect clipRect, bool validRect)
{
    // Leaves the renderer's culling state as it was instead of forcing the text visible.
    if (m_ignoreRectMaskCulling)
        return;
    MaskableGraphic::Cull(clipRect, validRect);
}

// Only detaches the meshes from their renderers; their contents stay, and the next geometry upload
// or rescale hands them over again.
void RichTextUI::ClearTextMesh()
{
    if (canvasRenderer() != nullptr)
        canvasRenderer()->SetMesh(nullptr);
    for (int32_t i = 1; i < m_subMeshes->Length() && Live((*m_subMeshes)[i]); ++i)
        if ((*m_subMeshes)[i]->canvasRenderer() != nullptr)
            (*m_subMeshes)[i]->canvasRenderer()->SetMesh(nullptr);
}

// Covers the sub-meshes only: with three materials the fade goes to slots 1 and 2. An empty slot
// is skipped rather than ending the loop.
void RichTextUI::ForwardFadeColor(NuvroEngine::Color color, float duration, bool ignoreTimeScale, bool useAlpha)
{
    const int32_t count = m_textInfo.Get() != nullptr ? m_textInfo->materialCount : 0;
    for (int32_t i = 1; i < count && i < m_subMeshes->Length(); ++i)
        if (Live((*m_subMeshes)[i]))
            (*m_subMeshes)[i]->FadeColorTo(color, duration, ignoreTimeScale, useAlpha);
}

void RichTextUI::ForwardFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    const int32_t count = m_textInfo.Get() != nullptr ? m_textInfo->materialCount : 0;
    for (int32_t i = 1; i < count && i < m_subMeshes->Length(); ++i)
        if (Live((*m_subMeshes)[i]))
            (*m_subMeshes)[i]->FadeAlphaTo(alpha, duration, ignoreTimeScale);
}

void RichTextUI::ResizeSubMeshSlots(int32_t count) { RichResizeArray(m_subMeshes, count); }

bool RichTextUI::SubMeshInUse(int32_t index) const { return Live((*m_subMeshes)[index]); }

// Returns true only when a child had to be created for the slot. The index must lie within the
// slots, as it is not checked here.
bool RichTextUI::PrepareSubMesh(int32_t index, const MaterialReference& entry)
{
    Ref<RichSubMeshUI>& slot = (*m_subMeshes)[index];
    bool made = false;
    if (!Live(slot))
    {
        slot = RichSubMeshUI::CreateSubMeshObject(this, entry);
        made = true;
    }
    RichSubMeshUI& subMesh = *slot;
    if (rectTransform() != nullptr && subMesh.rectTransform() != nullptr)
    {
        const NuvroEngine::Vector2 pivot = rectTransform()->pivot();
        const NuvroEngine::Vector2 own = subMesh.rectTransform()->pivot();
        if (own.x != pivot.x || own.y != pivot.y)
            subMesh.rectTransform()->set_pivot(pivot);
    }
    const Ref<NuvroEngine::Material> held = subMesh.sharedMaterial();
    // Materials are compared by instance ID, and a missing one on either side counts as different.
    if (held.Get() == nullptr || entry.material.Get() == nullptr || held->GetInstanceID() != entry.material->GetInstanceID())
    {
        subMesh.set_isDefaultMaterial(entry.isFontMaterial);
        // A font material that samples the atlas already in use does not replace the held one, so
        // a sub-mesh drawing with its own instance keeps it. If either texture is missing, or the
        // entry is no font material, the entry's material and assets are taken.
        bool sameAtlas = false;
        if (entry.isFontMaterial && held.Get() != nullptr && entry.material.Get() != nullptr)
        {
            const Ref<NuvroEngine::Texture> a = held->GetTexture(RichShaderUtilities::mainTextureId);
            const Ref<NuvroEngine::Texture> b = entry.material->GetTexture(RichShaderUtilities::mainTextureId);
            sameAtlas = a.Get() != nullptr && b.Get() != nullptr && a->GetInstanceID() == b->GetInstanceID();
        }
        if (!sameAtlas)
        {
            subMesh.set_sharedMaterial(entry.material);
            subMesh.set_fontAsset(entry.fontAsset);
            subMesh.set_spriteAsset(entry.spriteAsset);
        }
    }
    // Outside the comparison above, so the fallback pair is refreshed even when the drawn material
    // has not changed.
    if (entry.isFallbackMaterial)
    {
        subMesh.set_fallbackMaterial(entry.material);
        subMesh.set_fallbackSourceMaterial(entry.fallbackMaterial);
    }
    return made;
}

// Null for an index past the slots or an empty slot, which callers must test for.
ScriptRuntime::Ref<NuvroEngine::Mesh> RichTextUI::EntryMesh(int32_t index)
{
    if (index == 0)
        return m_mesh;
    return index < m_subMeshes->Length() && Live((*m_subMeshes)[index]) ? (*m_subMeshes)[index]->mesh() : nullptr;
}

// The child object and its materials stay for reuse; only its renderer loses the mesh.
void RichTextUI::HideSubMesh(int32_t index)
{
    if (Live((*m_subMeshes)[index]) && (*m_subMeshes)[index]->canvasRenderer() != nullptr)
        (*m_subMeshes)[index]->canvasRenderer()->SetMesh(nullptr);
}

float RichTextUI::EntryPadding(int32_t index)
{
    // Index 0 needs no case of its own: Awake leaves slot 0 empty, so the main text falls through
    // to m_padding.
    return index < m_subMeshes->Length() && Live((*m_subMeshes)[index]) ? (*m_subMeshes)[index]->padding() : m_padding;
}

float RichTextUI::Uv1ScaleFactor()
{
    const float lossy = std::fabs(m_lastLossyScaleY);
    if (m_cachedCanvas.Get() == nullptr)
        return 1.0f;
    switch (m_cachedCanvas->renderMode())
    {
        // Divides the canvas's own scale out: a lossy scale of 1.5 under a scale factor of 1.5
        // gives 1.
        case NuvroEngine::RenderMode::ScreenSpaceOverlay: return lossy / m_cachedCanvas->scaleFactor();
        case NuvroEngine::RenderMode::ScreenSpaceCamera: return m_cachedCanvas->worldCamera().Get() != nullptr ? lossy : 1.0f;
        case NuvroEngine::RenderMode::WorldSpace: return lossy;
        default: return 1.0f;
    }
}

void RichTextUI::UploadLayoutGeometry()
{
    if (m_cachedCanvas.Get() != nullptr)
    {
        const int32_t channels = static_cast<int32_t>(m_cachedCanvas->additionalShaderChannels());
        // The OR only adds channels, keeping those other graphics on the canvas may need: 2
        // becomes 2 | 25 = 27.
        if (channels != kTextShaderChannelsWithSecondSet)
            m_cachedCanvas->set_additionalShaderChannels(static_cast<NuvroEngine::AdditionalCanvasShaderChannels>(channels | kTextShaderChannels));
    }
    // Runs before the SetMesh calls below, so the renderers are handed the meshes after the base's
    // upload.
    RichTextBase::UploadLayoutGeometry();
    NuvroEngine::CanvasRenderer* own = canvasRenderer();
    if (own == nullptr)
        return;
    own->SetMesh(m_mesh.Get());
    // Sub-meshes copy the text renderer's current colour, so one created halfway through a fade
    // matches the rest of the text.
    const NuvroEngine::Color color = own->GetColor();
    for (int32_t k = 1; k < m_textInfo->materialCount && k < m_subMeshes->Length(); ++k)
    {
        if (!Live((*m_subMeshes)[k]) || (*m_subMeshes)[k]->canvasRenderer() == nullptr)
            continue;
        (*m_subMeshes)[k]->canvasRenderer()->SetMesh((*m_subMeshes)[k]->mesh().Get());
        (*m_subMeshes)[k]->canvasRenderer()->SetColor(color);
    }
}

// Corners in local space, from the lower left by way of the upper left; margins are not taken off.
// A rect at (-50, -10) of size 100 by 20 gives (-50, -10), (-50, 10), (50, 10), (50, -10).
void RichTextUI::GetLayoutCorners(NuvroEngine::Vector3 (&corners)[4])
{
    if (rectTransform() == nullptr)
    {
        RichTextBase::GetLayoutCorners(corners);
        return;
    }
    const NuvroEngine::Rect rect = rectTransform()->rect();
    corners[0] = NuvroEngine::Vector3{rect.x, rect.y, 0.0f};
    corners[1] = NuvroEngine::Vector3{rect.x, rect.y + rect.height, 0.0f};
    corners[2] = NuvroEngine::Vector3{rect.x + rect.width, rect.y + rect.height, 0.0f};
    corners[3] = NuvroEngine::Vector3{rect.x + rect.width, rect.y, 0.0f};
}
} // namespace RichText

// Registers the class with the script runtime under string names, which do not follow when a C++
// member is renamed.
NUVRO_SCRIPT_CLASS(RichText::RichTextUI, RichText::RichTextBase, "Nuvro.RichText.dll", "RichText", "RichTextUI")
{
    using RichText::RichTextUI;
    // The cached canvas and the material instance are found or made again at run time, so they are
    // not serialized; m_savedSharedMaterial is registered without these flags.
    constexpr auto kInternal = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_subMeshes", &RichTextUI::m_subMeshes);
    c.Field("m_cachedCanvas", &RichTextUI::m_cachedCanvas, kInternal);
    c.Field("m_materialInstance", &RichTextUI::m_materialInstance, kInternal);
    c.Field("m_savedSharedMaterial", &RichTextUI::m_savedSharedMaterial);
    c.Method("Awake", &RichTextUI::Awake);
    c.Method("OnEnable", &RichTextUI::OnEnable);
    c.Method("OnDisable", &RichTextUI::OnDisable);
    c.Method("OnDestroy", &RichTextUI::OnDestroy);
}
