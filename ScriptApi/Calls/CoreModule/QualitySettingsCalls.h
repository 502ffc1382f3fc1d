#pragma once
// The internal calls of the script class NuvroEngine.QualitySettings.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_QUALITY_SETTINGS_CALLS(X) \
    X(set_shadowDistance, "(System.Single)", void(float), QualitySettings_set_shadowDistance) \
    X(get_activeColorSpace, "()", int32_t(), QualitySettings_get_activeColorSpace)

NUVRO_SCRIPT_CALLS(QualitySettingsCalls, "NuvroEngine.QualitySettings", NUVRO_QUALITY_SETTINGS_CALLS)
