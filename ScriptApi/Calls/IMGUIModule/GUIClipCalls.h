#pragma once
// The internal calls of the script class NuvroEngine.GUIClip.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GUI_CLIP_CALLS(X) \
    X(get_visibleRect_Injected, "", void(RectT<float>*), GUIClip_get_visibleRect_Injected) \
    X(Internal_Push_Injected, "", void(const RectT<float>*, const Vector2f*, const Vector2f*, bool), GUIClip_Internal_Push_Injected) \
    X(Internal_Pop, "", void(), GUIClip_Internal_Pop)

NUVRO_SCRIPT_CALLS(GUIClipCalls, "NuvroEngine.GUIClip", NUVRO_GUI_CLIP_CALLS)
