/*
 * Builds the pair of stencil materials with which a mask writes its shape and later removes it,
 * and keeps the renderer's pop instruction in step. Enabling, disabling or toggling visibility
 * flags the graphic's material dirty, and ModifyMaterial rebuilds the pair from the current
 * nesting depth. The mask holds one acquired reference to each material, swapped in ModifyMaterial
 * and given back in OnDisable. Enabling and disabling also make the maskable graphics below
 * recount their masks.
 */
#include "ScriptApi/UI/Mask.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/UI/Graphic.h"
#include "ScriptApi/UI/MaskHierarchy.h"
#include "ScriptApi/UI/StencilMaterialCache.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
// Visibility changes only the color mask of the write material. The stencil bits stay the same, so
// the graphics below need no recount.
void Mask::set_showGraphic(bool value)
{
    if (m_ShowGraphic == value)
        return;
    m_ShowGraphic = value;
    if (graphic() != nullptr)
        graphic()->FlagMaterialDirty();
}

Graphic* Mask::graphic()
{
    // A failed lookup is not remembered, so a graphic added later is still found.
    if (m_Graphic == nullptr)
        m_Graphic = Ref<NuvroEngine::Component>(GetComponent<Graphic>().Get());
    return m_Graphic == nullptr ? nullptr : static_cast<Graphic*>(m_Graphic.Get());
}

// Does not ask whether the graphic itself is active; CountEnclosingMasks tests that separately.
bool Mask::IsMaskActive()
{
    return IsActive() && graphic() != nullptr;
}

Ref<NuvroEngine::Material> Mask::ModifyMaterial(NuvroEngine::Material* baseMaterial)
{
    if (!IsMaskActive())
        return Ref<NuvroEngine::Material>(baseMaterial);

    Ref<NuvroEngine::Transform> own = transform();
    Ref<NuvroEngine::Transform> root = MaskHierarchy::FindStencilRootCanvas(own.Get());
    const int32_t depth = MaskHierarchy::CountEnclosingMasks(own.Get(), root.Get());
    // Depths 0 to 7 use the bits 1 to 128; depth 8 would need 256, which does not fit in eight
    // bits.
    if (depth >= kMaxDepth)
    {
        NuvroEngine::Debug::LogError(System::String::New("Attempting to use a stencil mask with depth > 8"), Ref<NuvroEngine::Object>(gameObject().Get()));
        return Ref<NuvroEngine::Material>(baseMaterial);
    }

    // With a color mask of 0 the shape still reaches the stencil buffer but leaves no visible
    // pixels.
    const int32_t colorMask = m_ShowGraphic ? StencilMaterialCache::kAllColorChannels : 0;
    NuvroEngine::CanvasRenderer* renderer = graphic()->canvasRenderer();
    Ref<NuvroEngine::Material> clear;
    if (depth == 0)
    {
        // The outermost mask sets bit 0 everywhere its shape covers and zeroes it after.
        Ref<NuvroEngine::Material> write = StencilMaterialCache::Acquire(baseMaterial, 1, StencilOperation::Replace, StencilCompare::Always, colorMask);
        // The old material is released after the new one is acquired, so when both are the same
        // cached material its count does not drop to zero in between.
        StencilMaterialCache::Release(m_WriteMaterial.Get());
        m_WriteMaterial = write;
        clear = StencilMaterialCache::Acquire(baseMaterial, 1, StencilOperation::Zero, StencilCompare::Always, 0);
    }
    else
    {
        // A nested mask passes only where all the bits of the masks above are set, adds
        // its own bit, and pops back to the bits of the masks above.
        const int32_t bit = 1 << depth;
        // At depth 2, bit is 4, lower is 3 and both is 7. The write passes where the low two bits
        // equal 3 and stores 7; the pop passes on the same test and stores 3 through write mask 7,
        // which clears bit 4 again.
        const int32_t lower = bit - 1;
        const int32_t both = bit | lower;
        Ref<NuvroEngine::Material> write =
            StencilMaterialCache::Acquire(baseMaterial, both, StencilOperation::Replace, StencilCompare::Equal, colorMask, lower, both);
        StencilMaterialCache::Release(m_WriteMaterial.Get());
        m_WriteMaterial = write;
        if (renderer != nullptr)
            renderer->set_hasPopInstruction(true);
        clear = StencilMaterialCache::Acquire(baseMaterial, lower, StencilOperation::Replace, StencilCompare::Equal, 0, lower, both);
    }
    StencilMaterialCache::Release(m_ClearMaterial.Get());
    m_ClearMaterial = clear;
    if (renderer != nullptr)
    {
        renderer->set_popMaterialCount(1);
        renderer->SetPopMaterial(m_ClearMaterial.Get(), 0);
    }
    return m_WriteMaterial;
}

void Mask::OnEnable()
{
    UIBehaviour::OnEnable();
    if (graphic() != nullptr)
    {
        if (NuvroEngine::CanvasRenderer* renderer = graphic()->canvasRenderer())
            renderer->set_hasPopInstruction(true);
        graphic()->FlagMaterialDirty();
    }
    // Runs even without a graphic. The mask adds a nesting level, so the depths cached below are
    // out of date.
    MaskHierarchy::NotifyMaskablesBelow(this);
}

void Mask::OnDisable()
{
    UIBehaviour::OnDisable();
    if (graphic() != nullptr)
    {
        graphic()->FlagMaterialDirty();
        if (NuvroEngine::CanvasRenderer* renderer = graphic()->canvasRenderer())
        {
            // Without a mask there is nothing to pop, so the instruction and its material count
            // are withdrawn before the materials are released.
            renderer->set_hasPopInstruction(false);
            renderer->set_popMaterialCount(0);
        }
    }
    StencilMaterialCache::Release(m_WriteMaterial.Get());
    m_WriteMaterial = nullptr;
    StencilMaterialCache::Release(m_ClearMaterial.Get());
    m_ClearMaterial = nullptr;
    MaskHierarchy::NotifyMaskablesBelow(this);
}
} // namespace NuvroEngine::UI

// Only showGraphic is registered without the private and not-serialized flags; the other three
// fields are caches that are filled again at run time.
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::Mask, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Mask")
{
    using NuvroEngine::UI::Mask;
    c.Field("showGraphic", &Mask::m_ShowGraphic);
    c.Field("graphic", &Mask::m_Graphic, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("writeMaterial", &Mask::m_WriteMaterial, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("clearMaterial", &Mask::m_ClearMaterial, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Implements<NuvroEngine::UI::IMaterialModifier>();
}
