/*
 * Draws rich text in the scene with a mesh of its own for material entry 0 and a sub-mesh object
 * for each further entry. Changes raise flags, and dirty vertices queue a rebuild with the update
 * manager; the pre-render rebuild then runs RefreshMesh, which consumes the flags, measures the
 * area and regenerates the layout. InternalUpdate follows changes of the object's vertical scale
 * by patching stored texture coordinates, with a new layout only where that cannot work. Awake has
 * to finish with a font asset before enabling, disabling or refreshing has an effect.
 */
#include "ScriptApi/RichText/RichTextMesh.h"

#include <cmath>
#include <limits>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichUpdateManager.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
namespace
{
// Index 0 stands for the object's own mesh, so eight slots leave room for seven sub-meshes.
constexpr int32_t kInitialSubMeshSlots = 8;
constexpr int32_t kInitialBufferSize = 8;
constexpr int32_t kHiddenNotSavedFlags = 61;
constexpr int32_t kHiddenInInspector = 2;

// A script reference can outlast its native object: it is then not null, but its m_CachedPtr is.
// Loops over the sub-meshes stop at the first slot that fails this test, so slots have to be
// filled from 1 without gaps.
bool Alive(const ScriptRuntime::Ref<RichSubMesh>& subMesh) { return subMesh.Get() != nullptr && subMesh->m_CachedPtr != nullptr; }
} // namespace

void RichTextMesh::ctor()
{
    // No scale recorded yet. Against a first scale of 1 the ratio is 1 / -1 = -1, whose magnitude
    // leaves the stored coordinates as they are.
    m_lastLossyScaleY = -1.0f;
    m_subMeshes = ScriptRuntime::NewArray<Ref<RichSubMesh>>(kInitialSubMeshSlots);
    RichTextBase::ctor();
}

ScriptRuntime::Ref<NuvroEngine::Renderer> RichTextMesh::renderer()
{
    // Looks again when the cached component is missing or its native side is gone. The result is
    // still null on an object without a renderer, which Awake uses to decide whether to add one.
    if (m_renderer.Get() == nullptr || m_renderer->m_CachedPtr == nullptr)
        m_renderer = GetComponent<NuvroEngine::Renderer>();
    return m_renderer;
}

NuvroEngine::MeshFilter* RichTextMesh::meshFilter()
{
    if (m_meshFilter.Get() == nullptr || m_meshFilter->m_CachedPtr == nullptr)
        m_meshFilter = GetComponent<NuvroEngine::MeshFilter>();
    return m_meshFilter.Get();
}

ScriptRuntime::Ref<NuvroEngine::Mesh> RichTextMesh::mesh()
{
    if (m_mesh.Get() == nullptr)
    {
        m_mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
        m_mesh->set_hideFlags(kHiddenNotSavedFlags);
        // Without a filter the mesh is still made; OnEnable hands it over later.
        if (meshFilter() != nullptr)
            meshFilter()->set_mesh(m_mesh.Get());
    }
    return m_mesh;
}

void RichTextMesh::Awake()
{
    if (renderer().Get() == nullptr)
        m_renderer = Ref<NuvroEngine::Renderer>(gameObject()->AddComponent<NuvroEngine::MeshRenderer>().Get());
    if (canvasRenderer() == nullptr)
        gameObject()->AddComponent<NuvroEngine::CanvasRenderer>();
    // A program without the native canvas renderer's class adds none: the mesh draws
    // through its own renderer without it.
    if (NuvroEngine::CanvasRenderer* canvas = canvasRenderer())
        canvas->set_hideFlags(kHiddenInInspector);
    // The filter has to exist before the mesh() call below, which attaches the new mesh to it.
    if (meshFilter() == nullptr)
        m_meshFilter = gameObject()->AddComponent<NuvroEngine::MeshFilter>();
    if (m_mesh.Get() == nullptr)
    {
        mesh();
        m_textInfo = ScriptRuntime::New<RichTextInfo>();
        m_textInfo->ctor(Ref<RichTextBase>(this));
    }
    meshFilter()->set_hideFlags(kHiddenInInspector);
    ApplySettingsDefaults();
    PrepareFontAsset();
    if (m_InternalParsingBuffer.Get() == nullptr)
        m_InternalParsingBuffer = ScriptRuntime::NewArray<RichParsedChar>(kInitialBufferSize);
    if (m_fontAsset.Get() == nullptr)
    {
        NuvroEngine::Debug::LogWarning(System::String::New("The text object [" + transform()->name()->ToUtf8() +
                                                           "] has no font asset, so it draws nothing. Assign a font asset to it."),
                                       Ref<NuvroEngine::Object>(this));
        // m_started stays false, so OnEnable, OnDisable and RefreshMesh return at once.
        return;
    }
    // Sub-mesh objects already below this one are taken over into the slots from 1 on. Children
    // beyond the last slot are left out.
    Ref<ScriptRuntime::Array<Ref<RichSubMesh>>> children = GetComponentsInChildren<RichSubMesh>(false);
    for (int32_t i = 0; children.Get() != nullptr && i < children->Length() && i + 1 < m_subMeshes->Length(); ++i)
        (*m_subMeshes)[i + 1] = (*children)[i];
    m_isInputParsingRequired = true;
    m_havePropertiesChanged = true;
    m_isCalculateSizeRequired = true;
    m_started = true;
}

