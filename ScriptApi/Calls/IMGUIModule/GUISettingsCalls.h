#pragma once
// The internal calls of the script class NuvroEngine.GUISettings.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GUI_SETTINGS_CALLS(X) \
    X(Internal_GetCursorFlashSpeed, "", float(), GUISettings_Internal_GetCursorFlashSpeed)

NUVRO_SCRIPT_CALLS(GUISettingsCalls, "NuvroEngine.GUISettings", NUVRO_GUI_SETTINGS_CALLS)
