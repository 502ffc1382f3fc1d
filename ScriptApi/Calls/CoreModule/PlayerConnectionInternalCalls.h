/*
 * Pairs the script side of a player connection with engine functions through an X-macro list. No
 * signature has room for an instance: the C++ parameters match the script parameters one for one,
 * so nothing in a call says which connection is meant.
 */
#pragma once
// The internal calls of the script class NuvroEngine.PlayerConnectionInternal.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_PLAYER_CONNECTION_INTERNAL_CALLS(X) \
    X(IsConnected, "()", bool(), PlayerConnectionInternal_IsConnected) \
    X(Initialize, "()", void(), PlayerConnectionInternal_Initialize) \
    X(RegisterInternal, "(System.String)", void(ScriptRuntime::Object*), PlayerConnectionInternal_RegisterInternal) \
    X(UnregisterInternal, "(System.String)", void(ScriptRuntime::Object*), PlayerConnectionInternal_UnregisterInternal) \
    X(SendMessage, "(System.String,System.Byte[],System.Int32)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, int32_t), PlayerConnectionInternal_SendMessage) \
    X(TrySendMessage, "(System.String,System.Byte[],System.Int32)", bool(ScriptRuntime::Object*, ScriptRuntime::Object*, int32_t), PlayerConnectionInternal_TrySendMessage) \
    X(PollInternal, "()", void(), PlayerConnectionInternal_PollInternal) \
    X(DisconnectAll, "()", void(), PlayerConnectionInternal_DisconnectAll)

// SendMessage and TrySendMessage take the same three arguments, but only the Try form returns a
// bool, so a caller of SendMessage gets no result to test.
NUVRO_SCRIPT_CALLS(PlayerConnectionInternalCalls, "NuvroEngine.PlayerConnectionInternal", NUVRO_PLAYER_CONNECTION_INTERNAL_CALLS)