void RichTextMesh::OnEnable()
{
    if (!m_started)
        return;
    RichUpdateManager::QueueTextUpdate(this);
    meshFilter()->set_sharedMesh(mesh().Get());
    for (int32_t i = 1; i < m_subMeshes->Length() && Alive((*m_subMeshes)[i]); ++i)
        if (!(*m_subMeshes)[i]->enabled())
            (*m_subMeshes)[i]->set_enabled(true);
    m_isInputParsingRequired = true;
    m_havePropertiesChanged = true;
    // OnDisable drops a queued rebuild but leaves this flag set. Without the reset
    // FlagVerticesDirty would return early and the text would not be queued again.
    m_verticesQueued = false;
    FlagVerticesDirty();
}

void RichTextMesh::OnDisable()
{
    if (!m_started)
        return;
    RichUpdateManager::DequeueRebuilds(this);
    RichUpdateManager::DequeueTextUpdate(this);
    // The mesh is only detached, not destroyed; OnEnable puts the same one back.
    meshFilter()->set_sharedMesh(nullptr);
    for (int32_t i = 1; i < m_subMeshes->Length() && Alive((*m_subMeshes)[i]); ++i)
        if ((*m_subMeshes)[i]->enabled())
            (*m_subMeshes)[i]->set_enabled(false);
}

void RichTextMesh::OnDestroy()
{
    if (m_mesh.Get() != nullptr)
        NuvroEngine::Object::DestroyImmediate(m_mesh.Get());
    // Done without the started check that OnDisable makes, so neither queue keeps a destroyed
    // component.
    RichUpdateManager::DequeueRebuilds(this);
    RichUpdateManager::DequeueTextUpdate(this);
}

void RichTextMesh::FlagVerticesDirty()
{
    // One request is enough until Rebuild or OnEnable clears the flag. An inactive object is
    // neither queued nor flagged, as OnEnable asks again.
    if (m_verticesQueued || m_CachedPtr == nullptr)
        return;
    if (IsActive())
    {
        RichUpdateManager::QueueGraphicRebuild(this);
        m_verticesQueued = true;
    }
}

void RichTextMesh::FlagLayoutDirty()
{
    // Set ahead of the early return, so the preferred sizes count as stale even when a layout is
    // already pending or the object is inactive.
    m_isPreferredWidthDirty = true;
    m_isPreferredHeightDirty = true;
    if (m_layoutQueued || m_CachedPtr == nullptr)
        return;
    if (IsActive())
    {
        m_layoutQueued = true;
        // Queues nothing with the update manager; the flag waits for the next RefreshMesh.
        m_relayoutRequired = true;
    }
}

void RichTextMesh::FlagMaterialDirty()
{
    if (m_sharedMaterial.Get() == nullptr || renderer().Get() == nullptr)
        return;
    // Compared by instance id, so the renderer is written to only when the material really
    // differs.
    NuvroEngine::Material* current = renderer()->sharedMaterial().Get();
    if (current == nullptr || current->GetInstanceID() != m_sharedMaterial->GetInstanceID())
        renderer()->set_sharedMaterial(m_sharedMaterial.Get());
}

void RichTextMesh::Rebuild(NuvroEngine::UI::CanvasUpdate update)
{
    if (m_CachedPtr == nullptr)
        return;
    if (update == NuvroEngine::UI::CanvasUpdate::PreRender)
    {
        RefreshMesh();
        // Cleared after the refresh, even one that returned early, so later changes can queue
        // again. If the flag was set, FlagVerticesDirty calls made during the refresh queue
        // nothing.
        m_verticesQueued = false;
        m_layoutQueued = false;
    }
}

