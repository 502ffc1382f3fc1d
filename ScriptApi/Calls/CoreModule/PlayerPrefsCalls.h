/*
 * Gives scripts keyed access to stored int, float and string values, with one setter and one
 * getter for each of the three types. Setters report through a bool, while getters return the
 * value itself and take a second argument of that same type.
 */
#pragma once
// The internal calls of the script class NuvroEngine.PlayerPrefs.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_PLAYER_PREFS_CALLS(X) \
    X(TrySetInt, "(System.String,System.Int32)", bool(ScriptRuntime::Object*, int32_t), PlayerPrefs_TrySetInt) \
    X(TrySetFloat, "(System.String,System.Single)", bool(ScriptRuntime::Object*, float), PlayerPrefs_TrySetFloat) \
    X(TrySetSetString, "(System.String,System.String)", bool(ScriptRuntime::Object*, ScriptRuntime::Object*), PlayerPrefs_TrySetSetString) \
    X(GetInt, "(System.String,System.Int32)", int32_t(ScriptRuntime::Object*, int32_t), PlayerPrefs_GetInt) \
    X(GetFloat, "(System.String,System.Single)", float(ScriptRuntime::Object*, float), PlayerPrefs_GetFloat) \
    X(GetString, "(System.String,System.String)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*, ScriptRuntime::Object*), PlayerPrefs_GetString) \
    X(HasKey, "(System.String)", bool(ScriptRuntime::Object*), PlayerPrefs_HasKey) \
    X(DeleteKey, "(System.String)", void(ScriptRuntime::Object*), PlayerPrefs_DeleteKey) \
    X(DeleteAll, "()", void(), PlayerPrefs_DeleteAll) \
    X(Save, "()", void(), PlayerPrefs_Save)

// A getter's signature has no separate flag for a key that is absent; HasKey is the entry that
// returns a bool for a key alone.
NUVRO_SCRIPT_CALLS(PlayerPrefsCalls, "NuvroEngine.PlayerPrefs", NUVRO_PLAYER_PREFS_CALLS)
