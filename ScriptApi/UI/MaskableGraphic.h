#pragma once
// The base of the graphics that masks can clip: the state a maskable graphic keeps for
// stencil masks and rectangular clipping (whether it takes part, the stencil depth it
// last counted, the stencil material it holds, the rectangular mask it is registered
// with, the event its cull changes raise), and the material hook that reads and changes
// this state: under n active masks it draws with a stencil variant of its material that
// passes only where the low n stencil bits are set, and never writes the buffer.

#include <cstdint>

#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UI/Graphic.h"
#include "ScriptApi/UI/MaterialModifier.h"
#include "ScriptApi/UI/RectClippable.h"

namespace NuvroEngine::UI
{
class RectMask2D;

class MaskableGraphic : public Graphic, public IMaterialModifier, public IRectClippable
{
public:
    using CullStateChangedEvent = NuvroEngine::Events::NuvroEvent<bool>;

    void ctor()
    {
        m_StencilDirty = true;
        m_Maskable = true;
        m_CullStateChanged = ScriptRuntime::New<CullStateChangedEvent>();
        m_StencilDepth = 0;
        m_CornerBuffer = ScriptRuntime::NewArray<NuvroEngine::Vector3>(4);
        Graphic::ctor();
    }

    bool maskable() const { return m_Maskable; }
    void set_maskable(bool value);
    // The base material, or the stencil variant for the masks above the graphic.
    Ref<NuvroEngine::Material> ModifyMaterial(NuvroEngine::Material* baseMaterial) override;
    // Sets the renderer's cull state; a change raises cullStateChanged and lets the graphic
    // rebuild what it skipped while culled.
    virtual void ApplyCull(bool cull);
    // Culled when the rectangle is invalid or does not overlap the graphic's rectangle in
    // its root canvas (touching is no overlap).
    void Cull(NuvroEngine::Rect clipRect, bool validRect) override;
    void ApplyClipRect(NuvroEngine::Rect clipRect, bool validRect) override;
    // The graphic's rectangle in its root canvas's space (world space without a canvas).
    virtual NuvroEngine::Rect GetRootCanvasRect();
    // Registers with the rectangular mask that now clips the graphic, leaving (and
    // un-culled) the one it was registered with when that one changed or went inactive.
    virtual void RefreshParentRectMask();
    void RefreshClipState() override { RefreshParentRectMask(); }
    // Drops the held variant so that the next material pass counts the masks again.
    virtual void RefreshStencilState();
    Ref<NuvroEngine::GameObject> gameObject() override { return Graphic::gameObject(); }
    NuvroEngine::RectTransform* rectTransform() override { return Graphic::rectTransform(); }
    RectMask2D* parentRectMask();

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    // The stencil depth must be counted again before the material is next modified.
    bool m_StencilDirty;
    Ref<NuvroEngine::Material> m_StencilMaterial;
    // Held as a component, so that this header needs no rectangular mask.
    Ref<NuvroEngine::Component> m_ParentRectMask;
    bool m_Maskable;
    Ref<CullStateChangedEvent> m_CullStateChanged;
    int32_t m_StencilDepth;
    // Scratch for corner computations, made once.
    Ref<ScriptRuntime::Array<NuvroEngine::Vector3>> m_CornerBuffer;
};
} // namespace NuvroEngine::UI
