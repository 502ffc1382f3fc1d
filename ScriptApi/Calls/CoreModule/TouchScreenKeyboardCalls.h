#pragma once
// The internal calls of the script class NuvroEngine.TouchScreenKeyboard.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_TOUCH_SCREEN_KEYBOARD_CALLS(X) \
    X(TouchScreenKeyboard_InternalConstructorHelper, "(NuvroEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)", System::IntPtr(TouchScreenKeyboard_InternalConstructorHelperArguments*, ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::String>), TouchScreenKeyboard_CUSTOM_InternalConstructorHelper) \
    X(Internal_Destroy, "(System.IntPtr)", void(System::IntPtr), TouchScreenKeyboard_Internal_Destroy) \
    X(get_text, "()", ScriptRuntime::Ref<System::String>(System::IntPtr), TouchScreenKeyboard_get_text) \
    X(set_text, "(System.String)", void(System::IntPtr, ScriptRuntime::Ref<System::String>), TouchScreenKeyboard_set_text) \
    X(get_active, "()", bool(System::IntPtr), TouchScreenKeyboard_get_active) \
    X(set_active, "(System.Boolean)", void(System::IntPtr, bool), TouchScreenKeyboard_set_active) \
    X(get_status, "()", int32_t(System::IntPtr), TouchScreenKeyboard_get_status) \
    X(set_characterLimit, "(System.Int32)", void(System::IntPtr, int32_t), TouchScreenKeyboard_set_characterLimit) \
    X(GetDone, "(System.IntPtr)", bool(System::IntPtr), TouchScreenKeyboard_GetDone) \
    X(set_hideInput, "(System.Boolean)", void(bool), TouchScreenKeyboard_set_hideInput) \
    X(get_visible, "()", bool(), TouchScreenKeyboard_get_visible) \
    X(GetSelection, "(System.Int32&,System.Int32&)", void(int32_t*, int32_t*), TouchScreenKeyboard_GetSelection) \
    X(SetSelection, "(System.Int32,System.Int32)", void(int32_t, int32_t), TouchScreenKeyboard_SetSelection)

NUVRO_SCRIPT_CALLS(TouchScreenKeyboardCalls, "NuvroEngine.TouchScreenKeyboard", NUVRO_TOUCH_SCREEN_KEYBOARD_CALLS)
