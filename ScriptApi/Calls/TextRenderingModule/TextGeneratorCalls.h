/*
 * Lists the text generator's calls: creating and destroying the native generator, laying out text,
 * and reading the result. Internal_Create returns the native pointer as int64_t, and
 * Internal_Destroy takes that same form back as System.IntPtr. The readers take the script object
 * instead, and the vertex, character and line calls also take a second object and return nothing.
 */
#pragma once
// The internal calls of the script class NuvroEngine.TextGenerator.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_TEXT_GENERATOR_CALLS(X) \
    X(Internal_Create, "()", int64_t(), TextGenerator_Internal_Create) \
    X(Internal_Destroy, "(System.IntPtr)", void(int64_t), TextGenerator_Internal_Destroy) \
    X(Populate_Internal_Injected, "(System.String,NuvroEngine.Font,NuvroEngine.Color&,System.Int32,System.Single,System.Single,NuvroEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,NuvroEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)", bool(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, const ColorRGBAf*, int32_t, float, float, int32_t, bool, bool, int32_t, int32_t, int32_t, int32_t, bool, int32_t, float, float, float, float, bool, bool, uint32_t*), TextGenerator_Populate_Internal_Injected) \
    X(get_rectExtents_Injected, "(NuvroEngine.Rect&)", void(ScriptRuntime::Object*, RectT<float>*), TextGenerator_get_rectExtents_Injected) \
    X(get_characterCount, "()", int32_t(ScriptRuntime::Object*), TextGenerator_get_characterCount) \
    X(get_lineCount, "()", int32_t(ScriptRuntime::Object*), TextGenerator_get_lineCount) \
    X(GetVerticesInternal, "(System.Object)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), TextGenerator_GetVerticesInternal) \
    X(GetCharactersInternal, "(System.Object)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), TextGenerator_GetCharactersInternal) \
    X(GetLinesInternal, "(System.Object)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), TextGenerator_GetLinesInternal)

// Populate_Internal_Injected has 22 script parameters but 23 in C++, since the generator object
// comes first. The colour is a const pointer and so input only, while the last pointer, uint32_t,
// carries a result besides the returned bool.
NUVRO_SCRIPT_CALLS(TextGeneratorCalls, "NuvroEngine.TextGenerator", NUVRO_TEXT_GENERATOR_CALLS)
