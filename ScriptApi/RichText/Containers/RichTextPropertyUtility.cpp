#include "ScriptApi/RichText/Containers/RichTextPropertyUtility.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

using RichText::RichTextPropertyUtility;

// The instances the input field uses: colours, its value types and enumerations (stored as
// their 32-bit values), and references to engine objects.
NUVRO_SCRIPT_CLASS(RichText::RichTextPropertyUtility, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichTextPropertyUtility")
{
    c.Method("SetColor", &RichTextPropertyUtility::SetColor);
    c.Method("SetValue", &RichTextPropertyUtility::SetValue<bool>);
    c.Method("SetValue", &RichTextPropertyUtility::SetValue<char16_t>);
    c.Method("SetValue", &RichTextPropertyUtility::SetValue<int32_t>);
    c.Method("SetValue", &RichTextPropertyUtility::SetValue<float>);
    c.Method("SetClass", &RichTextPropertyUtility::SetClass<NuvroEngine::Object>);
}
