/*
 * The calls are thin adapters: script arguments become native values, the work is left to the
 * native manager concerned, and a result goes back to script. A missing event record, input
 * manager or default skin is answered with false, with nothing done or with null, and these calls
 * raise no script exception of their own for it.
 */
#include "PlatformBindings/IMGUI/GUIUtilityBindings.h"

#include <cstdint>

#include "PlatformBindings/IMGUI/GUIScriptContent.h"
#include "Modules/IMGUI/GUIDefaultSkin.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "PlatformDependent/iPhonePlayer/Clipboard.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/IMGUIModule/EventCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUICalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUIUtilityCalls.h"

namespace
{
using ScriptArgument = ScriptRuntime::Object*;

InputEvent* PopTargetRecord(ScriptArgument self)
{
    // The native record's address is the word behind the object header, so it must stay the script
    // event's first field.
    return self != nullptr ? *reinterpret_cast<InputEvent* const*>(reinterpret_cast<const char*>(self) + sizeof(ScriptRuntime::Object)) : nullptr;
}

// A null target (or one without a record) takes nothing from the queue.
bool Event_PopEvent(ScriptArgument target)
{
    InputEvent* record = PopTargetRecord(target);
    // The event is copied into the existing record, whose address stays the same; an empty queue
    // gives false and leaves the record as it was.
    return record != nullptr && GetGUIEventManager().PopEvent(*record);
}

void GUI_Internal_DoWindow_Injected(int32_t id, int32_t instanceID, const Rectf* clientRect, ScriptingObjectPtr function, ScriptingObjectPtr title,
                                    ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRectOnLayout, Rectf* result)
{
    GUIWindowDeclaration declaration;
    declaration.id = id;
    declaration.instanceID = instanceID;
    declaration.clientRect = *clientRect;
    declaration.function = function;
    // The title is copied into the declaration, because the returned reference is to a slot that
    // later conversions reuse.
    declaration.title = GUIContentFromScript(title);
    declaration.style = style;
    declaration.skin = skin;
    declaration.forceRect = forceRectOnLayout;
    // Windows declared through this call are not modal.
    declaration.modal = false;
    *result = DoGUIWindow(GetGUIState(), declaration);
}

void GUIUtility_set_textFieldInput(bool value)
{
    // The input manager may not exist, in which case the flag is dropped.
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(value);
}

System::String* GUIUtility_get_systemCopyBuffer()
{
    const core::string text = Clipboard::GetText();
    // The length is the text's size in bytes, not a character count.
    return static_cast<System::String*>(Scripting::NewStringWithLength(text.c_str(), int(text.size())));
}

void GUIUtility_set_systemCopyBuffer(System::String* text) { Clipboard::SetText(ScriptStrings::ToCoreString(text)); }

// A skin is a script asset: its script object is the behaviour's instance.
ScriptingObjectPtr GUIUtility_Internal_GetDefaultSkin(int32_t)
{
    Object* skin = GetDefaultGUISkin();
    if (skin == nullptr)
        return nullptr;
    // A skin that is a behaviour answers with its own script instance, another object with its
    // wrapper. The integer argument is ignored.
    if (NovaBehaviour* behaviour = dynamic_cast<NovaBehaviour*>(skin))
        return behaviour->GetInstance();
    return Scripting::GetScriptingWrapper(skin);
}

struct GUIUtilityCallsRegistrar
{
    GUIUtilityCallsRegistrar() { AddInternalCallRegistrar(&RegisterGUIUtilityInternalCalls); }
} s_GUIUtilityCallsRegistrar;
} // namespace

void RegisterGUIUtilityInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(EventCalls, NUVRO_EVENT_GUI_UTILITY_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GUICalls, NUVRO_GUI_GUI_UTILITY_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GUIUtilityCalls, NUVRO_GUI_UTILITY_GUI_UTILITY_CALLS);
}
