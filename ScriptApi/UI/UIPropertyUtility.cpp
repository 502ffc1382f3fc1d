#include "ScriptApi/UI/UIPropertyUtility.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

using NuvroEngine::UI::UIPropertyUtility;

// The instances the UI components use: colours, the plain value types and enumerations
// (stored as their 32-bit values), and references to engine objects.
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::UIPropertyUtility, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "UIPropertyUtility")
{
    c.Method("SetColor", &UIPropertyUtility::SetColor);
    c.Method("SetStruct", &UIPropertyUtility::SetStruct<bool>);
    c.Method("SetStruct", &UIPropertyUtility::SetStruct<char16_t>);
    c.Method("SetStruct", &UIPropertyUtility::SetStruct<int32_t>);
    c.Method("SetStruct", &UIPropertyUtility::SetStruct<float>);
    c.Method("SetClass", &UIPropertyUtility::SetClass<NuvroEngine::Object>);
}
