#include "ScriptApi/UI/MaskableGraphic.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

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