void RichTextMesh::RefreshMesh()
{
    if (!m_started)
        return;
    // m_forceWhenInactive lets a refresh through on an inactive object and is used up by it.
    // Returning here keeps the change flags for a later refresh.
    if (!IsActive() && !m_forceWhenInactive)
        return;
    layoutPassCount = 0;
    if (!m_havePropertiesChanged && !m_relayoutRequired)
        return;
    if (m_maskUpdatePending)
    {
        RefreshMask();
        m_maskUpdatePending = false;
    }
    // Cleared before the layout runs, so a change flagged during it is not wiped here.
    m_havePropertiesChanged = false;
    m_relayoutRequired = false;
    m_forceWhenInactive = false;
    if (rectTransform() != nullptr)
    {
        const NuvroEngine::Rect rect = rectTransform()->rect();
        // A 200 by 50 rect with margins (10, 5, 30, 5) leaves 160 by 40 for the text. Negative
        // margins enlarge the area.
        marginWidth = rect.width - m_margin.x - m_margin.z;
        m_marginHeight = rect.height - m_margin.y - m_margin.w;
    }
    RegenerateLayout();
}

void RichTextMesh::RefreshStencilState()
{
    m_havePropertiesChanged = true;
    m_maskUpdatePending = true;
    FlagVerticesDirty();
}

void RichTextMesh::RebuildMeshNow()
{
    // Gets past RefreshMesh's test for changes. The work is done at once, not queued, but an
    // object that is not started, or is inactive and not forced, still gets none.
    m_havePropertiesChanged = true;
    RefreshMesh();
}

void RichTextMesh::InternalUpdate()
{
    // A pending change brings a full layout, so patching the old coordinates would be wasted.
    if (m_havePropertiesChanged || transform().Get() == nullptr)
        return;
    const float y = transform()->lossyScale().y;
    // With no text the recorded scale stays as it was, so the next ratio is taken against the last
    // scale that was applied.
    if (y != m_lastLossyScaleY && m_text.Get() != nullptr && m_text->Length() != 0)
    {
        RescaleVertexScale(y / m_lastLossyScaleY);
        m_lastLossyScaleY = y;
    }
}

void RichTextMesh::RescaleVertexScale(float ratio)
{
    // A ratio that cannot scale the stored values (none before, or no scale now) lays the
    // text out again instead of multiplying by infinity or not-a-number.
    if (ratio == 0.0f || !std::isfinite(ratio))
    {
        m_havePropertiesChanged = true;
        RefreshMesh();
        return;
    }
    RichTextInfo& info = *m_textInfo;
    // Only the size of the scale matters: mirroring from 1 to -1 gives a factor of 1. The arrays
    // are changed in place, so factors build up: going from 1 to 2 to 3 multiplies by 2 and then
    // by 1.5, which is 3 in all.
    const float factor = std::fabs(ratio);
    for (int32_t k = 0; k < info.materialCount && k < info.meshInfo->Length(); ++k)
    {
        ScriptRuntime::Array<NuvroEngine::Vector2>* uv = (*info.meshInfo)[k].uv2.Get();
        for (int32_t v = 0; uv != nullptr && v < uv->Length(); ++v)
            (*uv)[v].y *= factor;
    }
    for (int32_t k = 0; k < info.meshInfo->Length(); ++k)
    {
        Ref<NuvroEngine::Mesh> target = EntryMesh(k);
        if (target.Get() != nullptr && (*info.meshInfo)[k].uv2.Get() != nullptr)
            target->set_uv2((*info.meshInfo)[k].uv2);
    }
}

NuvroEngine::Bounds RichTextMesh::ComputeCombinedBounds()
{
    const NuvroEngine::Bounds own = mesh()->bounds();
    NuvroEngine::Vector3 low = own.min();
    NuvroEngine::Vector3 high = own.max();
    for (int32_t i = 1; i < m_subMeshes->Length() && Alive((*m_subMeshes)[i]); ++i)
    {
        const NuvroEngine::Bounds part = (*m_subMeshes)[i]->mesh()->bounds();
        low.x = std::min(low.x, part.min().x);
        low.y = std::min(low.y, part.min().y);
        high.x = std::max(high.x, part.max().x);
        high.y = std::max(high.y, part.max().y);
    }
    // The sub-meshes widen the box in x and y only; z is the middle of the own mesh and the depth
    // is 0. An own range of -1 to 5 in x gives centre 2 and width 6.
    const NuvroEngine::Vector3 centre{(low.x + high.x) / 2.0f, (low.y + high.y) / 2.0f, (low.z + high.z) / 2.0f};
    return NuvroEngine::Bounds::New(centre, NuvroEngine::Vector3{high.x - low.x, high.y - low.y, 0.0f});
}

void RichTextMesh::ClearTextMesh(bool upload)
{
    if (m_textInfo.Get() == nullptr)
        return;
    RichTextInfo& info = *m_textInfo;
    // The loop below skips entries without a mesh, so entry 0 is given the object's own first.
    if ((*info.meshInfo)[0].mesh.Get() == nullptr)
        (*info.meshInfo)[0].mesh = mesh();
    for (int32_t k = 0; k < info.meshInfo->Length(); ++k)
        if ((*info.meshInfo)[k].vertices.Get() != nullptr && (*info.meshInfo)[k].mesh.Get() != nullptr)
            (*info.meshInfo)[k].ClearVertices(upload);
}

