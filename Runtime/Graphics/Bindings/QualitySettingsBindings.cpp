#include "Runtime/Graphics/Bindings/QualitySettingsBindings.h"

#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/QualitySettingsCalls.h"

namespace
{
// Before the global managers load there is no level to change: the call does nothing.
void QualitySettings_set_shadowDistance(float distance)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetShadowDistance(distance);
}

// The player settings' colour space (0 gamma, 1 linear); gamma before they load.
int32_t QualitySettings_get_activeColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->GetActiveColorSpace() : 0;
}

} // namespace

void RegisterQualitySettingsInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(QualitySettingsCalls, NUVRO_QUALITY_SETTINGS_CALLS);
}
