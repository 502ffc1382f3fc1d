#pragma once
// The internal calls of the script class NuvroEngine.Playables.PlayableHandle.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_PLAYABLE_HANDLE_CALLS(X) \
    X(IsValid_Injected, "(NuvroEngine.Playables.PlayableHandle&)", bool(VersionedHandle<Playable>*), PlayableHandle_IsValid) \
    X(GetPlayableType_Injected, "(NuvroEngine.Playables.PlayableHandle&)", ScriptRuntime::Object*(VersionedHandle<Playable>*), PlayableHandle_GetPlayableType)

NUVRO_SCRIPT_CALLS(PlayableHandleCalls, "NuvroEngine.Playables.PlayableHandle", NUVRO_PLAYABLE_HANDLE_CALLS)