void RichTextMesh::ResizeSubMeshSlots(int32_t count) { RichResizeArray(m_subMeshes, count); }

bool RichTextMesh::SubMeshInUse(int32_t index) const { return Alive((*m_subMeshes)[index]); }

// Brings the slot's sub-mesh in line with a material entry, creating the object if there is none
// or its native side is gone. Returns true only when it was created. The index has to lie within
// the slots.
bool RichTextMesh::PrepareSubMesh(int32_t index, const MaterialReference& entry)
{
    Ref<RichSubMesh>& slot = (*m_subMeshes)[index];
    bool made = false;
    if (!Alive(slot))
    {
        slot = RichSubMesh::CreateSubMeshObject(this, entry);
        made = true;
    }
    RichSubMesh& subMesh = *slot;
    const Ref<NuvroEngine::Material> held = subMesh.sharedMaterial();
    // A material missing on either side counts as different.
    if (held.Get() == nullptr || entry.material.Get() == nullptr || held->GetInstanceID() != entry.material->GetInstanceID())
    {
        subMesh.set_isDefaultMaterial(entry.isFontMaterial);
        // A held material with the same main texture as the wanted font material is kept, along
        // with the sub-mesh's font and sprite assets, so a variant on the same atlas is not
        // overwritten.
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
    // Stands outside the comparison above, so the fallback pair is brought up to date even when
    // the material is unchanged.
    if (entry.isFallbackMaterial)
    {
        subMesh.set_fallbackMaterial(entry.material);
        subMesh.set_fallbackSourceMaterial(entry.fallbackMaterial);
    }
    return made;
}

ScriptRuntime::Ref<NuvroEngine::Mesh> RichTextMesh::EntryMesh(int32_t index)
{
    if (index == 0)
        return mesh();
    // Null for an index past the slots or a slot without a live sub-mesh, so callers have to
    // check, as RescaleVertexScale does.
    return index < m_subMeshes->Length() && Alive((*m_subMeshes)[index]) ? (*m_subMeshes)[index]->mesh() : nullptr;
}

void RichTextMesh::HideSubMesh(int32_t index)
{
    // Hiding clears the entry's vertices and leaves the sub-mesh object enabled. The text info has
    // to exist and the index has to lie within its entries.
    RichMeshInfo& buffers = (*m_textInfo->meshInfo)[index];
    if (buffers.vertices.Get() != nullptr && buffers.mesh.Get() != nullptr)
        buffers.ClearVertices();
}

float RichTextMesh::EntryPadding(int32_t index)
{
    // An entry without a live sub-mesh uses the component's own padding.
    return index < m_subMeshes->Length() && Alive((*m_subMeshes)[index]) ? (*m_subMeshes)[index]->padding() : m_padding;
}

void RichTextMesh::GetLayoutCorners(NuvroEngine::Vector3 (&corners)[4])
{
    if (rectTransform() == nullptr)
    {
        RichTextBase::GetLayoutCorners(corners);
        return;
    }
    // Bottom left, top left, top right, bottom right in local space. A rect at (-100, -50) of 200
    // by 100 gives (-100, -50), (-100, 50), (100, 50) and (100, -50).
    const NuvroEngine::Rect rect = rectTransform()->rect();
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    corners[0] = NuvroEngine::Vector3{x0, y0, 0.0f};
    corners[1] = NuvroEngine::Vector3{x0, y1, 0.0f};
    corners[2] = NuvroEngine::Vector3{x1, y1, 0.0f};
    corners[3] = NuvroEngine::Vector3{x1, y0, 0.0f};
}
} // namespace RichText

NUVRO_SCRIPT_CLASS(RichText::RichTextMesh, RichText::RichTextBase, "Nuvro.RichText.dll", "RichText", "RichTextMesh")
{
    using RichText::RichTextMesh;
    // Fields with these flags are not saved with the object. The renderer and filter are simply
    // looked up again on first use.
    constexpr auto kInternal = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_subMeshes", &RichTextMesh::m_subMeshes);
    c.Field("m_renderer", &RichTextMesh::m_renderer, kInternal);
    c.Field("m_meshFilter", &RichTextMesh::m_meshFilter, kInternal);
    c.Field("m_materialInstance", &RichTextMesh::m_materialInstance, kInternal);
    c.Method("Awake", &RichTextMesh::Awake);
    c.Method("OnEnable", &RichTextMesh::OnEnable);
    c.Method("OnDisable", &RichTextMesh::OnDisable);
    c.Method("OnDestroy", &RichTextMesh::OnDestroy);
}
