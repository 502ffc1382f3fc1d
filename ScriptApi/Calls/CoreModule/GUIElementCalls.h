#pragma once
// The internal calls of the script class NuvroEngine.GUIElement.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GUI_ELEMENT_CALLS(X) \
    X(HitTest_Injected, "(NuvroEngine.Vector2&,NuvroEngine.Rect&)", bool(ScriptRuntime::Object*, const Vector2f*, const RectT<float>*), GUIElement_HitTest_Injected)

NUVRO_SCRIPT_CALLS(GUIElementCalls, "NuvroEngine.GUIElement", NUVRO_GUI_ELEMENT_CALLS)
