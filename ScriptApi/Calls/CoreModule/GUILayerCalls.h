#pragma once
// The internal calls of the script class NuvroEngine.GUILayer.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GUI_LAYER_CALLS(X) \
    X(HitTest_Injected, "(NuvroEngine.Vector2&)", ScriptRuntime::Object*(ScriptRuntime::Object*, const Vector2f*), GUILayer_HitTest_Injected)

NUVRO_SCRIPT_CALLS(GUILayerCalls, "NuvroEngine.GUILayer", NUVRO_GUI_LAYER_CALLS)
