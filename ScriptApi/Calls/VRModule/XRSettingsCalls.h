#pragma once
// The internal calls of the script class NuvroEngine.XR.XRSettings.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_XR_SETTINGS_CALLS(X) \
    X(get_enabled, "()", bool(), XRSettings_get_enabled)

NUVRO_SCRIPT_CALLS(XRSettingsCalls, "NuvroEngine.XR.XRSettings", NUVRO_XR_SETTINGS_CALLS)
