/*
 * Lists the font calls. Internal_CreateFont is static and receives the font object to set up as
 * its first script parameter, while the other rows add the font in front of the parameters the
 * script names, as HasCharacter does.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Font.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_FONT_CALLS(X) \
    X(Internal_CreateFont, "(NuvroEngine.Font,System.String)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Font_Internal_CreateFont) \
    X(get_material, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Font_get_material) \
    X(get_dynamic, "()", bool(ScriptRuntime::Object*), Font_get_dynamic) \
    X(get_fontSize, "()", int32_t(ScriptRuntime::Object*), Font_get_fontSize) \
    X(HasCharacter, "(System.Int32)", bool(ScriptRuntime::Object*, int32_t), Font_HasCharacter)

NUVRO_SCRIPT_CALLS(FontCalls, "NuvroEngine.Font", NUVRO_FONT_CALLS)
