#include "ScriptApi/UI/MaskableGraphic.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/Mask.h"
#include "ScriptApi/UI/MaskHierarchy.h"
#include "ScriptApi/UI/StencilMaterialCache.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
void MaskableGraphic::set_maskable(bool value)
{
    if (m_Maskable == value)
        return;
    m_Maskable = value;
    m_StencilDirty = true;
    FlagMaterialDirty();
}

Ref<NuvroEngine::Material> MaskableGraphic::ModifyMaterial(NuvroEngine::Material* baseMaterial)
{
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
    if (renderer == nullptr || renderer->cull() == cull)
        return;
    renderer->set_cull(cull);
    NuvroEngine::UISystemProfilerApi::AddMarker(System::String::New("MaskableGraphic.cullingChanged"), this);
    if (m_CullStateChanged.Get() != nullptr)
        m_CullStateChanged->Invoke(cull);
    OnCullingChanged();
}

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
    FlagMaterialDirty();
    if (GetComponent<Mask>() != nullptr)
        MaskHierarchy::NotifyMaskablesBelow(this);
}

void MaskableGraphic::OnDisable()
{
    Graphic::OnDisable();
    m_StencilDirty = true;
    FlagMaterialDirty();
    StencilMaterialCache::Release(m_StencilMaterial.Get());
    m_StencilMaterial = nullptr;
    if (GetComponent<Mask>() != nullptr)
        MaskHierarchy::NotifyMaskablesBelow(this);
}

void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    if (!isActiveAndEnabled())
        return;
    m_StencilDirty = true;
    FlagMaterialDirty();
}

void MaskableGraphic::OnCanvasHierarchyChanged()
{
    Graphic::OnCanvasHierarchyChanged();
    if (!isActiveAndEnabled())
        return;
    m_StencilDirty = true;
    FlagMaterialDirty();
}
} // namespace NuvroEngine::UI

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::MaskableGraphic, NuvroEngine::UI::Graphic, "NuvroEngine.UI.dll", "NuvroEngine.UI", "MaskableGraphic")
{
    using NuvroEngine::UI::MaskableGraphic;
    c.Field("stencilDirty", &MaskableGraphic::m_StencilDirty, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("stencilMaterial", &MaskableGraphic::m_StencilMaterial, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("maskable", &MaskableGraphic::m_Maskable);
    c.Field("cullStateChanged", &MaskableGraphic::m_CullStateChanged);
    c.Field("stencilDepth", &MaskableGraphic::m_StencilDepth, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("cornerBuffer", &MaskableGraphic::m_CornerBuffer, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
}
