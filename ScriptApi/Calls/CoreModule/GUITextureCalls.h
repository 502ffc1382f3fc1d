#pragma once
// The internal calls of the script class NuvroEngine.GUITexture.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GUI_TEXTURE_CALLS(X) \
    X(get_color_Injected, "(NuvroEngine.Color&)", void(ScriptRuntime::Object*, ColorRGBAf*), GUITexture_get_color_Injected) \
    X(set_color_Injected, "(NuvroEngine.Color&)", void(ScriptRuntime::Object*, const ColorRGBAf*), GUITexture_set_color_Injected) \
    X(get_texture, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), GUITexture_get_texture) \
    X(set_texture, "(NuvroEngine.Texture)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), GUITexture_set_texture) \
    X(get_pixelInset_Injected, "(NuvroEngine.Rect&)", void(ScriptRuntime::Object*, RectT<float>*), GUITexture_get_pixelInset_Injected) \
    X(set_pixelInset_Injected, "(NuvroEngine.Rect&)", void(ScriptRuntime::Object*, const RectT<float>*), GUITexture_set_pixelInset_Injected)

NUVRO_SCRIPT_CALLS(GUITextureCalls, "NuvroEngine.GUITexture", NUVRO_GUI_TEXTURE_CALLS)
