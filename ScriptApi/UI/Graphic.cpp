#include "ScriptApi/UI/Graphic.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UIModule/Canvas.h"

NuvroEngine::CanvasRenderer* NuvroEngine::UI::Graphic::canvasRenderer()
{
    if (m_CanvasRenderer == nullptr)
        m_CanvasRenderer = Ref<NuvroEngine::Component>(GetComponent<NuvroEngine::CanvasRenderer>().Get());
    return static_cast<NuvroEngine::CanvasRenderer*>(m_CanvasRenderer.Get());
}

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::Graphic, NuvroEngine::NovaBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Graphic")
{
    c.Field("m_Color", &NuvroEngine::UI::Graphic::m_Color);
    c.Field("m_CanvasRenderer", &NuvroEngine::UI::Graphic::m_CanvasRenderer, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("get_color", &NuvroEngine::UI::Graphic::color);
    c.Method("set_color", &NuvroEngine::UI::Graphic::set_color);
    c.Method("FadeColorTo", &NuvroEngine::UI::Graphic::FadeColorTo).Virtual();
    c.Method("FadeAlphaTo", &NuvroEngine::UI::Graphic::FadeAlphaTo).Virtual();
    c.Method("SetVerticesDirty", &NuvroEngine::UI::Graphic::SetVerticesDirty).Virtual();
}
