#include "ScriptApi/UI/Graphic.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::Graphic, NuvroEngine::NovaBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Graphic")
{
    c.Field("m_Color", &NuvroEngine::UI::Graphic::m_Color);
    c.Method("get_color", &NuvroEngine::UI::Graphic::color);
    c.Method("set_color", &NuvroEngine::UI::Graphic::set_color);
}
