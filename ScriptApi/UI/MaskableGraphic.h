#pragma once
// The base of the graphics that masks can clip: the state a maskable graphic keeps for
// stencil masks and rectangular clipping (whether it takes part, the stencil depth it
// last counted, the stencil material it holds, the event its cull changes raise). The
// masks, the stencil material cache and the clipping passes that read and change this
// state are not built yet; until they are, a maskable graphic draws as a plain graphic.

#include <cstdint>

#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UI/Graphic.h"

namespace NuvroEngine::UI
{
class MaskableGraphic : public Graphic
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

    // The stencil depth must be counted again before the material is next modified.
    bool m_StencilDirty;
    Ref<NuvroEngine::Material> m_StencilMaterial;
    bool m_Maskable;
    Ref<CullStateChangedEvent> m_CullStateChanged;
    int32_t m_StencilDepth;
    // Scratch for corner computations, made once.
    Ref<ScriptRuntime::Array<NuvroEngine::Vector3>> m_CornerBuffer;
};
} // namespace NuvroEngine::UI
