// "NuvroEngine.GUIText::set_text": the script GUI text's setter, on its native element.
// A script object whose element is gone (or of another class) raises an empty
// NullReferenceException; a null string sets the empty text.

#include "PlatformBindings/IMGUI/GUITextBindings.h"

#include "Modules/IMGUI/GUIText.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "ScriptApi/Calls/TextRenderingModule/GUITextCalls.h"

namespace
{
void GUIText_set_text(ScriptingObjectPtr self, System::String* text)
{
    Scripting::RequireNativeObject<TextRenderingPrivate::GUIText>(self).SetText(ScriptStrings::ToCoreString(text));
}

struct GUITextCallsRegistrar
{
    GUITextCallsRegistrar() { AddInternalCallRegistrar(&RegisterGUITextInternalCalls); }
} s_GUITextCallsRegistrar;
} // namespace

void RegisterGUITextInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(GUITextCalls, NUVRO_GUI_TEXT_CALLS);
}
