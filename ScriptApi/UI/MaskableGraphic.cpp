/*
 * Makes a graphic obey the two kinds of masks above it. For stencil masks, a dirty flag makes
 * ModifyMaterial recount the nesting depth and swap in a material that tests for those bits. For
 * rectangular masks, RefreshParentRectMask registers the graphic with the nearest one, and Cull
 * and ApplyClipRect apply a clip rectangle to the canvas renderer. Changes of enabled state,
 * parent or canvas renew both; the held stencil material must be released when it is replaced or
 * dropped.
 */
#include "ScriptApi/UI/MaskableGraphic.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/Mask.h"
#include "ScriptApi/UI/MaskHierarchy.h"
#include "ScriptApi/UI/RectMask2D.h"
#include "ScriptApi/UI/StencilMaterialCache.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
void MaskableGraphic::set_maskable(bool value)
{
    if (m_Maskable == value)
        return;
    m_Maskable = value;
    // The next ModifyMaterial recounts; with maskable off it takes depth 0 and hands back the base
    // material.
    m_StencilDirty = true;
    FlagMaterialDirty();
}

Ref<NuvroEngine::Material> MaskableGraphic::ModifyMaterial(NuvroEngine::Material* baseMaterial)
{
    // The hierarchy is walked only after a change; between changes the cached depth is used.
    if (m_StencilDirty)
    {
        Ref<NuvroEngine::Transform> own = transform();
        Ref<NuvroEngine::Transform> root = MaskHierarchy::FindStencilRootCanvas(own.Get());
        m_StencilDepth = m_Maskable ? MaskHierarchy::CountEnclosingMasks(own.Get(), root.Get()) : 0;
        m_StencilDirty = false;
    }
    // A mask on the graphic's own object does the stencil work for it.
    Ref<Mask> ownMask = GetComponent<Mask>();
    if (m_StencilDepth < 1 || (ownMask != nullptr && ownMask->IsActive()))
        return Ref<NuvroEngine::Material>(baseMaterial);

    // One set bit per enclosing mask: depth 2 gives (1 << 2) - 1 = 3. The material draws where
    // those bits are all set, and with Keep and a write mask of 0 it leaves the buffer unchanged.
    // The modulo keeps the shift below the width of the type.
    const int32_t bits = static_cast<int32_t>((1u << (static_cast<uint32_t>(m_StencilDepth) % 32u)) - 1u);
    // Acquired before the old one is released, so that a variant asked for again stays alive.
    Ref<NuvroEngine::Material> variant =
        StencilMaterialCache::Acquire(baseMaterial, bits, StencilOperation::Keep, StencilCompare::Equal, StencilMaterialCache::kAllColorChannels, bits, 0);
    StencilMaterialCache::Release(m_StencilMaterial.Get());
    m_StencilMaterial = variant;
    return m_StencilMaterial;
}

void MaskableGraphic::ApplyCull(bool cull)
{
    NuvroEngine::CanvasRenderer* renderer = canvasRenderer();
    // An unchanged state ends here, so the marker, the event and OnCullingChanged happen only on a
    // real switch.
    if (renderer == nullptr || renderer->cull() == cull)
        return;
    renderer->set_cull(cull);
    NuvroEngine::UISystemProfilerApi::AddMarker(System::String::New("MaskableGraphic.cullingChanged"), this);
    if (m_CullStateChanged.Get() != nullptr)
        m_CullStateChanged->Invoke(cull);
    OnCullingChanged();
}

void MaskableGraphic::Cull(NuvroEngine::Rect clipRect, bool validRect)
{
    // An invalid rectangle means nothing can be visible, so the graphic is culled without an
    // overlap test.
    const bool cull = !validRect || !clipRect.Overlaps(GetRootCanvasRect(), true);
    ApplyCull(cull);
}

void MaskableGraphic::ApplyClipRect(NuvroEngine::Rect clipRect, bool validRect)
{
    NuvroEngine::CanvasRenderer* renderer = canvasRenderer();
    if (renderer == nullptr)
        return;
    if (validRect)
        renderer->EnableRectClipping(clipRect);
    else
        renderer->DisableRectClipping();
}

