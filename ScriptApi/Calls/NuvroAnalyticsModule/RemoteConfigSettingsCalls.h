#pragma once
// The internal calls of the script class NuvroEngine.RemoteConfigSettings.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_REMOTE_CONFIG_SETTINGS_CALLS(X) \
    X(Internal_Destroy, "(System.IntPtr)", void(System::IntPtr), RemoteConfigSettings_Internal_Destroy)

NUVRO_SCRIPT_CALLS(RemoteConfigSettingsCalls, "NuvroEngine.RemoteConfigSettings", NUVRO_REMOTE_CONFIG_SETTINGS_CALLS)
