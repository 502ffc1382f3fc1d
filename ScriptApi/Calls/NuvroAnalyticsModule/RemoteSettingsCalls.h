#pragma once
// The internal calls of the script class NuvroEngine.RemoteSettings.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_REMOTE_SETTINGS_CALLS(X) \
    X(GetInt, "(System.String,System.Int32)", int32_t(System::String*, int32_t), RemoteSettings_GetInt) \
    X(GetFloat, "(System.String,System.Single)", float(System::String*, float), RemoteSettings_GetFloat) \
    X(GetBool, "(System.String,System.Boolean)", bool(System::String*, bool), RemoteSettings_GetBool) \
    X(GetString, "(System.String,System.String)", System::String*(System::String*, System::String*), RemoteSettings_GetString) \
    X(HasKey, "(System.String)", bool(System::String*), RemoteSettings_HasKey)

NUVRO_SCRIPT_CALLS(RemoteSettingsCalls, "NuvroEngine.RemoteSettings", NUVRO_REMOTE_SETTINGS_CALLS)