NuvroEngine::Rect MaskableGraphic::GetRootCanvasRect()
{
    NuvroEngine::RectTransform* rect = rectTransform();
    if (rect == nullptr)
        return NuvroEngine::Rect::zero();
    // The buffer is a member used again on each call; the next line fills it, so the reference is
    // read only after that.
    ScriptRuntime::Array<NuvroEngine::Vector3>& corners = *m_CornerBuffer.Get();
    rect->GetWorldCorners(m_CornerBuffer);
    if (NuvroEngine::Canvas* owner = canvas())
    {
        // Without a canvas, or without its root, the corners stay in world space.
        Ref<NuvroEngine::Canvas> root = owner->rootCanvas();
        if (root != nullptr)
        {
            const NuvroEngine::Matrix4x4 toCanvas = root->transform()->worldToLocalMatrix();
            for (int32_t i = 0; i < 4; ++i)
                corners[i] = toCanvas.MultiplyPoint(corners[i]);
        }
    }
    // Corners 0 and 2 are opposite: (-50, -20) and (50, 20) give a rect at (-50, -20) of 100 x 40.
    // The size is negative if corner 2 lies left of or below corner 0.
    return NuvroEngine::Rect{corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
}

RectMask2D* MaskableGraphic::parentRectMask()
{
    return m_ParentRectMask == nullptr ? nullptr : static_cast<RectMask2D*>(m_ParentRectMask.Get());
}

// Moves the graphic from its old rectangular mask to the one found now. Unmaskable or inactive
// graphics get none, which takes them off the old mask.
void MaskableGraphic::RefreshParentRectMask()
{
    Ref<RectMask2D> newParent = m_Maskable && IsActive() ? MaskHierarchy::FindClippingRectMask(this) : Ref<RectMask2D>();
    if (RectMask2D* old = parentRectMask())
    {
        // A null newParent differs from old, so the first test already succeeds and the second
        // does not dereference it.
        if (newParent.Get() != old || !newParent->IsActive())
        {
            old->RemoveClippable(this);
            // The old mask no longer updates this graphic, so a cull it left behind would keep the
            // graphic hidden.
            ApplyCull(false);
        }
    }
    if (newParent != nullptr && newParent->IsActive())
        newParent->AddClippable(this);
    m_ParentRectMask = Ref<NuvroEngine::Component>(newParent.Get());
}

// Called by a mask above when it is switched. The material is dropped at once, and the recount
// waits for the next ModifyMaterial.
void MaskableGraphic::RefreshStencilState()
{
    StencilMaterialCache::Release(m_StencilMaterial.Get());
    m_StencilMaterial = nullptr;
    m_StencilDirty = true;
    FlagMaterialDirty();
}

void MaskableGraphic::OnEnable()
{
    Graphic::OnEnable();
    m_StencilDirty = true;
    RefreshParentRectMask();
    FlagMaterialDirty();
    // A mask counts only while its graphic is active, so enabling this graphic changes the depth
    // of the maskables below.
    if (GetComponent<Mask>() != nullptr)
        MaskHierarchy::NotifyMaskablesBelow(this);
}

void MaskableGraphic::OnDisable()
{
    Graphic::OnDisable();
    m_StencilDirty = true;
    FlagMaterialDirty();
    // Once IsActive is false this finds no mask, so the old one removes the graphic and its cull
    // is lifted.
    RefreshParentRectMask();
    StencilMaterialCache::Release(m_StencilMaterial.Get());
    m_StencilMaterial = nullptr;
    if (GetComponent<Mask>() != nullptr)
        MaskHierarchy::NotifyMaskablesBelow(this);
}

void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    // An inactive graphic can skip this, because OnEnable renews the same state.
    if (!isActiveAndEnabled())
        return;
    m_StencilDirty = true;
    RefreshParentRectMask();
    FlagMaterialDirty();
}

void MaskableGraphic::OnCanvasHierarchyChanged()
{
    Graphic::OnCanvasHierarchyChanged();
    if (!isActiveAndEnabled())
        return;
    // A canvas change can move the stencil root or put a sorting canvas between the graphic and
    // its mask, so both kinds of masks are looked up again.
    m_StencilDirty = true;
    RefreshParentRectMask();
    FlagMaterialDirty();
}
} // namespace NuvroEngine::UI

// Only maskable and cullStateChanged are registered without the private and not-serialized flags;
// the rest is state worked out at run time. The virtual methods are registered by name for the
// script side.
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::MaskableGraphic, NuvroEngine::UI::Graphic, "NuvroEngine.UI.dll", "NuvroEngine.UI", "MaskableGraphic")
{
    using NuvroEngine::UI::MaskableGraphic;
    c.Field("stencilDirty", &MaskableGraphic::m_StencilDirty, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("stencilMaterial", &MaskableGraphic::m_StencilMaterial, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("parentRectMask", &MaskableGraphic::m_ParentRectMask, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("maskable", &MaskableGraphic::m_Maskable);
    c.Field("cullStateChanged", &MaskableGraphic::m_CullStateChanged);
    c.Field("stencilDepth", &MaskableGraphic::m_StencilDepth, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("cornerBuffer", &MaskableGraphic::m_CornerBuffer, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Implements<NuvroEngine::UI::IRectClippable>();
    c.Method("RefreshClipState", &MaskableGraphic::RefreshClipState).Virtual();
    c.Method("Cull", &MaskableGraphic::Cull).Virtual();
    c.Method("ApplyClipRect", &MaskableGraphic::ApplyClipRect).Virtual();
    c.Method("RefreshStencilState", &MaskableGraphic::RefreshStencilState).Virtual();
    c.Method("GetRootCanvasRect", &MaskableGraphic::GetRootCanvasRect).Virtual();
    c.Implements<NuvroEngine::UI::IMaterialModifier>();
}
